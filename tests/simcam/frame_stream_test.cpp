// Frames: their flow at the frame rate, the pairing of get and release,
// waits and their ends, processing, the overlay and the statistics.
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "simcam_fixture.h"
#include "tests/support/wait_until.h"

namespace {

using StreamTest = SimCamFixture;

// Frames are followed from the camera through get, process, overlay and release, with a test
// pattern in the pixels that carries a sequence number to check order and content. Each get hands
// out a raw pointer that counts as held until it is released, and both processing and release
// refuse a pointer that is not held. Other tests time the waits from GetTickCount or the
// performance counter, with margins on both sides for a busy machine. The last test runs readers
// and control calls against one handle at the same time.
TEST_F(StreamTest, FramesCarryTheirSizeAndIncreasingSequenceNumbers) {
    int handle = OpenAndPlay();
    // With 0 as the start, the first frame must already carry a sequence number of at least 1.
    uint32_t previous = 0;
    for (int i = 0; i < 10; ++i) {
        ProcessedFrame frame = TakeProcessedFrame(handle);
        ASSERT_EQ(0, frame.status);
        EXPECT_EQ(640, frame.head.width);
        EXPECT_EQ(480, frame.head.height);
        // The raw frame has one byte per pixel, 307,200 in all; processing turns it into three
        // bytes per pixel.
        EXPECT_EQ(640u * 480u, frame.head.byteCount);
        EXPECT_EQ(SIMCAM_MEDIA_BAYER_RG8, frame.head.mediaType);
        ASSERT_TRUE(frame.reading.valid);
        EXPECT_TRUE(frame.reading.rowsInOrder);
        EXPECT_TRUE(frame.reading.channelsInOrder);
        EXPECT_GT(frame.reading.sequence, previous);
        // The sequence number read from the processed pixels must match the one in the head, which
        // ties the image to its own head.
        EXPECT_EQ(frame.reading.sequence, frame.head.reserved[0]);
        previous = frame.reading.sequence;
    }
}

TEST_F(StreamTest, ProcessingWritesExactlyTheFrame) {
    int handle = OpenAndPlay();
    HeldFrame frame(handle, 2000);
    ASSERT_EQ(0, frame.status);
    const size_t bytes = static_cast<size_t>(frame.head.width) * frame.head.height * 3;
    // The 4096 extra bytes keep the value 0xA5 unless a call writes past the frame. They are
    // checked after processing and again after the overlay, since both write to this buffer.
    std::vector<uint8_t> bgr(bytes + 4096, 0xA5);
    ASSERT_EQ(0, CameraImageProcess(handle, frame.raw, bgr.data(), &frame.head));
    for (size_t i = bytes; i < bgr.size(); ++i) ASSERT_EQ(0xA5, bgr[i]) << "written past the frame at " << i;
    ASSERT_EQ(0, CameraImageOverlay(handle, bgr.data(), &frame.head));
    for (size_t i = bytes; i < bgr.size(); ++i) ASSERT_EQ(0xA5, bgr[i]) << "overlay past the frame at " << i;
    // The row stride is 640 pixels of 3 bytes, 1920.
    EXPECT_TRUE(test_pattern::HasCrossLine(bgr.data(), 640, 480, 1920, test_pattern::Layout::BgrBottomUp));
    // A head whose size does not match the held frame must be refused, even though the raw pointer
    // is valid.
    FrameHead wrong = frame.head;
    wrong.width = 1280;
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraImageProcess(handle, frame.raw, bgr.data(), &wrong));
}

TEST_F(StreamTest, ReleaseMustPairWithAGet) {
    int handle = OpenAndPlay();
    uint8_t stranger[16];
    EXPECT_EQ(SIMCAM_STATUS_NOT_HELD, CameraReleaseImageBuffer(handle, stranger));
    EXPECT_EQ(SIMCAM_STATUS_NOT_HELD, CameraReleaseImageBuffer(handle, nullptr));
    FrameHead head;
    uint8_t* raw = nullptr;
    ASSERT_EQ(0, CameraGetImageBuffer(handle, &head, &raw, 2000));
    // The pointer must be exactly the one the get returned; an address inside the frame does not
    // count. The refused call must leave the frame held, because the proper release that follows
    // succeeds.
    EXPECT_EQ(SIMCAM_STATUS_NOT_HELD, CameraReleaseImageBuffer(handle, raw + 1));
    EXPECT_EQ(0, CameraReleaseImageBuffer(handle, raw));
    EXPECT_EQ(SIMCAM_STATUS_NOT_HELD, CameraReleaseImageBuffer(handle, raw));
    std::vector<uint8_t> bgr(640 * 480 * 3);
    // The pointer was valid until the release above; from then on processing refuses it as well.
    EXPECT_EQ(SIMCAM_STATUS_NOT_HELD, CameraImageProcess(handle, raw, bgr.data(), &head));
    EXPECT_NE(std::string::npos, CallLog(true).find("CameraReleaseImageBuffer(1, p) = -7"));
}

