// Long runs through wine's own manager: one application acquiring over and
// over, two applications after one camera, and an application that opens the
// source again after the manager unloaded it. Nothing may pile up, and no
// camera may stay open.
//
// VX_SOAK_CYCLES sets the number of acquisitions of the long run (50 when
// unset; the figures in docs/reliability.md are of 1000).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "image_transfer.h"
#include "manager_fixture.h"
#include "process_resources.h"
#include "resources/resource_ids.h"
#include "source_probe.h"
#include "stand_in.h"
#include "wine_env.h"

namespace {

constexpr char kSerial[] = "VX-SOAK-1";
constexpr char kCameraName[] = "Soak Camera";
constexpr char kCamera[] =
    "[camera]\nserial = VX-SOAK-1\nproduct = VX-S\nfriendly = Soak Camera\nframe_rate = 60\nresolution = 320x240\n";
constexpr DWORD kCameraStartMs = 5000;
constexpr DWORD kAnnounceMs = 10000;
constexpr int kDefaultCycles = 50;
constexpr char kSecondApplication[] = "VX_SECOND_APPLICATION";

// How far the counts may lie above those after the first cycle at the end:
// room for what the platform caches, far below one object per cycle.
constexpr unsigned long kHandleMargin = 16;
constexpr unsigned long kGdiMargin = 8;
constexpr unsigned long kUserMargin = 8;
constexpr unsigned long kThreadMargin = 1;
constexpr unsigned long long kPrivateMargin = 4ull << 20;

int SoakCycles() {
    const char* text = getenv("VX_SOAK_CYCLES");
    const int cycles = text != nullptr ? atoi(text) : 0;
    return cycles > 0 ? cycles : kDefaultCycles;
}

// One application with the stand-in configured for a small, fast camera.
class ManagerApplication : public ManagerTest {
protected:
    void SetUp() override {
        ManagerTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_NO_FATAL_FAILURE(OpenOurSource());
        SimCamTestApi api;
        ASSERT_TRUE(LoadedStandIn(api));
        ASSERT_EQ(api.configure(kCamera), 0);
        ASSERT_TRUE(session.CloseSource()) << session.lastError();
        dialogs.Expect(IsPreviewWindow);
    }

    static bool IsPreviewWindow(HWND dialog) { return GetDlgItem(dialog, IDC_CAPTURE) != nullptr; }

    // Open, enable, capture, transfer with `mechanism`, end, disable, close.
    void Cycle(int cycle, TransferMechanism mechanism) {
        const bool showUI = cycle % 2 == 0;
        const int played = StandInCalls("CameraPlay");
        ASSERT_NO_FATAL_FAILURE(OpenOurSource());
        ASSERT_TRUE(session.Enable(showUI)) << session.lastError();
        if (showUI) {
            // The user presses Capture once the camera streams.
            ASSERT_TRUE(session.PumpMessages(kCameraStartMs, [played] { return StandInCalls("CameraPlay") > played; }));
            HWND preview = FindPreviewWindow();
            ASSERT_NE(preview, nullptr);
            PostMessageA(preview, WM_COMMAND, MAKEWPARAM(IDC_CAPTURE, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(preview, IDC_CAPTURE)));
        }
        ASSERT_EQ(session.WaitForSourceMessage(kAnnounceMs), MSG_XFERREADY) << "cycle " << cycle;
        std::string error;
        TW_IMAGEINFO info = {};
        ASSERT_TRUE(ReadImageInfo(session, info, &error)) << error;
        const std::string path = TempImagePath("reliability-soak.bmp");
        bool transferred = false;
        switch (mechanism) {
            case TransferMechanism::Native: transferred = TransferNative(session, path, &error); break;
            case TransferMechanism::Memory: transferred = TransferMemory(session, info, path, &error); break;
            case TransferMechanism::File: transferred = TransferFile(session, path, &error); break;
        }
        ASSERT_TRUE(transferred) << "cycle " << cycle << ", " << MechanismName(mechanism) << ": " << error;
        ASSERT_TRUE(EndTransfer(session, &error)) << error;
        ASSERT_TRUE(session.Disable()) << session.lastError();
        ASSERT_TRUE(session.CloseSource()) << session.lastError();
        ASSERT_FALSE(CameraOpenAnywhere(kSerial)) << "cycle " << cycle;
    }
};

using Soak = ManagerApplication;

TEST_F(Soak, AcquisitionsLeaveHandlesObjectsThreadsAndMemoryWhereTheyWere) {
    const TransferMechanism mechanisms[] = {TransferMechanism::Native, TransferMechanism::Memory,
                                            TransferMechanism::File};
    const int cycles = SoakCycles();
    ASSERT_NO_FATAL_FAILURE(Cycle(0, mechanisms[0]));
    const ProcessResources first = CurrentProcessResources();
    const DWORD start = GetTickCount();
    for (int cycle = 1; cycle < cycles; ++cycle) ASSERT_NO_FATAL_FAILURE(Cycle(cycle, mechanisms[cycle % 3]));
    const DWORD took = GetTickCount() - start;
    const ProcessResources last = CurrentProcessResources();

    printf("soak: %d cycles in %lu ms; after the first: %s; at the end: %s\n", cycles, took, Describe(first).c_str(),
           Describe(last).c_str());
    RecordProperty("cycles", cycles);
    RecordProperty("first", Describe(first));
    RecordProperty("last", Describe(last));
    EXPECT_LE(last.handles, first.handles + kHandleMargin);
    EXPECT_LE(last.gdiObjects, first.gdiObjects + kGdiMargin);
    EXPECT_LE(last.userObjects, first.userObjects + kUserMargin);
    EXPECT_LE(last.threads, first.threads + kThreadMargin);
    EXPECT_LE(last.privateBytes, first.privateBytes + kPrivateMargin);
    EXPECT_FALSE(CameraOpenAnywhere(kSerial));
    EXPECT_EQ(StandInCalls("CameraInit"), StandInCalls("CameraUnInit")) << "a camera was opened and not closed";
}

// The second application of the pair, started by the first as a process of
// its own: its preview finds the camera taken, says so in a message box that
// a watcher closes, and asks to be closed.
TEST_F(ManagerApplication, DISABLED_SecondApplication) {
    if (getenv(kSecondApplication) == nullptr) GTEST_SKIP() << "run by the first application only";
    MessageBoxes boxes;
    dialogs.Expect([](HWND dialog) { return IsPreviewWindow(dialog) || GetDlgItem(dialog, 0xFFFF) != nullptr; });
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_TRUE(session.Enable(true)) << session.lastError();
    EXPECT_EQ(session.WaitForSourceMessage(kAnnounceMs), MSG_CLOSEDSREQ);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], std::string(kCameraName) + " is already Opened!");
    EXPECT_TRUE(session.Disable()) << session.lastError();
    EXPECT_TRUE(session.CloseSource()) << session.lastError();
}

