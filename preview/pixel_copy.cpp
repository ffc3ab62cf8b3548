#include "pixel_copy.h"

#include <cstring>

#include "fill_frame.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <emmintrin.h>
#define VX_PIXEL_COPY_SSE2 1
#endif

// The memory transfer's reordering runs under the frame lock, so it has to
// go at the speed of a plain copy: whole words or vectors per step, never a
// byte at a time. The source is read in memory order (the frame's bottom row
// first) and each row written to its mirrored place, so that the reads stay
// one forward stream that the processor can fetch ahead.

namespace {

uint32_t Load32(const uint8_t* p) {
    uint32_t value;
    memcpy(&value, p, sizeof value);
    return value;
}

void Store32(uint8_t* p, uint32_t value) { memcpy(p, &value, sizeof value); }

void SwapPixels(const uint8_t* s, uint8_t* d, int count) {
    for (int x = 0; x < count; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
}

// Four pixels, 12 bytes, as three words at a time: b0 g0 r0 b1 | g1 r1 b2 g2 |
// r2 b3 g3 r3 becomes r0 g0 b0 r1 | g1 b1 r2 g2 | b2 r3 g3 b3.
void SwapRowWords(const uint8_t* s, uint8_t* d, int width) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    int x = 0;
    for (; x + 4 <= width; x += 4, s += 12, d += 12) {
        const uint32_t w0 = Load32(s), w1 = Load32(s + 4), w2 = Load32(s + 8);
        Store32(d, ((w0 >> 16) & 0xFFu) | (w0 & 0xFF00u) | ((w0 & 0xFFu) << 16) | ((w1 & 0xFF00u) << 16));
        Store32(d + 4, (w1 & 0xFFu) | ((w0 >> 24) << 8) | ((w2 & 0xFFu) << 16) | (w1 & 0xFF000000u));
        Store32(d + 8, ((w1 >> 16) & 0xFFu) | ((w2 >> 24) << 8) | (w2 & 0xFF0000u) | ((w2 & 0xFF00u) << 16));
    }
    SwapPixels(s, d, width - x);
#else
    SwapPixels(s, d, width);
#endif
}

void CopyTopDownRgbWords(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int row = 0; row < height; ++row)
        SwapRowWords(frame + row * rowBytes, dst + (static_cast<size_t>(height) - 1 - row) * dstStride, width);
}

#ifdef VX_PIXEL_COPY_SSE2

// The i686 build does not assume SSE2; every processor that runs it today has it.
bool HasSse2() {
#ifdef __x86_64__
    return true;
#else
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE2) != 0;
#endif
}

const bool kHasSse2 = HasSse2();

// Sixteen pixels, 48 bytes, in three vectors. Byte i of the output is byte i
// of the input where i % 3 == 1 (green), byte i + 2 where i % 3 == 0 and byte
// i - 2 where i % 3 == 2; the masks pick those for each vector's place in the
// 48 bytes, and shifts across vector boundaries bring in the neighbours' bytes.
struct SwapMasks {
    __m128i keep[3], fromNext[3], fromPrevious[3];
};

// Wider destinations than this go past the caches; their stores bypass them.
constexpr size_t kStreamingBytes = 1u << 20;
// How far ahead of the reads the source is fetched: a few rows of cache lines.
constexpr size_t kPrefetchBytes = 2048;

#ifdef __i386__
#define VX_SSE2_FUNCTION __attribute__((target("sse2"), force_align_arg_pointer))
#else
#define VX_SSE2_FUNCTION __attribute__((target("sse2")))
#endif

VX_SSE2_FUNCTION __m128i Mask(int residue, int offset) {
    alignas(16) uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = (offset + i) % 3 == residue ? 0xFF : 0;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
}

VX_SSE2_FUNCTION SwapMasks MakeMasks() {
    SwapMasks masks;
    for (int v = 0; v < 3; ++v) {
        masks.keep[v] = Mask(1, 16 * v);
        masks.fromNext[v] = Mask(0, 16 * v);
        masks.fromPrevious[v] = Mask(2, 16 * v);
    }
    return masks;
}

