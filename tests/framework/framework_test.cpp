// The window-framework layer under a real dialog manager: modeless and modal
// dialogs from the module's templates, message maps, default processing,
// data exchange and the control wrappers the dialogs use.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/dialog.h"
#include "framework/list_ctrl.h"
#include "framework/static_ctrl.h"
#include "framework/status_bar.h"
#include "resources/resource_ids.h"
#include "ui_test_setup.h"

namespace {

// Drains the thread's message queue at least once, then keeps doing so until `forMs` milliseconds
// have passed. With 0 the loop runs a single pass, since an unsigned difference is never below 0.
// The unsigned subtraction also survives a wrap of the tick count: from 0xFFFFFFF0 to 0x10 it
// gives 32.
void PumpMessages(DWORD forMs = 0) {
    DWORD start = GetTickCount();
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (forMs != 0) Sleep(5);
    } while (GetTickCount() - start < forMs);
}

// A dialog over the preview template that records what reaches it.
class CProbeDialog : public CDialog {
public:
    CProbeDialog() : CDialog(IDD_PREVIEW_EN) {}

    std::vector<std::string> events;
    // Starts TRUE so that the first exchange has to check the box, which the creation test then
    // looks for.
    BOOL m_bChecked = TRUE;
    CStatic m_wndDisplay;
    UINT_PTR lastTimer = 0;
    // -1 is no client size, so a size handler that never ran cannot pass for one that saw an empty
    // window.
    int sizeWidth = -1, sizeHeight = -1;
    bool closeCallsDefault = true;

    LRESULT CallDefault() { return Default(); }

protected:
    // Serves both directions: creation fills the box from `m_bChecked`, and `UpdateData(TRUE)`
    // reads it back.
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_DISPLAY, m_wndDisplay);
        DDX_Check(pDX, IDC_IGNORE_OVERLAY, m_bChecked);
    }
    BOOL OnInitDialog() override {
        events.push_back("init");
        return CDialog::OnInitDialog();
    }
    // Neither override calls the base class, so the window outlives both commands and one test can
    // send IDOK and then IDCANCEL to it.
    void OnOK() override { events.push_back("ok"); }
    void OnCancel() override { events.push_back("cancel"); }

private:
    void OnTimer(UINT_PTR id) {
        lastTimer = id;
        events.push_back("timer " + std::to_string(id));
        // One tick is enough; a 10 ms timer left running would add further events for as long as
        // the test pumps.
        KillTimer(id);
    }
    // Leaves no entry in `events`, because the tests compare that list exactly and sizing messages
    // would make it unpredictable.
    void OnSize(UINT, int cx, int cy) {
        sizeWidth = cx;
        sizeHeight = cy;
        Default();
    }
    void OnGetMinMaxInfo(MINMAXINFO* info) {
        // Set before `Default()`, so the test also proves that default processing leaves the
        // handler's value in place.
        info->ptMinTrackSize.x = 321;
        Default();
    }
    void OnClose() {
        events.push_back("close");
        if (closeCallsDefault) Default();
    }
    void OnCapture() { events.push_back("capture"); }
    LRESULT OnApp(WPARAM wParam, LPARAM lParam) { return static_cast<LRESULT>(wParam + lParam); }

    DECLARE_MESSAGE_MAP()
};

// IDOK and IDCANCEL have no entry here; they arrive through the base class's map and end in the
// virtual `OnOK` and `OnCancel`.
BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_GETMINMAXINFO()
    ON_WM_CLOSE()
    ON_BN_CLICKED(IDC_CAPTURE, OnCapture)
    ON_MESSAGE(WM_APP + 1, OnApp)
END_MESSAGE_MAP()

// A derived map takes IDOK over from the base class's entry.
class CTakesOk : public CProbeDialog {
private:
    void OnOwnOk() { events.push_back("own ok"); }
    DECLARE_MESSAGE_MAP()
};

// The derived map is consulted first, so IDOK ends in `OnOwnOk` and never reaches `OnOK`.
// IDC_CAPTURE has no entry here and falls through to the one in CProbeDialog's map.
BEGIN_MESSAGE_MAP(CTakesOk, CProbeDialog)
    ON_COMMAND(IDOK, OnOwnOk)
END_MESSAGE_MAP()

