// The preview window: construction, initialisation, layout, capture command
// and the close sequence.
#include "preview_win.h"

#include <cstring>

#include "camera/camera_name.h"
#include "camera/camera_ops.h"
#include "camera/user_settings.h"
#include "camera/ui_texts.h"
#include "preview_timers.h"
#include "resources/resource_ids.h"

int32_t g_nLeftPanelWidth = 0;
int32_t g_nPrevDisplayedFrames = 0;

namespace {

const char kIgnoreOverlayValue[] = "IgnoreOverlayOnSnap";
constexpr int kStatusBarSpace = 25;
constexpr int kMinTrackExtraHeight = 35;

}  // namespace

BEGIN_MESSAGE_MAP(CPreviewWin, CDialog)
    ON_MESSAGE(kCameraOpenedMessage, OnCameraOpened)
    ON_WM_TIMER()
    ON_WM_SIZE()
    ON_WM_SIZING()
    ON_WM_GETMINMAXINFO()
    ON_WM_KEYDOWN()
    ON_WM_CLOSE()
    ON_COMMAND(IDC_CAPTURE, OnCapture)
    ON_BN_CLICKED(IDC_PAGE_RESOLUTION, OnPageResolution)
    ON_BN_CLICKED(IDC_PAGE_COLOR, OnPageColor)
    ON_BN_CLICKED(IDC_PAGE_LUT, OnPageLut)
    ON_BN_CLICKED(IDC_PAGE_TRANSFORM, OnPageTransform)
    ON_BN_CLICKED(IDC_PAGE_EXPOSURE, OnPageExposure)
    ON_BN_CLICKED(IDC_PAGE_VIDEO, OnPageVideo)
    ON_BN_CLICKED(IDC_PAGE_OVERLAY, OnPageOverlay)
    ON_BN_CLICKED(IDC_PAGE_IO, OnPageIo)
    ON_BN_CLICKED(IDC_IGNORE_OVERLAY, OnIgnoreOverlay)
    ON_BN_CLICKED(IDC_ZOOM_IN, OnZoomIn)
    ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
END_MESSAGE_MAP()

CPreviewWin::CPreviewWin(CWnd* parent, const CameraDevInfo* device, int (*notify)(TW_UINT16 message))
    : CDialog(IDD_PREVIEW_EN, parent), m_pfnNotify(notify) {
    if (device != nullptr) m_DevInfo = *device;
    m_pSession = CameraSession::Create(m_DevInfo);
    // The camera opens while the dialog is built.
    if (m_pSession != nullptr) m_pSession->BeginOpen();
    CameraDisplayName(m_DevInfo, m_strCameraName);
    // The displayed-frame count of this window starts at 0, so its rate must too.
    g_nPrevDisplayedFrames = 0;

    char stored[8] = "";
    ReadUserSetting(kIgnoreOverlayValue, stored, sizeof stored);
    m_bIgnoreOverlayOnSnap = strcmp(stored, "FALSE") == 0 ? FALSE : TRUE;
    if (m_pSession != nullptr) m_pSession->LeaveOverlayOut(m_bIgnoreOverlayOnSnap != FALSE);
}

// A capture thread that a close left inside the library holds the session
// on: it goes with whichever lets go last.
CPreviewWin::~CPreviewWin() {
    if (m_pSession != nullptr) {
        m_pSession->Close();
        m_pSession->Release();
    }
    WriteUserSetting(kIgnoreOverlayValue, m_bIgnoreOverlayOnSnap ? "TRUE" : "FALSE");
}

void CPreviewWin::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_DISPLAY, m_wndDisplay);
    DDX_Check(pDX, IDC_IGNORE_OVERLAY, m_bIgnoreOverlayOnSnap);
}

