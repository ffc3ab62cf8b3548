// Programs the installer's tests start: the setup program, its uninstaller
// and the TWAIN application, each run to its end, and programs left running
// beside the test. Command lines are UTF-8: a folder may hold characters the
// ANSI code page lacks.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

struct ChildResult {
    bool started = false;
    bool finished = false;  // false when the time ran out (the processes are ended)
    DWORD exitCode = 0;
    std::string output;     // standard output and standard error together
    std::string leftRunning;  // the programs still running when the time ran out
};

// Runs `commandLine` and waits for it and for every process it starts: the
// uninstaller hands its work to a copy of itself and returns at once.
ChildResult RunToEnd(const std::string& commandLine, DWORD timeoutMs);

// "What ran: exit code N" and the output, for failure messages.
std::string Describe(const std::string& commandLine, const ChildResult& result);

// A program left running while the test goes on; ended when it goes, if it
// has not ended by itself.
class RunningChild {
public:
    explicit RunningChild(const std::string& commandLine);
    ~RunningChild();
    RunningChild(const RunningChild&) = delete;
    RunningChild& operator=(const RunningChild&) = delete;

    bool started() const;
    DWORD processId() const;
    HANDLE process() const;
    // Waits until it has ended and its output is read; false when the time runs out first.
    bool WaitForEnd(DWORD timeoutMs, ChildResult& result);

private:
    struct State;
    std::unique_ptr<State> state_;
};
