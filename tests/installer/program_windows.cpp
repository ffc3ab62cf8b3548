/*
 * Drives the dialogs of another process from outside, by polling. Every 50 ms, while the process
 * runs, its visible top-level windows are collected afresh, and dialogs are told apart by window
 * class and control ids. Texts are fetched with messages that have a time limit, and buttons are
 * pressed by posted messages, so a program that hangs cannot block the tests for good. The setup
 * run and the message box functions share the same helpers for collecting windows and reading
 * text.
 */
#include "program_windows.h"

#include "installation.h"
#include "installer_fixture.h"

namespace {

// The setup program's window: the Next button, the header's title, the page.
constexpr int kNextButton = 1;
constexpr int kHeaderTitle = 1037;

std::string ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return Utf8(name);
}

// The text of another process's window (marshalled by the system).
std::string TextOf(HWND window) {
    wchar_t text[4096] = {};
    DWORD_PTR ignored = 0;
    // A window that does not answer within two seconds leaves the zeroed buffer as it was, so its
    // text reads as "". Longer texts are cut to 4095 characters.
    SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000,
                        &ignored);
    return Utf8(text);
}

// Passed through EnumWindows as its LPARAM: processId says whose windows to keep, found gathers
// them.
struct Windows {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectTopLevel(HWND window, LPARAM context) {
    auto* windows = reinterpret_cast<Windows*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == windows->processId && IsWindowVisible(window)) windows->found.push_back(window);
    return TRUE;
}

BOOL CALLBACK CollectChildren(HWND window, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    return TRUE;
}

std::vector<HWND> Descendants(HWND parent) {
    std::vector<HWND> children;
    EnumChildWindows(parent, CollectChildren, reinterpret_cast<LPARAM>(&children));
    return children;
}

// The page shown in the setup program's window: its one visible child dialog.
HWND ShownPage(HWND window) {
    // Descendants also returns children of children, so the parent is compared to leave out
    // dialogs nested deeper.
    for (HWND child : Descendants(window))
        if (GetParent(child) == window && ClassOf(child) == "#32770" && IsWindowVisible(child)) return child;
    return nullptr;
}

SetupPage ReadPage(HWND window, HWND page) {
    SetupPage read;
    HWND title = GetDlgItem(window, kHeaderTitle);
    if (title != nullptr && IsWindowVisible(title)) read.title = TextOf(title);
    for (HWND child : Descendants(page)) {
        const std::string kind = ClassOf(child);
        if (!IsWindowVisible(child) || (kind != "Static" && kind != "Edit" && kind != "Button")) continue;
        read.texts.push_back(TextOf(child));
        if (kind == "Edit") read.fields.push_back(child);
    }
    return read;
}

}  // namespace

bool PageSays(const SetupPage& page, const std::string& part) {
    for (const std::string& text : page.texts)
        if (ContainsIgnoringCase(text, part)) return true;
    return false;
}

std::string FieldText(HWND field) { return TextOf(field); }

void SetFieldText(HWND field, const std::string& text) {
    const std::wstring wide = Wide(text);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()), SMTO_ABORTIFHUNG, 2000,
                        &ignored);
}

// If the program does not start or overruns kSetupTimeoutMs, result is returned without WaitForEnd
// having filled it in.
ChildResult RunWithItsWindows(const std::string& commandLine, const std::function<void(const SetupPage&)>& onPage,
                              std::vector<SetupPage>& pages, std::string& unexpected) {
    ChildResult result;
    RunningChild setup(commandLine);
    if (!setup.started()) return result;
    HWND left = nullptr;  // the page last left with Next
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(setup.process(), 50) == WAIT_TIMEOUT) {
        // The unsigned difference stays right when the tick count wraps round to 0.
        if (GetTickCount() - start > kSetupTimeoutMs) return result;
        Windows windows{setup.processId(), {}};
        EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows.found) {
            HWND page = ShownPage(window);
            // Between two pages the setup's own window shows none for a moment.
            if (page == nullptr && GetDlgItem(window, kHeaderTitle) != nullptr) continue;
            if (page == nullptr) {
                // A message the program did not mean this run to show.
                for (HWND child : Descendants(window))
                    if (ClassOf(child) == "Static") unexpected += TextOf(child) + " ";
                PostMessageW(window, WM_CLOSE, 0, 0);
                continue;
            }
            HWND next = GetDlgItem(window, kNextButton);
            // A page can still be up at the next poll after its Next was posted; left keeps it
            // from being recorded and clicked twice. A disabled Next, as while a page is busy,
            // just means another round.
            if (page == left || next == nullptr || !IsWindowEnabled(next)) continue;
            // Read before onPage runs, so texts holds the fields as the program offered them, not
            // as onPage fills them in.
            pages.push_back(ReadPage(window, page));
            onPage(pages.back());
            left = page;
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(kNextButton, BN_CLICKED), reinterpret_cast<LPARAM>(next));
        }
    }
    setup.WaitForEnd(5000, result);
    return result;
}

// Takes the first visible dialog of the program for the message box. Only its Static texts are
// joined, without a separator, so the button's caption stays out.
bool AnswerMessageBox(const RunningChild& program, DWORD timeoutMs, std::string& text) {
    const DWORD start = GetTickCount();
    while (WaitForSingleObject(program.process(), 50) == WAIT_TIMEOUT) {
        Windows windows{program.processId(), {}};
        EnumWindows(CollectTopLevel, reinterpret_cast<LPARAM>(&windows));
        for (HWND window : windows.found) {
            if (ClassOf(window) != "#32770") continue;
            text.clear();
            for (HWND child : Descendants(window))
                if (ClassOf(child) == "Static") text += TextOf(child);
            PostMessageW(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            return true;
        }
        if (GetTickCount() - start > timeoutMs) return false;
    }
    return false;
}

// Each box gets a fresh timeoutMs, so the limit is on each wait and not on the whole run. The loop
// stops when the program ends or no box comes in time.
ChildResult RunClosingMessageBoxes(const std::string& commandLine, DWORD timeoutMs, std::string& messages) {
    ChildResult result;
    RunningChild program(commandLine);
    std::string message;
    while (program.started() && AnswerMessageBox(program, timeoutMs, message)) messages += message + "\n";
    program.WaitForEnd(timeoutMs, result);
    return result;
}
