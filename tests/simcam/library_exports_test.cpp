// The entry points as the data source binds them: every name resolves, and the
// ones the library does not simulate answer "not supported" without harm.
#include <cstring>
#include <set>
#include <string>

#include "simcam_fixture.h"

namespace {

// The bound entry points are divided into three groups: the simulated ones listed here, one entry
// with a decorated name, and the rest, which must answer "not supported". The tests walk the table
// of entry names and the table of bound addresses by the same index, and this set decides which
// entries to leave out. The later tests check the record the library keeps of its calls, both as
// log text and as a count per name. An entry that becomes simulated has to be added to the set, or
// the test for the rest will call it with arguments that mean nothing to it.
const std::set<std::string>& Simulated() {
    static const std::set<std::string> names = {"CameraSdkInit",
                                                "CameraEnumerateDevice",
                                                "CameraIsOpened",
                                                "CameraInit",
                                                "CameraUnInit",
                                                "CameraGetCapability",
                                                "CameraDisplayInit",
                                                "CameraSetDisplaySize",
                                                "CameraSetTriggerMode",
                                                "CameraCreateSettingPage",
                                                "CameraSetActiveSettingSubPage",
                                                "CameraShowSettingPage",
                                                "CameraPlay",
                                                "CameraStop",
                                                "CameraGetImageBuffer",
                                                "CameraImageProcess",
                                                "CameraImageOverlay",
                                                "CameraDisplayRGB24",
                                                "CameraReleaseImageBuffer",
                                                "CameraGetImageResolution",
                                                "CameraGetFrameStatistic"};
    return names;
}

using ExportsTest = SimCamFixture;

TEST_F(ExportsTest, EveryNameOfTheListResolves) {
    for (int i = 0; i < kCameraEntryCount; ++i) EXPECT_NE(nullptr, g_CameraLibrary.entries[i]) << g_CameraEntryNames[i];
    EXPECT_NE(nullptr, GetProcAddress(SimCamModule(), "_CameraSetBayerDecAlgorithm@12"));
    // The decorated name is the exported one; looking up the plain name must find nothing.
    EXPECT_EQ(nullptr, GetProcAddress(SimCamModule(), "CameraSetBayerDecAlgorithm"));
}

// Called through a caller-cleans declaration with arguments, as the library
// documents, every other entry answers -4 and leaves the stack as it was.
TEST_F(ExportsTest, EveryOtherEntryAnswersNotSupported) {
    using CallerCleans = int(__cdecl*)(int, void*, int, int);
    // One signature serves for all these entries because under __cdecl the caller removes the
    // arguments, so an entry that takes fewer of them does no harm to the stack.
    int unsupported = 0;
    for (int i = 0; i < kCameraEntryCount; ++i) {
        std::string name = g_CameraEntryNames[i];
        if (Simulated().count(name) || name == "_CameraSetBayerDecAlgorithm@12") continue;
        ++unsupported;
        // Volatile makes the compiler keep the value in memory and read it again after the call,
        // so damage to this place on the stack would show.
        volatile int guard = 0x5EC0DE;
        int result = CameraEntryAs<CallerCleans>(g_CameraLibrary.entries[i])(1, nullptr, 2, 3);
        EXPECT_EQ(CAMERA_STATUS_NOT_SUPPORTED, result) << name;
        EXPECT_EQ(0x5EC0DE, guard) << name;
        // A count of exactly 1 under its own name shows that the address bound at this index
        // belongs to this entry and not to a shared stub that logs another name.
        EXPECT_EQ(1, SimCam().callCount(name.c_str())) << name;
    }
    // The total minus the 21 simulated names and the decorated entry. A misspelled name in the set
    // would not be skipped above and would break this sum.
    EXPECT_EQ(kCameraEntryCount - static_cast<int>(Simulated().size()) - 1, unsupported);
}

TEST_F(ExportsTest, DecoratedEntryTakesTheArgumentsItsNameCarries) {
    using ThreeArguments = int(__stdcall*)(int, int, int);
    // Under __stdcall the callee removes its arguments, and the 12 in the name is their size:
    // three ints of 4 bytes each.
    auto entry = CameraEntryAs<ThreeArguments>(GetProcAddress(SimCamModule(), "_CameraSetBayerDecAlgorithm@12"));
    volatile int guard = 0x5EC0DE;
    // The call is repeated because an entry that removed the wrong number of bytes would shift the
    // stack a little further each time.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CAMERA_STATUS_NOT_SUPPORTED, entry(1, 0, 2));
    EXPECT_EQ(0x5EC0DE, guard);
}

TEST_F(ExportsTest, CallLogNamesCallsArgumentsAndResults) {
    CameraSdkInit(2);
    CameraEntryAs<int(__cdecl*)()>(g_CameraLibrary.entries[kCameraEntry_CameraPause])();
    // Open accounts for two lines of the expected text, the enumeration and the init.
    int handle = Open();
    CameraSetTriggerMode(handle, 0);
    CameraSetDisplaySize(handle, 640, 480);
    CameraPlay(handle);
    { HeldFrame frame(handle, 2000); }
    CameraStop(handle);
    CameraUnInit(handle);
    // The second close is deliberate: the handle is no longer valid, so the log must end with -2.
    CameraUnInit(handle);
    const std::string expected =
        "CameraSdkInit(2) = 0\n"
        "CameraPause() = -4\n"
        "CameraEnumerateDevice(p, 64) = 0\n"
        "CameraInit(CAM-A, -1, -1, p) = 0\n"
        "CameraSetTriggerMode(1, 0) = 0\n"
        "CameraSetDisplaySize(1, 640, 480) = 0\n"
        "CameraPlay(1) = 0\n"
        "CameraStop(1) = 0\n"
        "CameraUnInit(1) = 0\n"
        "CameraUnInit(1) = -2\n";
    EXPECT_EQ(expected, CallLog());
    // The plain log leaves out the get and the release of the frame; passing true brings them in.
    // The release follows directly because the frame object goes out of scope at once.
    std::string all = CallLog(true);
    EXPECT_NE(std::string::npos,
              all.find("CameraGetImageBuffer(1, p, p, 2000) = 0\nCameraReleaseImageBuffer(1, p) = 0\n"))
        << all;
    EXPECT_EQ(1, SimCam().callCount("CameraGetImageBuffer"));
    EXPECT_EQ(2, SimCam().callCount("CameraUnInit"));
    EXPECT_EQ(0, SimCam().callCount("NoSuchEntry"));
}

TEST_F(ExportsTest, CallLogIsCutToTheBufferAndCleared) {
    CameraSdkInit(0);
    char small[8];
    memset(small, 'x', sizeof small);
    // The answer is the full length of the log, 21, and not the number of characters copied, so a
    // caller can tell that its buffer was too small.
    EXPECT_EQ(static_cast<int>(strlen("CameraSdkInit(0) = 0\n")), SimCam().callLog(small, sizeof small, 0));
    // Seven characters and the terminating zero fill the 8 bytes. The earlier fill with 'x' means
    // the zero must have been written by the call.
    EXPECT_STREQ("CameraS", small);
    SimCam().clearCallLog();
    EXPECT_EQ(0, SimCam().callLog(small, sizeof small, 1));
    EXPECT_STREQ("", small);
    // Clearing the log also resets the counts per name.
    EXPECT_EQ(0, SimCam().callCount("CameraSdkInit"));
}

}  // namespace
