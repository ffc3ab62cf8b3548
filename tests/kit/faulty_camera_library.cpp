// A camera library built on the kit alone that keeps the contract but for one
// fault, named by the environment variable VX_FAULTY_CAMERA of the process
// that loads it (read at each call): a child process of the test shows what
// twapp check-library says of it. One camera of 320 x 240, a frame at once
// on every fetch.
#include <cstdlib>
#include <cstring>
#include <string>

#include "vxcamsdk.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int kHandle = 1;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3;

uint8_t g_raw[kFrameBytes];

bool Fault(const char* name) {
    const char* fault = getenv("VX_FAULTY_CAMERA");
    return fault != nullptr && strcmp(fault, name) == 0;
}

// "roi": frames of a region of interest that the resolution does not report.
int32_t FrameWidth() { return Fault("oversize") ? 2 * kWidth : Fault("roi") ? kWidth / 2 : kWidth; }
int32_t FrameHeight() { return Fault("oversize") ? 2 * kHeight : Fault("roi") ? kHeight / 2 : kHeight; }

}  // namespace

int VXCAM_API CameraSdkInit(int) { return CAMERA_STATUS_SUCCESS; }

int VXCAM_API CameraEnumerateDevice(CameraDevInfo* list, int* count) {
    memset(list, 0, sizeof *list);
    strcpy(list->productName, "FC-1");
    if (Fault("name"))
        memset(list->friendlyName, 'F', sizeof list->friendlyName);
    else
        strcpy(list->friendlyName, "Faulty Camera");
    *count = Fault("count") ? CAMERA_LIST_CAPACITY + 1 : 1;
    return CAMERA_STATUS_SUCCESS;
}

int VXCAM_API CameraIsOpened(CameraDevInfo*, int* opened) {
    *opened = 0;
    return CAMERA_STATUS_SUCCESS;
}

int VXCAM_API CameraInit(CameraDevInfo*, int, int, int* handle) {
    *handle = Fault("handle") ? 0 : kHandle;
    return CAMERA_STATUS_SUCCESS;
}

int VXCAM_API CameraUnInit(int) { return CAMERA_STATUS_SUCCESS; }

int VXCAM_API CameraGetCapability(int, CameraCapability* capability) {
    memset(capability, 0, sizeof *capability);
    capability->largestFrameWidth = Fault("largest") ? 0 : kWidth;
    capability->largestFrameHeight = Fault("largest") ? 0 : kHeight;
    return CAMERA_STATUS_SUCCESS;
}

int VXCAM_API CameraDisplayInit(int, HWND) { return Fault("display") ? -1 : CAMERA_STATUS_SUCCESS; }
int VXCAM_API CameraSetDisplaySize(int, int, int) { return CAMERA_STATUS_SUCCESS; }
int VXCAM_API CameraSetTriggerMode(int, int) { return CAMERA_STATUS_SUCCESS; }
int VXCAM_API CameraCreateSettingPage(int, HWND, char*, void*, void*, uint32_t) { return CAMERA_STATUS_SUCCESS; }
int VXCAM_API CameraSetActiveSettingSubPage(int, int) { return CAMERA_STATUS_SUCCESS; }
int VXCAM_API CameraShowSettingPage(int, int) { return CAMERA_STATUS_SUCCESS; }

int VXCAM_API CameraGetImageResolution(int, ImageResolution* resolution) {
    memset(resolution, 0, sizeof *resolution);
    resolution->pairs[0].width = kWidth;
    resolution->pairs[0].height = kHeight;
    if (Fault("pairs")) resolution->pairs[1].width = kWidth / 2;  // a binned size without its height
    if (Fault("image")) resolution->pairs[2] = ResolutionPair{kWidth / 2, kHeight / 2};
    return CAMERA_STATUS_SUCCESS;
}

int VXCAM_API CameraPlay(int) { return CAMERA_STATUS_SUCCESS; }
int VXCAM_API CameraStop(int) { return CAMERA_STATUS_SUCCESS; }

int VXCAM_API CameraGetImageBuffer(int, FrameHead* head, uint8_t** raw, uint32_t) {
    if (Fault("timeout")) return CAMERA_STATUS_TIMEOUT;
    memset(head, 0, sizeof *head);
    head->width = FrameWidth();
    head->height = FrameHeight();
    *raw = g_raw;
    return CAMERA_STATUS_SUCCESS;
}

// A horizontal grey ramp, bottom row first, or the fault's.
int VXCAM_API CameraImageProcess(int, uint8_t*, uint8_t* rgb, FrameHead* head) {
    const size_t bytes = size_t(head->width) * size_t(head->height) * 3;
    const bool flat = Fault("flat");
    for (size_t at = 0; at < bytes; ++at) rgb[at] = flat ? 0 : uint8_t(at / 3 % size_t(head->width));
    if (Fault("overrun")) rgb[bytes] = 0;
    return CAMERA_STATUS_SUCCESS;
}

int VXCAM_API CameraImageOverlay(int, uint8_t*, FrameHead*) { return CAMERA_STATUS_SUCCESS; }
int VXCAM_API CameraDisplayRGB24(int, uint8_t*, FrameHead*) { return CAMERA_STATUS_SUCCESS; }
int VXCAM_API CameraReleaseImageBuffer(int, uint8_t*) { return Fault("release") ? -7 : CAMERA_STATUS_SUCCESS; }

int VXCAM_API CameraGetFrameStatistic(int, FrameStatistic* statistic) {
    memset(statistic, 0, sizeof *statistic);
    return CAMERA_STATUS_SUCCESS;
}