BOOL CPreviewWin::OnInitDialog() {
    CDialog::OnInitDialog();

    const int wholeBar[1] = {-1};
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE, IDC_STATUS_BAR)) return FALSE;
    if (!m_wndStatusBar.SetParts(1, wholeBar)) return FALSE;
    m_wndStatusBar.ShowWindow(SW_SHOW);
    m_wndStatusBar.SetText(MessageText(kMsgInitializing));
    m_wndStatusBar.Reposition();

    m_hDisplayWnd = ::GetDlgItem(m_hWnd, IDC_DISPLAY);
    RECT display = {};
    if (m_hDisplayWnd != nullptr) {
        ::GetWindowRect(m_hDisplayWnd, &display);
        ScreenToClient(&display);
    }
    m_nDisplayWidth = display.right - display.left;
    m_nDisplayHeight = display.bottom - display.top;
    g_nLeftPanelWidth = display.left;

    SetWindowText(m_strCameraName);

    RECT client = {};
    GetClientRect(&client);
    m_nMinClientWidth = client.right - client.left;
    m_nMinClientHeight = client.bottom - client.top;

    // Once both the dialog and the camera's open are done, the window completes the open.
    if (m_pSession != nullptr) m_pSession->PostWhenOpened(m_hWnd, kCameraOpenedMessage);
    // Hidden now: the focus stays where it is until the window is shown.
    return FALSE;
}

void CPreviewWin::OpenPendingCamera() {
    if (GetSafeHwnd() == nullptr || !m_bOpenPending) return;
    m_bOpenPending = false;
    OpenCamera();
}

LRESULT CPreviewWin::OnCameraOpened(WPARAM, LPARAM) {
    OpenPendingCamera();
    return 0;
}

void CPreviewWin::OnTimer(UINT_PTR id) {
    if (id == kStatisticsTimer && !UpdateStatistics()) return;
    Default();
}

void CPreviewWin::OnCapture() { m_pfnNotify(MSG_XFERREADY); }

void CPreviewWin::OnOK() { m_pfnNotify(MSG_XFERREADY); }

void CPreviewWin::OnClose() {
    RunCloseSequence();
    Default();
}

void CPreviewWin::OnCancel() {
    RunCloseSequence();
    Default();
}

// Runs for the close box, Escape and WM_CLOSE from the TWAIN side, often more
// than once per window (the close box sends WM_CLOSE and then the dialog's
// cancel): only the first run after an open touches the camera, and the
// application is asked once to close the window.
void CPreviewWin::RunCloseSequence() {
    ShowWindow(SW_HIDE);
    // A window closed before it completed the open (or kept until a handler
    // returns) never starts the camera; the session closes it.
    m_bOpenPending = false;
    if (m_pSession != nullptr) m_pSession->Close();
    if (m_bCloseRequested) return;
    m_bCloseRequested = true;
    m_pfnNotify(MSG_CLOSEDSREQ);
}

void CPreviewWin::OnSize(UINT, int, int) {
    Default();
    RECT area = {};
    GetClientRect(&area);
    area.left += g_nLeftPanelWidth;
    area.bottom -= kStatusBarSpace;
    // A minimised window has no client area left for the display.
    if (area.right < area.left) area.right = area.left;
    if (area.bottom < area.top) area.bottom = area.top;
    if (m_wndDisplay.m_hWnd != nullptr) m_wndDisplay.MoveWindow(area, TRUE);
    if (m_wndStatusBar.m_hWnd != nullptr) m_wndStatusBar.Reposition();
    if (CameraHandle() > 0) {
        m_nDisplayWidth = area.right - area.left;
        m_nDisplayHeight = area.bottom - area.top;
        CameraSetDisplaySize(CameraHandle(), m_nDisplayWidth, m_nDisplayHeight);
    }
    InvalidateRect(&area, TRUE);
}

void CPreviewWin::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMinTrackSize.x = m_nMinClientWidth;
    info->ptMinTrackSize.y = m_nMinClientHeight + kMinTrackExtraHeight;
    Default();
}

void CPreviewWin::OnSizing(UINT, RECT* rect) {
    if (rect->right - rect->left >= m_nMinClientWidth && rect->bottom - rect->top >= m_nMinClientHeight) Default();
}

void CPreviewWin::OnKeyDown(UINT, UINT, UINT) { Default(); }
