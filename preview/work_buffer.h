// The capture thread's second frame buffer.
//
// The capture thread processes each frame into it with no lock held, then
// swaps it with the frame buffer (the window's m_pRgbBuffer) under m_csFrame.
// A transfer that copies the frame buffer therefore waits at most for a
// pointer swap, never for the library's processing of a whole frame, however
// large the frame and however slow the processing.
#pragma once

#include <malloc.h>

#include <cstdint>

struct WorkBuffer {
    // The same size as the frame buffer. Null when it could not be had: the
    // capture thread then processes into the frame buffer under the lock.
    uint8_t* bytes = nullptr;

    WorkBuffer() = default;
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    // The two buffers trade places frame by frame; whichever this holds at
    // the end is this one's to free.
    ~WorkBuffer() { _aligned_free(bytes); }
};
