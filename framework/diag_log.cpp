#include "diag_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>

bool g_DiagLogOn = false;

#if defined(_WIN32)
#include <windows.h>

namespace {

wchar_t g_logPath[MAX_PATH];

// Opened, appended and closed per line: two processes (or two threads) that
// log to the same file each append whole lines and never hold it open.
void AppendLine(const char* line, DWORD length) {
    HANDLE file = CreateFileW(g_logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file, &size) && size.QuadPart + length <= kDiagLogLimitBytes) {
        DWORD written = 0;
        WriteFile(file, line, length, &written, nullptr);
    }
    CloseHandle(file);
}

}  // namespace

void DiagLogOpen(const wchar_t* path) {
    if (g_DiagLogOn || path == nullptr || path[0] == L'\0') return;
    const size_t length = wcslen(path);
    if (length >= MAX_PATH) return;
    memcpy(g_logPath, path, (length + 1) * sizeof(wchar_t));
    g_DiagLogOn = true;
}

void DiagLogOpenFromEnvironment() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"VX_TWAIN_LOG", path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) DiagLogOpen(path);
}

const char* DiagUtf8(const wchar_t* text, char* buffer, size_t size) {
    if (size == 0) return buffer;
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, buffer, static_cast<int>(size), nullptr, nullptr) == 0)
        buffer[0] = '\0';
    return buffer;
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
    if (static_cast<size_t>(length) > sizeof line - 3) length = sizeof line - 3;
    line[length++] = '\r';
    line[length++] = '\n';
    AppendLine(line, static_cast<DWORD>(length));
}

#else
// The native build serves the request handling only; it has no log.
void DiagLogOpen(const wchar_t*) {}
const char* DiagUtf8(const wchar_t*, char* buffer, size_t size) {
    if (size > 0) buffer[0] = '\0';
    return buffer;
}
void DiagLogOpenFromEnvironment() {}
void DiagLogClose() {}
void DiagLogWrite(const char*, ...) {}
#endif
