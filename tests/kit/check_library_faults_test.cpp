// twapp check-library on a library with every operation that breaks one rule
// of the contract at a time: the one line saying so, with what fails, and
// the verdict that follows from it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "check_library_run.h"

namespace {

// One fault of the library and the whole outcome expected from the tool. The fault also serves as
// the test's name, so it must be unique and made of letters, digits or underscores.
struct FaultCase {
    const char* fault;  // VX_FAULTY_CAMERA of the child
    std::string wrong;  // the one wrong line
    DWORD exitCode;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.fault; }

// The numbers follow from the faulty library's 320 x 240 camera: "roi" halves the frame to 160 x
// 120, "oversize" doubles it to 640 x 480, and "count" reports one more than the list's capacity
// of 64. Changing that library's size means changing these texts.
const FaultCase kFaults[] = {
    {"count", "wrong: CameraEnumerateDevice set the count to 65, not 0 to 64: list fails", 1},
    {"name", "wrong: camera 1: its friendly name is not terminated within its 64 bytes: list fails", 1},
    {"handle", "wrong: camera 1: CameraInit gave the handle 0, not a positive one: open fails", 1},
    {"largest",
     "wrong: camera 1: CameraGetCapability gives a largest frame of 0 x 0: both must be positive: "
     "every transfer fails",
     1},
    {"pairs",
     "wrong: camera 1: CameraGetImageResolution gives a binned size of 160 x 0: both positive when set, both 0 "
     "when not: every transfer fails",
     1},
    {"image",
     "wrong: camera 1: a frame of 320 x 240, but CameraGetImageResolution gives an image of 160 x 120: "
     "every transfer fails",
     1},
    {"roi",
     "wrong: camera 1: a frame of 160 x 120, but CameraGetImageResolution gives an image of 320 x 240 (frames "
     "smaller than the size: give theirs as the region of interest, the third pair, or as the binned size, the "
     "second): every transfer fails",
     1},
    {"oversize",
     "wrong: camera 1: a frame of 640 x 480, larger than the largest frame, 320 x 240: the source hands it back "
     "unprocessed: every transfer fails",
     1},
    {"timeout", "wrong: camera 1: CameraGetImageBuffer answered -12: no frame within 2000 ms: every transfer fails",
     1},
    {"flat", "wrong: camera 1: the processed frame is all one value (0): every transfer fails", 1},
    {"overrun",
     "wrong: camera 1: CameraImageProcess wrote past the frame's width x height x 3 bytes: every transfer fails", 1},
    {"release", "wrong: CameraReleaseImageBuffer answered -7 for camera 1: every transfer fails", 1},
    // The source goes on without its display: every transfer still works.
    {"display", "wrong: CameraDisplayInit answered -1 for camera 1: preview fails", 0},
};

class CheckFaultyLibrary : public ::testing::TestWithParam<FaultCase> {
protected:
    // Set before the test body starts the child, which inherits it. Without the variable the
    // library shows no fault, so a failure to set it ends the test here.
    void SetUp() override { ASSERT_TRUE(SetEnvironmentVariableA("VX_FAULTY_CAMERA", GetParam().fault)); }
    // A null value deletes the variable, so the fault does not reach later tests in this process.
    void TearDown() override { SetEnvironmentVariableA("VX_FAULTY_CAMERA", nullptr); }
};

TEST_P(CheckFaultyLibrary, SaysWhatIsWrongOnce) {
    const CheckRun run = RunCheckLibrary(ToWindowsPath(VX_FAULTY_LIBRARY_FILE));
    ASSERT_TRUE(run.finished) << run.described;
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.described;
    // The faulty library exports every operation, so a missing line would mean the tool confused a
    // wrong answer with an absent function.
    EXPECT_EQ(Starting(run.lines, "missing "), std::vector<std::string>()) << run.described;
    // Comparing the whole list catches a repeated line or a second complaint caused by the first,
    // as well as a wrong text.
    EXPECT_EQ(Starting(run.lines, "wrong: "), std::vector<std::string>{GetParam().wrong}) << run.described;
    // back() on an empty vector is undefined, hence the fatal check first.
    ASSERT_FALSE(run.lines.empty());
    const std::string verdict = GetParam().exitCode == 0 ? "check-library: usable for every transfer"
                                                         : "check-library: not usable for every transfer";
    // Only the start is compared, as the verdict goes on with details. The tool's name is part of
    // it, so "not usable" cannot pass for "usable".
    EXPECT_EQ(run.lines.back().compare(0, verdict.size(), verdict), 0) << run.described;
}

INSTANTIATE_TEST_SUITE_P(Faults, CheckFaultyLibrary, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<FaultCase>& info) {
                             return std::string(info.param.fault);
                         });

}  // namespace
