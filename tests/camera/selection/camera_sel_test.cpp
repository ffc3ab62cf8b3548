// The camera selection dialog, driven as a user would: the list it shows,
// its texts in the three languages, rescans, and how the choice comes back.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "camera/camera_sel_dlg.h"
#include "camera/camera_selection.h"
#include "camera/ui_texts.h"
#include "dialog_driver.h"
#include "fake_camera.h"
#include "resources/resource_ids.h"
#include "ui_test_setup.h"

namespace {

// Names that a sorting list would put in another order.
std::vector<CameraDevInfo> ThreeCameras() {
    return {MakeListedDevice("Zeta 0042", "USB3", "CMOS 1/2\"", "2.1.0"),
            MakeListedDevice("Alpha 0007", "GigE", "CCD 2/3\"", "1.0.4"),
            MakeListedDevice("Mid 0013", "USB2", "CMOS 1/3\"", "3.0.0")};
}

// One camera more than ThreeCameras and no name in common, so a row or record left over from the
// first list is noticed after a rescan.
std::vector<CameraDevInfo> FourOtherCameras() {
    return {MakeListedDevice("Omega 0100", "GigE", "CMOS 1\"", "4.0.0"),
            MakeListedDevice("Beta 0101", "USB3", "CMOS 1/1.8\"", "4.0.1"),
            MakeListedDevice("Kappa 0102", "USB3", "CCD 1/2\"", "4.0.2"),
            MakeListedDevice("Delta 0103", "GigE", "CMOS 2/3\"", "4.0.3")};
}

// The text of a fixed-size field, whether or not it has a terminator: "GigE" in 32 bytes gives 4
// characters, and a field filled to its last byte gives all 32.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

// Compares every byte, also those behind a text's terminator, so it holds only for a record that
// was copied whole.
bool SameRecord(const CameraDevInfo& a, const CameraDevInfo& b) { return memcmp(&a, &b, sizeof a) == 0; }

HWND List(HWND dialog) { return GetDlgItem(dialog, IDC_CAMERA_LIST); }
// The list answers -1 while no row is marked, so a wait for a row number cannot be met by a list
// that has no mark yet.
int SelectionMark(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LVM_GETSELECTIONMARK, 0, 0)); }
int RowCount(HWND dialog) { return static_cast<int>(SendMessageA(List(dialog), LVM_GETITEMCOUNT, 0, 0)); }

// A key pressed and released on the control that has the focus of `uiThread`
// (the dialog itself when none has), as the keyboard delivers it.
void PressKey(DWORD uiThread, HWND dialog, WPARAM key, LPARAM scanCode) {
    // GetGUIThreadInfo can look into another thread's focus, which GetFocus cannot, and it fails
    // unless cbSize is set first.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(uiThread, &info);
    HWND focus = info.hwndFocus != nullptr ? info.hwndFocus : dialog;
    // Posted rather than sent, so that the key passes through the dialog's message loop, where
    // Enter and Escape become commands. The low word is the repeat count and the scan code starts
    // at bit 16: Enter (0x1C) goes down as 0x001C0001.
    PostMessageA(focus, WM_KEYDOWN, key, 0x00000001 | (scanCode << 16));
    // A release also carries the two top bits, "was down" and "is going up", so Enter comes up as
    // 0xC01C0001.
    PostMessageA(focus, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u | (static_cast<unsigned>(scanCode) << 16)));
}

