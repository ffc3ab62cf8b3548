// Waiting in Windows tests for the thing itself: a condition polled until it
// holds or a deadline passes, and the time that actually passed.
#pragma once

#include <windows.h>

#include <functional>

// Polls `condition` until it holds or `timeoutMs` have passed; its last answer.
inline bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000) {
    const DWORD start = GetTickCount();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs) return condition();
        Sleep(10);
    }
    return true;
}

// Milliseconds since `start` (a QueryPerformanceCounter reading), for rates
// checked against the time that passed rather than the time a test slept.
inline double MillisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

inline LARGE_INTEGER PerformanceCounterNow() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}
