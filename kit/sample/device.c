/* Listing, opening and describing the sample camera, and the operations it
 * answers without doing anything. */
#include <string.h>

#include "sample_camera.h"

static int g_language = 0;

static void CopyText(char* field, size_t size, const char* text) {
    strncpy(field, text, size - 1);
    field[size - 1] = '\0';
}

static int IsSampleDevice(const CameraDevInfo* device) {
    return strncmp(device->serialNumber, SAMPLE_SERIAL, sizeof device->serialNumber) == 0;
}

int VXCAM_API CameraSdkInit(int language) {
    /* A library with texts of its own would choose their language here. */
    g_language = language;
    return CAMERA_STATUS_SUCCESS;
}

int VXCAM_API CameraEnumerateDevice(CameraDevInfo* list, int* count) {
    if (list == NULL || count == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    if (*count < 1) {
        *count = 0;
        return CAMERA_STATUS_SUCCESS;
    }
    memset(list, 0, sizeof *list);
    CopyText(list->productSeries, sizeof list->productSeries, "KIT");
    CopyText(list->productName, sizeof list->productName, "KIT-640");
    CopyText(list->friendlyName, sizeof list->friendlyName, "Kit Sample Camera");
    CopyText(list->version, sizeof list->version, "1.0");
    CopyText(list->sensorType, sizeof list->sensorType, "Test pattern");
    CopyText(list->portType, sizeof list->portType, "None");
    CopyText(list->serialNumber, sizeof list->serialNumber, SAMPLE_SERIAL);
    *count = 1;
    return CAMERA_STATUS_SUCCESS;
}

/* The camera exists in this process only: another program never has it open. */
int VXCAM_API CameraIsOpened(CameraDevInfo* device, int* opened) {
    if (device == NULL || opened == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    if (!IsSampleDevice(device)) return SAMPLE_STATUS_NO_DEVICE;
    *opened = 0;
    return CAMERA_STATUS_SUCCESS;
}

int VXCAM_API CameraInit(CameraDevInfo* device, int paramLoadMode, int paramTeam, int* handle) {
    int status = CAMERA_STATUS_SUCCESS;
    (void)paramLoadMode;
    (void)paramTeam;
    if (device == NULL || handle == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    if (!IsSampleDevice(device)) return SAMPLE_STATUS_NO_DEVICE;
    AcquireSRWLockExclusive(&g_sampleCamera.lock);
    if (g_sampleCamera.handle != 0) {
        status = CAMERA_STATUS_DEVICE_IS_OPENED;
    } else {
        g_sampleCamera.handle = ++g_sampleCamera.lastHandle;
        g_sampleCamera.playing = 0;
        g_sampleCamera.stopped = 0;
        memset(&g_sampleCamera.statistic, 0, sizeof g_sampleCamera.statistic);
        *handle = g_sampleCamera.handle;
    }
    ReleaseSRWLockExclusive(&g_sampleCamera.lock);
    return status;
}

/* Frames still held are taken back, and a fetch waiting ends. */
int VXCAM_API CameraUnInit(int handle) {
    int status = SAMPLE_STATUS_INVALID_HANDLE;
    int slot;
    AcquireSRWLockExclusive(&g_sampleCamera.lock);
    if (SampleIsOpen(handle)) {
        g_sampleCamera.handle = 0;
        g_sampleCamera.playing = 0;
        g_sampleCamera.window = NULL;
        for (slot = 0; slot < SAMPLE_FRAME_SLOTS; ++slot) g_sampleCamera.slots[slot].held = 0;
        status = CAMERA_STATUS_SUCCESS;
    }
    ReleaseSRWLockExclusive(&g_sampleCamera.lock);
    WakeAllConditionVariable(&g_sampleCamera.changed);
    return status;
}

/* The camera has one resolution: the handle's check is all these need the lock for. */
int VXCAM_API CameraGetCapability(int handle, CameraCapability* capability) {
    const int status = SampleCheckHandle(handle);
    if (capability == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    if (status != CAMERA_STATUS_SUCCESS) return status;
    memset(capability, 0, sizeof *capability);
    capability->largestFrameWidth = SAMPLE_WIDTH;
    capability->largestFrameHeight = SAMPLE_HEIGHT;
    return CAMERA_STATUS_SUCCESS;
}

/* No binning, no region of interest: the image is the frame. */
int VXCAM_API CameraGetImageResolution(int handle, ImageResolution* resolution) {
    const int status = SampleCheckHandle(handle);
    if (resolution == NULL) return SAMPLE_STATUS_BAD_ARGUMENT;
    if (status != CAMERA_STATUS_SUCCESS) return status;
    memset(resolution, 0, sizeof *resolution);
    CopyText(resolution->description, sizeof resolution->description, "640 x 480");
    resolution->pairs[0].width = SAMPLE_WIDTH;
    resolution->pairs[0].height = SAMPLE_HEIGHT;
    return CAMERA_STATUS_SUCCESS;
}

/* Frames come continuously (mode 0) or not at all. */
int VXCAM_API CameraSetTriggerMode(int handle, int mode) {
    const int status = SampleCheckHandle(handle);
    if (status != CAMERA_STATUS_SUCCESS) return status;
    return mode == 0 ? CAMERA_STATUS_SUCCESS : SAMPLE_STATUS_BAD_ARGUMENT;
}

/* The camera has no settings: the source's Settings buttons then show nothing. */
int VXCAM_API CameraCreateSettingPage(int handle, HWND parent, char* title, void* callback, void* context,
                                      uint32_t pageMask) {
    (void)parent;
    (void)title;
    (void)callback;
    (void)context;
    (void)pageMask;
    return SampleCheckHandle(handle);
}

int VXCAM_API CameraSetActiveSettingSubPage(int handle, int page) {
    (void)page;
    return SampleCheckHandle(handle);
}

int VXCAM_API CameraShowSettingPage(int handle, int show) {
    (void)show;
    return SampleCheckHandle(handle);
}