class ModelessTest : public testing::Test {
protected:
    // A failed ASSERT in `SetUp` keeps the test body from running, so the tests can rely on a live
    // window.
    void SetUp() override { ASSERT_TRUE(m_dialog.Create(IDD_PREVIEW_EN)); }
    CProbeDialog m_dialog;
};

TEST_F(ModelessTest, CreateRunsInitialisationAndExchangesMembersIntoControls) {
    ASSERT_EQ(m_dialog.events.size(), 1u);
    EXPECT_EQ(m_dialog.events[0], "init");
    EXPECT_FALSE(IsWindowVisible(m_dialog.GetSafeHwnd()));
    EXPECT_EQ(CWnd::FromHandle(m_dialog.GetSafeHwnd()), &m_dialog);
    EXPECT_EQ(m_dialog.m_wndDisplay.GetSafeHwnd(), GetDlgItem(m_dialog.GetSafeHwnd(), IDC_DISPLAY));
    EXPECT_EQ(IsDlgButtonChecked(m_dialog.GetSafeHwnd(), IDC_IGNORE_OVERLAY), BST_CHECKED);
}

TEST_F(ModelessTest, SavingExchangeReadsTheCheckBox) {
    // The click turns the checked box off, but `m_bChecked` stays TRUE until the saving exchange
    // copies the new state.
    SendMessageA(GetDlgItem(m_dialog.GetSafeHwnd(), IDC_IGNORE_OVERLAY), BM_CLICK, 0, 0);
    EXPECT_TRUE(m_dialog.UpdateData(TRUE));
    EXPECT_EQ(m_dialog.m_bChecked, FALSE);
}

TEST_F(ModelessTest, TimersReachTheirHandler) {
    m_dialog.SetTimer(7, 10);
    PumpMessages(200);
    EXPECT_EQ(m_dialog.lastTimer, 7u);
}

TEST_F(ModelessTest, CommandsAndMessagesReachTheirEntries) {
    HWND hWnd = m_dialog.GetSafeHwnd();
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDC_CAPTURE, BN_CLICKED), 0);
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    SendMessageA(hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    EXPECT_EQ(SendMessageA(hWnd, WM_APP + 1, 40, 2), 42);
    const std::vector<std::string> expected = {"init", "capture", "ok", "cancel"};
    EXPECT_EQ(m_dialog.events, expected);
}

TEST_F(ModelessTest, CloseDefaultIssuesTheCancelCommand) {
    SendMessageA(m_dialog.GetSafeHwnd(), WM_CLOSE, 0, 0);
    // The default dialog procedure posts the cancel command instead of sending it, so it is seen
    // only once the queue is pumped.
    PumpMessages(100);
    const std::vector<std::string> expected = {"init", "close", "cancel"};
    EXPECT_EQ(m_dialog.events, expected);
}

TEST_F(ModelessTest, CloseWithoutDefaultStopsThere) {
    m_dialog.closeCallsDefault = false;
    SendMessageA(m_dialog.GetSafeHwnd(), WM_CLOSE, 0, 0);
    // Pumping matters here too: without it a cancel command still waiting in the queue would go
    // unnoticed.
    PumpMessages(100);
    const std::vector<std::string> expected = {"init", "close"};
    EXPECT_EQ(m_dialog.events, expected);
}

