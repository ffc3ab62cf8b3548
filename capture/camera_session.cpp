#include "camera_session.h"

#include <cstring>
#include <new>

#include "camera/camera_ops.h"
#include "framework/diag_log.h"

namespace {

// The sessions a close left to their capture thread, which is still inside
// the camera's driver: the camera stays theirs until it returns.
SRWLOCK g_lingeringLock = SRWLOCK_INIT;
CameraSession* g_lingering = nullptr;

bool SameCamera(const CameraDevInfo& a, const CameraDevInfo& b) {
    return memcmp(a.serialNumber, b.serialNumber, sizeof a.serialNumber) == 0 &&
           memcmp(a.friendlyName, b.friendlyName, sizeof a.friendlyName) == 0 &&
           memcmp(a.productName, b.productName, sizeof a.productName) == 0;
}

}  // namespace

void SharedFrameHead::Store(const FrameHead& head) {
    mediaType.store(head.mediaType, std::memory_order_relaxed);
    byteCount.store(head.byteCount, std::memory_order_relaxed);
    for (size_t i = 0; i < 12; ++i) reserved[i].store(head.reserved[i], std::memory_order_relaxed);
    width.store(head.width);
    height.store(head.height);
}

CameraSession* CameraSession::Create(const CameraDevInfo& device) {
    return new (std::nothrow) CameraSession(device);
}

CameraSession::CameraSession(const CameraDevInfo& device) : device_(device) { InitializeCriticalSection(&endLock_); }

CameraSession::~CameraSession() {
    exchange_.Release();
    DeleteCriticalSection(&endLock_);
}

void CameraSession::Release() {
    if (references_.fetch_sub(1) == 1) delete this;
}

int CameraSession::Open() {
    if (handle_.load() > 0) return 0;
    AcquireSRWLockShared(&g_lingeringLock);
    bool held = false;
    for (const CameraSession* left = g_lingering; left != nullptr && !held; left = left->nextLingering_)
        held = SameCamera(left->device_, device_);
    ReleaseSRWLockShared(&g_lingeringLock);
    if (held) {
        DIAG_LOG("camera open refused: a capture thread left inside its driver by an earlier close has not returned");
        return CAMERA_STATUS_DEVICE_IS_OPENED;
    }
    int camera = -1;
    const int status = CameraInit(&device_, -1, -1, &camera);
    // Whatever the library left there on a failure, no camera is open.
    if (status != 0) return status;
    // Sized for the largest frame the camera can deliver, with room to spare,
    // so that no frame ever needs an allocation.
    CameraCapability capability = {};
    CameraGetCapability(camera, &capability);
    if (!exchange_.Allocate(capability.largestFrameWidth, capability.largestFrameHeight)) {
        CameraUnInit(camera);
        return kStatusNoFrameBuffer;
    }
    handle_.store(camera);
    return 0;
}

void CameraSession::AttachDisplay(HWND display, HWND repainted) {
    const int camera = handle_.load();
    repainted_ = repainted;
    CameraDisplayInit(camera, display);
    RECT area = {};
    if (display != nullptr) ::GetClientRect(display, &area);
    CameraSetDisplaySize(camera, area.right - area.left, area.bottom - area.top);
    CameraSetTriggerMode(camera, 0);
}

void CameraSession::Start() {
    const int camera = handle_.load();
    // The library's settings are in place now; read the resolution they give before streaming.
    ImageResolution resolution = {};
    CameraGetImageResolution(camera, &resolution);
    exchange_.ResumeCapture();
    StartCaptureThread();
    CameraPlay(camera);
}

void CameraSession::Close() {
    const int camera = handle_.load();
    if (camera <= 0) return;
    // Asked to end before the camera stops: a stopped camera answers every
    // wait at once, and a loop not yet told would spin on those answers.
    stop_.store(1);
    CameraStop(camera);
    handle_.store(-1);
    if (thread_ != nullptr) {
        const bool ended = WaitForSingleObject(thread_, kCloseWaitMs) == WAIT_OBJECT_0;
        CloseHandle(thread_);
        thread_ = nullptr;
        if (!ended && LeaveCameraToThread()) return;
    }
    CameraUnInit(camera);
}

bool CameraSession::LeaveCameraToThread() {
    EnterCriticalSection(&endLock_);
    const bool left = !threadEnded_;
    leftToThread_ = left;
    if (left) {
        AcquireSRWLockExclusive(&g_lingeringLock);
        nextLingering_ = g_lingering;
        g_lingering = this;
        ReleaseSRWLockExclusive(&g_lingeringLock);
    }
    LeaveCriticalSection(&endLock_);
    if (left) DIAG_LOG("camera close: the capture thread is still inside the library; it closes the camera when it returns");
    return left;
}

void CameraSession::EndCapture(int camera) {
    EnterCriticalSection(&endLock_);
    threadEnded_ = true;
    const bool closeHere = leftToThread_;
    LeaveCriticalSection(&endLock_);
    if (!closeHere) return;
    CameraUnInit(camera);
    AcquireSRWLockExclusive(&g_lingeringLock);
    for (CameraSession** link = &g_lingering; *link != nullptr; link = &(*link)->nextLingering_) {
        if (*link != this) continue;
        *link = nextLingering_;
        break;
    }
    ReleaseSRWLockExclusive(&g_lingeringLock);
}

LiveCapture CameraSession::CaptureForTransfer() const {
    // The header follows every frame the camera sends, processed or not; the
    // frame buffer holds an image only once a frame has been processed into it.
    const bool frameArrived = frameHead_.width.load() != 0 && frameHead_.height.load() != 0;
    return LiveCapture{handle_.load(), frameArrived && displayedFrames_.load() > 0, leaveOverlayOut_.load() == 0,
                       CaptureRunning()};
}

bool CameraSession::FillFrame(const FrameDest& dest) {
    return CopyOrFetchFrame(exchange_, CaptureForTransfer(), dest);
}

bool CameraSession::ReadFrame(FrameReader& reader) {
    return ReadOrFetchFrame(exchange_, CaptureForTransfer(), reader);
}
