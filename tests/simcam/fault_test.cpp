// Faults on demand: set before the camera opens or while it streams.
#include <cstring>
#include <string>

#include "simcam_fixture.h"
#include "tests/support/wait_until.h"

namespace {

enum class When { BeforeOpen, WhileStreaming };

const char* Name(When when) { return when == When::BeforeOpen ? "BeforeOpen" : "WhileStreaming"; }

// Runs each test once per moment of setting the fault, to show that a fault acts the same on a
// camera opened with it and on one already running.
class FaultTest : public SimCamFixture, public ::testing::WithParamInterface<When> {
protected:
    // Opens the first camera and starts it, with `settings` applied at the time the parameter says.
    int StreamWith(const char* settings) {
        if (GetParam() == When::BeforeOpen) {
            EXPECT_EQ(0, SimCam().setFault(0, settings));
        }
        int handle = OpenAndPlay();
        // The good frame taken first proves that the stream was running before the fault was set.
        if (GetParam() == When::WhileStreaming) {
            EXPECT_EQ(0, TakeProcessedFrame(handle).status);
            EXPECT_EQ(0, SimCam().setFault(0, settings));
        }
        return handle;
    }

    // Frames that may have been ready before a fault set while streaming took effect.
    void DrainFramesMadeBeforeTheFault(int handle) {
        // A wait of 0 takes at most one frame that is already there, and the end of the scope
        // hands it back.
        if (GetParam() == When::WhileStreaming) {
            HeldFrame late(handle, 0);
        }
    }
};

TEST_P(FaultTest, ResolutionReadFails) {
    int handle = StreamWith("resolution_status = -3");
    ImageResolution resolution;
    // The fill makes a write visible: byte 68 must still read 0x55 after the failed call.
    memset(&resolution, 0x55, sizeof resolution);
    EXPECT_EQ(-3, CameraGetImageResolution(handle, &resolution));
    EXPECT_EQ(0x55, reinterpret_cast<unsigned char*>(&resolution)[68]);
    // Lifting the fault on the open camera must be enough; no reopening is needed.
    ASSERT_EQ(0, SimCam().setFault(0, "resolution_status = 0"));
    EXPECT_EQ(0, CameraGetImageResolution(handle, &resolution));
}

TEST_P(FaultTest, ProcessingFailsAndTheFrameIsStillReleased) {
    int handle = StreamWith("process_status = -1");
    HeldFrame frame(handle, 2000);
    ASSERT_EQ(0, frame.status);
    // The first and last of the 921600 bytes are checked afterwards, so a failed call that wrote
    // at either end would show.
    std::vector<uint8_t> bgr(640 * 480 * 3, 0x33);
    EXPECT_EQ(-1, CameraImageProcess(handle, frame.raw, bgr.data(), &frame.head));
    EXPECT_EQ(0x33, bgr[0]);
    EXPECT_EQ(0x33, bgr.back());
    EXPECT_EQ(0, CameraReleaseImageBuffer(handle, frame.raw));
    // HeldFrame's destructor releases while the status is 0, so this keeps the buffer from being
    // handed back twice.
    frame.status = -1;  // released above
}

TEST_P(FaultTest, FramesStopArrivingAndResume) {
    int handle = StreamWith("stall_after = 0");
    DrainFramesMadeBeforeTheFault(handle);
    FrameHead head;
    uint8_t* raw = nullptr;
    // At 50 frames per second a frame is due every 20 ms, so each 150 ms wait would span about
    // seven of them.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CAMERA_STATUS_TIMEOUT, CameraGetImageBuffer(handle, &head, &raw, 150));
    ASSERT_EQ(0, SimCam().setFault(0, "stall_after = -1"));
    EXPECT_EQ(0, TakeProcessedFrame(handle).status);
}

TEST_P(FaultTest, CameraRemovedMidStream) {
    int handle = StreamWith("remove_after = 3");
    // Three frames at 50 per second, and the tick that notices the removal.
    ImageResolution lost;
    ASSERT_TRUE(WaitUntil([&] { return CameraGetImageResolution(handle, &lost) == SIMCAM_STATUS_DEVICE_LOST; }));
    FrameHead head;
    uint8_t* raw = nullptr;
    DWORD start = GetTickCount();
    EXPECT_EQ(SIMCAM_STATUS_DEVICE_LOST, CameraGetImageBuffer(handle, &head, &raw, 300));
    // The limit is 50 ms below the requested 300 to allow for the coarse steps of GetTickCount.
    EXPECT_GE(GetTickCount() - start, 250u);  // no frame within the wait, not an instant answer
    std::vector<CameraDevInfo> list = Enumerate();
    ASSERT_EQ(1u, list.size());
    EXPECT_STREQ("CAM-B", list[0].serialNumber);
    // Built from the serial number, because the enumeration no longer lists this camera.
    CameraDevInfo removed = DeviceWithSerial("CAM-A");
    int opened = 0;
    EXPECT_EQ(SIMCAM_STATUS_NO_DEVICE, CameraIsOpened(&removed, &opened));
    EXPECT_EQ(SIMCAM_STATUS_DEVICE_LOST, CameraPlay(handle));
    ImageResolution resolution;
    EXPECT_EQ(SIMCAM_STATUS_DEVICE_LOST, CameraGetImageResolution(handle, &resolution));
    // Closing still works, opening does not.
    EXPECT_EQ(0, CameraStop(handle));
    EXPECT_EQ(0, CameraUnInit(handle));
    int again = -1;
    EXPECT_EQ(SIMCAM_STATUS_NO_DEVICE, CameraInit(&removed, -1, -1, &again));
    // Plugged in again.
    ASSERT_EQ(0, SimCam().setFault(0, "remove_after = -1"));
    EXPECT_EQ(2u, Enumerate().size());
    // The record that was refused while the camera was gone must open it again.
    EXPECT_EQ(0, CameraInit(&removed, -1, -1, &again));
}

TEST_P(FaultTest, FramesLargerThanTheAdvertisedLargest) {
    int handle = StreamWith("oversize = 800x600");
    // Without this, a 640x480 frame finished before the fault could be taken for the first
    // oversized one.
    DrainFramesMadeBeforeTheFault(handle);
    CameraCapability capability;
    ASSERT_EQ(0, CameraGetCapability(handle, &capability));
    EXPECT_EQ(640, capability.largestFrameWidth);
    EXPECT_EQ(480, capability.largestFrameHeight);
    ProcessedFrame frame = TakeProcessedFrame(handle);
    ASSERT_EQ(0, frame.status);
    EXPECT_EQ(800, frame.head.width);
    EXPECT_EQ(600, frame.head.height);
    EXPECT_TRUE(frame.reading.valid);
    ImageResolution resolution;
    ASSERT_EQ(0, CameraGetImageResolution(handle, &resolution));
    // The reported resolution keeps the normal width while the frames arrive at 800, so the two
    // disagree on purpose.
    EXPECT_EQ(640, resolution.pairs[0].width);
}

TEST_P(FaultTest, ReducedFramesWhoseSizeTheResolutionLeavesOut) {
    // Replaces the fixture's cameras with a single one that bins a 640x480 area down to 320x240.
    ASSERT_EQ(0, SimCam().configure("[camera]\nserial = CAM-A\nframe_rate = 50\nresolution = 640x480 binning 320x240\n"));
    int handle = StreamWith("report_size_only = on");
    DrainFramesMadeBeforeTheFault(handle);
    ImageResolution resolution;
    ASSERT_EQ(0, CameraGetImageResolution(handle, &resolution));
    EXPECT_EQ(640, resolution.pairs[0].width);
    EXPECT_EQ(480, resolution.pairs[0].height);
    // Pair 0 still gives the full area, but the pairs that would tell of the reduction read zero,
    // so only the frame head reveals 320x240.
    for (int pair = 1; pair <= 2; ++pair) {
        EXPECT_EQ(0, resolution.pairs[pair].width) << pair;
        EXPECT_EQ(0, resolution.pairs[pair].height) << pair;
    }
    ProcessedFrame frame = TakeProcessedFrame(handle);
    ASSERT_EQ(0, frame.status);
    EXPECT_EQ(320, frame.head.width);
    EXPECT_EQ(240, frame.head.height);
    ASSERT_EQ(0, SimCam().setFault(0, "report_size_only = off"));
    ASSERT_EQ(0, CameraGetImageResolution(handle, &resolution));
    // With the fault off, pair 1 states the delivered width again.
    EXPECT_EQ(320, resolution.pairs[1].width);
}

// The lambda turns the parameter into the test name's suffix, which googletest requires to be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Times, FaultTest, ::testing::Values(When::BeforeOpen, When::WhileStreaming),
                         [](const ::testing::TestParamInfo<When>& info) { return std::string(Name(info.param)); });