// A click that leaves the button's own processing to the dialog's thread, for
// a command that shows a message box before it returns.
void PressButtonLater(HWND dialog, int id) { PostMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// Surrounds each test with a fake camera library, a visible owner window and the English texts. A
// test sets m_fake to what the library shall report, then runs the dialog through Choose or
// RunDialog with a function that plays the user. That function has to end the dialog, since the
// result is checked only after the modal call has returned.
class CameraSelectionTest : public testing::Test {
protected:
    void SetUp() override {
        m_fake = &InstallFakeCamera();
        // LanguageIndex is a global of the dialog's code. It is reset before and after each test,
        // so the language of one test does not reach the next.
        LanguageIndex = 0;
        m_owner = CreateWindowExA(0, "Static", "Application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        // A fatal failure here skips the test body, while TearDown still runs.
        ASSERT_NE(m_owner, nullptr);
    }
    void TearDown() override {
        DestroyWindow(m_owner);
        RemoveFakeCamera();
        LanguageIndex = 0;
    }

    // As the enabling code does: the enumeration buffer of 64 records with
    // the cameras found, and the choice among them.
    int Choose(const std::vector<CameraDevInfo>& found, const std::function<void(HWND)>& user) {
        // Every record is cleared first, so the ones behind those found are zero and nothing of an
        // earlier call remains.
        m_buffer.assign(64, CameraDevInfo{});
        // Stops at the shorter of the two, while the count below stays that of `found`: with 70
        // cameras 64 records are filled and 70 is passed on.
        for (size_t i = 0; i < found.size() && i < m_buffer.size(); ++i) m_buffer[i] = found[i];
        const int count = static_cast<int>(found.size());
        // Gives the index of the chosen record in m_buffer, or -1 when the user cancels.
        return DriveModal(m_owner, [&] { return ChooseCamera(m_owner, m_buffer.data(), count); }, user);
    }

    // The dialog itself, for what ChooseCamera does not tell apart.
    INT_PTR RunDialog(CDlgCameraSel& dialog, const std::function<void(HWND)>& user) {
        return DriveModal(m_owner, [&] { return static_cast<int>(dialog.DoModal()); }, user);
    }

    FakeCamera* m_fake = nullptr;
    HWND m_owner = nullptr;
    // A member rather than a local of Choose, so that a test can look at the records after the
    // dialog has closed.
    std::vector<CameraDevInfo> m_buffer;
};

TEST_F(CameraSelectionTest, RowsShowTheRecordsInRecordOrder) {
    // Only the second camera is open, so the status column must read Idle, Opened, Idle. A status
    // taken from the wrong row would break that pattern.
    m_fake->openedNames = {"Alpha 0007"};
    const std::vector<CameraDevInfo> cameras = ThreeCameras();
    std::vector<std::vector<std::string>> rows;
    DWORD style = 0;
    DWORD extendedStyle = 0;
    int result = Choose(cameras, [&](HWND dialog) {
        rows = ListRows(List(dialog), 5);
        style = static_cast<DWORD>(GetWindowLongA(List(dialog), GWL_STYLE));
        extendedStyle = static_cast<DWORD>(SendMessageA(List(dialog), LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
        PressButton(dialog, IDCANCEL);
    });

    EXPECT_EQ(result, -1);
    // Fatal, because the loop below uses the row number as an index into `status` and `cameras`,
    // which have three entries each.
    ASSERT_EQ(rows.size(), 3u);
    const char* const status[] = {"Idle", "Opened", "Idle"};
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(rows[i][0], Field(cameras[i].friendlyName, 64));
        EXPECT_EQ(rows[i][1], Field(cameras[i].portType, 32));
        EXPECT_EQ(rows[i][2], Field(cameras[i].sensorType, 32));
        EXPECT_EQ(rows[i][3], Field(cameras[i].version, 32));
        EXPECT_EQ(rows[i][4], status[i]);
    }
    EXPECT_EQ(style & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    // Asks for these bits together and lets the list have further styles; comparing with the bare
    // value would forbid those.
    EXPECT_EQ(extendedStyle & 0x823u, 0x823u);
    // Showing the list and cancelling must leave the caller's records as they were.
    for (size_t i = 0; i < cameras.size(); ++i) EXPECT_TRUE(SameRecord(m_buffer[i], cameras[i]));
}

TEST_F(CameraSelectionTest, ClickedRowThenOkIsTheChoice) {
    const std::vector<CameraDevInfo> cameras = ThreeCameras();
    int result = Choose(cameras, [&](HWND dialog) {
        ClickRow(List(dialog), 2);
        // The mark tells that the list has handled the click. Without the wait, OK could be judged
        // against the row chosen before it.
        EXPECT_TRUE(WaitUntil([&] { return SelectionMark(dialog) == 2; }));
        PressButton(dialog, IDOK);
    });

    EXPECT_EQ(result, 2);
    EXPECT_TRUE(SameRecord(m_buffer[2], cameras[2]));
}

// The row shown as chosen when the dialog opens, and a row clicked again,
// are the choice however the user confirms it, in every language's template.
enum class Confirm { OkButton, EnterKey, ClickFirstRowThenOk, DoubleClickFirstRow, ClickSecondRowTwiceThenOk };

// `chosen` is the index that ChooseCamera must return. Only the case that clicks the second row
// expects 1; the others must give 0, the row chosen when the dialog opens.
struct ConfirmCase {
    const char* name;
    Confirm way;
    int chosen;
};

const ConfirmCase kConfirmCases[] = {
    {"OkButton", Confirm::OkButton, 0},
    {"EnterKey", Confirm::EnterKey, 0},
    {"ClickFirstRowThenOk", Confirm::ClickFirstRowThenOk, 0},
    {"DoubleClickFirstRow", Confirm::DoubleClickFirstRow, 0},
    {"ClickSecondRowTwiceThenOk", Confirm::ClickSecondRowTwiceThenOk, 1},
};

class ConfirmTest : public CameraSelectionTest, public testing::WithParamInterface<std::tuple<int, ConfirmCase>> {
protected:
    void SetUp() override {
        // The base has to come first: it sets LanguageIndex to 0 and would undo the language set
        // below.
        CameraSelectionTest::SetUp();
        LanguageIndex = std::get<0>(GetParam());
    }
};

TEST_P(ConfirmTest, TakesTheRowShownAsChosen) {
    const ConfirmCase& c = std::get<1>(GetParam());
    const std::vector<CameraDevInfo> cameras = ThreeCameras();
    // Read outside the lambda, so it is the id of the test's own thread, which also created
    // m_owner, whichever thread the user's steps run on.
    const DWORD uiThread = GetCurrentThreadId();
    // Starts at -2 because -1 is a real answer of the list, meaning no mark. A failure then shows
    // whether the list was asked at all.
    int markAtStart = -2;
    UINT firstRowState = 0;
    int result = Choose(cameras, [&](HWND dialog) {
        markAtStart = SelectionMark(dialog);
        firstRowState = static_cast<UINT>(
            SendMessageA(List(dialog), LVM_GETITEMSTATE, 0, LVIS_SELECTED | LVIS_FOCUSED));
        switch (c.way) {
        case Confirm::OkButton:
            PressButton(dialog, IDOK);
            break;
        case Confirm::EnterKey:
            PressKey(uiThread, dialog, VK_RETURN, 0x1C);
            break;
        case Confirm::ClickFirstRowThenOk:
            ClickRow(List(dialog), 0);
            // The mark is already 0 when the dialog opens, as checked below, so here the wait
            // mostly confirms that the click did not move it.
            EXPECT_TRUE(WaitUntil([&] { return SelectionMark(dialog) == 0; }));
            PressButton(dialog, IDOK);
            break;
        case Confirm::DoubleClickFirstRow:
            DoubleClickRow(List(dialog), 0);
            break;
        case Confirm::ClickSecondRowTwiceThenOk:
            ClickRow(List(dialog), 1);
            EXPECT_TRUE(WaitUntil([&] { return SelectionMark(dialog) == 1; }));
            ClickRow(List(dialog), 1);
            ClickRow(List(dialog), 1);
            // The mark has been 1 since the first click and says nothing new, so the selected
            // state is read instead. The search starts from -1, that is before row 0, and returns
            // the first selected row.
            EXPECT_TRUE(WaitUntil([&] {
                return SendMessageA(List(dialog), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 1;
            }));
            PressButton(dialog, IDOK);
            break;
        }
    });

    EXPECT_EQ(markAtStart, 0);
    // Both states are required: a row that has the focus without being selected, or the reverse,
    // does not pass.
    EXPECT_EQ(firstRowState, static_cast<UINT>(LVIS_SELECTED | LVIS_FOCUSED));
    ASSERT_EQ(result, c.chosen);
    EXPECT_TRUE(SameRecord(m_buffer[c.chosen], cameras[c.chosen]));
}

// GoogleTest accepts only letters, digits and underscores in these names and wants each one to be
// different, as in "English_OkButton".
std::string ConfirmName(const testing::TestParamInfo<ConfirmTest::ParamType>& info) {
    static const char* const kLanguage[] = {"English", "Simplified", "Traditional"};
    return std::string(kLanguage[std::get<0>(info.param)]) + "_" + std::get<1>(info.param).name;
}

// Three languages times five ways make 15 tests. The order of the generators is that of the tuple:
// language first, then the way.
INSTANTIATE_TEST_SUITE_P(LanguagesAndWays, ConfirmTest,
                         testing::Combine(testing::Values(0, 1, 2), testing::ValuesIn(kConfirmCases)), ConfirmName);

TEST_F(CameraSelectionTest, DoubleClickOnARowChoosesIt) {
    // Run directly, since the test wants both the dialog's result code and the row it keeps in
    // m_nSelected.
    CDlgCameraSel dialog(CWnd::FromHandle(m_owner), 3, ThreeCameras().data());
    INT_PTR result = RunDialog(dialog, [&](HWND window) { DoubleClickRow(List(window), 1); });

    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nSelected, 1);
}

TEST_F(CameraSelectionTest, DoubleClickBelowTheRowsDoesNothing) {
    bool stillOpen = false;
    int result = Choose(ThreeCameras(), [&](HWND dialog) {
        RECT client = {};
        GetClientRect(List(dialog), &client);
        // Six pixels above the lower edge of the list, in the space that three rows leave empty.
        DoubleClickAt(List(dialog), POINT{40, client.bottom - 6});
        // Mouse messages are handled in order: once this click has selected
        // row 2, the double-click before it has been handled too.
        ClickRow(List(dialog), 2);
        EXPECT_TRUE(WaitUntil([&] { return SelectionMark(dialog) == 2; }));
        stillOpen = IsWindow(dialog) && IsWindowVisible(dialog);
        PressButton(dialog, IDCANCEL);
    });

    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, -1);
}

enum class CancelWay { CancelButton, CloseBox, EscapeKey };

class CancelTest : public CameraSelectionTest, public testing::WithParamInterface<CancelWay> {};

TEST_P(CancelTest, EndsWithoutAChoice) {
    const std::vector<CameraDevInfo> cameras = ThreeCameras();
    const DWORD uiThread = GetCurrentThreadId();
    int result = Choose(cameras, [&](HWND dialog) {
        // Chooses another row first, so that a cancel which still hands back the current row would
        // show as 1 instead of -1.
        ClickRow(List(dialog), 1);
        EXPECT_TRUE(WaitUntil([&] { return SelectionMark(dialog) == 1; }));
        switch (GetParam()) {
        case CancelWay::CancelButton:
            PressButton(dialog, IDCANCEL);
            break;
        case CancelWay::CloseBox:
            // The command that a click on the close box produces, posted so that the dialog's own
            // thread handles it.
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            break;
        case CancelWay::EscapeKey:
            PressKey(uiThread, dialog, VK_ESCAPE, 0x01);
            break;
        }
    });

    EXPECT_EQ(result, -1);
    for (size_t i = 0; i < cameras.size(); ++i) EXPECT_TRUE(SameRecord(m_buffer[i], cameras[i]));
}

INSTANTIATE_TEST_SUITE_P(Ways, CancelTest,
                         testing::Values(CancelWay::CancelButton, CancelWay::CloseBox, CancelWay::EscapeKey));

TEST_F(CameraSelectionTest, RescanThatChangesTheListThenOkChoosesFromTheNewList) {
    const std::vector<CameraDevInfo> newCameras = FourOtherCameras();
    std::vector<std::vector<std::string>> rows;
    int result = Choose(ThreeCameras(), [&](HWND dialog) {
        // Changed only once the dialog is open: the first list comes from the records passed in,
        // the second from the fake library.
        m_fake->devices = newCameras;
        PressButton(dialog, IDC_SCAN);
        rows = ListRows(List(dialog), 5);
        // Row 3 exists only in the new list, as the old one ended at row 2.
        ClickRow(List(dialog), 3);
        EXPECT_TRUE(WaitUntil([&] { return SelectionMark(dialog) == 3; }));
        PressButton(dialog, IDOK);
    });

    // One call in all: opening the dialog does not enumerate, only the Scan button does.
    EXPECT_EQ(m_fake->enumerateCalls, 1);
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i][0], Field(newCameras[i].friendlyName, 64));
    ASSERT_EQ(result, 3);
    // The caller's buffer must now hold the new records, because the returned index 3 counts in
    // that list.
    for (int i = 0; i <= 3; ++i) EXPECT_TRUE(SameRecord(m_buffer[i], newCameras[i])) << "record " << i;
}

// The fake reports four cameras together with an error status. The expected outcome is a message
// box, an empty list and an OK button that still works, closing the dialog with IDOK and no row
// (-1).
TEST_F(CameraSelectionTest, ScanErrorWithCamerasCountedLeavesOkEnabledOverAnEmptyList) {
    CDlgCameraSel dialog(CWnd::FromHandle(m_owner), 3, ThreeCameras().data());
    const DWORD uiThread = GetCurrentThreadId();
    std::wstring caption;
    std::vector<std::wstring> texts;
    int rowsAfterScan = -1;
    BOOL okEnabled = FALSE;
    INT_PTR result = RunDialog(dialog, [&](HWND window) {
        m_fake->devices = FourOtherCameras();
        m_fake->enumerateStatus = -1;
        PressButtonLater(window, IDC_SCAN);
        HWND box = WaitForOwnedDialog(uiThread, window, 5000);
        ASSERT_NE(box, nullptr) << "no message box";
        caption = WindowTextW(box);
        texts = StaticTexts(box);
        PressButton(box, IDOK);
        // The scan command goes on only after its modal box has closed, so the rows and the button
        // are read after that.
        EXPECT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
        rowsAfterScan = RowCount(window);
        okEnabled = IsWindowEnabled(GetDlgItem(window, IDOK));
        PressButton(window, IDOK);
    });

    EXPECT_EQ(caption, L"camera_sel_test");
    EXPECT_NE(std::find(texts.begin(), texts.end(), std::wstring(L"No device was found!")), texts.end());
    EXPECT_EQ(rowsAfterScan, 0);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(dialog.m_nSelected, -1);
}

TEST_F(CameraSelectionTest, ScanFindingNoCameraDisablesOkWithoutMessage) {
    const DWORD uiThread = GetCurrentThreadId();
    HWND box = nullptr;
    int rowsAfterScan = -1;
    BOOL okEnabled = TRUE;
    int result = Choose(ThreeCameras(), [&](HWND dialog) {
        m_fake->devices.clear();
        PressButtonLater(dialog, IDC_SCAN);
        WaitUntil([&] { return RowCount(dialog) == 0; });
        // No box is expected, so a passing run waits out the whole time; hence 500 ms here against
        // 5000 ms where a box must come.
        box = WaitForOwnedDialog(uiThread, dialog, 500);
        rowsAfterScan = RowCount(dialog);
        okEnabled = IsWindowEnabled(GetDlgItem(dialog, IDOK));
        // Closes a box that should not have come, so that the dialog under it can still be
        // cancelled and the test ends with a failure instead of hanging.
        if (box != nullptr) PressButton(box, IDOK);
        PressButton(dialog, IDCANCEL);
    });

    EXPECT_EQ(box, nullptr);
    EXPECT_EQ(rowsAfterScan, 0);
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(result, -1);
}

// The records come from the camera library: a count beyond the buffer or a
// text without its terminator must not take the list past the records.
TEST_F(CameraSelectionTest, CountBeyondTheBufferShowsOnlyTheBuffer) {
    std::vector<CameraDevInfo> many;
    for (int i = 0; i < 64; ++i)
        many.push_back(MakeListedDevice(("Camera " + std::to_string(i)).c_str(), "USB3", "CMOS", "1"));
    m_buffer = many;
    int rows = -1;
    // Calls ChooseCamera itself to pass a count that does not fit the buffer: 100 for 64 records.
    // A row count of 64 shows that the 36 beyond were left out.
    int result = DriveModal(m_owner, [&] { return ChooseCamera(m_owner, m_buffer.data(), 100); },
                            [&](HWND dialog) {
                                rows = RowCount(dialog);
                                PressButton(dialog, IDCANCEL);
                            });

    EXPECT_EQ(rows, 64);
    EXPECT_EQ(result, -1);
}

TEST_F(CameraSelectionTest, ScanCountBeyondItsBufferShowsOnlyTheBuffer) {
    int rows = -1;
    int result = Choose(ThreeCameras(), [&](HWND dialog) {
        // The same limit on the rescan path: the library now has more devices than the 64 rows
        // expected below.
        for (int i = 0; i < 70; ++i)
            m_fake->devices.push_back(MakeListedDevice(("Scanned " + std::to_string(i)).c_str(), "GigE", "CMOS", "2"));
        PressButton(dialog, IDC_SCAN);
        rows = RowCount(dialog);
        PressButton(dialog, IDCANCEL);
    });

    EXPECT_EQ(rows, 64);
    EXPECT_EQ(result, -1);
}

TEST_F(CameraSelectionTest, UnterminatedTextsEndAtTheirField) {
    CameraDevInfo device;
    // Leaves no zero byte in the whole record, so nothing but the field's size can end a text. The
    // different letters for name and version show in a failure which field a text ran into.
    memset(&device, 'x', sizeof device);
    memset(device.friendlyName, 'F', sizeof device.friendlyName);
    memset(device.version, 'V', sizeof device.version);
    std::vector<std::vector<std::string>> rows;
    Choose({device, ThreeCameras()[0]}, [&](HWND dialog) {
        rows = ListRows(List(dialog), 5);
        PressButton(dialog, IDCANCEL);
    });

    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][0], std::string(64, 'F'));
    EXPECT_EQ(rows[0][1], std::string(32, 'x'));
    EXPECT_EQ(rows[0][3], std::string(32, 'V'));
}

