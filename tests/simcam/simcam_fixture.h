// The simulated camera library loaded the way the data source loads it: the
// entry table filled by name, calls through the typed operations of
// camera/camera_ops.h. Each test starts from a fresh configuration.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "camera/camera_ops.h"
#include "simcam/simcam_status.h"
#include "simcam/simcam_test_api.h"
#include "simcam/test_pattern.h"

// Two quick cameras; the first has a plain, a binned and a region-of-interest resolution.
extern const char kTestCameras[];

const SimCamTestApi& SimCam();
HMODULE SimCamModule();

class SimCamFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    virtual const char* Config() const { return kTestCameras; }

    std::vector<CameraDevInfo> Enumerate();
    // Opens the camera at `index` of the enumeration; fails the test otherwise.
    int Open(int index = 0);
    int OpenAndPlay(int index = 0);
    std::string CallLog(bool withFrameCalls = false);
};

// A frame taken from the camera and handed back when it goes out of scope.
class HeldFrame {
public:
    HeldFrame(int handle, uint32_t waitMs) : m_handle(handle) {
        status = CameraGetImageBuffer(handle, &head, &raw, waitMs);
    }
    ~HeldFrame() {
        if (status == 0) CameraReleaseImageBuffer(m_handle, raw);
    }
    HeldFrame(const HeldFrame&) = delete;
    HeldFrame& operator=(const HeldFrame&) = delete;

    int status;
    FrameHead head = {};
    uint8_t* raw = nullptr;

private:
    int m_handle;
};

// Takes the next frame, processes it and reads the pattern from the result.
struct ProcessedFrame {
    int status = -1;
    FrameHead head = {};
    std::vector<uint8_t> bgr;
    test_pattern::Reading reading;
};
ProcessedFrame TakeProcessedFrame(int handle, uint32_t waitMs = 2000, bool overlay = false);

CameraDevInfo DeviceWithSerial(const char* serial);
