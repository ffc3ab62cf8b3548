// The diagnostic log switched on through the environment, as an integrator
// does it, through wine's own manager: one acquisition, a transfer that finds
// no frame of the image, a capture loop whose call keeps failing, and a
// listing whose enumeration fails. Its own program: the source reads the
// switch when a manager loads it.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "camera/camera_records.h"
#include "image_transfer.h"
#include "manager_fixture.h"
#include "framework/diag_log.h"
#include "stand_in.h"
#include "wine_env.h"

namespace {

constexpr DWORD kAnnounceTimeoutMs = 10000;

// What the file holds from byte `from` on.
std::string ReadAll(const std::string& path, std::streamoff from = 0) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(from);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::streamoff FileSize(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    return file ? static_cast<std::streamoff>(file.tellg()) : 0;
}

// Lines of `log` that hold `text`.
int CountLines(const std::string& log, const std::string& text) {
    int count = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
    return count;
}

class DiagLog : public ManagerTest {
protected:
    // One file for the program: a source the manager keeps loaded goes on
    // logging where it began. Each test reads what was added since it started.
    void SetUp() override {
        static const std::string path =
            TempImagePath(("vx-diag-" + std::to_string(GetCurrentProcessId()) + ".log").c_str());
        m_logPath = path;
        m_logStart = FileSize(m_logPath);
        SetEnvironmentVariableA("VX_TWAIN_LOG", m_logPath.c_str());
        ManagerTest::SetUp();
    }
    std::string Log() const { return ReadAll(m_logPath, m_logStart); }
    void TearDown() override {
        if (session.enabled()) session.Disable();
        if (session.sourceOpen()) session.CloseSource();
        if (m_api.reset != nullptr) m_api.reset();  // the library's own cameras and no faults
        ManagerTest::TearDown();
        SetEnvironmentVariableA("VX_TWAIN_LOG", nullptr);
    }
    // The source open, its stand-in library with one camera of `resolution`
    // and the fault lines `faults`.
    void OpenWithCamera(const char* resolution, const char* faults) {
        ASSERT_NO_FATAL_FAILURE(OpenOurSource());
        ASSERT_TRUE(LoadedStandIn(m_api)) << "the source has not loaded the stand-in library";
        ASSERT_EQ(m_api.reset(), 0);
        const std::string camera = std::string("[camera]\nserial = VX-LOG-1\nframe_rate = 30\nresolution = ") +
                                   resolution + "\n" + faults;
        ASSERT_EQ(m_api.configure(camera.c_str()), 0);
    }
    std::string m_logPath;
    std::streamoff m_logStart = 0;
    SimCamTestApi m_api;
};

TEST_F(DiagLog, RecordsOneAcquisition) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    AcquireOptions options;
    options.outPath = TempImagePath("manager-diag-log.bmp");
    options.showUI = false;
    options.timeoutMs = kAnnounceTimeoutMs;
    std::string error;
    ASSERT_TRUE(Acquire(session, options, [](const std::string&) {}, &error)) << error;
    ASSERT_TRUE(session.CloseSource()) << session.lastError();
    DeleteFileA(options.outPath.c_str());

    const std::string log = Log();
    SCOPED_TRACE(log);
    const char* expected[] = {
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
    // The capture loop's calls show their status when it first comes and
    // when it changes (the stop ends a wait), never once per frame (the
    // preview paints the frame before the newest, so maybe none before the
    // end); the manager's events stay out.
    for (const char* call : {"CameraGetImageBuffer", "CameraImageProcess", "CameraReleaseImageBuffer"}) {
        const int lines = CountLines(log, std::string("camera ") + call + " status ");
        EXPECT_GE(lines, 1) << call;
        EXPECT_LE(lines, 3) << call;
    }
    EXPECT_LE(CountLines(log, "camera CameraDisplayRGB24 status "), 3);
    EXPECT_EQ(log.find("MSG_PROCESSEVENT"), std::string::npos);
    // Whole lines only, each with its time and process.
    std::istringstream lines(log);
    std::string line;
    int count = 0;
    const std::string process = " pid " + std::to_string(GetCurrentProcessId()) + " ";
    while (std::getline(lines, line)) {
        ++count;
        EXPECT_EQ(line.back(), '\r') << line;
        EXPECT_NE(line.find(process), std::string::npos) << line;
    }
    EXPECT_GT(count, 10);
    EXPECT_LT(log.size(), kDiagLogLimitBytes);
}

// Frames of a region of interest that the camera's resolution does not
// report: the log tells the image's size, the frame's and why they differ.
// The source's module may stay loaded from one case to the next, and the
// camera library is started once in a process, so their lines are in the log
// only where the process loads them first: the case runs alone in a process
// of its own (manager_diag_log_first_binding_test).
TEST_F(DiagLog, DISABLED_TheFirstBindingInAProcessRecordsTheLibraryAndItsStart) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_TRUE(session.CloseSource()) << session.lastError();
    const std::string log = Log();
    SCOPED_TRACE(log);
    EXPECT_NE(log.find("-bit) loaded into "), std::string::npos);
    EXPECT_NE(log.find("\\VXCAMSDK.dll loaded"), std::string::npos);
    EXPECT_NE(log.find("camera CameraSdkInit status 0"), std::string::npos);
}

