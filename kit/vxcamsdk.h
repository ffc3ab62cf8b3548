/* VXCAMSDK.dll as the Vexelor TWAIN data source uses it: the records that
 * cross the boundary, the status codes the source tells apart, and the 21
 * operations it calls. Plain C (C89 and later), usable from C++.
 *
 * Offsets are in bytes and the same in 32-bit and 64-bit builds. No record
 * has padding, so the layout holds whatever structure packing the compiler
 * is set to; the checks after the records stop a build that lays them out
 * otherwise. Fields the source does not read are the library's own: the
 * source keeps whole records and hands them back unchanged.
 *
 * Defining VXCAM_RECORDS_ONLY before the first inclusion leaves out
 * <windows.h> and the prototypes: the records and constants then build on
 * any platform. docs/camera-library.md is the contract in full. */
#ifndef VXCAMSDK_RECORDS_H
#define VXCAMSDK_RECORDS_H

#include <stddef.h>
#if defined(_MSC_VER) && _MSC_VER < 1600
typedef unsigned __int8 uint8_t;
typedef signed __int32 int32_t;
typedef unsigned __int32 uint32_t;
#else
#include <stdint.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Integer constants: C++ gets typed constants, C enumerators (C89 has no
 * constant variables). */
#ifdef __cplusplus
#define VXCAM_CONSTANT(name, value) static const int name = value;
#else
#define VXCAM_CONSTANT(name, value) enum { name = value };
#endif

/* Status codes. Every operation answers 0 for success; the source tells these
 * apart, and treats any other non-zero answer as a failure. */
VXCAM_CONSTANT(CAMERA_STATUS_SUCCESS, 0)
/* The source answers this itself for an operation the library does not export. */
VXCAM_CONSTANT(CAMERA_STATUS_NOT_SUPPORTED, -4)
/* CameraGetImageBuffer: no frame within the wait. */
VXCAM_CONSTANT(CAMERA_STATUS_TIMEOUT, -12)
/* CameraInit: the camera is in use by another program ("<name> is already Opened!"). */
VXCAM_CONSTANT(CAMERA_STATUS_DEVICE_IS_OPENED, -18)

/* The *count CameraEnumerateDevice gets on entry: the room in its list. */
VXCAM_CONSTANT(CAMERA_LIST_CAPACITY, 64)

/* One camera as CameraEnumerateDevice lists it; 260 bytes. The source shows
 * the texts and hands the whole record back to CameraIsOpened and CameraInit. */
typedef struct CameraDevInfo {
    char productSeries[32];  /* at 0, the library's own */
    char productName[32];    /* at 32: the name when friendlyName does not fit */
    char friendlyName[64];   /* at 64: the name shown and reported; zero-terminated within its 64 bytes */
    char version[32];        /* at 128: the selection list */
    char sensorType[32];     /* at 160: the selection list */
    char portType[32];       /* at 192: the selection list */
    char serialNumber[32];   /* at 224, the library's own */
    uint32_t instance;       /* at 256, the library's own */
} CameraDevInfo;

/* What comes with a frame; 64 bytes. The source reads the size and hands the
 * whole record back to CameraImageProcess, CameraImageOverlay and
 * CameraDisplayRGB24. */
typedef struct FrameHead {
    uint32_t mediaType;      /* at 0, the library's own (the raw frame's format) */
    uint32_t byteCount;      /* at 4, the library's own */
    int32_t width;           /* at 8: positive, at most CameraCapability's largest width */
    int32_t height;          /* at 12: positive, at most CameraCapability's largest height */
    uint32_t reserved[12];   /* at 16, the library's own */
} FrameHead;

typedef struct ResolutionPair {
    int32_t width;
    int32_t height;
} ResolutionPair;

/* The camera's current resolution; 92 bytes. Each pair is width first. The
 * image the source transfers is the region of interest when set, else the
 * binned size, else the size: a pair is set when both its values are
 * positive, unset when both are 0. Every frame is of the image's size: a
 * camera whose frames are smaller than the size (binned, or a region of
 * interest) gives their size in the second or third pair. */
typedef struct ImageResolution {
    int32_t index;            /* at 0, the library's own */
    char description[32];     /* at 4, the library's own */
    uint32_t reserved[8];     /* at 36, the library's own */
    ResolutionPair pairs[3];  /* at 68 the size, at 76 the binned size, at 84 the region of interest */
} ImageResolution;

