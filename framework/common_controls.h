// The common controls and the common dialogs, loaded when the first window or
// the save dialog needs them rather than by the loader: every application
// that lists the installed sources loads this module, and most never open a
// window of it.
#pragma once

#include <windows.h>
#include <commdlg.h>

// Loads the common controls inside the module's activation context (so that
// its manifest's version 6 is the one) and registers their window classes.
void LoadCommonControls();

// GetSaveFileNameA of the common dialogs, loaded inside the module's context
// at the first call; FALSE, as for a cancelled dialog, when it cannot be had.
BOOL ShowSaveFileDialog(OPENFILENAMEA* dialog);
