// The preview window's timer and its own message.
#pragma once

#include <windows.h>

// Posted by the camera's session once its open has ended: the window then
// completes it (or reports its failure).
constexpr UINT kCameraOpenedMessage = WM_APP + 0x56;
// Frame statistics and the status line.
constexpr UINT_PTR kStatisticsTimer = 0;
constexpr UINT kStatisticsTimerMs = 1000;
