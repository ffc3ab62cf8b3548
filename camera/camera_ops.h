// Typed calls of the camera library operations the source uses. An entry the
// library does not export answers CAMERA_STATUS_NOT_SUPPORTED instead of
// crashing the host application.
#pragma once

#include <cstdint>

#include "camera_library.h"
#include "camera_records.h"
#include "frame_call_log.h"
#include "framework/diag_log.h"

#if defined(_WIN32)
// On 32-bit x86 the callee removes the arguments of a __stdcall function, so a pointer type
// without this would leave the stack unbalanced after each call. 64-bit Windows compilers accept
// the keyword and ignore it.
#define CAMERA_API __stdcall
#else
#define CAMERA_API
#endif

using PfnCameraSdkInit = int(CAMERA_API*)(int language);
using PfnCameraEnumerateDevice = int(CAMERA_API*)(CameraDevInfo* list, int* count);
using PfnCameraIsOpened = int(CAMERA_API*)(CameraDevInfo* device, int* opened);
using PfnCameraInit = int(CAMERA_API*)(CameraDevInfo* device, int paramLoadMode, int paramTeam, int* handle);
using PfnCameraUnInit = int(CAMERA_API*)(int handle);
using PfnCameraGetCapability = int(CAMERA_API*)(int handle, CameraCapability* capability);
using PfnCameraDisplayInit = int(CAMERA_API*)(int handle, HWND window);
using PfnCameraSetDisplaySize = int(CAMERA_API*)(int handle, int width, int height);
using PfnCameraSetTriggerMode = int(CAMERA_API*)(int handle, int mode);
using PfnCameraCreateSettingPage = int(CAMERA_API*)(int handle, HWND parent, char* title, void* callback,
                                                    void* context, uint32_t pageMask);
using PfnCameraSetActiveSettingSubPage = int(CAMERA_API*)(int handle, int page);
using PfnCameraShowSettingPage = int(CAMERA_API*)(int handle, int show);
using PfnCameraPlay = int(CAMERA_API*)(int handle);
using PfnCameraStop = int(CAMERA_API*)(int handle);
using PfnCameraGetImageBuffer = int(CAMERA_API*)(int handle, FrameHead* head, uint8_t** raw, uint32_t waitMs);
using PfnCameraImageProcess = int(CAMERA_API*)(int handle, uint8_t* raw, uint8_t* rgb, FrameHead* head);
using PfnCameraImageOverlay = int(CAMERA_API*)(int handle, uint8_t* rgb, FrameHead* head);
using PfnCameraDisplayRGB24 = int(CAMERA_API*)(int handle, uint8_t* rgb, FrameHead* head);
using PfnCameraReleaseImageBuffer = int(CAMERA_API*)(int handle, uint8_t* raw);
using PfnCameraGetImageResolution = int(CAMERA_API*)(int handle, ImageResolution* resolution);
using PfnCameraGetFrameStatistic = int(CAMERA_API*)(int handle, FrameStatistic* statistic);

// The detour through void(*)() is the documented way to convert between function pointer types.
template <typename Pfn>
inline Pfn CameraEntryAs(FARPROC entry) {
    // Nothing here checks that Pfn is the entry's real signature. Calling through a wrong type is
    // undefined behaviour, so the pairing rests on CAMERA_CALL, which builds both from one name.
    return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(entry));
}

