// The user's choice among several connected cameras.
#pragma once

#include <windows.h>

#include "camera_records.h"

// Shows the camera selection dialog for the `count` records in `devices`,
// which has room for 64. When the user confirms a row, records 0 to that row
// of the list the user saw (after any rescan) are copied back into `devices`
// and the row is returned; -1 when the dialog was cancelled or no row chosen.
int ChooseCamera(HWND parent, CameraDevInfo* devices, int count);

// The row of the camera this user confirmed last in the dialog when it is
// among the `count` records (matched by serial number, or by friendly name
// for a camera without one), else 0.
int LastChosenCamera(const CameraDevInfo* devices, int count);

// Tells the user, in the interface language, that no camera is connected.
void ReportNoCamera(HWND parent);
