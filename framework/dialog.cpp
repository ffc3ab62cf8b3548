#include "dialog.h"

#include "common_controls.h"
#include "module_instance.h"
#include "window_object.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_hParentWnd(SafeHwnd(parent)) {}

CDialog::~CDialog() {
    // The wrappers of a derived class are its members and already gone.
    m_nAttachedControls = 0;
    // The messages sent during this call still reach SubclassProc, but virtual calls now end at
    // CDialog, so no derived handler or OnHandlersReturned override runs on the half-destroyed
    // object.
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

INT_PTR CDialog::DoModal() {
    LoadCommonControls();
    return DialogBoxParamW(g_hModuleInstance, MAKEINTRESOURCEW(m_nIDTemplate), m_hParentWnd, DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    if (parent != nullptr) m_hParentWnd = parent->m_hWnd;
    LoadCommonControls();
    HWND hWnd = CreateDialogParamW(g_hModuleInstance, MAKEINTRESOURCEW(templateId), m_hParentWnd, DialogProc,
                                   reinterpret_cast<LPARAM>(this));
    return hWnd != nullptr;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return TRUE;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

LRESULT CDialog::Default() {
    if (m_hWnd == nullptr || m_pfnSuperProc == nullptr) return 0;
    // Messages that arrive during this call overwrite m_current but restore it before they return,
    // so the result lands in the record of the message that asked for it.
    m_current.defaultResult =
        CallWindowProcW(m_pfnSuperProc, m_hWnd, m_current.message, m_current.wParam, m_current.lParam);
    m_current.defaultCalled = true;
    return m_current.defaultResult;
}

// Messages before WM_INITDIALOG (font, creation) keep the system's handling.
// At WM_INITDIALOG the window is subclassed, so that from then on every
// message goes through the maps first and Default() can hand it to the
// system's dialog procedure, which asks this procedure again and gets FALSE.
INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG) return FALSE;
    CDialog* dialog = reinterpret_cast<CDialog*>(lParam);
    if (dialog == nullptr) return FALSE;
    dialog->AttachToWindow(hWnd);

    // This message is already inside the system's procedure when the window is subclassed, so it
    // does not pass through HandleMessage; its record is set up by hand.
    CurrentMessage saved = dialog->m_current;
    dialog->m_current = CurrentMessage{message, 0, lParam, 0, false};
    BOOL setFocus = dialog->OnInitDialog();
    dialog->m_current = saved;
    return setFocus;
}

LRESULT CALLBACK CDialog::SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = static_cast<CDialog*>(LinkedWindowObject(hWnd));
    if (dialog == nullptr) return DefDlgProcW(hWnd, message, wParam, lParam);
    ++dialog->m_nHandlerDepth;
    // The result goes straight to the sender because this is the window procedure itself, not a
    // dialog procedure that answers through DWLP_MSGRESULT. It is held in a local since
    // LeaveHandler may delete the dialog.
    const LRESULT result = dialog->HandleMessage(message, wParam, lParam);
    dialog->LeaveHandler();
    return result;
}

void CDialog::LeaveHandler() {
    if (--m_nHandlerDepth == 0) OnHandlersReturned();
}

void CDialog::AttachToWindow(HWND hWnd) {
    m_hWnd = hWnd;
    // The link must exist before the procedure is swapped, because SubclassProc finds the object
    // through it.
    LinkWindowObject(hWnd, this);
    m_pfnSuperProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CDialog::SubclassProc)));
}

void CDialog::DetachFromWindow() {
    if (m_pfnSuperProc != nullptr) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperProc));
    }
    UnlinkWindowObject(m_hWnd);
    // Detaching clears the wrappers' handles, which would otherwise name destroyed controls. It
    // also lets DDX_Control attach them again if the object shows another window, as it skips a
    // wrapper that has a handle.
    for (int i = 0; i < m_nAttachedControls; ++i) m_attachedControls[i]->Detach();
    m_nAttachedControls = 0;
    m_pfnSuperProc = nullptr;
    m_hWnd = nullptr;
}

LRESULT CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    CurrentMessage saved = m_current;
    m_current = CurrentMessage{message, wParam, lParam, 0, false};
    LRESULT result = 0;
    if (!DispatchThroughMaps(message, wParam, lParam, &result)) result = Default();
    // This is the last message a window gets, so the link is cut only after the handler and the
    // default processing have seen it. The object itself lives on at least until LeaveHandler.
    if (message == WM_NCDESTROY) DetachFromWindow();
    m_current = saved;
    return result;
}

