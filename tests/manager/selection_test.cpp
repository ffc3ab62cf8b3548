// The camera choice end to end through wine's manager: with three cameras
// connected, enabling shows the selection dialog, a user picks a row and
// presses OK, and the preview window opens, streams and captures the camera
// of that row.
#include <windows.h>

#include <cstdio>

#include "dialog_watchers.h"
#include "image_transfer.h"
#include "manager_fixture.h"
#include "resources/resource_ids.h"
#include "stand_in.h"
#include "wine_env.h"

namespace {

constexpr DWORD kCameraStartMs = 5000;
constexpr DWORD kAnnounceTimeoutMs = 10000;

// The cameras of the stand-in's three_cameras.ini, in the order it lists them.
struct ListedCamera {
    // The row SelectionAnswer picks in the dialog, also the suffix of the test case's name.
    int row;
    const char* serial;
    int width;
    int height;
};

// Rows must keep the order of three_cameras.ini. The three sizes all differ, so the size of a
// delivered image tells which camera it came from.
const ListedCamera kThreeCameras[] = {
    {0, "VX1280C-0001", 1280, 960},
    {1, "VX1600C-0002", 1600, 1200},
    {2, "VX0640C-0003", 640, 480},
};

// A file that cannot be opened gives an empty text, which SetUp turns into a failure before it
// configures anything.
std::string ReadTextFile(const std::string& path) {
    std::string text;
    if (FILE* file = fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, read);
        fclose(file);
    }
    return text;
}

bool IsSelectionDialog(HWND dialog) { return GetDlgItem(dialog, IDC_CAMERA_LIST) != nullptr; }
bool IsPreviewWindow(HWND dialog) { return GetDlgItem(dialog, IDC_CAPTURE) != nullptr; }

// The call log lines of one camera library entry point.
std::vector<std::string> LoggedCalls(SimCamTestApi& api, const std::string& name) {
    // The first call passes no buffer and only asks for the length; the extra byte leaves room for
    // the terminating null.
    std::vector<char> buffer(static_cast<size_t>(api.callLog(nullptr, 0, 0)) + 1);
    api.callLog(buffer.data(), static_cast<int>(buffer.size()), 0);
    std::vector<std::string> calls;
    const std::string log(buffer.data());
    // A last line without a newline ends at the log's size. For "a\nb" the lines start at 0 and 2,
    // then start becomes 4, past the size of 3, and the loop ends.
    for (size_t start = 0, end; start < log.size(); start = end + 1) {
        end = log.find('\n', start);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(start, end - start);
        // The bracket is part of the match, so a longer entry point name that begins with `name`
        // is not counted.
        if (line.compare(0, name.size() + 1, name + "(") == 0) calls.push_back(line);
    }
    return calls;
}

// Only the TEST_P body reads the parameter. UnattendedSelection inherits this fixture for a
// TEST_F, which has none, so SetUp and TearDown must not call GetParam.
class ManagerSelection : public ManagerTest, public ::testing::WithParamInterface<ListedCamera> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ManagerTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenOurSource());
        ASSERT_TRUE(LoadedStandIn(api)) << "the source has not loaded the stand-in library";
        const std::string cameras = ReadTextFile(CameraLibraryDir() + "\\three_cameras.ini");
        ASSERT_FALSE(cameras.empty());
        ASSERT_EQ(api.configure(cameras.c_str()), 0);
        // Calls made while the source was being opened are dropped, so the test can expect exactly
        // one CameraInit.
        api.clearCallLog();
        // The dialog the user answers and the preview window are this test's.
        dialogs.Expect([](HWND dialog) { return IsSelectionDialog(dialog) || IsPreviewWindow(dialog); });
    }

    void TearDown() override {
        // Disabled first, then closed: the cameras are switched back only once the source no
        // longer uses them.
        if (session.enabled()) session.Disable();
        if (session.sourceOpen()) session.CloseSource();
        api.configure(nullptr);  // back to the library's own file
        ManagerTest::TearDown();
    }

    SimCamTestApi api;
};

