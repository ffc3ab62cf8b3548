#include "pixel_copy.h"

#include <cstring>

#include "cache_size.h"
#include "pixel_reorder_forms.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <emmintrin.h>
#include <tmmintrin.h>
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

// From this share of the largest cache on, the destination and the frame
// read beside it (as large again) would push each other and everything else
// out of the cache: the destination's stores go around it.
constexpr size_t kStreamingShareNumerator = 1, kStreamingShareDenominator = 4;
// Where the processor reports no cache, one of a common size.
constexpr size_t kAssumedCacheBytes = 8u << 20;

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

// A byte shuffle does in one step what takes SSE2 a dozen masks and shifts;
// without it the kernel is bound by those steps wherever memory is fast.
bool HasSsse3() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_SSSE3) != 0;
}

const bool kHasSsse3 = kHasSse2 && HasSsse3();

// Sixteen pixels, 48 bytes, in three vectors. Byte i of the output is byte i
// of the input where i % 3 == 1 (green), byte i + 2 where i % 3 == 0 and byte
// i - 2 where i % 3 == 2; the masks pick those for each vector's place in the
// 48 bytes, and shifts across vector boundaries bring in the neighbours' bytes.
struct SwapMasks {
    __m128i keep[3], fromNext[3], fromPrevious[3];
};

// How far ahead of the reads the source is fetched: a few rows of cache lines.
constexpr size_t kPrefetchBytes = 2048;

#ifdef __i386__
#define VX_SSE2_FUNCTION __attribute__((target("sse2"), force_align_arg_pointer))
#define VX_SSSE3_FUNCTION __attribute__((target("ssse3"), force_align_arg_pointer))
#else
#define VX_SSE2_FUNCTION __attribute__((target("sse2")))
#define VX_SSSE3_FUNCTION __attribute__((target("ssse3")))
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

VX_SSE2_FUNCTION void CopyTopDownRgbSse2(bool streaming, const uint8_t* frame, int width, int height, uint8_t* dst,
                                         size_t dstStride) {
    const SwapMasks masks = MakeMasks();
    const size_t rowBytes = 3 * static_cast<size_t>(width);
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

// The same sixteen pixels by byte shuffles: output vector v takes byte i
// from input vector u where the source byte of 16 v + i lies in u, and
// shuffles the others to zero (index 0x80), so an OR joins the pieces.
struct ShuffleMasks {
    __m128i pick[3][3];  // [output vector][input vector]
};

VX_SSSE3_FUNCTION ShuffleMasks MakeShuffleMasks() {
    ShuffleMasks masks;
    for (int v = 0; v < 3; ++v) {
        for (int u = 0; u < 3; ++u) {
            alignas(16) uint8_t bytes[16];
            for (int i = 0; i < 16; ++i) {
                const int out = 16 * v + i;
                const int source = out % 3 == 0 ? out + 2 : out % 3 == 2 ? out - 2 : out;
                bytes[i] = source / 16 == u ? static_cast<uint8_t>(source % 16) : 0x80;
            }
            masks.pick[v][u] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
        }
    }
    return masks;
}

// Streaming: sixteen pixels as three aligned vectors, as with SSE2.
VX_SSSE3_FUNCTION void SwapRowSsse3Streaming(const uint8_t* s, uint8_t* d, int width, const ShuffleMasks& m) {
    const int lead = static_cast<int>((16 - (reinterpret_cast<uintptr_t>(d) & 15)) * 11 % 16);
    int x = lead < width ? lead : width;
    SwapPixels(s, d, x);
    s += 3 * x, d += 3 * x;
    for (; x + 16 <= width; x += 16, s += 48, d += 48) {
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(s) + kPrefetchBytes), _MM_HINT_NTA);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i outA = _mm_or_si128(_mm_shuffle_epi8(a, m.pick[0][0]), _mm_shuffle_epi8(b, m.pick[0][1]));
        const __m128i outB = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, m.pick[1][0]), _mm_shuffle_epi8(b, m.pick[1][1])),
                                          _mm_shuffle_epi8(c, m.pick[1][2]));
        const __m128i outC = _mm_or_si128(_mm_shuffle_epi8(b, m.pick[2][1]), _mm_shuffle_epi8(c, m.pick[2][2]));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), outA);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), outB);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), outC);
    }
    SwapRowWords(s, d, width - x);
}

// Cached: four pixels (12 bytes) per shuffle, each 16-byte store's last four
// bytes overwritten by the next; the loads and stores stay inside the row,
// which is why six pixels must remain for each step of four. The row written
// next is fetched ahead, as the rows go to the destination backwards.
VX_SSSE3_FUNCTION void SwapRowSsse3Cached(const uint8_t* s, uint8_t* d, size_t dstStride, int width, __m128i mask) {
    int x = 0;
    for (; x + 18 <= width; x += 16, s += 48, d += 48) {
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(d) - dstStride), _MM_HINT_T0);
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), mask);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 12)), mask);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 24)), mask);
        const __m128i e = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 36)), mask);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 12), b);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 24), c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 36), e);
    }
    for (; x + 6 <= width; x += 4, s += 12, d += 12)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s)), mask));
    SwapRowWords(s, d, width - x);
}

