// twapp check-library run on a library as a child process, and its output
// as lines.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "wine_env.h"

struct CheckRun {
    bool finished = false;
    DWORD exitCode = 0;
    std::vector<std::string> lines;  // without the empty ones
    std::string described;           // the command, its exit code and output, for failure messages
};

// `library` is a Windows path; the child inherits this process's environment.
CheckRun RunCheckLibrary(const std::string& library);

// The lines that start with `start`, in order.
std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& start);
bool Contains(const std::vector<std::string>& lines, const std::string& line);
