// What the TWAIN side asks of the preview window; it knows the window only
// through these calls.
#pragma once

#include "twain/source_context.h"

// The open camera's handle, -1 before the camera is opened.
int PreviewCameraHandle(const CPreviewWin& window);
// Stores the file name that DAT_SETUPFILEXFER accepted (already terminated).
void PreviewSetTransferFile(CPreviewWin& window, const char* fileName);
// Runs the window's close sequence, deletes it and clears `previewWin`.
void ShutDownPreviewWindow(SourceContext& context);
