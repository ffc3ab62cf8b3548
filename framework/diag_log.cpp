/*
 * Appends time-stamped lines to the file named by g_logPath while g_DiagLogOn is set. DiagLogOpen
 * stores the path before it raises the flag, and DiagLogWrite builds each line in a stack buffer
 * that AppendLine writes out. Outside Windows the functions do nothing.
 */
#include "diag_log.h"

#include <cstdarg>
#include <cstdio>

bool g_DiagLogOn = false;

#if defined(_WIN32)
#include <windows.h>

namespace {

char g_logPath[MAX_PATH];

// Opened, appended and closed per line: two processes (or two threads) that
// log to the same file each append whole lines and never hold it open.
void AppendLine(const char* line, DWORD length) {
    HANDLE file = CreateFileA(g_logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size = {};
    // A line that would carry the file past the limit is dropped whole, never cut.
    if (GetFileSizeEx(file, &size) && size.QuadPart + length <= kDiagLogLimitBytes) {
        DWORD written = 0;
        WriteFile(file, line, length, &written, nullptr);
    }
    CloseHandle(file);
}

}  // namespace

void DiagLogOpen(const char* path) {
    if (g_DiagLogOn || path == nullptr || path[0] == '\0') return;
    const int length = snprintf(g_logPath, sizeof g_logPath, "%s", path);
    // A path that did not fit is refused, since a cut one would name another file.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof g_logPath) return;
    g_DiagLogOn = true;
}

void DiagLogOpenFromEnvironment() {
    char path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA("VX_TWAIN_LOG", path, sizeof path);
    // For a value too long for the buffer the call returns the size needed, which fails the second
    // test.
    if (length > 0 && length < sizeof path) DiagLogOpen(path);
}

void DiagLogClose() { g_DiagLogOn = false; }

void DiagLogWrite(const char* format, ...) {
    char line[1024];
    SYSTEMTIME now;
    GetSystemTime(&now);
    int length = snprintf(line, sizeof line, "%04u-%02u-%02u %02u:%02u:%02u.%03u pid %lu tid %lu ", now.wYear,
                          now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds,
                          static_cast<unsigned long>(GetCurrentProcessId()),
                          static_cast<unsigned long>(GetCurrentThreadId()));
    va_list arguments;
    va_start(arguments, format);
    const int text = vsnprintf(line + length, sizeof line - length - 2, format, arguments);
    va_end(arguments);
    if (text < 0) return;
    length += text;
    // vsnprintf returns the length before truncation. With a 50-character prefix and 2000
    // characters of text, 971 are stored but length becomes 2050; the cap of 1021 equals 50 + 971
    // and leaves room for the line end.
    if (static_cast<size_t>(length) > sizeof line - 3) length = sizeof line - 3;
    line[length++] = '\r';
    line[length++] = '\n';
    AppendLine(line, static_cast<DWORD>(length));
}

#else
// The native build serves the request handling only; it has no log.
void DiagLogOpen(const char*) {}
void DiagLogOpenFromEnvironment() {}
void DiagLogClose() {}
void DiagLogWrite(const char*, ...) {}
#endif