// What the user reads, per interface language. The list's texts are the
// bytes of the language's code page, decoded here with that code page.
struct LanguageCase {
    const char* name;
    int languageIndex;
    UINT codePage;
    const wchar_t* headers[5];
    const wchar_t* caption;
    const wchar_t* scan;
    const wchar_t* ok;
    const wchar_t* cancel;
    const wchar_t* idle;
    const wchar_t* opened;
    const wchar_t* noDevice;
};

// languageIndex selects the dialog's language and codePage must belong to it: bytes written for
// 936 and decoded with 950 would give other characters.
const LanguageCase kLanguages[] = {
    {"English", 0, 1252, {L"Friendly Name", L"Port Type", L"Sensor Type", L"Version", L"Status"}, L"Camera list",
     L"Scan", L"OK", L"Cancel", L"Idle", L"Opened", L"No device was found!"},
    {"Simplified", 1, 936, {L"设备名", L"接口类型", L"传感器", L"版本", L"状态"}, L"请在列表中选择您要访问的设备",
     L"重新扫描", L"确定", L"取消", L"空闲", L"已打开", L"没有可用的设备"},
    {"Traditional", 2, 950, {L"設備名", L"接口類型", L"傳感器", L"版本", L"狀態"}, L"請在列表中選擇您要訪問的設備",
     L"重新掃描", L"確定", L"取消", L"空閑", L"已打開", L"沒有可用的設備"},
};

