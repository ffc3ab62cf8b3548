#include "wnd.h"

#include "app_name.h"
#include "window_object.h"

namespace {

// Wrappers handed out for handles that have no object of their own. Like the
// temporary objects of other window frameworks they are short-lived: a slot is
// reused after kTemporaryCount further look-ups.
constexpr int kTemporaryCount = 16;
CWnd g_temporaries[kTemporaryCount];
int g_nextTemporary = 0;

}  // namespace

const MessageMap* CWnd::GetThisMessageMap() {
    static const MessageMapEntry entries[] = {{0, 0, 0, HandlerKind::Message, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

CWnd* CWnd::FromHandle(HWND hWnd) {
    if (hWnd == nullptr) return nullptr;
    if (CWnd* object = LinkedWindowObject(hWnd)) return object;
    CWnd* temporary = &g_temporaries[g_nextTemporary];
    g_nextTemporary = (g_nextTemporary + 1) % kTemporaryCount;
    temporary->m_hWnd = hWnd;
    return temporary;
}

HWND CWnd::Detach() {
    HWND hWnd = m_hWnd;
    m_hWnd = nullptr;
    return hWnd;
}

CWnd* CWnd::GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add) {
    DWORD style = GetStyle();
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
    return TRUE;
}

BOOL CWnd::DestroyWindow() {
    if (m_hWnd == nullptr) return FALSE;
    BOOL destroyed = ::DestroyWindow(m_hWnd);
    m_hWnd = nullptr;
    return destroyed;
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type) {
    return ::MessageBoxA(m_hWnd, text, caption != nullptr ? caption : ModuleAppName(), type);
}
