// What the TWAIN side asks of the preview window; it knows the window only
// through these calls.
#pragma once

#include <windows.h>

#include "camera/camera_records.h"
#include "twain/twain_types.h"

class CPreviewWin;

// The open camera's handle, -1 while no camera is open.
int PreviewCameraHandle(const CPreviewWin& window);

// How the window tells the application that an image is ready or that the
// user closed it (MSG_XFERREADY, MSG_CLOSEDSREQ).
using PreviewNotifier = int (*)(TW_UINT16 message);

// A window for the chosen camera (the record is copied), not yet created;
// null when memory for it cannot be had.
CPreviewWin* NewPreviewWindow(HWND parent, const CameraDevInfo& device, PreviewNotifier notify);
// Creates the modeless dialog from the template `templateId`, hidden; the
// window opens its camera on its own once it runs.
void CreatePreviewDialog(CPreviewWin& window, int templateId, HWND parent);
void ShowPreviewWindow(CPreviewWin& window);
// Opens the camera at once if the window has not run its first timer yet;
// the open still happens only once per window.
void OpenPreviewCamera(CPreviewWin& window);
// The dialog's window handle, null when it was not created.
HWND PreviewWindowHandle(const CPreviewWin& window);
// The deleting destructor; the close sequence must have run.
void DeletePreviewWindow(CPreviewWin* window);

// Runs the window's close sequence and deletes it.
void ShutDownPreviewWindow(CPreviewWin* window);
