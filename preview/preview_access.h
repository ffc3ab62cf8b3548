// What the TWAIN side asks of the preview window; it knows the window only
// through these calls.
#pragma once

#include "camera/camera_records.h"
#include "twain/source_context.h"

// The open camera's handle, -1 while no camera is open.
int PreviewCameraHandle(const CPreviewWin& window);
// Stores the file name that DAT_SETUPFILEXFER accepted (already terminated).
void PreviewSetTransferFile(CPreviewWin& window, const char* fileName);

// A window for the chosen camera (the record is copied), not yet created;
// null when memory for it cannot be had.
CPreviewWin* NewPreviewWindow(HWND parent, const CameraDevInfo& device);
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

// Runs the window's close sequence, deletes it and clears `previewWin`.
void ShutDownPreviewWindow(SourceContext& context);