class LanguageTest : public CameraSelectionTest, public testing::WithParamInterface<LanguageCase> {
protected:
    void SetUp() override {
        CameraSelectionTest::SetUp();
        LanguageIndex = GetParam().languageIndex;
    }
};

TEST_P(LanguageTest, ColumnsHeadersAndTexts) {
    const LanguageCase& language = GetParam();
    // The third camera is open and the first is not, so one dialog shows both status texts, idle
    // in row 0 and opened in row 2.
    m_fake->openedNames = {"Mid 0013"};
    std::wstring caption, scan, ok, cancel;
    std::vector<std::string> headers;
    std::vector<int> widths, formats;
    int columns = 0;
    std::vector<std::vector<std::string>> rows;
    Choose(ThreeCameras(), [&](HWND dialog) {
        caption = WindowTextW(dialog);
        scan = WindowTextW(GetDlgItem(dialog, IDC_SCAN));
        ok = WindowTextW(GetDlgItem(dialog, IDOK));
        cancel = WindowTextW(GetDlgItem(dialog, IDCANCEL));
        // Counted separately, because the loop below reads five columns and would not notice a
        // sixth.
        columns = ColumnCount(List(dialog));
        for (int column = 0; column < 5; ++column) {
            headers.push_back(ColumnHeader(List(dialog), column));
            widths.push_back(static_cast<int>(SendMessageA(List(dialog), LVM_GETCOLUMNWIDTH, column, 0)));
            // The format also has bits for images and the like; the mask keeps only the alignment.
            formats.push_back(ColumnFormat(List(dialog), column) & LVCFMT_JUSTIFYMASK);
        }
        rows = ListRows(List(dialog), 5);
        PressButton(dialog, IDCANCEL);
    });

    EXPECT_EQ(caption, language.caption);
    EXPECT_EQ(scan, language.scan);
    EXPECT_EQ(ok, language.ok);
    EXPECT_EQ(cancel, language.cancel);
    EXPECT_EQ(columns, 5);
    const int kWidths[5] = {160, 100, 120, 80, 80};
    for (int column = 0; column < 5; ++column) {
        SCOPED_TRACE("column " + std::to_string(column));
        // This Decode takes the bytes first and the code page second, the reverse of the one in
        // message_box_watcher.h.
        EXPECT_EQ(Decode(headers[column], language.codePage), language.headers[column]);
        EXPECT_EQ(widths[column], kWidths[column]);
        EXPECT_EQ(formats[column], LVCFMT_LEFT);
    }
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Decode(rows[0][4], language.codePage), language.idle);
    EXPECT_EQ(Decode(rows[2][4], language.codePage), language.opened);
}

