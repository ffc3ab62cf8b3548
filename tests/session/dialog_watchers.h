// Answers the dialogs that the source shows modally while the test thread is
// inside a call: a helper thread finds them, notes what they show and
// presses a button.
#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class DialogWatcher {
public:
    DialogWatcher(const DialogWatcher&) = delete;
    DialogWatcher& operator=(const DialogWatcher&) = delete;
    virtual ~DialogWatcher();

protected:
    DialogWatcher() = default;
    // Starts the helper thread; call it last in the derived constructor.
    void Start();
    // Stops it; call it first in the derived destructor.
    void Stop();
    // Whether `window` is one to answer; then Answer runs for it.
    virtual bool Wanted(HWND window) = 0;
    virtual void Answer(HWND window) = 0;
    // Presses `button` and waits until the dialog is gone or hidden.
    static void Press(HWND dialog, int button);

    std::mutex m_lock;

private:
    void Watch();

    std::thread m_thread;
    volatile LONG m_bStop = 0;
    HANDLE volatile m_hRunning = nullptr;  // set by the thread after its first round
};

// Message boxes owned by `owner`, or every message box of this process when
// it is null: their text, answered with OK.
class MessageBoxes : public DialogWatcher {
public:
    explicit MessageBoxes(HWND owner = nullptr);
    ~MessageBoxes() override;
    std::vector<std::string> Texts();

private:
    bool Wanted(HWND window) override;
    void Answer(HWND window) override;

    HWND m_hOwner;
    std::vector<std::string> m_texts;
};

// The camera selection dialog: how many rows it lists, answered with `button`
// (IDCANCEL, or IDOK after selecting row `row`).
class SelectionAnswer : public DialogWatcher {
public:
    explicit SelectionAnswer(int button, int row = -1);
    ~SelectionAnswer() override;
    // Rows the dialog listed each time it appeared.
    std::vector<int> Shown();

private:
    bool Wanted(HWND window) override;
    void Answer(HWND window) override;

    int m_nButton;
    int m_nRow;
    std::vector<int> m_shown;
};