TEST_F(ModelessTest, SizeAndMinMaxHandlersSeeTheMessage) {
    m_dialog.MoveWindow(10, 10, 600, 400);
    RECT client = {};
    // WM_SIZE carries the client size, which is smaller than the 600 by 400 window by its frame,
    // so the comparison uses the client rectangle.
    m_dialog.GetClientRect(&client);
    EXPECT_EQ(m_dialog.sizeWidth, client.right);
    EXPECT_EQ(m_dialog.sizeHeight, client.bottom);

    MINMAXINFO info = {};
    SendMessageA(m_dialog.GetSafeHwnd(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.ptMinTrackSize.x, 321);
}

TEST_F(ModelessTest, DestroyingTheWindowDetachesObjectAndWrappers) {
    HWND hWnd = m_dialog.GetSafeHwnd();
    ASSERT_TRUE(DestroyWindow(hWnd));
    EXPECT_EQ(m_dialog.GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_dialog.m_wndDisplay.GetSafeHwnd(), nullptr);
    EXPECT_EQ(m_dialog.CallDefault(), 0);
}

TEST(DialogLifetimeTest, DeletingTheObjectDestroysItsWindow) {
    CProbeDialog* dialog = new CProbeDialog();
    ASSERT_TRUE(dialog->Create(IDD_PREVIEW_EN));
    // Copied out first, because the object can no longer be asked for its handle after the delete.
    HWND hWnd = dialog->GetSafeHwnd();
    delete dialog;
    EXPECT_FALSE(IsWindow(hWnd));
}

TEST(DialogLifetimeTest, MissingTemplateFailsToCreate) {
    CDialog modeless(4242);
    EXPECT_FALSE(modeless.Create(4242));
    CDialog modal(4242);
    EXPECT_EQ(modal.DoModal(), -1);
}

TEST(MessageMapTest, DerivedEntryTakesACommandOverFromTheBase) {
    CTakesOk dialog;
    ASSERT_TRUE(dialog.Create(IDD_PREVIEW_EN));
    SendMessageA(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    SendMessageA(dialog.GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(IDC_CAPTURE, BN_CLICKED), 0);
    const std::vector<std::string> expected = {"init", "own ok", "capture"};
    EXPECT_EQ(dialog.events, expected);
}

// Ends itself from a timer so that the modal loop can be tested on one thread.
class CEndsItself : public CDialog {
public:
    explicit CEndsItself(int result) : CDialog(IDD_CAMERA_SEL_EN), m_nResult(result) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // `DoModal` blocks its caller, so the end has to come from a message that its own loop
        // dispatches.
        SetTimer(1, 20);
        return TRUE;
    }

private:
    void OnTimer(UINT_PTR) {
        KillTimer(1);
        // IDOK and IDCANCEL take the route of a button click through the command handlers. Another
        // result, such as 77, has no button and goes straight to `EndDialog`.
        if (m_nResult == IDOK || m_nResult == IDCANCEL)
            ::SendMessageA(GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(m_nResult, BN_CLICKED), 0);
        else
            EndDialog(m_nResult);
    }
    int m_nResult;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CEndsItself, CDialog)
    ON_WM_TIMER()
END_MESSAGE_MAP()

class ModalResultTest : public testing::TestWithParam<int> {};

TEST_P(ModalResultTest, DoModalAnswersHowTheDialogEnded) {
    CEndsItself dialog(GetParam());
    EXPECT_EQ(dialog.DoModal(), GetParam());
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Results, ModalResultTest, testing::Values(IDOK, IDCANCEL, 77));

TEST(WindowObjectTest, ForeignHandlesGetTemporaryWrappers) {
    HWND window = CreateWindowExA(0, "Static", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CWnd* wrapper = CWnd::FromHandle(window);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetSafeHwnd(), window);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    DestroyWindow(window);
}

TEST(StatusBarTest, SitsAlongTheBottomWithItsPaneText) {
    CProbeDialog dialog;
    ASSERT_TRUE(dialog.Create(IDD_PREVIEW_EN));
    // Declared after the dialog, so it is destroyed first, while its parent window still exists.
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(&dialog));
    EXPECT_EQ(GetDlgCtrlID(bar.GetSafeHwnd()), 0xE801);
    // An edge of -1 stretches the pane to the right end of the bar.
    const int edges[] = {-1};
    EXPECT_TRUE(bar.SetParts(1, edges));
    EXPECT_TRUE(bar.SetText("Initialize device...."));
    char text[64] = "";
    // The length leaves out the terminator: 10 letters, a space, 6 letters and 4 dots make 21.
    EXPECT_EQ(bar.GetText(text, sizeof text), 21);
    EXPECT_STREQ(text, "Initialize device....");

    dialog.MoveWindow(0, 0, 700, 500);
    // The bar is realigned explicitly after its parent's size changes; the checks below measure
    // the result.
    bar.Reposition();
    RECT client = {}, barRect = {};
    dialog.GetClientRect(&client);
    bar.GetWindowRect(&barRect);
    // The window rectangle is in screen coordinates and must be converted before it can be
    // compared with the client area.
    dialog.ScreenToClient(&barRect);
    EXPECT_EQ(barRect.bottom, client.bottom);
    EXPECT_EQ(barRect.left, 0);
    EXPECT_EQ(barRect.right, client.right);
}

}  // namespace

int main(int argc, char** argv) {
    // Runs ahead of the tests, since nearly all of them create dialogs from the module's
    // templates.
    PrepareModuleDialogs();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