// Runs this executable again as the second application; its exit code.
DWORD RunSecondApplication() {
    char exe[MAX_PATH] = "";
    GetModuleFileNameA(nullptr, exe, sizeof exe);
    std::string command = std::string("\"") + exe +
                          "\" --gtest_also_run_disabled_tests --gtest_filter=ManagerApplication.DISABLED_SecondApplication";
    SetEnvironmentVariableA(kSecondApplication, "1");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA(kSecondApplication, nullptr);
    if (!started) return 1000;
    DWORD code = 1001;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 1002);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

struct SecondRun {
    HANDLE done = nullptr;
    DWORD exitCode = 1003;
};

DWORD WINAPI RunSecondApplicationThread(void* parameter) {
    auto* run = static_cast<SecondRun*>(parameter);
    run->exitCode = RunSecondApplication();
    SetEvent(run->done);
    return 0;
}

TEST_F(ManagerApplication, ASecondApplicationIsToldTheCameraIsTakenAndTheFirstKeepsIt) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    ASSERT_EQ(session.WaitForSourceMessage(kAnnounceMs), MSG_XFERREADY);
    ASSERT_TRUE(session.PumpMessages(kCameraStartMs, [] { return CameraOpenAnywhere(kSerial); }));

    // The second application runs while this one keeps its messages going.
    SecondRun second;
    second.done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE runner = CreateThread(nullptr, 0, RunSecondApplicationThread, &second, 0, nullptr);
    ASSERT_NE(runner, nullptr);
    session.PumpMessages(90000, [&second] { return WaitForSingleObject(second.done, 0) == WAIT_OBJECT_0; });
    WaitForSingleObject(runner, INFINITE);
    CloseHandle(runner);
    CloseHandle(second.done);
    EXPECT_EQ(second.exitCode, 0u) << "the second application failed (its output is above)";

    // The first still has its camera and delivers.
    EXPECT_TRUE(CameraOpenAnywhere(kSerial));
    std::string error;
    EXPECT_TRUE(TransferNative(session, TempImagePath("reliability-first.bmp"), &error)) << error;
    EXPECT_TRUE(EndTransfer(session, &error)) << error;
    EXPECT_TRUE(session.Disable()) << session.lastError();
    EXPECT_TRUE(session.CloseSource()) << session.lastError();
    EXPECT_FALSE(CameraOpenAnywhere(kSerial));
}

// Wine's manager keeps a reference to a source for every time it opened it,
// where other managers unload it at the close: releasing those references
// makes the module end as it ends there. Whether it is gone afterwards.
bool UnloadWhatTheManagerKept() {
    for (int reference = 0; reference < 100000; ++reference) {
        HMODULE source = GetModuleHandleA("sane.ds");
        if (source == nullptr) return true;
        FreeLibrary(source);
    }
    return GetModuleHandleA("sane.ds") == nullptr;
}

TEST(ManagerReopen, SourceOpensAndDeliversAgainAfterItsModuleWasUnloaded) {
    WriteDefaultInstall();
    for (int round = 0; round < 3; ++round) {
        UnexpectedDialogs dialogs;
        {
            DsmSession session;
            std::string error;
            ASSERT_TRUE(session.Load(&error)) << error;
            ASSERT_TRUE(session.OpenManager()) << session.lastError();
            std::vector<TW_IDENTITY> sources;
            ASSERT_TRUE(session.ListSources(sources)) << session.lastError();
            const TW_IDENTITY* ours = FindOurs(sources);
            ASSERT_NE(ours, nullptr) << Names(sources);
            ASSERT_TRUE(session.OpenSource(*ours)) << session.lastError();
            ASSERT_TRUE(session.Enable(false)) << session.lastError();
            ASSERT_EQ(session.WaitForSourceMessage(kAnnounceMs), MSG_XFERREADY) << "round " << round;
            ASSERT_TRUE(TransferNative(session, TempImagePath("reliability-reopen.bmp"), &error)) << error;
            ASSERT_TRUE(EndTransfer(session, &error)) << error;
            ASSERT_TRUE(session.Disable()) << session.lastError();
            ASSERT_TRUE(session.CloseSource()) << session.lastError();
            ASSERT_TRUE(session.CloseManager()) << session.lastError();
        }
        EXPECT_TRUE(UnloadWhatTheManagerKept()) << "the source is still loaded after round " << round;
        ExpectNoUnexpectedDialogs(dialogs);
    }
}

}  // namespace
