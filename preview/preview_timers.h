// The preview window's timers.
#pragma once

#include <windows.h>

// Opens the camera at its first tick, once the window runs.
constexpr UINT_PTR kOpenTimer = 2;
constexpr UINT kOpenTimerMs = 20;
// Frame statistics and the status line.
constexpr UINT_PTR kStatisticsTimer = 0;
constexpr UINT kStatisticsTimerMs = 1000;
