/* The sample library's one camera: its state, shared by the files of the
 * library and guarded by one lock. */
#ifndef SAMPLE_CAMERA_H
#define SAMPLE_CAMERA_H

/* Slim reader/writer locks, condition variables and GetTickCount64: Windows Vista on. */
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#endif
#include "vxcamsdk.h"

#include "sample_pattern.h"

/* The library's own failures, beside the kit's status codes. */
enum {
    SAMPLE_STATUS_FAILED = -1,         /* no free frame buffer, no display window */
    SAMPLE_STATUS_INVALID_HANDLE = -2, /* no camera open under that handle */
    SAMPLE_STATUS_BAD_ARGUMENT = -3,
    SAMPLE_STATUS_NO_DEVICE = -5,      /* a record that is not the sample camera's */
    SAMPLE_STATUS_NOT_HELD = -7        /* a raw pointer no fetch handed out, or released already */
};

enum {
    SAMPLE_FRAME_RATE = 30,
    /* The source holds at most two frames at once: its capture loop's and an
     * image request's. */
    SAMPLE_FRAME_SLOTS = 2,
    SAMPLE_FRAME_BYTES = SAMPLE_WIDTH * SAMPLE_HEIGHT * 3
};

#define SAMPLE_SERIAL "KIT-0001"
/* FrameHead.mediaType of the raw frames: red, green, blue, top row first. */
#define SAMPLE_MEDIA_RGB24_TOP_DOWN 0x4B495430u

typedef struct SampleFrameSlot {
    int held;
    FrameHead head;
    uint8_t pixels[SAMPLE_FRAME_BYTES];
} SampleFrameSlot;

typedef struct SampleCamera {
    SRWLOCK lock;
    /* Woken by CameraPlay, CameraStop and CameraUnInit, so that a fetch
     * waiting for a frame sees them at once. */
    CONDITION_VARIABLE changed;
    int handle;     /* 0 while closed */
    int lastHandle; /* handles are never reused within the process */
    int playing;
    int stopped;    /* after CameraStop: frames do not come until CameraPlay */
    ULONGLONG playStartMs;
    uint32_t framesSincePlay;
    uint32_t sequence; /* frames produced since the library loaded: the ramp keeps moving across opens */
    FrameStatistic statistic;
    HWND window;
    int displayWidth;
    int displayHeight;
    SampleFrameSlot slots[SAMPLE_FRAME_SLOTS];
} SampleCamera;

extern SampleCamera g_sampleCamera;
extern HMODULE g_sampleModule;

/* Under the lock: whether `handle` is the open camera's. */
int SampleIsOpen(int handle);
/* Takes the lock: CAMERA_STATUS_SUCCESS for the open camera's handle. */
int SampleCheckHandle(int handle);

#endif /* SAMPLE_CAMERA_H */
