// What an application's listing and acquisition meet of the camera library's
// start, through both managers: a broken installation lets a console
// listing end at once with the reason in the log, and is told once to an
// application with a window; a library whose initialisation waits for its
// own thread starts once and acquires. The tool's cases run in processes of
// their own, as the library starts once per process.
#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "child_process.h"
#include "manager_fixture.h"
#include "message_box_watcher.h"
#include "wine_env.h"

namespace {

constexpr DWORD kToolTimeoutMs = 60000;

std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

int Occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

// A folder under the temporary folder, with whatever the case puts there.
class Folder {
public:
    explicit Folder(const std::string& name) {
        char temp[MAX_PATH] = "";
        GetTempPathA(MAX_PATH, temp);
        m_path = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(m_path.c_str(), nullptr);
    }
    ~Folder() {
        for (const char* name : {"VXCAMSDK.dll", "VXCAMSDK.ini"}) DeleteFileA(File(name).c_str());
        RemoveDirectoryA(m_path.c_str());
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
    const std::string& path() const { return m_path; }
    std::string File(const char* name) const { return m_path + "\\" + name; }

private:
    std::string m_path;
};

class LibraryStart : public ::testing::TestWithParam<ManagerKind> {
protected:
    void SetUp() override {
        if (GetParam() == ManagerKind::Twaindsm && std::string(VX_TWAINDSM_PATH).empty()) {
#ifdef VX_TWAINDSM_MISSING
            GTEST_SKIP() << "TWAINDSM.dll not built: no manager sources with build.sh at " VX_TWAINDSM_MISSING;
#endif
        }
        m_log = TempImagePath(("vx-start-" + std::to_string(GetCurrentProcessId()) + ".log").c_str());
        SetEnvironmentVariableA("VX_TWAIN_LOG", m_log.c_str());
        // Each manager lists the one copy of the source it is meant to find.
        SetEnvironmentVariableA("WINEDLLOVERRIDES", GetParam() == ManagerKind::Twaindsm
                                                        ? "sane.ds=d;gphoto2.ds=d"
                                                        : "sane.ds=n;gphoto2.ds=d");
    }
    void TearDown() override {
        SetEnvironmentVariableA("VX_TWAIN_LOG", nullptr);
        WriteDefaultInstall();
        if (!m_log.empty()) DeleteFileA(m_log.c_str());
    }
    std::string Tool(const std::string& arguments) const {
        std::string command = "\"" + ToWindowsPath(VX_TWAPP_PATH) + "\" " + arguments;
        if (GetParam() == ManagerKind::Twaindsm)
            command += " --manager \"twaindsm:" + ToWindowsPath(VX_TWAINDSM_PATH) + "\"";
        return command;
    }
    std::string m_log;
};

TEST_P(LibraryStart, ConsoleListingWithoutTheLibraryEndsAndTheLogSaysWhy) {
    Folder empty("vx-no-library");
    WriteInstallRegistry("Vexelor", nullptr, empty.path().c_str());
    const std::string command = Tool("list");
    const ChildResult result = RunToEnd(command, kToolTimeoutMs);
    ASSERT_TRUE(result.finished) << Describe(command, result);
    EXPECT_EQ(result.output.find(kOurFamily), std::string::npos) << Describe(command, result);
    const std::string log = ReadAll(m_log);
    SCOPED_TRACE(log);
    EXPECT_NE(log.find("camera library " + empty.File("VXCAMSDK.dll") + " failed to load, error 126"),
              std::string::npos);
    EXPECT_NE(log.find("source refuses to serve: no usable camera library"), std::string::npos);
    EXPECT_NE(log.find("triplet DG_CONTROL DAT_IDENTITY MSG_GET: TWRC 1, TWCC 1"), std::string::npos);
    EXPECT_NE(log.find("camera library failure not shown: no window of this thread"), std::string::npos);
}

// An application with a window on the screen, which lists the sources twice
// and opens the manager again in between, hears of the missing library once.
TEST_P(LibraryStart, AnInteractiveApplicationIsToldOnceWhileItLists) {
    Folder empty("vx-no-library-shown");
    WriteInstallRegistry("Vexelor", nullptr, empty.path().c_str());
    ForgetThatTheUserWasTold();
    VisibleWindow application;
    ASSERT_TRUE(application.shown());
    MessageBoxWatcher watcher;
    DsmSession session;
    std::string error;
    const ManagerChoice manager = GetParam() == ManagerKind::Twaindsm
                                      ? ManagerChoice{ManagerKind::Twaindsm, ToWindowsPath(VX_TWAINDSM_PATH)}
                                      : ManagerChoice{};
    ASSERT_TRUE(session.Load(&error, manager)) << error;
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(session.OpenManager()) << session.lastError();
        std::vector<TW_IDENTITY> sources;
        session.ListSources(sources);
        EXPECT_EQ(FindOurs(sources), nullptr) << Names(sources);
        ASSERT_TRUE(session.CloseManager()) << session.lastError();
    }
    const auto seen = watcher.Seen();
    ASSERT_EQ(seen.size(), 1u);
    const std::string expected = "Failed to load file[" + empty.File("VXCAMSDK.dll") +
                                 "] ,put the file on the directory or re-install the platform and try again!  Err 126";
    EXPECT_EQ(seen[0].text, std::wstring(expected.begin(), expected.end()));
    ForgetThatTheUserWasTold();
}

// The library's CameraSdkInit waits half a second for its own new thread,
// which can only start outside the loader lock; the trace of one acquisition
// holds one start, however often the manager loads the source.
TEST_P(LibraryStart, AcquisitionStartsALibraryThatWaitsForItsThreadOnce) {
    Folder library("vx-slow-library");
    ASSERT_TRUE(CopyFileA((CameraLibraryDir() + "\\VXCAMSDK.dll").c_str(), library.File("VXCAMSDK.dll").c_str(), FALSE));
    {
        std::ofstream ini(library.File("VXCAMSDK.ini"));
        ini << "[library]\nstart_ms = 500\n[camera]\n";
    }
    WriteInstallRegistry("Vexelor", nullptr, library.path().c_str());
    const std::string image = TempImagePath("vx-slow-library.bmp");
    const std::string command =
        Tool("acquire --no-ui --source \"" + std::string(kOurFamily) + "\" --timeout-ms 10000 --out \"" + image + "\"");
    const ChildResult result = RunToEnd(command, kToolTimeoutMs);
    ASSERT_TRUE(result.finished) << Describe(command, result);
    EXPECT_EQ(result.exitCode, 0u) << Describe(command, result);
    BmpFacts facts;
    EXPECT_TRUE(ReadBmpFacts(image, facts)) << image;
    DeleteFileA(image.c_str());
    const std::string log = ReadAll(m_log);
    SCOPED_TRACE(log);
    EXPECT_EQ(Occurrences(log, "camera CameraSdkInit status 0"), 1);
    EXPECT_EQ(Occurrences(log, "camera CameraSdkInit"), 1);
    EXPECT_NE(log.find("triplet DG_IMAGE DAT_IMAGENATIVEXFER MSG_GET: TWRC 6, TWCC 0"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Managers, LibraryStart, ::testing::Values(ManagerKind::Twain32, ManagerKind::Twaindsm),
                         [](const auto& info) {
                             return std::string(info.param == ManagerKind::Twaindsm ? "Twaindsm" : "Twain32");
                         });

}  // namespace