using FaultControlTest = SimCamFixture;

TEST_F(FaultControlTest, InitFailsWithTheGivenCode) {
    ASSERT_EQ(0, SimCam().setFault(1, "init_status = -29"));
    std::vector<CameraDevInfo> list = Enumerate();
    // Both start at values the calls must treat differently: the failed open has to leave -1
    // alone, while the query has to overwrite 1 with 0.
    int handle = -1, opened = 1;
    EXPECT_EQ(-29, CameraInit(&list[1], -1, -1, &handle));
    EXPECT_EQ(-1, handle);
    EXPECT_EQ(0, CameraIsOpened(&list[1], &opened));
    EXPECT_EQ(0, opened);
    // The fault belongs to index 1, so the other camera still opens.
    EXPECT_EQ(0, CameraInit(&list[0], -1, -1, &handle));
    ASSERT_EQ(0, SimCam().setFault(1, "init_status = 0"));
    EXPECT_EQ(0, CameraInit(&list[1], -1, -1, &handle));
}

TEST_F(FaultControlTest, FramesStopAfterACount) {
    ASSERT_EQ(0, SimCam().setFault(0, "stall_after = 3"));
    int handle = OpenAndPlay();
    int frames = 0;
    while (TakeProcessedFrame(handle, 500).status == 0) ++frames;
    // The loop ends at the first 500 ms without a frame. The reader may miss some, hence a range
    // here, while the camera's own total must be exactly 3.
    EXPECT_GE(frames, 1);
    EXPECT_LE(frames, 3);
    FrameStatistic statistic;
    ASSERT_EQ(0, CameraGetFrameStatistic(handle, &statistic));
    EXPECT_EQ(3, statistic.total);
}

