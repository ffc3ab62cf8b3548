// The shipped camera used as the preview window uses it: opened, played with
// a capture thread that gets, processes, overlays, paints and releases every
// frame, its resolution changed by a user on the settings window, and closed.
#include <mutex>
#include <thread>

#include "simcam_fixture.h"
#include "window_driver.h"

namespace {

// Two threads share one open camera here: the capture loop appends a record of each processed
// frame to a vector under a mutex, while the test thread pumps window messages and polls that
// vector. The test waits for 30 frames of 1280 x 960, picks 640 x 480 in the settings window's
// list, then waits for 10 frames of the new size. Handle and buffer have to be set before the
// thread starts, since the loop reads them without the lock.
struct SeenFrame {
    int width, height;
    test_pattern::Reading reading;
};

class EndToEndTest : public SimCamFixture {
protected:
    const char* Config() const override { return nullptr; }  // the VXCAMSDK.ini beside the library

    void SetUp() override {
        SimCamFixture::SetUp();
        preview = CreateWindowExA(0, "STATIC", "Preview", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 700, 560, nullptr,
                                  nullptr, nullptr, nullptr);
        display =
            CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, preview, nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, display);
    }

    // The flag goes up before the join, or the loop would not end. The join is conditional because
    // a test that runs through has joined already, while a failed ASSERT leaves early with the
    // thread running, and destroying a joinable std::thread terminates the process. The preview
    // goes last because the loop paints into its child window.
    void TearDown() override {
        stopThread = true;
        if (capture.joinable()) capture.join();
        SimCamFixture::TearDown();
        DestroyWindow(preview);
    }

    // A get that fails, by timeout for instance, leaves nothing to release, so the loop just tries
    // again. After a successful get the release runs on every path, also when the frame does not
    // fit or processing fails.
    void CaptureLoop() {
        FrameHead head;
        uint8_t* raw = nullptr;
        while (!stopThread) {
            if (CameraGetImageBuffer(handle, &head, &raw, 1000) != 0) continue;
            // The cast makes the product size_t before it can overflow int. The test allocates
            // 4,916,224 bytes, and a 1280 x 960 frame needs 3,686,400 of them.
            bool fits = static_cast<size_t>(head.width) * head.height * 3 <= buffer.size();
            if (fits && CameraImageProcess(handle, raw, buffer.data(), &head) == 0) {
                CameraImageOverlay(handle, buffer.data(), &head);
                CameraDisplayRGB24(handle, buffer.data(), &head);
                SeenFrame seen = {head.width, head.height,
                                  test_pattern::Read(buffer.data(), head.width, head.height, 3 * head.width,
                                                     test_pattern::Layout::BgrBottomUp)};
                std::lock_guard<std::mutex> hold(lock);
                frames.push_back(seen);
            }
            CameraReleaseImageBuffer(handle, raw);
        }
    }

    size_t FramesSeen() {
        std::lock_guard<std::mutex> hold(lock);
        return frames.size();
    }

    // Returns a copy, so the caller can index it without the lock while the capture thread goes on
    // appending.
    std::vector<SeenFrame> Frames() {
        std::lock_guard<std::mutex> hold(lock);
        return frames;
    }

    HWND preview = nullptr;
    HWND display = nullptr;
    int handle = -1;
    std::vector<uint8_t> buffer;
    std::thread capture;
    volatile bool stopThread = false;
    std::mutex lock;
    std::vector<SeenFrame> frames;
};

void ExpectIncreasingValidFrames(const std::vector<SeenFrame>& frames, size_t first, size_t count, int width,
                                 int height) {
    // A failed ASSERT leaves this helper but not the calling test; here it keeps the loop from
    // indexing past the end.
    ASSERT_LE(first + count, frames.size());
    for (size_t i = first; i < first + count; ++i) {
        const SeenFrame& frame = frames[i];
        EXPECT_EQ(width, frame.width) << i;
        EXPECT_EQ(height, frame.height) << i;
        EXPECT_TRUE(frame.reading.valid && frame.reading.rowsInOrder && frame.reading.channelsInOrder) << i;
        if (i > first) {
            // Greater, not greater by exactly one: frames that nobody took in time leave gaps in
            // the sequence.
            EXPECT_GT(frame.reading.sequence, frames[i - 1].reading.sequence) << i;
        }
    }
}