// The name is pasted into both the table index and the pointer type: CameraPlay picks
// kCameraEntry_CameraPlay and PfnCameraPlay, so an entry cannot be called with another one's
// signature. A new operation needs both identifiers. With a null entry the arguments are not
// evaluated and output parameters keep what the caller put in them.
#define CAMERA_CALL(name, ...)                                                              \
    (g_CameraLibrary.entries[kCameraEntry_##name] == nullptr                                \
         ? CAMERA_STATUS_NOT_SUPPORTED                                                      \
         : CameraEntryAs<Pfn##name>(g_CameraLibrary.entries[kCameraEntry_##name])(__VA_ARGS__))

// Every call is logged with its status, but for those the capture loop and the
// status line repeat, which are logged when their status changes.
#define CAMERA_CALL_LOGGED(name, ...) CameraLogged(#name, CAMERA_CALL(name, __VA_ARGS__))
// Takes the name without its Camera prefix, because the same word also has to form the FrameCall
// value: GetImageBuffer gives kFrameCallGetImageBuffer and CameraGetImageBuffer. An operation used
// here therefore needs a FrameCall value as well.
#define CAMERA_CALL_NOTED(name, ...) NoteFrameCallStatus(kFrameCall##name, CAMERA_CALL(Camera##name, __VA_ARGS__))

// The status is an argument, so the library call has already returned when the line is written; a
// call that hangs leaves no line. The status comes back unchanged, which lets the wrappers return
// this expression directly.
inline int CameraLogged(const char* name, int status) {
    DIAG_LOG("camera %s status %d", name, status);
    return status;
}

inline int CameraSdkInit(int language) { return CAMERA_CALL_LOGGED(CameraSdkInit, language); }
// count goes in as the room in list and is read back as the number of cameras; the selection
// dialog passes kCameraListCapacity. If the entry is missing, count still holds that capacity and
// only the status tells that nothing was enumerated.
inline int CameraEnumerateDevice(CameraDevInfo* list, int* count) { return CAMERA_CALL_LOGGED(CameraEnumerateDevice, list, count); }
// A missing entry leaves opened as it was, so the caller sets it first: the selection dialog
// starts from 0 and then shows the camera as idle.
inline int CameraIsOpened(CameraDevInfo* device, int* opened) { return CAMERA_CALL_LOGGED(CameraIsOpened, device, opened); }
inline int CameraInit(CameraDevInfo* device, int paramLoadMode, int paramTeam, int* handle) {
    const int status = CAMERA_CALL_LOGGED(CameraInit, device, paramLoadMode, paramTeam, handle);
    // Only a successful open clears the remembered statuses. If the previous camera's last
    // CameraGetImageBuffer answered 0, a first 0 from the new one would otherwise look unchanged
    // and never reach the log. The clearing comes before the caller gets control back, and so
    // before it can use the new handle for frame calls.
    if (status == 0) ForgetFrameCallStatuses();
    return status;
}
inline int CameraUnInit(int handle) { return CAMERA_CALL_LOGGED(CameraUnInit, handle); }
inline int CameraGetCapability(int handle, CameraCapability* capability) {
    return CAMERA_CALL_LOGGED(CameraGetCapability, handle, capability);
}
inline int CameraDisplayInit(int handle, HWND window) { return CAMERA_CALL_LOGGED(CameraDisplayInit, handle, window); }
inline int CameraSetDisplaySize(int handle, int width, int height) {
    return CAMERA_CALL_LOGGED(CameraSetDisplaySize, handle, width, height);
}
inline int CameraSetTriggerMode(int handle, int mode) { return CAMERA_CALL_LOGGED(CameraSetTriggerMode, handle, mode); }
inline int CameraCreateSettingPage(int handle, HWND parent, char* title, void* callback, void* context,
                                   uint32_t pageMask) {
    // The callback travels as a plain void*, so the compiler checks neither its signature nor its
    // calling convention; the caller has to match what the library expects.
    return CAMERA_CALL_LOGGED(CameraCreateSettingPage, handle, parent, title, callback, context, pageMask);
}
inline int CameraSetActiveSettingSubPage(int handle, int page) {
    return CAMERA_CALL_LOGGED(CameraSetActiveSettingSubPage, handle, page);
}
inline int CameraShowSettingPage(int handle, int show) { return CAMERA_CALL_LOGGED(CameraShowSettingPage, handle, show); }
inline int CameraPlay(int handle) { return CAMERA_CALL_LOGGED(CameraPlay, handle); }
inline int CameraStop(int handle) { return CAMERA_CALL_LOGGED(CameraStop, handle); }
// The capture loop's calls.
inline int CameraGetImageBuffer(int handle, FrameHead* head, uint8_t** raw, uint32_t waitMs) {
    // The status passes through NoteFrameCallStatus unchanged, so callers see the library's own
    // answer whether or not a line was logged. A missing entry is noted in the same way: its
    // repeated CAMERA_STATUS_NOT_SUPPORTED is logged once, not at every frame.
    return CAMERA_CALL_NOTED(GetImageBuffer, handle, head, raw, waitMs);
}
inline int CameraImageProcess(int handle, uint8_t* raw, uint8_t* rgb, FrameHead* head) {
    return CAMERA_CALL_NOTED(ImageProcess, handle, raw, rgb, head);
}
inline int CameraImageOverlay(int handle, uint8_t* rgb, FrameHead* head) {
    return CAMERA_CALL_NOTED(ImageOverlay, handle, rgb, head);
}
inline int CameraDisplayRGB24(int handle, uint8_t* rgb, FrameHead* head) {
    return CAMERA_CALL_NOTED(DisplayRGB24, handle, rgb, head);
}
inline int CameraReleaseImageBuffer(int handle, uint8_t* raw) {
    return CAMERA_CALL_NOTED(ReleaseImageBuffer, handle, raw);
}

// The same calls as an image request makes them itself, each logged: a
// request makes a few, and they say why it failed.
namespace logged {
// These go straight to the bound table and bypass NoteFrameCallStatus. A request's failure thus
// neither replaces the status remembered for the capture loop nor uses up its lines for the
// minute. The names equal the global ones, so the caller picks the logging by qualifying with
// logged:: or not.
inline int CameraGetImageBuffer(int handle, FrameHead* head, uint8_t** raw, uint32_t waitMs) {
    return CAMERA_CALL_LOGGED(CameraGetImageBuffer, handle, head, raw, waitMs);
}
inline int CameraImageProcess(int handle, uint8_t* raw, uint8_t* rgb, FrameHead* head) {
    return CAMERA_CALL_LOGGED(CameraImageProcess, handle, raw, rgb, head);
}
inline int CameraImageOverlay(int handle, uint8_t* rgb, FrameHead* head) {
    return CAMERA_CALL_LOGGED(CameraImageOverlay, handle, rgb, head);
}
inline int CameraReleaseImageBuffer(int handle, uint8_t* raw) {
    return CAMERA_CALL_LOGGED(CameraReleaseImageBuffer, handle, raw);
}
}  // namespace logged

inline int CameraGetImageResolution(int handle, ImageResolution* resolution) {
    return CAMERA_CALL_LOGGED(CameraGetImageResolution, handle, resolution);
}
inline int CameraGetFrameStatistic(int handle, FrameStatistic* statistic) {
    // The status line's call has a slot of its own, so its changes do not count against the limit
    // of the capture loop's calls.
    return CAMERA_CALL_NOTED(GetFrameStatistic, handle, statistic);
}

#undef CAMERA_CALL_NOTED
#undef CAMERA_CALL_LOGGED
#undef CAMERA_CALL
