/*
 * Decides which dialogs to answer, records their text and presses a button to close them. Wanted
 * rejects windows already answered or expected; Answer handles the rest. One mutex guards the
 * expectation, the answered windows and the recorded texts.
 */
#include "unexpected_dialogs.h"

namespace {

// Returning TRUE keeps the enumeration going. Caption "Error" with a label "No camera" gives
// "Error | No camera".
BOOL CALLBACK AppendStaticText(HWND child, LPARAM text) {
    char className[16] = {};
    GetClassNameA(child, className, sizeof className);
    if (lstrcmpiA(className, "Static") != 0) return TRUE;
    char buffer[512] = {};
    GetWindowTextA(child, buffer, sizeof buffer);
    if (buffer[0] != '\0') *reinterpret_cast<std::string*>(text) += std::string(" | ") + buffer;
    return TRUE;
}

std::string DialogText(HWND dialog) {
    char caption[256] = {};
    GetWindowTextA(dialog, caption, sizeof caption);
    std::string text = caption;
    EnumChildWindows(dialog, AppendStaticText, reinterpret_cast<LPARAM>(&text));
    return text;
}

}  // namespace

UnexpectedDialogs::UnexpectedDialogs() { Start(); }

UnexpectedDialogs::~UnexpectedDialogs() { Stop(); }

void UnexpectedDialogs::Expect(std::function<bool(HWND dialog)> expected) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_expected = std::move(expected);
}

std::vector<std::string> UnexpectedDialogs::Closed() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_closed;
}

bool UnexpectedDialogs::Wanted(HWND window) {
    std::lock_guard<std::mutex> guard(m_lock);
    // The predicate runs under the lock, so it must not call Expect or Closed.
    return m_answered.count(window) == 0 && !(m_expected && m_expected(window));
}

void UnexpectedDialogs::Answer(HWND window) {
    const std::string text = DialogText(window);
    {
        // Held only for the bookkeeping: reading text and pressing can wait on the dialog's
        // thread, which may itself need this lock.
        std::lock_guard<std::mutex> guard(m_lock);
        m_answered.insert(window);
        m_closed.push_back(text);
    }
    // Cancel where the dialog offers it, otherwise its only answer.
    Press(window, GetDlgItem(window, IDCANCEL) != nullptr ? IDCANCEL : IDOK);
}
