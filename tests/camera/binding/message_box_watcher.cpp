#include "message_box_watcher.h"

namespace {

constexpr int kMessageTextId = 0xFFFF;

std::wstring WindowText(HWND window) {
    if (window == nullptr) return L"";
    wchar_t text[2048] = L"";
    GetWindowTextW(window, text, 2048);
    return text;
}

bool IsMessageBox(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != GetCurrentProcessId() || !IsWindowVisible(window)) return false;
    wchar_t className[32] = L"";
    GetClassNameW(window, className, 32);
    if (wcscmp(className, L"#32770") != 0) return false;
    // Other dialogs of the source are no message boxes: they have no OK
    // button beside a text without id.
    HWND text = GetDlgItem(window, kMessageTextId);
    if (text == nullptr || GetDlgItem(window, IDOK) == nullptr) return false;
    GetClassNameW(text, className, 32);
    return _wcsicmp(className, L"Static") == 0;
}

BOOL CALLBACK CollectMessageBox(HWND window, LPARAM found) {
    if (!IsMessageBox(window)) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

bool ButtonShown(HWND box, int id) {
    HWND button = GetDlgItem(box, id);
    return button != nullptr && IsWindowVisible(button);
}

}  // namespace

// Returns only once the watcher thread has run a whole round of its loop. A
// thread that has not yet finished starting when the test thread enters
// LoadLibrary waits for the loader lock that the module's start holds, so a
// message box shown from there would never be answered.
MessageBoxWatcher::MessageBoxWatcher() : m_hRunning(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    m_thread = std::thread([this] { Watch(); });
    WaitForSingleObject(m_hRunning, INFINITE);
}

MessageBoxWatcher::~MessageBoxWatcher() {
    InterlockedExchange(&m_bStop, 1);
    m_thread.join();
    CloseHandle(m_hRunning);
}

std::vector<SeenMessageBox> MessageBoxWatcher::Seen() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_seen;
}

void MessageBoxWatcher::Watch() {
    while (InterlockedCompareExchange(&m_bStop, 0, 0) == 0) {
        HWND box = nullptr;
        EnumWindows(CollectMessageBox, reinterpret_cast<LPARAM>(&box));
        if (box != nullptr) Answer(box);
        SetEvent(m_hRunning);
        Sleep(20);
    }
}

void MessageBoxWatcher::Answer(HWND box) {
    SeenMessageBox seen;
    seen.caption = WindowText(box);
    seen.text = WindowText(GetDlgItem(box, kMessageTextId));
    seen.hasOwner = GetWindow(box, GW_OWNER) != nullptr;
    seen.okButtonOnly = ButtonShown(box, IDOK);
    for (int other : {IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO})
        if (ButtonShown(box, other)) seen.okButtonOnly = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_seen.push_back(seen);
    }
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(box, IDOK)));
    for (int wait = 0; wait < 500 && IsWindow(box) && IsWindowVisible(box); ++wait) Sleep(10);
}

namespace {

// What the source leaves in the process once it has told a user.
constexpr wchar_t kToldAtom[] = L"Vexelor TWAIN camera library failure shown";

}  // namespace

VisibleWindow::VisibleWindow()
    : m_hWnd(CreateWindowExW(0, L"STATIC", L"application", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr,
                             nullptr, nullptr, nullptr)) {}

VisibleWindow::~VisibleWindow() {
    if (m_hWnd != nullptr) DestroyWindow(m_hWnd);
}

bool UserWasTold() { return FindAtomW(kToldAtom) != 0; }

void ForgetThatTheUserWasTold() {
    for (ATOM atom = FindAtomW(kToldAtom); atom != 0; atom = FindAtomW(kToldAtom)) DeleteAtom(atom);
}

std::wstring Decode(UINT codePage, const std::string& bytes) {
    if (bytes.empty()) return L"";
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
    return text;
}

std::wstring AsShown(const std::string& ansiText) { return Decode(CP_ACP, ansiText); }