/* What the camera can do; 256 bytes. The largest frame sizes the source's
 * frame buffer: a larger frame is handed back unprocessed. */
typedef struct CameraCapability {
    uint8_t reserved0[132];      /* at 0, the library's own */
    int32_t largestFrameHeight;  /* at 132: positive */
    int32_t reserved1;           /* at 136, the library's own */
    int32_t largestFrameWidth;   /* at 140: positive */
    uint8_t reserved2[112];      /* at 144, the library's own */
} CameraCapability;

/* Frame counts since the camera was opened; 12 bytes, for the status line. */
typedef struct FrameStatistic {
    int32_t total;     /* at 0: frames produced */
    int32_t captured;  /* at 4: frames handed out */
    int32_t lost;      /* at 8: frames dropped unseen */
} FrameStatistic;

/* A negative array size fails the build on any C or C++ compiler. */
#define VXCAM_LAYOUT_CHECK(name, condition) typedef char vxcam_layout_check_##name[(condition) ? 1 : -1]
VXCAM_LAYOUT_CHECK(dev_info_size, sizeof(CameraDevInfo) == 260);
VXCAM_LAYOUT_CHECK(dev_info_product_name, offsetof(CameraDevInfo, productName) == 32);
VXCAM_LAYOUT_CHECK(dev_info_friendly_name, offsetof(CameraDevInfo, friendlyName) == 64);
VXCAM_LAYOUT_CHECK(dev_info_version, offsetof(CameraDevInfo, version) == 128);
VXCAM_LAYOUT_CHECK(dev_info_sensor_type, offsetof(CameraDevInfo, sensorType) == 160);
VXCAM_LAYOUT_CHECK(dev_info_port_type, offsetof(CameraDevInfo, portType) == 192);
VXCAM_LAYOUT_CHECK(dev_info_serial_number, offsetof(CameraDevInfo, serialNumber) == 224);
VXCAM_LAYOUT_CHECK(dev_info_instance, offsetof(CameraDevInfo, instance) == 256);
VXCAM_LAYOUT_CHECK(frame_head_size, sizeof(FrameHead) == 64);
VXCAM_LAYOUT_CHECK(frame_head_width, offsetof(FrameHead, width) == 8);
VXCAM_LAYOUT_CHECK(frame_head_height, offsetof(FrameHead, height) == 12);
VXCAM_LAYOUT_CHECK(resolution_size, sizeof(ImageResolution) == 92);
VXCAM_LAYOUT_CHECK(resolution_pair_size, sizeof(ResolutionPair) == 8);
VXCAM_LAYOUT_CHECK(resolution_pairs, offsetof(ImageResolution, pairs) == 68);
VXCAM_LAYOUT_CHECK(capability_size, sizeof(CameraCapability) == 256);
VXCAM_LAYOUT_CHECK(capability_largest_height, offsetof(CameraCapability, largestFrameHeight) == 132);
VXCAM_LAYOUT_CHECK(capability_largest_width, offsetof(CameraCapability, largestFrameWidth) == 140);
VXCAM_LAYOUT_CHECK(statistic_size, sizeof(FrameStatistic) == 12);
VXCAM_LAYOUT_CHECK(statistic_captured, offsetof(FrameStatistic, captured) == 4);
VXCAM_LAYOUT_CHECK(statistic_lost, offsetof(FrameStatistic, lost) == 8);

#ifdef __cplusplus
}
#endif

#endif /* VXCAMSDK_RECORDS_H */

#if !defined(VXCAM_RECORDS_ONLY) && defined(_WIN32) && !defined(VXCAMSDK_OPERATIONS_H)
#define VXCAMSDK_OPERATIONS_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Every operation is __stdcall and exported by its plain name (CameraInit,
 * not _CameraInit@16: VXCAMSDK.def does it). `handle` is what CameraInit
 * gave. Each open camera has a thread of the source's own, which makes
 * CameraInit, CameraGetCapability, the frame calls of its capture loop
 * (CameraGetImageBuffer, CameraImageProcess, CameraImageOverlay,
 * CameraDisplayRGB24, CameraReleaseImageBuffer) and CameraUnInit; the others
 * come from the application's thread, where an image request may fetch and
 * process a frame meanwhile. The source refuses a library that does not
 * export every operation of list, open and every transfer
 * (VXCAM_FEATURES_REQUIRED of vxcam_operations.h). */
