#include "module_instance.h"

// Set by the module's entry point when the module is attached.
HINSTANCE g_hModuleInstance = nullptr;
