// Programs the installer's tests start: the setup program, its uninstaller
// and the TWAIN application, each run to its end.
#pragma once

#include <windows.h>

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
