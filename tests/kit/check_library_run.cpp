/*
 * Runs twapp check-library in a child process and turns its output into lines that tests can
 * search by prefix or whole text. RunCheckLibrary keeps the raw result as a description too, so a
 * failed expectation can show everything.
 */
#include "check_library_run.h"

#include "child_process.h"

namespace {

constexpr DWORD kToolTimeoutMs = 60000;

// Splits at line feeds and drops carriage returns and empty lines; a last line without a line feed
// still counts. "a\r\n\r\nb" gives "a" and "b".
std::vector<std::string> Lines(const std::string& output) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace

CheckRun RunCheckLibrary(const std::string& library) {
    // Both paths are quoted so that spaces do not split them into several arguments.
    const std::string command = "\"" + ToWindowsPath(VX_TWAPP_PATH) + "\" check-library \"" + library + "\"";
    const ChildResult result = RunToEnd(command, kToolTimeoutMs);
    CheckRun run;
    run.finished = result.finished;
    run.exitCode = result.exitCode;
    run.lines = Lines(result.output);
    run.described = Describe(command, result);
    return run;
}

std::vector<std::string> Starting(const std::vector<std::string>& lines, const std::string& start) {
    std::vector<std::string> starting;
    for (const std::string& line : lines)
        if (line.compare(0, start.size(), start) == 0) starting.push_back(line);
    return starting;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& each : lines)
        if (each == line) return true;
    return false;
}