TEST_F(DiagLog, SaysWhyATransferFindsNoFrameOfTheImage) {
    ASSERT_NO_FATAL_FAILURE(OpenWithCamera("1280x960 roi 398x300", "report_size_only = on"));
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    TW_HANDLE bitmap = nullptr;
    EXPECT_EQ(session.CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(bitmap, nullptr);

    const std::string log = Log();
    SCOPED_TRACE(log);
    const char* expected[] = {
        "camera CameraGetImageResolution status 0",
        "image 1280 x 960: CameraGetImageResolution gives the size 1280 x 960, binned size 0 x 0, region of "
        "interest 0 x 0",
        "transfer failed: the newest frame is 398 x 300, not the image's 1280 x 960 (a camera whose frames are "
        "smaller than its resolution's size gives their size as the binned size or region of interest of "
        "CameraGetImageResolution)",
        "triplet DG_IMAGE DAT_IMAGENATIVEXFER MSG_GET: TWRC 1, TWCC 5",
    };
    for (const char* line : expected) EXPECT_NE(log.find(line), std::string::npos) << line;
}

// A capture-loop call that fails at every frame shows once with its status;
// a transfer then fetches a frame itself, and each of its calls is logged.
TEST_F(DiagLog, AFailingCaptureLoopCallShowsOnce) {
    ASSERT_NO_FATAL_FAILURE(OpenWithCamera("640x480", "process_status = -1"));
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    constexpr int kFrames = 20;
    ASSERT_TRUE(session.PumpMessages(10000, [&] { return m_api.callCount("CameraImageProcess") >= kFrames; }))
        << "the capture loop processed " << m_api.callCount("CameraImageProcess") << " frames";
    TW_HANDLE bitmap = nullptr;
    EXPECT_EQ(session.CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_OPERATIONERROR);

    const std::string log = Log();
    SCOPED_TRACE(log);
    EXPECT_EQ(CountLines(log, "camera CameraImageProcess status -1 (capture loop"), 1);
    EXPECT_NE(log.find("camera CameraImageProcess status -1 (capture loop's first call; logged again when its "
                       "status changes)"),
              std::string::npos);
    EXPECT_NE(log.find("transfer: the capture loop could not process its first frame; the transfer fetches one "
                       "itself"),
              std::string::npos);
    // The transfer's own fetch, with its status, and why it failed.
    EXPECT_NE(log.find("camera CameraGetImageBuffer status "), std::string::npos);
    EXPECT_NE(log.find("transfer failed: "), std::string::npos);
    EXPECT_NE(log.find("triplet DG_IMAGE DAT_IMAGENATIVEXFER MSG_GET: TWRC 1, TWCC 5"), std::string::npos);
}

// A library whose enumeration fails: the manager drops the source from its list.
TEST_F(DiagLog, AnEnumerationThatFailsHidesTheSource) {
    // The library the source binds, loaded here first so that its fault is
    // in place at the source's first call.
    HMODULE library = LoadLibraryA((CameraLibraryDir() + "\\VXCAMSDK.dll").c_str());
    ASSERT_NE(library, nullptr);
    ASSERT_TRUE(m_api.Load(library));
    ASSERT_EQ(m_api.setFault(-1, "enumerate_status = -1"), 0);
    std::vector<TW_IDENTITY> sources;
    session.ListSources(sources);
    EXPECT_EQ(FindOurs(sources), nullptr) << "listed: " << Names(sources);
    ASSERT_EQ(m_api.setFault(-1, "enumerate_status = 0"), 0);
    FreeLibrary(library);

    const std::string log = Log();
    SCOPED_TRACE(log);
    EXPECT_NE(log.find("camera CameraEnumerateDevice status -1"), std::string::npos);
    EXPECT_NE(log.find("triplet DG_CONTROL DAT_IDENTITY MSG_GET: TWRC 1, TWCC 1"), std::string::npos);
}

}  // namespace