TEST_F(StreamTest, TwoFramesCanBeHeldAtOnce) {
    int handle = OpenAndPlay();
    HeldFrame first(handle, 2000);
    HeldFrame second(handle, 2000);
    ASSERT_EQ(0, first.status);
    ASSERT_EQ(0, second.status);
    // A second get before any release must hand out different memory, otherwise the first frame
    // would be overwritten while its reader still uses it.
    EXPECT_NE(first.raw, second.raw);
    EXPECT_GT(second.head.reserved[0], first.head.reserved[0]);
}

TEST_F(StreamTest, WaitEndsWithTimeoutWhenNoFrameComes) {
    int handle = Open();  // not playing
    DWORD start = GetTickCount();
    FrameHead head;
    uint8_t* raw = nullptr;
    EXPECT_EQ(CAMERA_STATUS_TIMEOUT, CameraGetImageBuffer(handle, &head, &raw, 300));
    DWORD elapsed = GetTickCount() - start;
    EXPECT_GE(elapsed, 250u);
    EXPECT_LT(elapsed, 1500u);
    // A timeout of 0 is a poll: with no frame ready it reports a timeout just as an expired wait
    // does.
    EXPECT_EQ(CAMERA_STATUS_TIMEOUT, CameraGetImageBuffer(handle, &head, &raw, 0));
    EXPECT_EQ(SIMCAM_STATUS_INVALID_ARGUMENT, CameraGetImageBuffer(handle, nullptr, &raw, 0));
}

struct WaitEnder {
    const char* name;
    // Captureless lambdas convert to this pointer type, so each case can supply its own ending
    // call.
    int (*end)(int handle);
    int status;
};

class WaitEnders : public SimCamFixture, public ::testing::WithParamInterface<WaitEnder> {};

// A reader waiting long for a frame returns soon after the camera is stopped or closed.
TEST_P(WaitEnders, EndAPendingWaitPromptly) {
    // Without the stall a frame would arrive and end the wait before the call under test could.
    ASSERT_EQ(0, SimCam().setFault(0, "stall_after = 0"));
    int handle = OpenAndPlay();
    int status = 1;
    DWORD returnedAfter = 0;
    std::atomic<DWORD> calledAt{0};
    DWORD start = GetTickCount();
    std::thread reader([&] {
        FrameHead head;
        uint8_t* raw = nullptr;
        // The added 1 keeps the value from being 0, which stands for a reader that has not started
        // yet. It is stored just before the get, so it marks the start of the wait.
        calledAt = GetTickCount() - start + 1;
        status = CameraGetImageBuffer(handle, &head, &raw, 20000);
        returnedAfter = GetTickCount() - start;
    });
    // However late the reader thread starts, it has been inside its wait for a while.
    ASSERT_TRUE(WaitUntil([&] { return calledAt.load() != 0 && GetTickCount() - start >= calledAt.load() + 300; }));
    DWORD endedAt = GetTickCount() - start;
    EXPECT_EQ(0, GetParam().end(handle));
    // The join comes before the results are read, because status and returnedAfter are plain
    // variables written by the reader thread.
    reader.join();
    EXPECT_EQ(GetParam().status, status);
    // Not earlier than the ending call, so the call caused the return, and within a second of it,
    // far below the 20000 ms the reader asked for.
    EXPECT_GE(returnedAfter, endedAt);
    EXPECT_LT(returnedAfter, endedAt + 1000);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, WaitEnders,
    ::testing::Values(WaitEnder{"Stop", [](int h) { return CameraStop(h); }, CAMERA_STATUS_TIMEOUT},
                      WaitEnder{"UnInit", [](int h) { return CameraUnInit(h); }, SIMCAM_STATUS_INVALID_HANDLE}),
    [](const ::testing::TestParamInfo<WaitEnder>& info) { return std::string(info.param.name); });

