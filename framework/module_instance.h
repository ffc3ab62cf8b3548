// The data source module's own instance: its resources (dialog templates,
// manifest) are loaded from it, not from the host application.
#pragma once

#include <windows.h>

extern HINSTANCE g_hModuleInstance;
