#include "camera_session.h"

#include <cstring>
#include <new>

#include "camera/camera_ops.h"
#include "framework/diag_log.h"

namespace {

// The sessions a close left to their thread, which is still inside the
// camera's driver: the camera stays theirs until it returns.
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
    auto* session = new (std::nothrow) CameraSession(device);
    if (session != nullptr && (session->opened_ == nullptr || session->go_ == nullptr ||
                               session->closing_ == nullptr || session->ended_ == nullptr)) {
        delete session;
        return nullptr;
    }
    return session;
}

CameraSession::CameraSession(const CameraDevInfo& device)
    : device_(device),
      opened_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      go_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      closing_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      ended_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    InitializeCriticalSection(&lock_);
}

CameraSession::~CameraSession() {
    exchange_.Release();
    for (HANDLE event : {opened_, go_, closing_, ended_})
        if (event != nullptr) CloseHandle(event);
    DeleteCriticalSection(&lock_);
}

void CameraSession::Release() {
    if (references_.fetch_sub(1) == 1) delete this;
}

bool CameraSession::HeldByLingeringSession() const {
    AcquireSRWLockShared(&g_lingeringLock);
    bool held = false;
    for (const CameraSession* left = g_lingering; left != nullptr && !held; left = left->nextLingering_)
        held = SameCamera(left->device_, device_);
    ReleaseSRWLockShared(&g_lingeringLock);
    return held;
}

// On the session's thread, while the window is built.
int CameraSession::OpenCamera(int* camera) {
    *camera = -1;
    if (HeldByLingeringSession()) {
        DIAG_LOG("camera open refused: a session thread left inside its driver by an earlier close has not returned");
        return CAMERA_STATUS_DEVICE_IS_OPENED;
    }
    int opened = -1;
    const int status = CameraInit(&device_, -1, -1, &opened);
    // Whatever the library left there on a failure, no camera is open.
    if (status != 0) return status;
    // Sized for the largest frame the camera can deliver, with room to spare,
    // so that no frame ever needs an allocation.
    CameraCapability capability = {};
    CameraGetCapability(opened, &capability);
    if (!exchange_.Allocate(capability.largestFrameWidth, capability.largestFrameHeight)) {
        CameraUnInit(opened);
        return kStatusNoFrameBuffer;
    }
    *camera = opened;
    return 0;
}

void CameraSession::EndOpen(int status) {
    EnterCriticalSection(&lock_);
    openStatus_ = status;
    openEnded_ = true;
    const HWND window = openedWindow_;
    const UINT message = openedMessage_;
    LeaveCriticalSection(&lock_);
    SetEvent(opened_);
    if (window != nullptr) PostMessageW(window, message, 0, 0);
}

int CameraSession::WaitForOpen() {
    if (!begun_) return kStatusNoFrameBuffer;
    WaitForSingleObject(opened_, INFINITE);
    EnterCriticalSection(&lock_);
    const int status = openStatus_;
    LeaveCriticalSection(&lock_);
    return status;
}

void CameraSession::PostWhenOpened(HWND window, UINT message) {
    EnterCriticalSection(&lock_);
    const bool ended = openEnded_;
    if (!ended) {
        openedWindow_ = window;
        openedMessage_ = message;
    }
    LeaveCriticalSection(&lock_);
    if (ended) PostMessageW(window, message, 0, 0);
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
    if (camera <= 0) return;
    // The library's settings are in place now; read the resolution they give before streaming.
    ImageResolution resolution = {};
    CameraGetImageResolution(camera, &resolution);
    exchange_.ResumeCapture();
    capturing_.store(1);
    EnterCriticalSection(&lock_);
    played_ = true;
    LeaveCriticalSection(&lock_);
    SetEvent(go_);
    CameraPlay(camera);
}

void CameraSession::Close() {
    if (thread_ == nullptr) return;
    // Asked to end before the camera stops: a stopped camera answers every
    // wait at once, and a loop not yet told would spin on those answers.
    EnterCriticalSection(&lock_);
    stop_.store(1);
    const int camera = handle_.exchange(-1);
    const bool played = played_;
    played_ = false;
    openedWindow_ = nullptr;
    LeaveCriticalSection(&lock_);
    if (camera > 0 && played) CameraStop(camera);
    SetEvent(closing_);
    const bool ended = WaitForSingleObject(ended_, kCloseWaitMs) == WAIT_OBJECT_0;
    CloseHandle(thread_);
    thread_ = nullptr;
    if (ended) return;
    EnterCriticalSection(&lock_);
    lingering_ = !threadEnded_;
    if (lingering_) {
        AcquireSRWLockExclusive(&g_lingeringLock);
        nextLingering_ = g_lingering;
        g_lingering = this;
        ReleaseSRWLockExclusive(&g_lingeringLock);
    }
    const bool left = lingering_;
    LeaveCriticalSection(&lock_);
    if (left) DIAG_LOG("camera close: the session thread is still inside the library; it closes the camera when it returns");
}

void CameraSession::EndSession() {
    EnterCriticalSection(&lock_);
    threadEnded_ = true;
    const bool lingering = lingering_;
    LeaveCriticalSection(&lock_);
    if (lingering) {
        AcquireSRWLockExclusive(&g_lingeringLock);
        for (CameraSession** link = &g_lingering; *link != nullptr; link = &(*link)->nextLingering_) {
            if (*link != this) continue;
            *link = nextLingering_;
            break;
        }
        ReleaseSRWLockExclusive(&g_lingeringLock);
    }
    SetEvent(ended_);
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
