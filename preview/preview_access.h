// What the TWAIN side asks of the preview window: it knows the window only
// through this interface, and reaches the windows it opens only through the
// table of SourceWindows that the module installs, which tests fill with
// fakes of their own.
#pragma once

#include <windows.h>

#include "camera/camera_records.h"
#include "frames/fill_frame.h"
#include "records/twain_types.h"

// How the window tells the application that an image is ready or that the
// user closed it (MSG_XFERREADY, MSG_CLOSEDSREQ).
using PreviewNotifier = int (*)(TW_UINT16 message);

class PreviewPort {
public:
    virtual ~PreviewPort() = default;
    // The open camera's handle, -1 while no camera is open.
    virtual int CameraHandle() const = 0;
    // Creates the window hidden: the modeless dialog from the template
    // `templateId`, or for a capture without the user interface only the
    // window the library paints into. The camera's open has begun with the
    // window's construction; the window completes it on its own once it runs.
    virtual void CreateHidden(int templateId, HWND parent) = 0;
    virtual void ShowPreview() = 0;
    // Opens the camera at once if the window has not run its first timer yet;
    // the open still happens only once per window.
    virtual void OpenCameraNow() = 0;
    // From now on a camera that cannot be opened is told to nobody in a
    // message box: without the user interface no person may be there to
    // close it. OpenFailure() keeps the reason for the image requests.
    virtual void ReportFailuresSilently() = 0;
    // The camera library's status of the open that failed, 0 while none failed.
    virtual int OpenFailure() const = 0;
    // The window's handle (the dialog, or the window the library paints
    // into), null when it was not created.
    virtual HWND PreviewWindowHandle() const = 0;
    // Copies the newest processed frame, or fetches one from the camera when
    // none has arrived yet. Fails, copying nothing, when the frame does not fit.
    virtual bool FillFrame(const FrameDest& dest) = 0;
    // The same frame handed to `reader` in the frame buffer's own layout,
    // for a transfer that writes it out as it stands.
    virtual bool ReadFrame(FrameReader& reader) = 0;
    // The next image is another one: its transfer takes a frame newer than
    // the last transfer took, or fails when none comes.
    virtual void RequireNewFrame() = 0;
    // Runs the close sequence: the camera is closed when it returns.
    virtual void ClosePreview() = 0;
    // Deletes the window whose close sequence has run, or marks it to go once
    // the handler of its own that runs now has returned.
    virtual void Destroy() { delete this; }
};

// The windows the source opens.
struct SourceWindows {
    // A window for the chosen camera (the record is copied), not yet created,
    // whose camera starts to open at once; null when memory for it cannot be
    // had. With the user interface the preview dialog; without it a capture
    // with one hidden window that the library paints into and nothing else.
    PreviewPort* (*newPreview)(HWND parent, const CameraDevInfo& device, PreviewNotifier notify);
    PreviewPort* (*newHiddenCapture)(const CameraDevInfo& device, PreviewNotifier notify);
    // Deletes a window whose close sequence has run.
    void (*deletePreview)(PreviewPort* window);
    // The selection dialog over `count` records: the row the user chose, or
    // -1; records 0 to that row may have been replaced by a rescan. The
    // chosen camera is remembered for this user.
    int (*chooseCamera)(HWND parent, CameraDevInfo* devices, int count);
    // Without the user interface nobody chooses: the row of the camera this
    // user chose last when it is among the `count` records, else 0.
    int (*lastChosenCamera)(const CameraDevInfo* devices, int count);
    // Tells the user, in the interface language, that no camera is connected.
    void (*reportNoCamera)(HWND parent);
};

// The real windows' entries of the table.
PreviewPort* NewPreviewWindow(HWND parent, const CameraDevInfo& device, PreviewNotifier notify);
PreviewPort* NewHiddenCapture(const CameraDevInfo& device, PreviewNotifier notify);
void DeletePreviewWindow(PreviewPort* window);