namespace {

bool EntryMatches(const MessageMapEntry& entry, UINT message, WPARAM wParam, LPARAM lParam) {
    if (entry.message != message) return false;
    // A click on the OK button arrives with IDOK in the low word and BN_CLICKED, which is 0, in
    // the high word. It therefore matches an ON_COMMAND entry, whose code is 0.
    if (message == WM_COMMAND) return entry.id == LOWORD(wParam) && entry.code == HIWORD(wParam);
    if (message == WM_NOTIFY) {
        const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
        return header != nullptr && entry.id == header->idFrom && entry.code == header->code;
    }
    return true;
}

}  // namespace

bool CDialog::DispatchThroughMaps(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const MessageMapEntry* found = nullptr;
    // The walk goes from the most derived class to the root and stops at the first match, so one
    // handler at most runs; a base class's entry for the same message is not called as well.
    for (const MessageMap* map = GetMessageMap(); map != nullptr && found == nullptr;
         map = map->getBase != nullptr ? map->getBase() : nullptr) {
        for (const MessageMapEntry* entry = map->entries; entry->message != 0; ++entry) {
            if (EntryMatches(*entry, message, wParam, lParam)) {
                found = entry;
                break;
            }
        }
    }
    if (found == nullptr) return false;

    LRESULT handlerResult = 0;
    // The kind picks the union member to call and how the parameters are unpacked. For WM_SIZE
    // with 800 in the low word of lParam and 600 in the high word, the size handler gets 800 and
    // 600.
    switch (found->kind) {
    case HandlerKind::Message:
        handlerResult = (this->*found->handler.message)(wParam, lParam);
        break;
    case HandlerKind::Command:
    case HandlerKind::Close:
    case HandlerKind::Destroy:
        (this->*found->handler.command)();
        break;
    case HandlerKind::Notify:
        (this->*found->handler.notify)(reinterpret_cast<NMHDR*>(lParam),
                                                                   &handlerResult);
        break;
    case HandlerKind::Timer:
        (this->*found->handler.timer)(static_cast<UINT_PTR>(wParam));
        break;
    case HandlerKind::Size:
        (this->*found->handler.size)(static_cast<UINT>(wParam), LOWORD(lParam),
                                                                 HIWORD(lParam));
        break;
    case HandlerKind::Sizing:
        (this->*found->handler.sizing)(static_cast<UINT>(wParam),
                                                              reinterpret_cast<RECT*>(lParam));
        break;
    case HandlerKind::GetMinMaxInfo:
        (this->*found->handler.getMinMaxInfo)(reinterpret_cast<MINMAXINFO*>(lParam));
        break;
    case HandlerKind::KeyDown:
        (this->*found->handler.keyDown)(static_cast<UINT>(wParam), LOWORD(lParam),
                                                                   HIWORD(lParam));
        break;
    }
    // A handler without a result of its own answers what the default
    // processing answered, when it asked for it.
    bool hasOwnResult = found->kind == HandlerKind::Message || found->kind == HandlerKind::Notify;
    *result = hasOwnResult ? handlerResult : (m_current.defaultCalled ? m_current.defaultResult : 0);
    return true;
}

void CDialog::TrackAttachedControl(CWnd* control) {
    for (int i = 0; i < m_nAttachedControls; ++i) {
        if (m_attachedControls[i] == control) return;
    }
    if (m_nAttachedControls < kMaxAttachedControls) m_attachedControls[m_nAttachedControls++] = control;
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    // DoDataExchange runs on each UpdateData, so later passes find the wrapper attached and leave
    // it alone.
    if (control.m_hWnd != nullptr) return;
    CDialog* dialog = pDX->m_pDlgWnd;
    HWND hControl = ::GetDlgItem(dialog->m_hWnd, id);
    if (hControl == nullptr) return;
    control.Attach(hControl);
    dialog->TrackAttachedControl(&control);
}

void DDX_Check(CDataExchange* pDX, int id, BOOL& value) {
    HWND hControl = ::GetDlgItem(pDX->m_pDlgWnd->m_hWnd, id);
    if (hControl == nullptr) return;
    if (pDX->m_bSaveAndValidate) {
        // The raw button state is stored: 0, 1, or 2 (BST_INDETERMINATE) for a three-state box.
        // Writing a 2 back checks the box.
        value = static_cast<BOOL>(::SendMessageA(hControl, BM_GETCHECK, 0, 0));
    } else {
        ::SendMessageA(hControl, BM_SETCHECK, value != 0 ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}
