/*
 * A thread polls the process's top-level dialog windows, offers each to the installed handler and
 * answers those it declines with a posted button click. The handler and the record of closed
 * dialogs are shared with other threads under one mutex, which is never held while the handler
 * runs. A dialog's text is read before the click is posted, because the window may be gone
 * afterwards.
 */
#include "dialog_watch.h"

namespace {

constexpr DWORD kPollMs = 100;

bool IsVisibleDialogOfThisProcess(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return false;
    // A longer class name is cut to 15 characters, which cannot turn it into the six-character
    // dialog class.
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    return strcmp(className, "#32770") == 0;
}

BOOL CALLBACK CollectDialog(HWND window, LPARAM list) {
    if (IsVisibleDialogOfThisProcess(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

BOOL CALLBACK AppendStaticText(HWND child, LPARAM text) {
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (_stricmp(className, "Static") != 0) return TRUE;
    char buffer[512] = {};
    GetWindowTextA(child, buffer, sizeof buffer);
    if (buffer[0] != '\0') *reinterpret_cast<std::string*>(text) += std::string(" | ") + buffer;
    return TRUE;
}

}  // namespace

std::string DialogText(HWND dialog) {
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    std::string text = caption;
    EnumChildWindows(dialog, AppendStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

// The thread is the last member declared, so the mutex, the stop flag and the containers exist
// before Run touches them.
DialogWatch::DialogWatch() : thread_([this] { Run(); }) {}

DialogWatch::~DialogWatch() {
    stop_ = true;
    thread_.join();
}

void DialogWatch::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

std::vector<std::string> DialogWatch::Dismissed() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dismissed_;
}

void DialogWatch::Run() {
    while (!stop_) {
        std::vector<HWND> dialogs;
        EnumWindows(CollectDialog, reinterpret_cast<LPARAM>(&dialogs));
        for (HWND dialog : dialogs) Visit(dialog);
        Sleep(kPollMs);
    }
}

void DialogWatch::Visit(HWND dialog) {
    Handler handler;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        handler = handler_;
    }
    // Called on a copy and without the lock, so a handler may itself call SetHandler or Dismissed
    // without deadlocking.
    if (handler && handler(dialog)) return;
    const std::string text = DialogText(dialog);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A posted click takes effect later, so the next poll may meet the same window; its handle
        // in the set keeps it from being recorded and answered twice.
        if (!closing_.insert(dialog).second) return;
        dismissed_.push_back(text);
    }
    // Cancel where the dialog offers it, otherwise its only answer.
    const int answer = GetDlgItem(dialog, IDCANCEL) != nullptr ? IDCANCEL : IDOK;
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
}
