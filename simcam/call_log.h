// A record of the calls made into the library, for tests: one line per call,
// "Name(arguments) = status", in the order the calls returned. The newest
// kCallLogCapacity lines are kept; counts per entry point are kept in full.
#pragma once

#include "entry_index.h"

constexpr int kCallLogCapacity = 8192;

// Records a call of `entry` that answered `status`; the arguments are
// formatted with printf's `format`.
void RecordCall(SimEntryIndex entry, int status, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The log as text, one call per line, each ending in '\n'. The calls of the
// frame loop (get, process, overlay, display, release, statistics) are left
// out unless `withFrameCalls`. Writes at most size - 1 characters and a
// terminator; returns the length of the whole text.
int FormatCallLog(char* buffer, int size, bool withFrameCalls);

// Calls of the entry point exported as `name` since the log was last cleared.
int CallCount(const char* name);

void ClearCallLog();
