// Dialogs nobody expects, such as a message box raised inside a manager
// call: read, closed and remembered, so the test fails with their text
// instead of blocking until its time runs out.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dialog_watchers.h"

class UnexpectedDialogs : public DialogWatcher {
public:
    UnexpectedDialogs();
    ~UnexpectedDialogs() override;
    // Dialogs for which `expected` answers true are left to the test.
    void Expect(std::function<bool(HWND dialog)> expected);
    // Caption and static texts of each dialog closed so far.
    std::vector<std::string> Closed();

private:
    bool Wanted(HWND window) override;
    void Answer(HWND window) override;

    std::function<bool(HWND)> m_expected;
    std::set<HWND> m_answered;
    std::vector<std::string> m_closed;
};
