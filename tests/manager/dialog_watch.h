// Watches the process's visible dialogs from a thread of its own. A dialog
// nobody expects (a message box raised inside a manager call, say) is read,
// closed and remembered, so the test fails with its text instead of
// blocking until the test's time runs out.
#pragma once

#include <windows.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Caption and static texts of a dialog, "caption: text | text".
std::string DialogText(HWND dialog);

class DialogWatch {
public:
    // Called on the watching thread for each visible dialog; true when the
    // dialog is expected and has been dealt with (or is to be left alone).
    using Handler = std::function<bool(HWND dialog)>;

    DialogWatch();
    ~DialogWatch();
    DialogWatch(const DialogWatch&) = delete;
    DialogWatch& operator=(const DialogWatch&) = delete;

    void SetHandler(Handler handler);
    // The texts of the dialogs closed because nobody expected them.
    std::vector<std::string> Dismissed();

private:
    void Run();
    void Visit(HWND dialog);

    std::mutex mutex_;
    Handler handler_;
    std::vector<std::string> dismissed_;
    std::set<HWND> closing_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
