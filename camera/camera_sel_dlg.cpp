#include "camera_sel_dlg.h"

#include <cstring>
#include <new>

#include "camera_ops.h"
#include "ui_texts.h"
#include "resources/resource_ids.h"

namespace {

constexpr int kColumnCount = 5;
constexpr int kColumnWidths[kColumnCount] = {160, 100, 120, 80, 80};

const char* const kEnglishHeaders[kColumnCount] = {"Friendly Name", "Port Type", "Sensor Type", "Version", "Status"};
// 设备名, 接口类型, 传感器, 版本, 状态 (GBK)
const char* const kSimplifiedHeaders[kColumnCount] = {
    "\xc9\xe8\xb1\xb8\xc3\xfb", "\xbd\xd3\xbf\xda\xc0\xe0\xd0\xcd", "\xb4\xab\xb8\xd0\xc6\xf7",
    "\xb0\xe6\xb1\xbe", "\xd7\xb4\xcc\xac"};
// 設備名, 接口類型, 傳感器, 版本, 狀態 (Big5)
const char* const kTraditionalHeaders[kColumnCount] = {
    "\xb3\x5d\xb3\xc6\xa6\x57", "\xb1\xb5\xa4\x66\xc3\xfe\xab\xac", "\xb6\xc7\xb7\x50\xbe\xb9",
    "\xaa\xa9\xa5\xbb", "\xaa\xac\xba\x41"};

// The 0x823 of the report view: grid lines, sub-item images, full-row
// selection and underlined hot items.
constexpr DWORD kListExtendedStyles =
    LVS_EX_GRIDLINES | LVS_EX_SUBITEMIMAGES | LVS_EX_FULLROWSELECT | LVS_EX_UNDERLINEHOT;

// Record fields are fixed-size texts that a camera library need not terminate.
template <size_t N>
void SetFieldText(CListCtrl& list, int row, int column, const char (&field)[N]) {
    char text[N + 1];
    size_t length = strnlen(field, N);
    memcpy(text, field, length);
    text[length] = '\0';
    list.SetItemText(row, column, text);
}

}  // namespace

BEGIN_MESSAGE_MAP(CDlgCameraSel, CDialogEx)
    ON_BN_CLICKED(IDOK, OnBnClickedOk)
    ON_BN_CLICKED(IDC_SCAN, OnBnClickedScan)
    ON_NOTIFY(NM_DBLCLK, IDC_CAMERA_LIST, OnDblClkList)
END_MESSAGE_MAP()

CDlgCameraSel::CDlgCameraSel(CWnd* parent, int count, const CameraDevInfo* devices)
    : CDialogEx(static_cast<UINT>(CameraSelTemplateId()), parent) {
    if (devices == nullptr || count <= 0) return;
    m_pDevList = new (std::nothrow) CameraDevInfo[count];
    if (m_pDevList == nullptr) return;
    memcpy(m_pDevList, devices, sizeof(CameraDevInfo) * static_cast<size_t>(count));
    m_nDevCount = count;
    m_nDevListCapacity = count;
}

CDlgCameraSel::~CDlgCameraSel() { delete[] m_pDevList; }

void CDlgCameraSel::DoDataExchange(CDataExchange* pDX) {
    CDialogEx::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_CAMERA_LIST, m_wndList);
}

BOOL CDlgCameraSel::OnInitDialog() {
    CDialogEx::OnInitDialog();

    m_wndList.ModifyStyle(LVS_SMALLICON, LVS_REPORT);
    m_wndList.SetExtendedStyle(m_wndList.GetExtendedStyle() | kListExtendedStyles);

    if (LanguageIndex == 0) {
        InsertColumns(kEnglishHeaders);
        if (CWnd* scan = GetDlgItem(IDC_SCAN)) scan->SetWindowText("Scan");
        if (CWnd* ok = GetDlgItem(IDOK)) ok->SetWindowText("OK");
        SetWindowText("Camera list");
    } else if (LanguageIndex == 1) {
        InsertColumns(kSimplifiedHeaders);
    } else {
        InsertColumns(kTraditionalHeaders);
    }

    if (m_pDevList != nullptr && m_nDevCount > 0) FillRows(m_nDevCount);
    // The list has the keyboard: its chosen row shows as chosen, and the
    // arrows move the choice.
    m_wndList.SetFocus();
    return FALSE;
}

void CDlgCameraSel::InsertColumns(const char* const headers[]) {
    for (int column = 0; column < kColumnCount; ++column) {
        m_wndList.InsertColumn(column, headers[column], LVCFMT_LEFT);
        m_wndList.SetColumnWidth(column, kColumnWidths[column]);
    }
}

// Rows go in first, all empty, and get their texts afterwards, so that row i
// shows record i even though the list sorts what it is given.
void CDlgCameraSel::FillRows(int count) {
    if (count > m_nDevListCapacity) count = m_nDevListCapacity;
    for (int row = 0; row < count; ++row) {
        m_wndList.InsertItem(LVIF_TEXT | LVIF_STATE, row, "", LVIS_SELECTED, LVIS_SELECTED, 0, 0);
    }
    for (int row = 0; row < count; ++row) {
        CameraDevInfo& device = m_pDevList[row];
        SetFieldText(m_wndList, row, 0, device.friendlyName);
        SetFieldText(m_wndList, row, 1, device.portType);
        SetFieldText(m_wndList, row, 2, device.sensorType);
        SetFieldText(m_wndList, row, 3, device.version);
        int opened = 0;
        CameraIsOpened(&device, &opened);
        m_wndList.SetItemText(row, 4, MessageText(opened != 0 ? kMsgOpened : kMsgIdle));
    }
    // The first row is the one shown as chosen: it is selected, focused and
    // the selection mark, so that OK and Enter take it as it stands.
    if (count > 0) {
        m_wndList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        m_wndList.SetSelectionMark(0);
    }
}

// The row the list shows selected; the selection mark only when none is.
int CDlgCameraSel::ChosenRow() const {
    const int selected = m_wndList.GetNextItem(-1, LVNI_SELECTED);
    return selected >= 0 ? selected : m_wndList.GetSelectionMark();
}

void CDlgCameraSel::OnBnClickedScan() {
    m_wndList.DeleteAllItems();

    delete[] m_pDevList;
    m_pDevList = new (std::nothrow) CameraDevInfo[kCameraListCapacity];
    m_nDevListCapacity = m_pDevList != nullptr ? kCameraListCapacity : 0;
    int count = 0;
    int status = CAMERA_STATUS_SUCCESS;
    if (m_pDevList != nullptr) {
        memset(m_pDevList, 0, sizeof(CameraDevInfo) * kCameraListCapacity);
        count = kCameraListCapacity;
        status = CameraEnumerateDevice(m_pDevList, &count);
    }

    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(count >= 1);

    if (status != CAMERA_STATUS_SUCCESS) {
        MessageBox(MessageText(kMsgNoDevice), nullptr, MB_OK);
        return;
    }
    FillRows(count);
}

void CDlgCameraSel::OnBnClickedOk() {
    m_nSelected = ChosenRow();
    CDialogEx::OnOK();
}

// The row double-clicked is the choice, whatever was selected before.
void CDlgCameraSel::OnDblClkList(NMHDR* header, LRESULT* result) {
    *result = 0;
    const NMITEMACTIVATE* activate = reinterpret_cast<const NMITEMACTIVATE*>(header);
    if (activate->iItem < 0) return;
    m_nSelected = activate->iItem;
    CDialogEx::OnOK();
}
