/*
 * Builds paths in the temporary folder and reads whole files back as bytes, so that tests can
 * check written output.
 */
#include "temp_files.h"

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

std::string TempFile(const char* leaf) {
#if defined(_WIN32)
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // GetTempPathA ends its result with a backslash, so the leaf follows directly.
    return std::string(dir) + leaf;
#else
    return "/tmp/" + std::string(leaf) + "." + std::to_string(getpid());
#endif
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (f == nullptr) return bytes;
    uint8_t buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    fclose(f);
    return bytes;
}
