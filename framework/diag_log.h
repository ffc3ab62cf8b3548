// A diagnostic log an integrator switches on without rebuilding: the
// environment variable VX_TWAIN_LOG, or the installation's LogFile value,
// names the file. Off, nothing is opened or written, and each place that
// logs costs one test of g_DiagLogOn.
#pragma once

#include <cstddef>
#include <cstdint>

extern bool g_DiagLogOn;

// Starts logging to `path`; an empty or null path leaves the log off. The
// first path given wins, so the environment overrides the registry.
void DiagLogOpen(const wchar_t* path);
// Starts logging to the file VX_TWAIN_LOG names, when it names one.
void DiagLogOpenFromEnvironment();
// Stops logging (the file stays).
void DiagLogClose();
// `text` as UTF-8 in `buffer`, which the log's lines are written in; returns `buffer`.
const char* DiagUtf8(const wchar_t* text, char* buffer, size_t size);
// Appends one line; call through DIAG_LOG so that nothing is formatted when off.
void DiagLogWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The largest size the file grows to; past it, lines are dropped.
constexpr uint32_t kDiagLogLimitBytes = 4u * 1024u * 1024u;

#define DIAG_LOG(...)                                           \
    do {                                                        \
        if (__builtin_expect(g_DiagLogOn, 0)) DiagLogWrite(__VA_ARGS__); \
    } while (0)