TEST_F(EndToEndTest, PlaysChangesResolutionOnTheSettingsWindowAndCloses) {
    CameraSdkInit(0);
    std::vector<CameraDevInfo> devices = Enumerate();
    ASSERT_EQ(1u, devices.size());
    ASSERT_STREQ("Vexelor VX-1280C", devices[0].friendlyName);
    ASSERT_EQ(0, CameraInit(&devices[0], -1, -1, &handle));
    CameraCapability capability;
    ASSERT_EQ(0, CameraGetCapability(handle, &capability));
    ASSERT_EQ(1280, capability.largestFrameWidth);
    ASSERT_EQ(960, capability.largestFrameHeight);
    buffer.resize(static_cast<size_t>(capability.largestFrameWidth) * capability.largestFrameHeight * 4 + 1024);
    ASSERT_EQ(0, CameraDisplayInit(handle, display));
    ASSERT_EQ(0, CameraSetDisplaySize(handle, 640, 480));
    ASSERT_EQ(0, CameraSetTriggerMode(handle, 0));
    char title[] = "[Vexelor VX-1280C]Camera settings";
    ASSERT_EQ(0, CameraCreateSettingPage(handle, preview, title, nullptr, nullptr, 0xFFFFFF7F));
    // Started before CameraPlay, so the first gets may time out, which the loop takes as a reason
    // to try again.
    capture = std::thread([this] { CaptureLoop(); });
    ASSERT_EQ(0, CameraPlay(handle));

    ASSERT_TRUE(PumpUntil([&] { return FramesSeen() >= 30; }, 15000)) << FramesSeen() << " frames";
    ExpectIncreasingValidFrames(Frames(), 0, 30, 1280, 960);

    // The Resolution button of the preview window, then the user's pick on the page.
    ASSERT_EQ(0, CameraSetActiveSettingSubPage(handle, 5));
    ASSERT_EQ(0, CameraShowSettingPage(handle, 1));
    // Read now: the frame calls of the capture thread share the log's room
    // with these and, by the end of the run, may have pushed them out.
    const std::string pageLog = CallLog();
    EXPECT_NE(std::string::npos,
              pageLog.find("CameraSetActiveSettingSubPage(1, 5) = 0\nCameraShowSettingPage(1, 1) = 0\n"))
        << pageLog;
    HWND settings = FindWindowA(nullptr, title);
    ASSERT_NE(nullptr, settings);
    ASSERT_TRUE(IsWindowVisible(settings));
    ASSERT_TRUE(ClickTab(settings, "Video"));
    ASSERT_TRUE(ClickTab(settings, "Resolution"));
    ASSERT_EQ(5, ShownPage(settings));
    HWND list = GetDlgItem(SettingsPanel(settings, 5), 2500);
    char item[64] = {};
    SendMessageA(list, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(item));
    ASSERT_STREQ("640 x 480", item);
    // Counted before the click, so the search for small frames can begin at this index. Frames of
    // the old size may still land after it.
    size_t before = FramesSeen();
    ASSERT_TRUE(ClickListItem(list, 2));

    ImageResolution resolution;
    ASSERT_EQ(0, CameraGetImageResolution(handle, &resolution));
    EXPECT_EQ(640, resolution.pairs[0].width);
    EXPECT_EQ(480, resolution.pairs[0].height);
    auto smallFrames = [&] {
        std::vector<SeenFrame> seen = Frames();
        size_t small = 0;
        for (size_t i = before; i < seen.size(); ++i) small += seen[i].width == 640;
        return small;
    };
    ASSERT_TRUE(PumpUntil([&] { return smallFrames() >= 10; }, 10000));
    std::vector<SeenFrame> seen = Frames();
    // The search below ends because at least 10 frames from this index on are known to be 640 wide
    // and the vector never shrinks.
    size_t firstSmall = before;
    while (seen[firstSmall].width != 640) ++firstSmall;
    // Once changed, the size stays changed.
    ExpectIncreasingValidFrames(seen, firstSmall, seen.size() - firstSmall, 640, 480);
    EXPECT_GT(seen[firstSmall].reading.sequence, seen[before > 0 ? before - 1 : 0].reading.sequence);

    // The close sequence: stop, end the capture thread, close.
    ASSERT_EQ(0, CameraStop(handle));
    stopThread = true;
    DWORD start = GetTickCount();
    capture.join();
    // The loop may be inside its 1000 ms get when the flag goes up; the limit leaves room for that
    // wait and the work on one frame.
    EXPECT_LT(GetTickCount() - start, 2000u);
    ASSERT_EQ(0, CameraUnInit(handle));
    EXPECT_FALSE(IsWindow(settings));
    // Starts at 1 so that the 0 expected below must have been written by the call.
    int opened = 1;
    EXPECT_EQ(0, CameraIsOpened(&devices[0], &opened));
    EXPECT_EQ(0, opened);
    std::string log = CallLog();
    EXPECT_NE(std::string::npos, log.find("CameraStop(1) = 0\nCameraUnInit(1) = 0\n")) << log;
}

}  // namespace