TEST_P(LanguageTest, ScanErrorMessage) {
    const DWORD uiThread = GetCurrentThreadId();
    std::vector<std::wstring> texts;
    Choose(ThreeCameras(), [&](HWND dialog) {
        m_fake->enumerateStatus = -1;
        PressButtonLater(dialog, IDC_SCAN);
        HWND box = WaitForOwnedDialog(uiThread, dialog, 5000);
        ASSERT_NE(box, nullptr) << "no message box";
        // The box shows the ANSI text; read it back as the bytes it was given.
        for (HWND child = GetWindow(box, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
            char text[256] = "";
            GetWindowTextA(child, text, sizeof text);
            texts.push_back(Decode(text, GetParam().codePage));
        }
        PressButton(box, IDOK);
        PressButton(dialog, IDCANCEL);
    });

    EXPECT_NE(std::find(texts.begin(), texts.end(), std::wstring(GetParam().noDevice)), texts.end());
}

std::string LanguageName(const testing::TestParamInfo<LanguageCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTest, testing::ValuesIn(kLanguages), LanguageName);

}  // namespace

// The fixtures do not call PrepareModuleDialogs themselves, so it runs once here before any test
// opens a dialog. The exit code is nonzero when a test fails.
int main(int argc, char** argv) {
    PrepareModuleDialogs();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
