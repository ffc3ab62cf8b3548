// The reordering's forms that need instructions beyond the build's own
// target, each in a file of its own compiled for them; pixel_copy.cpp calls
// one only where the processor has what it needs.
#pragma once

#include <cstddef>
#include <cstdint>

// AVX-512 with the byte permutes (F, BW, VBMI), and the system saving the
// registers they use.
bool ProcessorHasAvx512Vbmi();
void CopyTopDownRgbAvx512Vbmi(bool streaming, const uint8_t* frame, int width, int height, uint8_t* dst,
                              size_t dstStride);
