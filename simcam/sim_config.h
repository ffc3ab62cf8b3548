// What the simulated library knows about its cameras, read from the text of
// VXCAMSDK.ini (format in simcam/README.md) or handed over by a test.
#pragma once

#include <cstdint>

constexpr int kMaxCameras = 64;
constexpr int kMaxResolutions = 16;
constexpr int kMaxFrameSide = 8192;
constexpr int kMinExposure = 25;
constexpr int kMaxExposure = 200;
// Settings window only, in percent: analogue gain, and white balance per colour.
constexpr int kMinGain = 100;
constexpr int kMaxGain = 400;
constexpr int kMinColourGain = 50;
constexpr int kMaxColourGain = 200;

struct FrameSize {
    int width = 0;
    int height = 0;
};

// One resolution: its size, and the binned size and region of interest a
// camera may deliver instead (second and third pair of ImageResolution).
struct ResolutionConfig {
    FrameSize size;
    FrameSize binning;
    FrameSize roi;
};

// Misbehaviour on demand. Status values are what the operation answers
// (0: behave); frame counts are counted from the opening of the camera
// (-1: never).
struct CameraFaults {
    int initStatus = 0;
    int initMs = 0;  // CameraInit takes this long
    int resolutionStatus = 0;
    int processStatus = 0;
    int settingsStatus = 0;
    int stallAfter = -1;
    int removeAfter = -1;
    int fetchHangMs = 0;  // every frame wait lasts this long, whatever stops or closes the camera
    FrameSize oversize;  // frames of this size although the capability says less; 0 x 0: off
    // The resolution gives its size alone, while frames still come binned or
    // at the region of interest: a library that does not report them.
    bool reportSizeOnly = false;
};

struct LibraryFaults {
    int enumerateStatus = 0;
    int enumerateLimit = -1;  // report at most this many cameras; -1: all
    // CameraSdkInit waits for the library's own thread to start, which then
    // takes this long to report itself running (a driver finding its devices).
    int startMs = 0;
};

struct CameraConfig {
    char series[32] = {};
    char product[32] = {};
    char friendly[64] = {};
    char version[32] = {};
    char sensor[32] = {};
    char port[32] = {};
    char serial[32] = {};
    int frameRate = 0;
    ResolutionConfig resolutions[kMaxResolutions];
    int resolutionCount = 0;
    int defaultResolution = 0;
    FrameSize largest;   // 0 x 0: the largest of the resolutions
    int exposure = 100;  // percent
    bool crossLine = true;
    CameraFaults faults;
};

struct SimConfig {
    LibraryFaults library;
    CameraConfig cameras[kMaxCameras];
    int cameraCount = 0;
};

// Reads a whole configuration into `config`. Returns 0, or the number of the
// first line that could not be read; `config` is then empty (no cameras).
int ParseSimConfig(const char* text, SimConfig* config);

// Applies "key = value" lines of fault settings to the faults of one camera
// or of the library. Returns 0, or the number of the first bad line; nothing
// is changed then.
int ParseCameraFaults(const char* text, CameraFaults* faults);
int ParseLibraryFaults(const char* text, LibraryFaults* faults);

// The camera with every setting at its default, as the `index`th camera.
void DefaultCamera(CameraConfig* camera, int index);

// The size a resolution's frames come in: its region of interest, else its
// binned size, else its own size.
FrameSize DeliveredSize(const ResolutionConfig& resolution);
// The largest frame size the camera admits to (CameraGetCapability).
FrameSize AdvertisedLargest(const CameraConfig& camera);
