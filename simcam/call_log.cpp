/*
 * Keeps a ring of the newest call lines and a separate running count per entry point, both guarded
 * by one reader-writer lock. RecordCall formats a line on its own stack, then stores it and raises
 * the count in one exclusive section, so the two change together. FormatCallLog walks the ring
 * from oldest to newest, and CallCount reads totals that outlast the overwritten lines.
 */
#include "call_log.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

const char* const g_SimEntryNames[kSimEntryCount] = {
#define CAMERA_ENTRY(id, name) name,
#include "camera/camera_entry_names.inc"
#undef CAMERA_ENTRY
};

namespace {

constexpr int kLineSize = 160;

struct LogLine {
    bool frameCall;
    char text[kLineSize];
};

SRWLOCK g_logLock = SRWLOCK_INIT;
LogLine g_lines[kCallLogCapacity];
int g_next = 0;
int g_used = 0;
int g_counts[kSimEntryCount];

bool IsFrameCall(SimEntryIndex entry) {
    return entry == kSimEntry_CameraGetImageBuffer || entry == kSimEntry_CameraImageProcess ||
           entry == kSimEntry_CameraImageOverlay || entry == kSimEntry_CameraDisplayRGB24 ||
           entry == kSimEntry_CameraReleaseImageBuffer || entry == kSimEntry_CameraGetFrameStatistic;
}

}  // namespace

void RecordCall(SimEntryIndex entry, int status, const char* format, ...) {
    char arguments[kLineSize];
    va_list list;
    va_start(list, format);
    vsnprintf(arguments, sizeof arguments, format, list);
    va_end(list);
    char text[kLineSize];
    snprintf(text, sizeof text, "%s(%s) = %d", g_SimEntryNames[entry], arguments, status);

    AcquireSRWLockExclusive(&g_logLock);
    LogLine& line = g_lines[g_next];
    line.frameCall = IsFrameCall(entry);
    memcpy(line.text, text, sizeof text);
    g_next = (g_next + 1) % kCallLogCapacity;
    if (g_used < kCallLogCapacity) ++g_used;
    ++g_counts[entry];
    ReleaseSRWLockExclusive(&g_logLock);
}

int FormatCallLog(char* buffer, int size, bool withFrameCalls) {
    AcquireSRWLockShared(&g_logLock);
    int length = 0;
    for (int i = 0; i < g_used; ++i) {
        // The oldest line sits g_used slots behind g_next; adding the capacity keeps the index
        // from going negative. With a full ring and g_next at 5, i = 0 gives slot 5, the next to
        // be overwritten.
        const LogLine& line = g_lines[(g_next - g_used + i + kCallLogCapacity) % kCallLogCapacity];
        if (line.frameCall && !withFrameCalls) continue;
        for (const char* p = line.text;; ++p) {
            char c = *p != '\0' ? *p : '\n';
            if (buffer != nullptr && length < size - 1) buffer[length] = c;
            // Counts past the end of the buffer too, so a first call with a null buffer measures
            // the text. A size of 10 for 25 characters stores 9 and a terminator, and returns 25.
            ++length;
            if (*p == '\0') break;
        }
    }
    ReleaseSRWLockShared(&g_logLock);
    if (buffer != nullptr && size > 0) buffer[length < size - 1 ? length : size - 1] = '\0';
    return length;
}

int CallCount(const char* name) {
    if (name == nullptr) return 0;
    for (int i = 0; i < kSimEntryCount; ++i) {
        if (strcmp(g_SimEntryNames[i], name) != 0) continue;
        AcquireSRWLockShared(&g_logLock);
        int count = g_counts[i];
        ReleaseSRWLockShared(&g_logLock);
        return count;
    }
    return 0;
}

void ClearCallLog() {
    AcquireSRWLockExclusive(&g_logLock);
    // The old text stays in the slots; g_used at 0 hides it.
    g_next = g_used = 0;
    memset(g_counts, 0, sizeof g_counts);
    ReleaseSRWLockExclusive(&g_logLock);
}
