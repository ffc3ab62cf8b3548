// The session's thread: opens the camera, pulls its frames, processes them
// into the work buffer, paints them, makes them the frame buffer and keeps the
// last header, and closes the camera again, so that the library sees its
// camera opened and closed on one thread. It holds its session and the
// module while it runs: a close that gives up waiting for it leaves both in
// place until it returns.
#include <new>

#include "camera/camera_ops.h"
#include "camera_session.h"
#include "framework/module_hold.h"

namespace {

constexpr uint32_t kFrameWaitMs = 1000;
constexpr DWORD kPauseSleepMs = 20;

struct SessionStart {
    CameraSession* session;
    HMODULE library;  // null in a program
};

}  // namespace

DWORD WINAPI SessionThreadProc(void* parameter) {
    const SessionStart start = *static_cast<SessionStart*>(parameter);
    delete static_cast<SessionStart*>(parameter);
    start.session->RunSession();
    start.session->Release();
    if (start.library != nullptr) FreeLibraryAndExitThread(start.library, 0);
    return 0;
}

void CameraSession::BeginOpen() {
    if (begun_) return;
    begun_ = true;
    AddRef();
    auto* start =
        new (std::nothrow) SessionStart{this, HoldLibraryContaining(reinterpret_cast<const void*>(&SessionThreadProc))};
    thread_ = start != nullptr ? CreateThread(nullptr, 0, SessionThreadProc, start, 0, nullptr) : nullptr;
    if (thread_ != nullptr) return;
    if (start != nullptr && start->library != nullptr) FreeLibrary(start->library);
    delete start;
    Release();
    EndOpen(kStatusNoFrameBuffer);
}

void CameraSession::RunSession() {
    int camera = -1;
    const int status = OpenCamera(&camera);
    // A close that came during the open finds no camera to stop; the camera
    // is closed here all the same.
    EnterCriticalSection(&lock_);
    if (status == 0 && stop_.load() == 0) handle_.store(camera);
    LeaveCriticalSection(&lock_);
    EndOpen(status);
    if (status == 0) {
        const HANDLE startOrClose[] = {go_, closing_};
        WaitForMultipleObjects(2, startOrClose, FALSE, INFINITE);
        if (stop_.load() == 0) RunCapture(camera);
        capturing_.store(0);
        WaitForSingleObject(closing_, INFINITE);
        CameraUnInit(camera);
    }
    EndSession();
}

void CameraSession::RunCapture(int camera) {
    // Set before the capture was let go.
    const HWND repainted = repainted_;
    int32_t lastWidth = 0;
    int32_t lastHeight = 0;
    // The frame published before the newest one, which the exchange hands
    // back as the work buffer once the newest is published.
    FrameHead previous = {};
    bool previousPublished = false;
    exchange_.WarmUpWorkers();
    while (stop_.load() == 0) {
        if (exchange_.CapturePaused()) {
            Sleep(kPauseSleepMs);
            continue;
        }
        FrameHead head = {};
        uint8_t* raw = nullptr;
        if (CameraGetImageBuffer(camera, &head, &raw, kFrameWaitMs) != 0) continue;
        // A frame beyond the camera's own largest size is handed back unprocessed.
        if (!exchange_.Fits(head)) {
            CameraReleaseImageBuffer(camera, raw);
            exchange_.NoteFrameHandled();
            continue;
        }
        if (head.width != lastWidth || head.height != lastHeight) {
            lastWidth = head.width;
            lastHeight = head.height;
            if (repainted != nullptr) ::InvalidateRect(repainted, nullptr, TRUE);
        }
        // Once the close has asked the loop to end, the frame is not worth
        // painting: the close waits for this pass.
        const auto paint = [&](uint8_t* frame, FrameHead& size, bool overlay) {
            if (stop_.load() != 0) return;
            if (overlay) CameraImageOverlay(camera, frame, &size);
            CameraDisplayRGB24(camera, frame, &size);
        };
        const bool leaveOverlayOut = leaveOverlayOut_.load() != 0;
        // Only this thread touches the work buffer: it needs no lock until
        // it is published. Without one the frame is processed and painted in
        // the frame buffer, under the lock.
        bool processed = false;
        if (uint8_t* const work = exchange_.WorkBuffer()) {
            processed = CameraImageProcess(camera, raw, work, &head) == 0;
            if (processed && stop_.load() == 0) {
                if (leaveOverlayOut) {
                    // The image goes out as processed, and the preview paints,
                    // with its overlay, the frame before it, which the exchange
                    // has just handed back: one frame late, with no copy.
                    exchange_.Publish(head);
                    if (previousPublished) paint(exchange_.WorkBuffer(), previous, true);
                } else {
                    // Published before it is painted, so that a transfer
                    // waiting for it does not wait for the display too.
                    if (stop_.load() == 0) CameraImageOverlay(camera, work, &head);
                    exchange_.Publish(head);
                    paint(work, head, false);
                }
                previous = head;
                previousPublished = true;
            }
        } else {
            // Without a second buffer an image left without the overlay is
            // also painted without it.
            processed = exchange_.ProcessUnderLock(head, [&](uint8_t* frame) {
                if (CameraImageProcess(camera, raw, frame, &head) != 0) return false;
                paint(frame, head, !leaveOverlayOut);
                return true;
            });
        }
        // Counted once the frame buffer holds it: a transfer that sees a
        // count copies a processed frame.
        if (processed && stop_.load() == 0) displayedFrames_.fetch_add(1);
        CameraReleaseImageBuffer(camera, raw);
        frameHead_.Store(head);
        exchange_.NoteFrameHandled();
    }
}
