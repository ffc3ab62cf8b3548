// Records that cross the camera library boundary. Only the fields named here
// are read by the source; everything else is reserved and copied by value.
#pragma once

#include <cstddef>
#include <cstdint>

// The most cameras the source enumerates, lists and chooses among at once.
constexpr int kCameraListCapacity = 64;

struct CameraDevInfo {
    char productSeries[32];
    char productName[32];   // at 32
    char friendlyName[64];  // at 64
    char version[32];       // at 128
    char sensorType[32];    // at 160
    char portType[32];      // at 192
    char serialNumber[32];  // at 224
    uint32_t instance;      // at 256
};

struct FrameHead {
    uint32_t mediaType;
    uint32_t byteCount;
    int32_t width;   // at 8
    int32_t height;  // at 12
    uint32_t reserved[12];
};

struct ResolutionPair {
    int32_t width;
    int32_t height;
};

// The first pair is the size of the current resolution; a camera configured
// for binning or a region of interest also sets the second or third pair.
struct ImageResolution {
    int32_t index;
    char description[32];
    uint32_t reserved[8];
    ResolutionPair pairs[3];  // at 68, 76, 84
};

struct CameraCapability {
    uint8_t reserved0[132];
    int32_t largestFrameHeight;  // at 132
    int32_t reserved1;
    int32_t largestFrameWidth;  // at 140
    uint8_t reserved2[112];
};

struct FrameStatistic {
    int32_t total;
    int32_t captured;
    int32_t lost;
};

static_assert(sizeof(CameraDevInfo) == 260, "CameraDevInfo size");
static_assert(offsetof(CameraDevInfo, productName) == 32, "product name");
static_assert(offsetof(CameraDevInfo, friendlyName) == 64, "friendly name");
static_assert(offsetof(CameraDevInfo, version) == 128, "version");
static_assert(offsetof(CameraDevInfo, sensorType) == 160, "sensor type");
static_assert(offsetof(CameraDevInfo, portType) == 192, "port type");
static_assert(sizeof(FrameHead) == 64, "FrameHead size");
static_assert(offsetof(FrameHead, width) == 8, "frame width");
static_assert(offsetof(FrameHead, height) == 12, "frame height");
static_assert(sizeof(ImageResolution) == 92, "ImageResolution size");
static_assert(offsetof(ImageResolution, pairs) == 68, "first pair");
static_assert(offsetof(ImageResolution, pairs) + sizeof(ResolutionPair) == 76, "second pair");
static_assert(offsetof(ImageResolution, pairs) + 2 * sizeof(ResolutionPair) == 84, "third pair");
static_assert(sizeof(CameraCapability) == 256, "CameraCapability size");
static_assert(offsetof(CameraCapability, largestFrameHeight) == 132, "largest height");
static_assert(offsetof(CameraCapability, largestFrameWidth) == 140, "largest width");
static_assert(sizeof(FrameStatistic) == 12, "FrameStatistic size");

// Status the library answers for an operation it does not provide, and the
// one CameraInit answers for a camera that is already open.
constexpr int CAMERA_STATUS_SUCCESS = 0;
constexpr int CAMERA_STATUS_NOT_SUPPORTED = -4;
constexpr int CAMERA_STATUS_TIMEOUT = -12;
constexpr int CAMERA_STATUS_DEVICE_IS_OPENED = -18;