VX_SSE2_FUNCTION __m128i Pick(__m128i same, __m128i next, __m128i previous, const SwapMasks& masks, int v) {
    return _mm_or_si128(_mm_and_si128(same, masks.keep[v]),
                        _mm_or_si128(_mm_and_si128(next, masks.fromNext[v]),
                                     _mm_and_si128(previous, masks.fromPrevious[v])));
}

template <bool kStreaming>
VX_SSE2_FUNCTION void SwapRowSse2(const uint8_t* s, uint8_t* d, int width, const SwapMasks& masks) {
    int x = 0;
    // Streaming stores need 16-byte aligned targets; three bytes a pixel reach one within 16 pixels.
    if (kStreaming) {
        const int lead = static_cast<int>((16 - (reinterpret_cast<uintptr_t>(d) & 15)) * 11 % 16);
        const int scalar = lead < width ? lead : width;
        SwapPixels(s, d, scalar);
        x = scalar, s += 3 * scalar, d += 3 * scalar;
    }
    for (; x + 16 <= width; x += 16, s += 48, d += 48) {
        // Past the frame's end this only names an address: a prefetch never faults.
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(s) + kPrefetchBytes), _MM_HINT_NTA);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i outA = Pick(a, _mm_or_si128(_mm_srli_si128(a, 2), _mm_slli_si128(b, 14)), _mm_slli_si128(a, 2),
                                  masks, 0);
        const __m128i outB = Pick(b, _mm_or_si128(_mm_srli_si128(b, 2), _mm_slli_si128(c, 14)),
                                  _mm_or_si128(_mm_slli_si128(b, 2), _mm_srli_si128(a, 14)), masks, 1);
        const __m128i outC = Pick(c, _mm_srli_si128(c, 2), _mm_or_si128(_mm_slli_si128(c, 2), _mm_srli_si128(b, 14)),
                                  masks, 2);
        if (kStreaming) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(d), outA);
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), outB);
            _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), outC);
        } else {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), outA);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16), outB);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 32), outC);
        }
    }
    SwapRowWords(s, d, width - x);
}

VX_SSE2_FUNCTION void CopyTopDownRgbSse2(const uint8_t* frame, int width, int height, uint8_t* dst,
                                         size_t dstStride) {
    const SwapMasks masks = MakeMasks();
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    const bool streaming = rowBytes * static_cast<size_t>(height) >= kStreamingBytes;
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = frame + row * rowBytes;
        uint8_t* d = dst + (static_cast<size_t>(height) - 1 - row) * dstStride;
        if (streaming)
            SwapRowSse2<true>(s, d, width, masks);
        else
            SwapRowSse2<false>(s, d, width, masks);
    }
    // Streaming stores are weakly ordered: they must be done before the lock is left.
    if (streaming) _mm_sfence();
}

#endif  // VX_PIXEL_COPY_SSE2

}  // namespace

void CopyFrameRows(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    if (rowBytes == dstStride) {
        memcpy(dst, frame, rowBytes * static_cast<size_t>(height));
        return;
    }
    for (int row = 0; row < height; ++row) memcpy(dst + row * dstStride, frame + row * rowBytes, rowBytes);
}

void CopyFrameTopDownRgb(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
#ifdef VX_PIXEL_COPY_SSE2
    if (kHasSse2) {
        CopyTopDownRgbSse2(frame, width, height, dst, dstStride);
        return;
    }
#endif
    CopyTopDownRgbWords(frame, width, height, dst, dstStride);
}

void CopyFrameTopDownRgbScalar(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyTopDownRgbWords(frame, width, height, dst, dstStride);
}

void WriteFrame(const uint8_t* frame, int width, int height, const FrameDest& dest) {
    if (dest.order == FrameOrder::TopDownRgb)
        CopyFrameTopDownRgb(frame, width, height, dest.address, dest.rowStride);
    else
        CopyFrameRows(frame, width, height, dest.address, dest.rowStride);
}
