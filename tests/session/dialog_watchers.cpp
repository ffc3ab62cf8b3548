/*
 * Polls the top-level windows from a helper thread and closes the dialogs this process shows
 * modally by posting a button click. Start launches the loop in Watch and Stop ends it; each round
 * offers visible dialogs to the derived class's Wanted and passes the first match to Answer. What
 * Answer records is guarded by m_lock, because the test thread reads it through Texts and Shown
 * while the helper may be appending.
 */
#include "dialog_watchers.h"

#include <commctrl.h>

#include <cstring>

#include "resources/resource_ids.h"

namespace {

constexpr int kMessageTextId = 0xFFFF;

// EnumWindows also visits other programs' windows, so the process id is compared first. "#32770"
// is the class Windows gives its standard dialogs, message boxes included.
bool IsVisibleDialogOfThisProcess(HWND window) {
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != GetCurrentProcessId() || !IsWindowVisible(window)) return false;
    char className[16] = "";
    GetClassNameA(window, className, sizeof className);
    return strcmp(className, "#32770") == 0;
}

}  // namespace

DialogWatcher::~DialogWatcher() { Stop(); }

// Returns once the helper thread has run a whole round: a thread still
// starting when the test thread enters a call that holds the loader lock
// would wait for that lock instead of answering.
void DialogWatcher::Start() {
    // The local handle is the one waited on and closed, because Watch swaps m_hRunning to null
    // before it signals the event.
    HANDLE running = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_hRunning = running;
    m_thread = std::thread([this] { Watch(); });
    WaitForSingleObject(running, INFINITE);
    CloseHandle(running);
    m_hRunning = nullptr;
}

void DialogWatcher::Stop() {
    InterlockedExchange(&m_bStop, 1);
    if (m_thread.joinable()) m_thread.join();
}

void DialogWatcher::Watch() {
    while (InterlockedCompareExchange(&m_bStop, 0, 0) == 0) {
        struct Finder {
            static BOOL CALLBACK Visit(HWND window, LPARAM param) {
                auto* search = reinterpret_cast<std::pair<DialogWatcher*, HWND>*>(param);
                if (!IsVisibleDialogOfThisProcess(window) || !search->first->Wanted(window)) return TRUE;
                search->second = window;
                return FALSE;
            }
        };
        std::pair<DialogWatcher*, HWND> search{this, nullptr};
        EnumWindows(Finder::Visit, reinterpret_cast<LPARAM>(&search));
        if (search.second != nullptr) Answer(search.second);
        // The swap hands the event over just once, so later rounds cannot signal a handle that
        // Start has closed.
        if (HANDLE running = InterlockedExchangePointer(&m_hRunning, nullptr)) SetEvent(running);
        Sleep(20);
    }
}

void DialogWatcher::Press(HWND dialog, int button) {
    // Posted rather than sent, so the helper does not block inside the dialog's handler. Waiting
    // up to about 5 seconds (500 times 10 ms) for the dialog to go keeps the next round from
    // recording it twice.
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
    for (int wait = 0; wait < 500 && IsWindow(dialog) && IsWindowVisible(dialog); ++wait) Sleep(10);
}

MessageBoxes::MessageBoxes(HWND owner) : m_hOwner(owner) { Start(); }

// The thread calls the overrides and fills m_texts, so it must be joined while this derived part
// still exists; the base destructor would be too late.
MessageBoxes::~MessageBoxes() { Stop(); }

std::vector<std::string> MessageBoxes::Texts() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_texts;
}

bool MessageBoxes::Wanted(HWND window) {
    return (m_hOwner == nullptr || GetWindow(window, GW_OWNER) == m_hOwner) &&
           GetDlgItem(window, kMessageTextId) != nullptr;
}

void MessageBoxes::Answer(HWND window) {
    char text[1024] = "";
    GetWindowTextA(GetDlgItem(window, kMessageTextId), text, sizeof text);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_texts.push_back(text);
    }
    Press(window, IDOK);
}

SelectionAnswer::SelectionAnswer(int button, int row) : m_nButton(button), m_nRow(row) { Start(); }

SelectionAnswer::~SelectionAnswer() { Stop(); }

std::vector<int> SelectionAnswer::Shown() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_shown;
}

bool SelectionAnswer::Wanted(HWND window) { return GetDlgItem(window, IDC_CAMERA_LIST) != nullptr; }

void SelectionAnswer::Answer(HWND window) {
    HWND list = GetDlgItem(window, IDC_CAMERA_LIST);
    // The dialog fills its list while it starts; give it the moment it needs.
    int rows = 0;
    // Gives up after about 1 second (100 times 10 ms); a list still empty then is recorded as 0
    // rows.
    for (int wait = 0; wait < 100 && (rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0))) == 0; ++wait)
        Sleep(10);
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_shown.push_back(rows);
    }
    if (m_nButton == IDOK && m_nRow >= 0) {
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
        item.state = LVIS_SELECTED | LVIS_FOCUSED;
        SendMessageA(list, LVM_SETITEMSTATE, static_cast<WPARAM>(m_nRow), reinterpret_cast<LPARAM>(&item));
        SendMessageA(list, LVM_SETSELECTIONMARK, 0, m_nRow);
    }
    Press(window, m_nButton);
}