TEST_F(StreamTest, StoppedCameraAnswersAtOnceAndPlaysAgain) {
    int handle = OpenAndPlay();
    ASSERT_EQ(0, TakeProcessedFrame(handle).status);
    ASSERT_EQ(0, CameraStop(handle));
    DWORD start = GetTickCount();
    FrameHead head;
    uint8_t* raw = nullptr;
    EXPECT_EQ(CAMERA_STATUS_TIMEOUT, CameraGetImageBuffer(handle, &head, &raw, 5000));
    EXPECT_LT(GetTickCount() - start, 1000u);
    // Stopping a camera that is already stopped succeeds and does not prevent the next play.
    EXPECT_EQ(0, CameraStop(handle));
    ASSERT_EQ(0, CameraPlay(handle));
    EXPECT_EQ(0, TakeProcessedFrame(handle).status);
}

TEST_F(StreamTest, StatisticsCountProducedTakenAndDroppedFrames) {
    int handle = OpenAndPlay();
    int taken = 0;
    for (; taken < 5; ++taken) ASSERT_EQ(0, TakeProcessedFrame(handle).status);
    // Frames keep coming and nobody takes them.
    FrameStatistic statistic = {};
    EXPECT_TRUE(WaitUntil([&] {
        // With 5 frames taken this waits for a total of at least 15 and 9 lost. The call's own
        // status is tested first, so a failed read cannot satisfy the condition with old numbers.
        return CameraGetFrameStatistic(handle, &statistic) == 0 && statistic.total >= taken + 10 && statistic.lost >= 9;
    }));
    EXPECT_EQ(taken, statistic.captured);
    // What is neither taken nor dropped is the frame waiting and the one being painted.
    int pending = statistic.total - statistic.captured - statistic.lost;
    EXPECT_GE(pending, 0);
    EXPECT_LE(pending, 2);
}

TEST_F(StreamTest, FramesComeAtTheFrameRate) {
    int handle = OpenAndPlay();
    // The first frame is taken before the clock starts, so the time the stream needs to get going
    // does not count.
    ASSERT_EQ(0, TakeProcessedFrame(handle).status);
    FrameStatistic before = {}, after = {};
    ASSERT_EQ(0, CameraGetFrameStatistic(handle, &before));
    const LARGE_INTEGER start = PerformanceCounterNow();
    ASSERT_TRUE(WaitUntil([&] { return CameraGetFrameStatistic(handle, &after) == 0 && after.total - before.total >= 50; }));
    const double elapsedMs = MillisecondsSince(start);
    // 50 per second: not faster (a frame may fall on either edge of the
    // measured time, and a late tick is made up), and not far slower even on
    // a busy machine.
    const int produced = after.total - before.total;
    // One frame is subtracted for the edges: 51 frames in 1000 ms count as 50 per second here. The
    // lower bound uses the full count, so the same run gives 51 there.
    EXPECT_LE((produced - 1) * 1000.0 / elapsedMs, 55.0) << produced << " frames in " << elapsedMs << " ms";
    EXPECT_GE(produced * 1000.0 / elapsedMs, 25.0) << produced << " frames in " << elapsedMs << " ms";
}

TEST_F(StreamTest, OverlayFollowsTheCrossLineSetting) {
    // The configuration must be in place before the camera is opened below. The row stride used in
    // the check is 320 pixels of 3 bytes, 960.
    ASSERT_EQ(0, SimCam().configure("[camera]\nserial = C\nframe_rate = 50\nresolution = 320x240\ncross_line = off\n"));
    int handle = OpenAndPlay();
    ProcessedFrame frame = TakeProcessedFrame(handle, 2000, true);
    ASSERT_EQ(0, frame.status);
    EXPECT_FALSE(test_pattern::HasCrossLine(frame.bgr.data(), 320, 240, 960, test_pattern::Layout::BgrBottomUp));
    EXPECT_TRUE(frame.reading.valid);
}