TEST_P(ManagerSelection, PreviewOpensAndCapturesTheChosenCamera) {
    const ListedCamera& camera = GetParam();
    {
        // The answerer must exist before Enable, as the dialog is expected to come up and be
        // answered within that call.
        SelectionAnswer user(IDOK, camera.row);
        ASSERT_TRUE(session.Enable(true)) << session.lastError();
        // One dialog with three rows: the braces make a list holding the single number 3.
        ASSERT_EQ(user.Shown(), std::vector<int>{3});
    }
    ASSERT_TRUE(session.PumpMessages(kCameraStartMs, [this] { return !LoggedCalls(api, "CameraPlay").empty(); }));
    const std::vector<std::string> opened = LoggedCalls(api, "CameraInit");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find(camera.serial), std::string::npos) << opened[0];
    EXPECT_NE(opened[0].find(") = 0"), std::string::npos) << opened[0];

    // The user presses Capture in the preview window.
    HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
    // Posted, not sent, so the click is handled while WaitForSourceMessage pumps messages, as a
    // real one would be.
    PostMessageA(preview, WM_COMMAND, MAKEWPARAM(IDC_CAPTURE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(preview, IDC_CAPTURE)));
    ASSERT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY);

    TW_IMAGEINFO info;
    std::string error;
    ASSERT_TRUE(ReadImageInfo(session, info, &error)) << error;
    const std::string path = TempImagePath("manager-selection.bmp");
    ASSERT_TRUE(TransferNative(session, path, &error)) << error;
    ASSERT_TRUE(EndTransfer(session, &error)) << error;
    BmpFacts facts;
    ASSERT_TRUE(ReadBmpFacts(path, facts)) << path;
    // Both the written file and the image information announced before the transfer must have the
    // chosen camera's size.
    EXPECT_EQ(facts.width, camera.width);
    EXPECT_EQ(facts.height, camera.height);
    EXPECT_EQ(V(info.ImageWidth), camera.width);
    EXPECT_EQ(V(info.ImageLength), camera.height);
    EXPECT_TRUE(session.Disable()) << session.lastError();
}

// Without the user interface nobody is there to choose: no dialog comes up,
// and the camera is the one this user chose last, or the first.
class UnattendedSelection : public ManagerSelection {
protected:
    void SetUp() override {
        // Cleared before the source is opened, and again in TearDown after it is closed, so no
        // remembered camera leaks in or out of the test.
        ForgetTheChoice();
        ManagerSelection::SetUp();
    }
    void TearDown() override {
        ManagerSelection::TearDown();
        ForgetTheChoice();
    }
    static void ForgetTheChoice() {
        HKEY key = nullptr;
        // Without the key there is nothing to forget, so a failed open is no error.
        if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vexelor\\Pelmora\\Settings", 0, KEY_SET_VALUE, &key) ==
            ERROR_SUCCESS) {
            RegDeleteValueA(key, "LastCamera");
            RegCloseKey(key);
        }
    }
    // One image without the interface; its size, and the dialogs that came up.
    std::vector<int> AcquireUnattended(BmpFacts& facts) {
        // No dialog is expected, but should one come up it is answered and counted instead of
        // blocking the test.
        SelectionAnswer user(IDOK, 0);
        EXPECT_TRUE(session.Enable(false)) << session.lastError();
        EXPECT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY);
        const std::string path = TempImagePath("manager-unattended-selection.bmp");
        std::string error;
        EXPECT_TRUE(TransferNative(session, path, &error)) << error;
        EXPECT_TRUE(EndTransfer(session, &error)) << error;
        EXPECT_TRUE(ReadBmpFacts(path, facts)) << path;
        EXPECT_TRUE(session.Disable()) << session.lastError();
        DeleteFileA(path.c_str());
        return user.Shown();
    }
};

TEST_F(UnattendedSelection, TakesTheFirstCameraThenTheOneTheUserChoseLast) {
    BmpFacts first;
    EXPECT_EQ(AcquireUnattended(first), std::vector<int>{}) << "the selection dialog came up without the interface";
    EXPECT_EQ(first.width, kThreeCameras[0].width);
    EXPECT_EQ(first.height, kThreeCameras[0].height);

    // The last row, 640 x 480, cannot be mistaken for the 1280 x 960 of the first camera that was
    // taken by default.
    const ListedCamera& chosen = kThreeCameras[2];
    {
        SelectionAnswer user(IDOK, chosen.row);
        ASSERT_TRUE(session.Enable(true)) << session.lastError();
        ASSERT_EQ(user.Shown(), std::vector<int>{3});
    }
    // No image is captured in this session: the OK in the dialog alone must make the choice last.
    ASSERT_TRUE(session.Disable()) << session.lastError();

    BmpFacts later;
    EXPECT_EQ(AcquireUnattended(later), std::vector<int>{});
    EXPECT_EQ(later.width, chosen.width);
    EXPECT_EQ(later.height, chosen.height);
}

INSTANTIATE_TEST_SUITE_P(ThreeCameras, ManagerSelection, ::testing::ValuesIn(kThreeCameras),
                         [](const ::testing::TestParamInfo<ListedCamera>& info) {
                             // Gives the cases the names Row0, Row1 and Row2, which must stay
                             // unique.
                             return "Row" + std::to_string(info.param.row);
                         });

}  // namespace
