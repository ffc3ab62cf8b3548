/*
 * Answers camera library calls from one global record that the test fills in, and counts the calls
 * there. InstallFakeCamera resets the record and points seven table entries at the functions here,
 * after which code calling through the table reaches them. A frame goes from FakeGetImageBuffer
 * through processing and overlay to release, recognised by the address of one static raw buffer.
 */
#include "fake_camera.h"

#include <cstring>

#include "camera/camera_ops.h"

namespace {

FakeCamera g_fake;

int CAMERA_API FakeEnumerateDevice(CameraDevInfo* list, int* count) {
    ++g_fake.enumerateCalls;
    int n = static_cast<int>(g_fake.devices.size());
    // Copies no more than the caller has room for but still reports the full number: 3 devices
    // with room for 2 fill 2 records and report 3, unless the test claims another count.
    if (n > *count) n = *count;
    for (int i = 0; i < n; ++i) list[i] = g_fake.devices[i];
    *count = g_fake.claimsCount ? g_fake.claimedCount : static_cast<int>(g_fake.devices.size());
    return g_fake.enumerateStatus;
}

int CAMERA_API FakeGetImageResolution(int handle, ImageResolution* resolution) {
    ++g_fake.resolutionCalls;
    g_fake.lastResolutionHandle = handle;
    // A failure leaves the caller's record untouched, though the call and its handle have already
    // been noted.
    if (g_fake.resolutionStatus != 0) return g_fake.resolutionStatus;
    *resolution = g_fake.resolution;
    return 0;
}

int CAMERA_API FakeIsOpened(CameraDevInfo* device, int* opened) {
    ++g_fake.isOpenedCalls;
    // The length is bounded by the field because a name that fills it has no terminator; see
    // MakeDevice.
    const std::string name(device->friendlyName, strnlen(device->friendlyName, sizeof device->friendlyName));
    *opened = 0;
    for (const std::string& openedName : g_fake.openedNames)
        if (openedName == name) *opened = 1;
    return 0;
}

uint8_t g_raw[16];

int CAMERA_API FakeGetImageBuffer(int, FrameHead* head, uint8_t** raw, uint32_t) {
    ++g_fake.frameRequests;
    // Runs before the status and header are read, so the callback can still change the answer to
    // this very request.
    if (g_fake.onFrameRequest) g_fake.onFrameRequest();
    if (g_fake.frameStatus != 0) return g_fake.frameStatus;
    *head = g_fake.frameHead;
    *raw = g_raw;
    return 0;
}

int CAMERA_API FakeImageProcess(int, uint8_t* raw, uint8_t* rgb, FrameHead* head) {
    // Refuses a pointer that did not come from FakeGetImageBuffer, so a caller that mixes up its
    // buffers gets an error instead of an image.
    if (raw != g_raw) return CAMERA_STATUS_NOT_SUPPORTED;
    // Rows carry no padding: a 4 x 2 frame writes 24 bytes, and the destination must hold them.
    memset(rgb, g_fake.processedByte, 3 * static_cast<size_t>(head->width) * static_cast<size_t>(head->height));
    return 0;
}

int CAMERA_API FakeImageOverlay(int, uint8_t* rgb, FrameHead*) {
    ++g_fake.overlays;
    rgb[0] = g_fake.overlayByte;
    return 0;
}

int CAMERA_API FakeReleaseImageBuffer(int, uint8_t* raw) {
    // Only the fake's own buffer counts, so comparing this counter with the successful requests
    // shows whether each frame was returned.
    if (raw == g_raw) ++g_fake.framesHandedBack;
    return 0;
}

template <typename F>
FARPROC AsEntry(F function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

}  // namespace

FakeCamera& InstallFakeCamera() {
    // Assigned in place, so a reference from an earlier install stays valid but sees its settings,
    // counters and callback reset.
    g_fake = FakeCamera{};
    g_CameraLibrary = CameraLibrary{};
    g_CameraLibrary.entries[kCameraEntry_CameraEnumerateDevice] = AsEntry(FakeEnumerateDevice);
    g_CameraLibrary.entries[kCameraEntry_CameraGetImageResolution] = AsEntry(FakeGetImageResolution);
    g_CameraLibrary.entries[kCameraEntry_CameraIsOpened] = AsEntry(FakeIsOpened);
    g_CameraLibrary.entries[kCameraEntry_CameraGetImageBuffer] = AsEntry(FakeGetImageBuffer);
    g_CameraLibrary.entries[kCameraEntry_CameraImageProcess] = AsEntry(FakeImageProcess);
    g_CameraLibrary.entries[kCameraEntry_CameraImageOverlay] = AsEntry(FakeImageOverlay);
    g_CameraLibrary.entries[kCameraEntry_CameraReleaseImageBuffer] = AsEntry(FakeReleaseImageBuffer);
    return g_fake;
}

void RemoveFakeCamera() { g_CameraLibrary = CameraLibrary{}; }

CameraDevInfo MakeDevice(const char* friendlyName, const char* productName) {
    CameraDevInfo device;
    memset(&device, 0, sizeof device);
    // strncpy pads a short name with zeros but adds no terminator to one that fills the field, so
    // readers must bound the length.
    strncpy(device.friendlyName, friendlyName, sizeof device.friendlyName);
    strncpy(device.productName, productName, sizeof device.productName);
    return device;
}

CameraDevInfo MakeListedDevice(const char* friendlyName, const char* port, const char* sensor, const char* version) {
    CameraDevInfo device = MakeDevice(friendlyName, "VX-Series");
    strncpy(device.portType, port, sizeof device.portType);
    strncpy(device.sensorType, sensor, sizeof device.sensorType);
    strncpy(device.version, version, sizeof device.version);
    return device;
}
