// The diagnostic log switched on through the environment, as an integrator
// does it, for one acquisition through wine's own manager. Its own program:
// the source reads the switch when it is loaded, and stays loaded.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "camera/camera_records.h"
#include "image_transfer.h"
#include "manager_fixture.h"
#include "framework/diag_log.h"
#include "stand_in.h"

namespace {

constexpr DWORD kAnnounceTimeoutMs = 10000;

// Binary mode keeps the carriage returns that the test looks for. A file that cannot be opened
// yields an empty text, so the first expected entry already fails.
std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// Wraps the manager fixture in the environment switch. The variable has to be set before the base
// SetUp, so that it is in place before the source can be loaded, and it is removed after the base
// TearDown.
class DiagLog : public ManagerTest {
protected:
    void SetUp() override {
        // The process id keeps the logs of separate runs apart.
        m_logPath = TempImagePath(("vx-diag-" + std::to_string(GetCurrentProcessId()) + ".log").c_str());
        SetEnvironmentVariableA("VX_TWAIN_LOG", m_logPath.c_str());
        ManagerTest::SetUp();
    }
    void TearDown() override {
        ManagerTest::TearDown();
        // A null value deletes the variable from the environment instead of setting it to an empty
        // text.
        SetEnvironmentVariableA("VX_TWAIN_LOG", nullptr);
    }
    std::string m_logPath;
};

// Runs one acquisition without the user interface, closes the source and then examines the log as
// text: entries that must occur, calls that must not, and the form of its lines.
TEST_F(DiagLog, RecordsOneAcquisition) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    AcquireOptions options;
    options.outPath = TempImagePath("manager-diag-log.bmp");
    options.showUI = false;
    options.timeoutMs = kAnnounceTimeoutMs;
    std::string error;
    ASSERT_TRUE(Acquire(session, options, [](const std::string&) {}, &error)) << error;
    // Closing comes before the log is read, since the entry for MSG_CLOSEDS is among those
    // expected.
    ASSERT_TRUE(session.CloseSource()) << session.lastError();
    DeleteFileA(options.outPath.c_str());

    const std::string log = ReadAll(m_logPath);
    SCOPED_TRACE(log);
    // Each entry is searched for in the whole log, so this proves that it occurs but not in which
    // order. The fragments leave out what changes between runs, such as the folder a file was
    // loaded from.
    const char* expected[] = {
        "-bit) loaded into ",
        "\\VXCAMSDK.dll loaded",
        "camera CameraSdkInit status 0",
        "triplet DG_CONTROL DAT_IDENTITY MSG_OPENDS: TWRC 0, TWCC 0",
        "camera CameraEnumerateDevice status 0",
        "triplet DG_CONTROL DAT_USERINTERFACE MSG_ENABLEDS: TWRC 0, TWCC 0",
        "camera CameraInit status 0",
        "camera CameraPlay status 0",
        "notify MSG_XFERREADY through ",
        "triplet DG_IMAGE DAT_IMAGENATIVEXFER MSG_GET: TWRC 6, TWCC 0",
        "triplet DG_CONTROL DAT_PENDINGXFERS MSG_ENDXFER: TWRC 0, TWCC 0",
        "triplet DG_CONTROL DAT_USERINTERFACE MSG_DISABLEDS: TWRC 0, TWCC 0",
        "camera CameraStop status 0",
        "triplet DG_CONTROL DAT_IDENTITY MSG_CLOSEDS: TWRC 0, TWCC 0",
    };
    for (const char* line : expected) EXPECT_NE(log.find(line), std::string::npos) << line;
    // The capture loop's per-frame calls stay out, and so do the manager's events.
    for (const char* absent : {"CameraGetImageBuffer", "CameraImageProcess", "CameraDisplayRGB24",
                               "CameraReleaseImageBuffer", "MSG_PROCESSEVENT"})
        EXPECT_EQ(log.find(absent), std::string::npos) << absent;
    // Whole lines only, each with its time and process.
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    const std::string process = " pid " + std::to_string(GetCurrentProcessId()) + " ";
    while (std::getline(lines, line)) {
        ++count;
        // getline removes the line feed, so a line written with both end characters still ends in
        // a carriage return here. A line cut off before its end would lack it.
        EXPECT_EQ(line.back(), '\r') << line;
        EXPECT_NE(line.find(process), std::string::npos) << line;
    }
    // Without this, a log with hardly any lines could satisfy the loop above.
    EXPECT_GT(count, 10);
    EXPECT_LT(log.size(), kDiagLogLimitBytes);
}

}  // namespace
