// The windows of the programs the tests run, read and answered as a user
// would: the interactive setup program, each page read, its fields perhaps
// filled in, and left with Next (I Agree, Install, Finish: the button in
// Next's place); a message box, read and closed.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "child_process.h"

// A page as shown.
struct SetupPage {
    std::string title;               // the header's title; "" on the last page, which has none
    std::vector<std::string> texts;  // its labels', fields' and buttons' texts, in window order
    std::vector<HWND> fields;        // its edit fields, in window order
};

// Whether one of the page's texts holds `part`, letters compared without their case.
bool PageSays(const SetupPage& page, const std::string& part);
std::string FieldText(HWND field);
void SetFieldText(HWND field, const std::string& text);

// Runs `commandLine` (a setup program without /S) to its end, calling
// `onPage` on each page before leaving it. Another window of the program (a
// message) is closed and its text put in `unexpected`.
ChildResult RunWithItsWindows(const std::string& commandLine, const std::function<void(const SetupPage&)>& onPage,
                              std::vector<SetupPage>& pages, std::string& unexpected);

// Waits for a message box of `program`, then reads its text and presses OK;
// false when none came within `timeoutMs` or the program ended first.
bool AnswerMessageBox(const RunningChild& program, DWORD timeoutMs, std::string& text);

// Runs `commandLine` to its end, reading and closing each message box it
// shows on the way (their texts go into `messages`), so that a program that
// complains in one ends at once rather than at its deadline.
ChildResult RunClosingMessageBoxes(const std::string& commandLine, DWORD timeoutMs, std::string& messages);