TEST_F(FaultControlTest, OversizeBeyondTheOpenCamerasMemoryIsRefused) {
    int handle = OpenAndPlay();
    // The open camera has room for frames of up to twice its largest area.
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, SimCam().setFault(0, "oversize = 1600x1200"));
    CameraUnInit(handle);
    // Known before the open, the memory is sized for it.
    ASSERT_EQ(0, SimCam().setFault(0, "oversize = 1600x1200"));
    handle = OpenAndPlay();
    ProcessedFrame frame = TakeProcessedFrame(handle);
    ASSERT_EQ(0, frame.status);
    EXPECT_EQ(1600, frame.head.width);
    EXPECT_EQ(1200, frame.head.height);
}

TEST_F(FaultControlTest, BadFaultSettingsChangeNothing) {
    // With two cameras, index 2 is just past the end.
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, SimCam().setFault(2, "stall_after = 0"));
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, SimCam().setFault(-2, "stall_after = 0"));
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, SimCam().setFault(0, nullptr));
    // The result is the number of the refused line, here the second. The valid first line must not
    // take effect either.
    EXPECT_EQ(2, SimCam().setFault(0, "stall_after = 0\nserial = X"));
    EXPECT_EQ(1, SimCam().setFault(-1, "stall_after = 0"));
    int handle = OpenAndPlay();
    // A frame arriving shows that none of the refused stalls took hold.
    EXPECT_EQ(0, TakeProcessedFrame(handle).status);
}

}  // namespace
