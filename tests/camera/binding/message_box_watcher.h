// Watches for message boxes of this process while a test runs: reads what each
// one shows and presses its OK button, so that code which shows one does not
// wait for a user.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct SeenMessageBox {
    std::wstring caption;
    std::wstring text;
    bool hasOwner = false;
    bool okButtonOnly = false;
};

class MessageBoxWatcher {
public:
    MessageBoxWatcher();
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    std::vector<SeenMessageBox> Seen();

private:
    void Watch();
    void Answer(HWND box);

    std::mutex m_lock;
    std::vector<SeenMessageBox> m_seen;
    volatile LONG m_bStop = 0;
    HANDLE m_hRunning;  // set once the loop has run
    std::thread m_thread;  // last: it starts once everything it reads exists
};

// A visible window of the calling thread: an application with a user in
// front of it, over which the source may tell of a broken installation.
class VisibleWindow {
public:
    VisibleWindow();
    ~VisibleWindow();
    VisibleWindow(const VisibleWindow&) = delete;
    VisibleWindow& operator=(const VisibleWindow&) = delete;
    bool shown() const { return m_hWnd != nullptr && IsWindowVisible(m_hWnd); }

private:
    HWND m_hWnd;
};

// Whether the source has told a user of its broken installation in this
// process (it tells once), and forgetting that, so that a test may see it again.
bool UserWasTold();
void ForgetThatTheUserWasTold();

// An ANSI text as the system shows it: converted with the process's code page.
std::wstring AsShown(const std::string& ansiText);
// Bytes of a code page as UTF-16.
std::wstring Decode(UINT codePage, const std::string& bytes);
