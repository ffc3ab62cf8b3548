// The preview's capture loop at the frame rates of real cameras: every frame
// the camera library hands out is displayed, none is lost to a slow loop, and
// the loop allocates nothing while it streams. The camera library stand-in
// delivers 1280 x 960 at 60 frames per second and 2592 x 1944 at 30.
//
// Each case streams for 5 s; VX_CAPTURE_SECONDS sets another duration (the
// long form runs 30 s: VX_CAPTURE_SECONDS=30). Frames the camera produced but
// the loop never took are held to 1 % in the long form; a short run on a
// shared machine can lose a burst of them to a stall of the whole process, so
// there they are held to 10 %, which a loop that cannot keep up still exceeds.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "allocation_counter.h"
#include "camera/camera_records.h"
#include "source_session.h"
#include "tests/support/wait_until.h"

namespace {

struct CaptureCase {
    int width;
    int height;
    int frameRate;
};

void PrintTo(const CaptureCase& c, std::ostream* out) { *out << c.width << "x" << c.height << "@" << c.frameRate; }

constexpr DWORD kLongFormSeconds = 30;

DWORD StreamSeconds() {
    const char* text = getenv("VX_CAPTURE_SECONDS");
    const int seconds = text != nullptr ? atoi(text) : 0;
    return seconds > 0 && seconds <= 3600 ? static_cast<DWORD>(seconds) : 5;
}

std::string OneCamera(const CaptureCase& c) {
    char text[256];
    snprintf(text, sizeof text,
             "[camera]\nserial = VX-RATE-1\nfriendly = %s\nframe_rate = %d\nresolution = %dx%d\n", kDefaultCameraName,
             c.frameRate, c.width, c.height);
    return text;
}

using PfnGetFrameStatistic = int(__stdcall*)(int handle, FrameStatistic* statistic);

class CaptureRate : public ::testing::TestWithParam<CaptureCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Load(&error, OneCamera(GetParam()).c_str())) << error;
        statistic = reinterpret_cast<PfnGetFrameStatistic>(
            reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("VXCAMSDK.dll"), "CameraGetFrameStatistic")));
        ASSERT_NE(statistic, nullptr);
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    }
    void TearDown() override { session.Unload(); }

    // The counters of the one open camera, which has handle 1 after the reset.
    FrameStatistic Statistic() {
        FrameStatistic counters = {};
        EXPECT_EQ(statistic(1, &counters), 0);
        return counters;
    }
    int Displayed() { return session.CameraCallCount("CameraDisplayRGB24"); }

    SourceSession session;
    PfnGetFrameStatistic statistic = nullptr;
};

TEST_P(CaptureRate, DisplaysEveryFrameTheLibraryDeliversWithoutAllocating) {
    AllocationCounter allocations;
    ASSERT_TRUE(allocations.Hook(GetModuleHandleA("vexelor.ds")));
    ASSERT_TRUE(allocations.Hook(GetModuleHandleA("VXCAMSDK.dll")));
    ASSERT_EQ(session.Enable(true), TWRC_SUCCESS);
    // The counter sees the source's own allocations: enabling makes some.
    EXPECT_GT(allocations.Count(), 0);
    ASSERT_TRUE(PumpUntil([&] { return Displayed() >= GetParam().frameRate; }, 15000)) << "no frames";

    allocations.Reset();
    const FrameStatistic before = Statistic();
    const int displayedBefore = Displayed();
    const LARGE_INTEGER start = PerformanceCounterNow();
    PumpFor(StreamSeconds() * 1000);
    const int displayed = Displayed() - displayedBefore;
    const FrameStatistic after = Statistic();
    const double elapsedMs = MillisecondsSince(start);
    const long allocated = allocations.Count();
    const long allocatedOffThread = allocations.CountOffThread();
    const std::string firstCalls = allocations.FirstCalls();
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);

    const int produced = after.total - before.total;
    const int captured = after.captured - before.captured;
    const int lost = after.lost - before.lost;
    printf("%dx%d at %d fps for %.0f ms: produced %d, captured %d, lost %d, displayed %d (%.2f %% of captured, "
           "%.2f %% of produced), allocations %ld\n",
           GetParam().width, GetParam().height, GetParam().frameRate, elapsedMs, produced, captured, lost, displayed,
           100.0 * displayed / (captured > 0 ? captured : 1), 100.0 * displayed / (produced > 0 ? produced : 1),
           allocated);
    // At each end of the count one frame may wait in the library and one in the loop.
    constexpr int kInFlight = 2;
    EXPECT_GE(100 * (displayed + kInFlight), 99 * captured);
    // The camera's thread, the loop, the display server and wine itself need
    // a processor each; with fewer, the camera falls behind its rate and
    // frames are lost to the machine, not to the loop.
    SYSTEM_INFO system = {};
    GetSystemInfo(&system);
    if (system.dwNumberOfProcessors >= 4) {
        // The camera keeps its rate (within a tenth) over the time that passed while the loop runs.
        EXPECT_GE(produced, static_cast<int>(GetParam().frameRate * elapsedMs / 1000.0 * 9 / 10));
        const int keptPercent = StreamSeconds() >= kLongFormSeconds ? 99 : 90;
        EXPECT_GE(100 * (displayed + kInFlight), keptPercent * produced)
            << lost << " frames were replaced before the loop took them";
    } else {
        printf("(%lu processors: the camera's rate and frames lost before the loop took them are not checked)\n",
               system.dwNumberOfProcessors);
    }
    EXPECT_EQ(allocated, 0) << allocatedOffThread << " off the test's thread; first: " << firstCalls;
}

INSTANTIATE_TEST_SUITE_P(CameraRates, CaptureRate,
                         ::testing::Values(CaptureCase{1280, 960, 60}, CaptureCase{2592, 1944, 30}),
                         [](const ::testing::TestParamInfo<CaptureCase>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height) +
                                    "at" + std::to_string(info.param.frameRate);
                         });

}  // namespace