#define VXCAM_API __stdcall

/* Once, when the source loads: 0 English, 1 Simplified, 2 Traditional Chinese. */
int VXCAM_API CameraSdkInit(int language);
/* Fills at most *count records (CAMERA_LIST_CAPACITY on entry) and sets *count
 * to the cameras listed, 0 to CAMERA_LIST_CAPACITY. A failure hides the
 * source from the application's list. */
int VXCAM_API CameraEnumerateDevice(CameraDevInfo* list, int* count);
/* *opened non-zero when another program has the camera open. */
int VXCAM_API CameraIsOpened(CameraDevInfo* device, int* opened);
/* Opens a listed camera with paramLoadMode and paramTeam -1 and sets *handle,
 * positive. CAMERA_STATUS_DEVICE_IS_OPENED when another program has it. */
int VXCAM_API CameraInit(CameraDevInfo* device, int paramLoadMode, int paramTeam, int* handle);
/* Closes the camera; the handle is not used again. */
int VXCAM_API CameraUnInit(int handle);
/* Right after CameraInit: the largest frame the camera gives. */
int VXCAM_API CameraGetCapability(int handle, CameraCapability* capability);
/* The preview window's picture area, which CameraDisplayRGB24 paints into. */
int VXCAM_API CameraDisplayInit(int handle, HWND window);
/* After CameraDisplayInit and whenever the window resizes. */
int VXCAM_API CameraSetDisplaySize(int handle, int width, int height);
/* Mode 0 (continuous): frames come without a trigger. */
int VXCAM_API CameraSetTriggerMode(int handle, int mode);
/* When the user first presses a settings-page button, with callback and
 * context null and pageMask 0xFFFFFF7F (every page but 7): builds the
 * camera's settings window, owned by parent, titled title. May answer 0 and
 * do nothing; another answer disables the buttons. */
int VXCAM_API CameraCreateSettingPage(int handle, HWND parent, char* title, void* callback, void* context,
                                      uint32_t pageMask);
/* When the user opens a settings page (0 exposure, 1 colour, 2 LUT,
 * 3 transform, 4 video, 5 resolution, 8 overlay). May answer 0 and do nothing. */
int VXCAM_API CameraSetActiveSettingSubPage(int handle, int page);
/* Right after it, show 1. May answer 0 and do nothing. */
int VXCAM_API CameraShowSettingPage(int handle, int show);
/* After CameraInit and for every image request: the image's size. A failure
 * fails the request. */
int VXCAM_API CameraGetImageResolution(int handle, ImageResolution* resolution);
/* Starts the frames; without it none come. */
int VXCAM_API CameraPlay(int handle);
/* When the preview window closes, after the capture loop ended: frames stop,
 * and a fetch waiting then may end at once. */
int VXCAM_API CameraStop(int handle);
/* The next frame: waits up to waitMs for one (the capture loop waits
 * 1000 ms, an image request 2000 ms or not at all), CAMERA_STATUS_TIMEOUT when
 * none came. *raw stays the library's until CameraReleaseImageBuffer. */
int VXCAM_API CameraGetImageBuffer(int handle, FrameHead* head, uint8_t** raw, uint32_t waitMs);
/* Writes the frame into rgb, a buffer of the source's of the capability's
 * largest width x height x 3 bytes: exactly width x height x 3 bytes, blue,
 * green, red, rows packed, bottom row first. A failure drops the frame. */
int VXCAM_API CameraImageProcess(int handle, uint8_t* raw, uint8_t* rgb, FrameHead* head);
/* On a processed frame, when the user has the overlay on: the camera's own
 * marks (a cross line). */
int VXCAM_API CameraImageOverlay(int handle, uint8_t* rgb, FrameHead* head);
/* Every processed frame, from the capture loop: paints it into the window of
 * CameraDisplayInit, as large as fits in the size CameraSetDisplaySize gave,
 * keeping its proportions. */
int VXCAM_API CameraDisplayRGB24(int handle, uint8_t* rgb, FrameHead* head);
/* Once for every successful CameraGetImageBuffer, with the raw pointer it gave. */
int VXCAM_API CameraReleaseImageBuffer(int handle, uint8_t* raw);
/* Once a second, for the status line. */
int VXCAM_API CameraGetFrameStatistic(int handle, FrameStatistic* statistic);

#ifdef __cplusplus
}
#endif

#endif /* VXCAMSDK_OPERATIONS_H */
