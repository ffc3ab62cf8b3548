/*
 * Derives the module's name from its own file path: C:\a.b\scan.ds gives scan, kept in a static
 * buffer for later calls.
 */
#include "app_name.h"

#include <windows.h>

#include <cstring>

#include "module_instance.h"

const char* ModuleAppName() {
    static char s_name[MAX_PATH];
    if (s_name[0] != '\0') return s_name;

    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(g_hModuleInstance, path, MAX_PATH);
    // A length of MAX_PATH means a truncated path; nothing is stored, so the next call tries
    // again.
    if (length == 0 || length >= MAX_PATH) return "";
    const char* base = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\\' || *p == '/') base = p + 1;
    }
    size_t baseLength = strlen(base);
    const char* dot = strrchr(base, '.');
    if (dot != nullptr) baseLength = static_cast<size_t>(dot - base);
    memcpy(s_name, base, baseLength);
    s_name[baseLength] = '\0';
    return s_name;
}
