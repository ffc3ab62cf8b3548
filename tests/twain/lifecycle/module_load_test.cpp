// Loading and unloading the built data source. Loading does nothing but make
// the source's record: the installation's registry entries are read and the
// camera library is bound and started at the first triplet that needs a
// camera, once per process, and a broken installation refuses that triplet.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "camera/camera_records.h"
#include "message_box_watcher.h"
#include "simcam/simcam_test_api.h"
#include "test_folders.h"
#include "records/twain_types.h"
#include "wine_env.h"

namespace {

using DsEntryProc = TW_UINT16(TW_CALLINGSTYLE*)(TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF);
using CountProc = int(__stdcall*)();
using EnumerateProc = int(__stdcall*)(CameraDevInfo*, int*);

// The step through a plain function pointer avoids compiler warnings about casting between
// unrelated function types. A missing export comes back as null, so a caller that isn't sure of
// the name must test the result before calling it.
template <typename Proc>
Proc Export(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The partial library's record of CameraSdkInit calls; it stays loaded once
// the source has loaded it.
struct SdkInitRecord {
    int calls;
    int lastLanguage;
};

// GetModuleHandleA takes no reference, so asking for the record doesn't keep the library loaded. A
// library that isn't loaded yet counts as zero calls, with -1 as a language that no expected value
// uses.
SdkInitRecord SdkInitCalls(const std::string& libraryPath) {
    HMODULE library = GetModuleHandleA(libraryPath.c_str());
    if (library == nullptr) return {0, -1};
    return {Export<CountProc>(library, "PartialLibrarySdkInitCalls")(),
            Export<CountProc>(library, "PartialLibraryLastSdkLanguage")()};
}

class ModuleLoad : public ::testing::Test {
protected:
    void SetUp() override {
        ClearInstallRegistry();
        ForgetThatTheUserWasTold();
        m_watcher.reset(new MessageBoxWatcher());
    }
    void TearDown() override {
        Unload();
        m_watcher.reset();
        ClearInstallRegistry();
        ForgetThatTheUserWasTold();
    }
    HMODULE Load(const std::string& path = DataSourcePath()) {
        m_source = LoadLibraryA(path.c_str());
        m_loadError = m_source == nullptr ? GetLastError() : 0;
        return m_source;
    }
    void Unload() {
        if (m_source != nullptr) FreeLibrary(m_source);
        m_source = nullptr;
    }
    // DG_CONTROL / DAT_IDENTITY / MSG_GET through the loaded source, as a
    // manager asks it while it lists the sources.
    TW_UINT16 GetIdentity(TW_IDENTITY* identity) {
        auto entry = Export<DsEntryProc>(m_source, "DS_Entry");
        if (entry == nullptr) return 0xFFFF;
        *identity = TW_IDENTITY{};
        return entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, identity);
    }
    std::string ReportedProductName() {
        TW_IDENTITY identity;
        if (GetIdentity(&identity) != TWRC_SUCCESS) return "<failure>";
        return identity.ProductName;
    }
    // The condition code DAT_STATUS reports for the last triplet.
    TW_UINT16 Condition() {
        auto entry = Export<DsEntryProc>(m_source, "DS_Entry");
        TW_STATUS status = {};
        entry(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }

    std::unique_ptr<MessageBoxWatcher> m_watcher;
    HMODULE m_source = nullptr;
    DWORD m_loadError = 0;
};

TEST_F(ModuleLoad, LoadsWithoutTheInstallationsEntriesAndRefusesToBeListed) {
    ASSERT_NE(Load(), nullptr) << m_loadError;
    TW_IDENTITY identity;
    EXPECT_EQ(GetIdentity(&identity), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BUMMER);
    EXPECT_TRUE(m_watcher->Seen().empty());
}

// Loading reads nothing and loads nothing: the library is loaded and started
// at the first listing, and the listing of a later load finds it started.
TEST_F(ModuleLoad, BindsAtTheFirstListingAndStartsTheLibraryOncePerProcess) {
    TempFolder folder("once");
    const std::string library = folder.Copy(PartialLibraryFile(), "VXCAMSDK.dll");
    WriteInstallRegistry("Vexelor", "Chinese", folder.path().c_str());
    ASSERT_NE(Load(), nullptr) << m_loadError;
    EXPECT_EQ(GetModuleHandleA(library.c_str()), nullptr) << "the camera library was loaded with the source";

    EXPECT_EQ(ReportedProductName(), "Partial Camera");
    const SdkInitRecord first = SdkInitCalls(library);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(first.lastLanguage, 1);
    EXPECT_EQ(ReportedProductName(), "Partial Camera");

    Unload();
    EXPECT_EQ(GetModuleHandleA(DataSourcePath().c_str()), nullptr);
    EXPECT_NE(GetModuleHandleA(library.c_str()), nullptr);
    ASSERT_NE(Load(), nullptr) << m_loadError;
    EXPECT_EQ(ReportedProductName(), "Partial Camera");
    EXPECT_EQ(SdkInitCalls(library).calls, 1);
    EXPECT_TRUE(m_watcher->Seen().empty());
}

// Without a window of the calling thread nobody may be there to answer: a
// console tool or an unattended listing is never stopped by a box.
TEST_F(ModuleLoad, WithoutTheCameraLibraryAWindowlessCallerIsToldNothing) {
    TempFolder empty("nolib");
    WriteInstallRegistry("Vexelor", nullptr, empty.path().c_str());
    ASSERT_NE(Load(), nullptr) << m_loadError;
    TW_IDENTITY identity;
    EXPECT_EQ(GetIdentity(&identity), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BUMMER);
    EXPECT_TRUE(m_watcher->Seen().empty());
    EXPECT_FALSE(UserWasTold());
}

// An application with a window hears of it once in the process, however
// often its manager loads the source and lists it.
TEST_F(ModuleLoad, WithoutTheCameraLibraryAnInteractiveApplicationIsToldOnce) {
    VisibleWindow application;
    ASSERT_TRUE(application.shown());
    TempFolder empty("nolib");
    WriteInstallRegistry("Vexelor", "TradChinese", empty.path().c_str());
    ASSERT_NE(Load(), nullptr) << m_loadError;
    TW_IDENTITY identity;
    EXPECT_EQ(GetIdentity(&identity), TWRC_FAILURE);
    EXPECT_EQ(GetIdentity(&identity), TWRC_FAILURE);
    Unload();
    ASSERT_NE(Load(), nullptr) << m_loadError;
    EXPECT_EQ(GetIdentity(&identity), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BUMMER);

    const auto seen = m_watcher->Seen();
    ASSERT_EQ(seen.size(), 1u);
    const std::string expected = "Failed to load file[" + empty.File("VXCAMSDK.dll") +
                                 "] ,put the file on the directory or re-install the platform and try again!  Err 126";
    EXPECT_EQ(seen[0].text, std::wstring(expected.begin(), expected.end()));
    EXPECT_EQ(seen[0].caption, L"Error");
    EXPECT_FALSE(seen[0].hasOwner);
}

// --- The diagnostic log of a source that refuses to serve, switched on
// either way an integrator can.

enum class LogSwitch { Environment, Registry };

enum class Installed {
    Nothing,
    ForeignLibrary,     // a library of the name without the camera operations
    IncompleteLibrary,  // a camera library without those of every transfer
};

struct FailedLoadLogCase {
    const char* title;
    LogSwitch logSwitch;
    Installed installed;
    // The text that follows the library's path in the log, so it starts with a space.
    const char* expectedLine;
};

class ModuleLoadLog : public ModuleLoad, public ::testing::WithParamInterface<FailedLoadLogCase> {
protected:
    // The variable belongs to the whole test process and would switch logging on for later tests.
    // The file is deleted after the base class has unloaded the source, and only if SwitchOn had
    // set a path.
    void TearDown() override {
        SetEnvironmentVariableA("VX_TWAIN_LOG", nullptr);
        ModuleLoad::TearDown();
        if (!m_logPath.empty()) DeleteFileA(m_logPath.c_str());
    }
    // For the registry switch, call WriteInstallRegistry first: the settings key is opened, not
    // created. A failed assertion leaves only this function, so the caller wraps the call to stop
    // the test as well.
    void SwitchOn(LogSwitch logSwitch) {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id keeps test processes running side by side from sharing a log, and the
        // deletion keeps lines of an earlier case out of it.
        m_logPath = std::string(temp) + "vx-load-" + std::to_string(GetCurrentProcessId()) + ".log";
        DeleteFileA(m_logPath.c_str());
        if (logSwitch == LogSwitch::Environment) {
            SetEnvironmentVariableA("VX_TWAIN_LOG", m_logPath.c_str());
            return;
        }
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vexelor\\Settings", 0, KEY_SET_VALUE, &key),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value includes the terminating null, hence the added one.
        RegSetValueExA(key, "LogFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(m_logPath.c_str()),
                       static_cast<DWORD>(m_logPath.size() + 1));
        RegCloseKey(key);
    }
    std::string ReadLog() const {
        std::string text;
        // Sharing for writing lets the log be opened even if another handle still has it open for
        // writing.
        HANDLE file = CreateFileA(m_logPath.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return "<no log file>";
        char buffer[4096];
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0) text.append(buffer, read);
        CloseHandle(file);
        return text;
    }
    std::string m_logPath;
};

TEST_P(ModuleLoadLog, RecordsWhyTheSourceRefusesToServe) {
    const FailedLoadLogCase& c = GetParam();
    TempFolder folder("loadlog");
    if (c.installed == Installed::ForeignLibrary) folder.Copy(ForeignLibraryFile(), "VXCAMSDK.dll");
    if (c.installed == Installed::IncompleteLibrary)
        folder.Copy(LibraryWithoutDir("every_transfer") + "\\VXCAMSDK.dll", "VXCAMSDK.dll");
    WriteInstallRegistry("Vexelor", nullptr, folder.path().c_str());
    ASSERT_NO_FATAL_FAILURE(SwitchOn(c.logSwitch));

    ASSERT_NE(Load(), nullptr) << m_loadError;
    TW_IDENTITY identity;
    EXPECT_EQ(GetIdentity(&identity), TWRC_FAILURE);
    EXPECT_TRUE(m_watcher->Seen().empty());
    const std::string log = ReadLog();
    const std::string library = folder.File("VXCAMSDK.dll");
    EXPECT_NE(log.find("-bit) loaded into "), std::string::npos) << log;
    EXPECT_NE(log.find("SdkPath " + folder.path()), std::string::npos) << log;
    EXPECT_NE(log.find("camera library " + library + c.expectedLine), std::string::npos) << log;
    EXPECT_NE(log.find("source refuses to serve: no usable camera library"), std::string::npos) << log;
    EXPECT_NE(log.find("camera library failure not shown: no window of this thread"), std::string::npos) << log;
    EXPECT_NE(log.find("triplet DG_CONTROL DAT_IDENTITY MSG_GET: TWRC 1, TWCC 1"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModuleLoadLog,
    ::testing::Values(
        FailedLoadLogCase{"NoLibraryEnvironment", LogSwitch::Environment, Installed::Nothing,
                          " failed to load, error 126"},
        FailedLoadLogCase{"NoLibraryRegistry", LogSwitch::Registry, Installed::Nothing, " failed to load, error 126"},
        FailedLoadLogCase{"ForeignLibrary", LogSwitch::Environment, Installed::ForeignLibrary,
                          " refused: it does not export CameraEnumerateDevice, CameraInit, "},
        FailedLoadLogCase{"IncompleteLibrary", LogSwitch::Environment, Installed::IncompleteLibrary,
                          " refused: it does not export CameraGetCapability, CameraGetImageResolution, CameraPlay, "
                          "CameraGetImageBuffer, CameraImageProcess, CameraReleaseImageBuffer (no image can be "
                          "transferred without them)"}),
    [](const auto& info) { return std::string(info.param.title); });

struct LanguageCase {
    const char* text;
    int language;
};

class ModuleLoadLanguage : public ModuleLoad, public ::testing::WithParamInterface<LanguageCase> {};

// Each case binds a copy of its own, which no earlier case has started.
TEST_P(ModuleLoadLanguage, StartsTheLibraryInTheInstallationsLanguage) {
    TempFolder folder("language");
    const std::string library = folder.Copy(PartialLibraryFile(), "VXCAMSDK.dll");
    WriteInstallRegistry("Vexelor", GetParam().text, folder.path().c_str());
    ASSERT_NE(Load(), nullptr) << m_loadError;
    EXPECT_EQ(ReportedProductName(), "Partial Camera");
    const SdkInitRecord after = SdkInitCalls(library);
    EXPECT_EQ(after.calls, 1);
    EXPECT_EQ(after.lastLanguage, GetParam().language);
    EXPECT_TRUE(m_watcher->Seen().empty());
}

// The match is exact: "chinese" in lower case gives 0, the same as having no language entry at
// all.
INSTANTIATE_TEST_SUITE_P(Texts, ModuleLoadLanguage,
                         ::testing::Values(LanguageCase{nullptr, 0}, LanguageCase{"Chinese", 1},
                                           LanguageCase{"TradChinese", 2}, LanguageCase{"chinese", 0}));

TEST_F(ModuleLoad, WithoutSdkPathTheLibraryBesideTheSourceIsBound) {
    TempFolder installed("installed");
    const std::string source = installed.Copy(DataSourcePath(), "vexelor.ds");
    const std::string library = installed.Copy(PartialLibraryFile(), "VXCAMSDK.dll");
    WriteInstallRegistry("Vexelor", "Chinese", nullptr);
    ASSERT_NE(Load(source), nullptr) << m_loadError;
    EXPECT_EQ(ReportedProductName(), "Partial Camera");
    const SdkInitRecord record = SdkInitCalls(library);
    EXPECT_EQ(record.calls, 1);
    EXPECT_EQ(record.lastLanguage, 1);
}

#if defined(VX_SIMCAM_LIBRARY_DIR)
// The source as an installation of the simulated camera library leaves it.
TEST_F(ModuleLoad, ReportsTheSimulatedCamerasName) {
    WriteDefaultInstall();
    ASSERT_NE(Load(), nullptr) << m_loadError;
    const std::string reported = ReportedProductName();
    HMODULE library = GetModuleHandleA((CameraLibraryDir() + "\\VXCAMSDK.dll").c_str());
    ASSERT_NE(library, nullptr);
    CameraDevInfo devices[64] = {};
    int count = 64;
    ASSERT_EQ(Export<EnumerateProc>(library, "CameraEnumerateDevice")(devices, &count), 0);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(reported, devices[0].friendlyName);
}

// The preview window holds the module: a FreeLibrary while it is open leaves
// the module, the window and the camera in place (closing them during the
// unload would wait for the camera library's threads while the loader is
// locked). Disabling the source then closes the camera and lets the module go.
TEST_F(ModuleLoad, UnloadWithThePreviewOpenLeavesTheModuleLoaded) {
    const std::string folder = ToWindowsPath(VX_SIMCAM_LIBRARY_DIR);
    WriteInstallRegistry("Vexelor", nullptr, folder.c_str());
    ASSERT_NE(Load(), nullptr) << m_loadError;
    ASSERT_NE(ReportedProductName(), "<failure>");
    SimCamTestApi simcam;
    ASSERT_TRUE(simcam.Load(GetModuleHandleA((folder + "\\VXCAMSDK.dll").c_str())));
    simcam.reset();

    auto entry = Export<DsEntryProc>(m_source, "DS_Entry");
    TW_IDENTITY app = {};
    app.Id = 1;
    TW_IDENTITY source = {};
    source.Id = 2;
    ASSERT_EQ(entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    TW_USERINTERFACE ui = {};
    ui.ShowUI = TRUE;
    ASSERT_EQ(entry(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    // The window opens the camera on its first timer tick.
    for (int wait = 0; wait < 500 && simcam.callCount("CameraPlay") == 0; ++wait) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(10);
    }
    ASSERT_EQ(simcam.callCount("CameraPlay"), 1);
    HWND window = GetForegroundWindow();
    ASSERT_NE(window, nullptr);

    HMODULE loaded = m_source;
    Unload();
    EXPECT_EQ(GetModuleHandleA(DataSourcePath().c_str()), loaded);
    EXPECT_TRUE(IsWindow(window));
    EXPECT_EQ(simcam.callCount("CameraUnInit"), 0);

    // The host takes the module again, as a manager would for a session.
    ASSERT_EQ(Load(), loaded);
    EXPECT_EQ(entry(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(simcam.callCount("CameraUnInit"), 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    Unload();
    EXPECT_EQ(GetModuleHandleA(DataSourcePath().c_str()), nullptr);
}

// Ending the process with the preview open ends it: the capture thread is gone
// by then and the window is left to the end of the process.
TEST_F(ModuleLoad, ProcessEndsWithThePreviewOpen) {
    const std::string folder = ToWindowsPath(VX_SIMCAM_LIBRARY_DIR);
    WriteInstallRegistry("Vexelor", nullptr, folder.c_str());
    // Quotes keep paths with spaces whole. The child receives the data source as its first
    // argument and the camera library as its second.
    std::string command = "\"" + ToWindowsPath(VX_EXIT_CHILD) + "\" \"" + DataSourcePath() + "\" \"" + folder +
                          "\\VXCAMSDK.dll\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // A child that hangs while exiting shows up as a timeout after 30 seconds and is then ended,
    // so it can't outlive the test. An exit code of 2 to 4 instead means that the preview never
    // started.
    const DWORD waited = WaitForSingleObject(process.hProcess, 30000);
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(waited, static_cast<DWORD>(WAIT_OBJECT_0));
    EXPECT_EQ(exitCode, 0u);
}
#endif

}  // namespace