VX_SSSE3_FUNCTION void CopyTopDownRgbSsse3(bool streaming, const uint8_t* frame, int width, int height, uint8_t* dst,
                                           size_t dstStride) {
    const ShuffleMasks masks = MakeShuffleMasks();
    // Within four pixels: 2 1 0, 5 4 3, ...; the last four bytes are not kept.
    const __m128i fourPixels = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = frame + row * rowBytes;
        uint8_t* d = dst + (static_cast<size_t>(height) - 1 - row) * dstStride;
        if (streaming)
            SwapRowSsse3Streaming(s, d, width, masks);
        else
            SwapRowSsse3Cached(s, d, dstStride, width, fourPixels);
    }
    if (streaming) _mm_sfence();
}

// A row into a destination of its own alignment: the stores need 16-byte
// aligned targets, the loads take the source as it falls.
VX_SSE2_FUNCTION void StreamRow(const uint8_t* s, uint8_t* d, size_t bytes) {
    size_t lead = (16 - (reinterpret_cast<uintptr_t>(d) & 15)) & 15;
    if (lead > bytes) lead = bytes;
    memcpy(d, s, lead);
    s += lead, d += lead, bytes -= lead;
    for (; bytes >= 64; bytes -= 64, s += 64, d += 64) {
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(s) + kPrefetchBytes), _MM_HINT_NTA);
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 32));
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(d + 48), e);
    }
    for (; bytes >= 16; bytes -= 16, s += 16, d += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(d), _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)));
    memcpy(d, s, bytes);
}

VX_SSE2_FUNCTION void StreamRows(const uint8_t* frame, size_t rowBytes, int height, uint8_t* dst, size_t dstStride) {
    for (int row = 0; row < height; ++row) StreamRow(frame + row * rowBytes, dst + row * dstStride, rowBytes);
    _mm_sfence();
}

#endif  // VX_PIXEL_COPY_SSE2

}  // namespace

PixelStores StoresForDestination(size_t bytes) {
    static const size_t streamingBytes = [] {
        const size_t cache = LargestDataCacheBytes();
        return (cache != 0 ? cache : kAssumedCacheBytes) / kStreamingShareDenominator * kStreamingShareNumerator;
    }();
    return bytes >= streamingBytes ? PixelStores::Streaming : PixelStores::Cached;
}

void CopyFrameRowsWith(PixelStores stores, const uint8_t* frame, int width, int height, uint8_t* dst,
                       size_t dstStride) {
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    // The C library's own copy chooses its stores by the same measure.
    if (rowBytes == dstStride) {
        memcpy(dst, frame, rowBytes * static_cast<size_t>(height));
        return;
    }
#ifdef VX_PIXEL_COPY_SSE2
    if (stores == PixelStores::Streaming && kHasSse2) {
        StreamRows(frame, rowBytes, height, dst, dstStride);
        return;
    }
#endif
    for (int row = 0; row < height; ++row) memcpy(dst + row * dstStride, frame + row * rowBytes, rowBytes);
}

// The bitmap is always a block made for the transfer: the system hands its
// pages out zeroed, and so in the cache, where plain stores beat streaming
// ones at every size.
void CopyFrameRows(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameRowsWith(PixelStores::Cached, frame, width, height, dst, dstStride);
}

bool ProcessorHas(ReorderForm form) {
    switch (form) {
    case ReorderForm::Avx512Vbmi:
        return ProcessorHasAvx512Vbmi();
#ifdef VX_PIXEL_COPY_SSE2
    case ReorderForm::Ssse3:
        return kHasSsse3;
    case ReorderForm::Sse2:
        return kHasSse2;
#else
    case ReorderForm::Ssse3:
    case ReorderForm::Sse2:
        return false;
#endif
    case ReorderForm::Words:
        return true;
    }
    return false;
}

void CopyFrameTopDownRgbAs(ReorderForm form, PixelStores stores, const uint8_t* frame, int width, int height,
                           uint8_t* dst, size_t dstStride) {
    const bool streaming = stores == PixelStores::Streaming;
    // Each case falls through to the next form where the processor lacks its own.
    switch (form) {
    case ReorderForm::Avx512Vbmi:
        if (ProcessorHasAvx512Vbmi()) {
            CopyTopDownRgbAvx512Vbmi(streaming, frame, width, height, dst, dstStride);
            return;
        }
        [[fallthrough]];
    case ReorderForm::Ssse3:
#ifdef VX_PIXEL_COPY_SSE2
        if (kHasSsse3) {
            CopyTopDownRgbSsse3(streaming, frame, width, height, dst, dstStride);
            return;
        }
#endif
        [[fallthrough]];
    case ReorderForm::Sse2:
#ifdef VX_PIXEL_COPY_SSE2
        if (kHasSse2) {
            CopyTopDownRgbSse2(streaming, frame, width, height, dst, dstStride);
            return;
        }
#endif
        [[fallthrough]];
    case ReorderForm::Words:
        CopyTopDownRgbWords(frame, width, height, dst, dstStride);
    }
}

void CopyFrameTopDownRgbWith(PixelStores stores, const uint8_t* frame, int width, int height, uint8_t* dst,
                             size_t dstStride) {
    CopyFrameTopDownRgbAs(ReorderForm::Avx512Vbmi, stores, frame, width, height, dst, dstStride);
}

void CopyFrameTopDownRgb(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameTopDownRgbWith(StoresForDestination(dstStride * static_cast<size_t>(height)), frame, width, height, dst,
                            dstStride);
}

void CopyFrameTopDownRgbScalar(const uint8_t* frame, int width, int height, uint8_t* dst, size_t dstStride) {
    CopyFrameTopDownRgbAs(ReorderForm::Words, PixelStores::Cached, frame, width, height, dst, dstStride);
}