struct ResolutionCase {
    int index;
    // The three width and height pairs as the camera reports them. The frame size is kept apart
    // because it does not always equal the first pair.
    ResolutionPair pairs[3];
    int frameWidth, frameHeight;
};

class Resolutions : public SimCamFixture, public ::testing::WithParamInterface<ResolutionCase> {
protected:
    const char* Config() const override {
        // Static, so the pointer returned by c_str stays valid after the function ends. The text
        // is rebuilt from the base configuration on each call, so one case does not inherit the
        // index of another.
        static std::string text;
        text = kTestCameras;
        // The first camera starts on the resolution of the case.
        text.insert(text.find("resolution ="), "default_resolution = " + std::to_string(GetParam().index) + "\n");
        return text.c_str();
    }
};

TEST_P(Resolutions, ReportPairsAndDeliverThePreferredSize) {
    int handle = OpenAndPlay();
    ImageResolution resolution;
    // The fill makes sure that the zeros expected in unused pairs were really written by the call.
    memset(&resolution, 0x55, sizeof resolution);
    ASSERT_EQ(0, CameraGetImageResolution(handle, &resolution));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&resolution);
    for (int pair = 0; pair < 3; ++pair) {
        int32_t width, height;
        // The values are read at fixed byte offsets and not through the struct members, so the
        // memory layout itself is tested. Pair 2, for instance, has its width at byte 84 and its
        // height at byte 88.
        memcpy(&width, bytes + 68 + 8 * pair, 4);
        memcpy(&height, bytes + 72 + 8 * pair, 4);
        EXPECT_EQ(GetParam().pairs[pair].width, width) << pair;
        EXPECT_EQ(GetParam().pairs[pair].height, height) << pair;
    }
    ProcessedFrame frame = TakeProcessedFrame(handle);
    ASSERT_EQ(0, frame.status);
    EXPECT_EQ(GetParam().frameWidth, frame.head.width);
    EXPECT_EQ(GetParam().frameHeight, frame.head.height);
    EXPECT_TRUE(frame.reading.valid);
}

// In each of these cases the frame has the size of the last pair that is not zero: in case 2 the
// second pair wins over the 640 x 480 of the first, and in case 3 the third pair does.
INSTANTIATE_TEST_SUITE_P(FirstCamera, Resolutions,
                         ::testing::Values(ResolutionCase{0, {{640, 480}, {0, 0}, {0, 0}}, 640, 480},
                                           ResolutionCase{1, {{320, 240}, {0, 0}, {0, 0}}, 320, 240},
                                           ResolutionCase{2, {{640, 480}, {320, 240}, {0, 0}}, 320, 240},
                                           ResolutionCase{3, {{640, 480}, {0, 0}, {400, 300}}, 400, 300}));

// The capture thread and the application's thread call at the same time.
TEST_F(StreamTest, ConcurrentReadersAndControlsStayConsistent) {
    int handle = OpenAndPlay();
    std::vector<std::thread> readers;
    std::atomic<int> failures{0}, frames{0};
    for (int r = 0; r < 2; ++r)
        readers.emplace_back([&] {
            std::vector<uint8_t> bgr(640 * 480 * 3);
            for (int i = 0; i < 20; ++i) {
                FrameHead head;
                uint8_t* raw = nullptr;
                // A timeout uses up one of the 20 turns without counting as a failure, and there
                // is nothing to release. This is why the test asks for 30 of the 40 possible
                // frames.
                if (CameraGetImageBuffer(handle, &head, &raw, 2000) != 0) continue;
                if (CameraImageProcess(handle, raw, bgr.data(), &head) != 0) ++failures;
                if (CameraReleaseImageBuffer(handle, raw) != 0) ++failures;
                ++frames;
            }
        });
    // The calls are spread over at least 500 ms so that they overlap with the work of the readers.
    for (int i = 0; i < 50; ++i) {
        FrameStatistic statistic;
        ImageResolution resolution;
        if (CameraGetFrameStatistic(handle, &statistic) != 0 || CameraGetImageResolution(handle, &resolution) != 0)
            ++failures;
        CameraSetDisplaySize(handle, 100 + i, 100);
        Sleep(10);
    }
    // The readers use local variables by reference, so they must end before the counters are
    // judged and before the function returns.
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_GE(frames.load(), 30);
}

}  // namespace
