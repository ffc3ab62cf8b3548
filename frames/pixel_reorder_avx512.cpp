#include "pixel_reorder_forms.h"

// Byte permutes across a whole 64-byte register reorder 64 pixels in three
// instructions and write them as three full, cache-line aligned stores, as
// many as a copy of the same bytes makes; the narrower forms write more
// stores than that or spend more steps per pixel, which is what kept them
// above a copy wherever the destination stays in the caches.

#if defined(__i386__) || defined(__x86_64__)

#include <cpuid.h>
#include <immintrin.h>

namespace {

#ifdef __i386__
// The 32-bit system passes a stack aligned to four bytes only.
#define VX_AVX512_FUNCTION __attribute__((target("avx512f,avx512bw,avx512vbmi"), force_align_arg_pointer))
#else
#define VX_AVX512_FUNCTION __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif
#define VX_AVX512_INLINE __attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline

// The register state the system must save for these instructions: SSE,
// AVX, the opmask registers and both halves of the 512-bit registers.
constexpr unsigned kAvx512State = 0xE6;

unsigned long long EnabledStates() {
    unsigned low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<unsigned long long>(high) << 32) | low;
}

bool Avx512VbmiUsable() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx) || (ecx & bit_OSXSAVE) == 0) return false;
    if ((EnabledStates() & kAvx512State) != kAvx512State) return false;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid_count(7, 0, eax, ebx, ecx, edx);
    return (ebx & bit_AVX512F) != 0 && (ebx & bit_AVX512BW) != 0 && (ecx & bit_AVX512VBMI) != 0;
}

// The source byte of output byte `out` in the same run of pixels: blue and red trade places.
constexpr int SourceOf(int out) { return out % 3 == 0 ? out + 2 : out % 3 == 2 ? out - 2 : out; }

// Output vector v of a 64-pixel block (192 bytes) takes its bytes from a
// 128-byte table of two loads starting at kTableStart[v], which holds every
// source byte of v; a permute's index picks from the pair.
constexpr int kTableStart[3] = {0, 32, 64};

struct PermuteIndexes {
    __m512i block[3];  // per output vector of a 64-pixel block
    __m512i run;       // within up to 21 pixels (63 bytes)
};

VX_AVX512_INLINE PermuteIndexes MakeIndexes() {
    alignas(64) uint8_t bytes[4][64];
    for (int i = 0; i < 64; ++i) {
        for (int v = 0; v < 3; ++v) bytes[v][i] = static_cast<uint8_t>(SourceOf(64 * v + i) - kTableStart[v]);
        bytes[3][i] = static_cast<uint8_t>(i < 63 ? SourceOf(i) : i);
    }
    PermuteIndexes indexes;
    for (int v = 0; v < 3; ++v) indexes.block[v] = _mm512_load_si512(bytes[v]);
    indexes.run = _mm512_load_si512(bytes[3]);
    return indexes;
}

// Up to 21 pixels through masked loads and stores, which neither read nor
// write a byte past the run's own: the ends of a row around the whole
// blocks, or a row too short for one.
VX_AVX512_INLINE void ReorderRun(const uint8_t* s, uint8_t* d, int pixels, __m512i index) {
    const __mmask64 bytes = (~0ULL) >> (64 - 3 * pixels);
    _mm512_mask_storeu_epi8(d, bytes, _mm512_maskz_permutexvar_epi8(bytes, index, _mm512_maskz_loadu_epi8(bytes, s)));
}

VX_AVX512_INLINE void ReorderRuns(const uint8_t* s, uint8_t* d, int pixels, __m512i index) {
    for (; pixels > 21; pixels -= 21, s += 63, d += 63) ReorderRun(s, d, 21, index);
    if (pixels > 0) ReorderRun(s, d, pixels, index);
}

enum class BlockStores { Unaligned, Aligned, Streaming };

// 64 pixels, 192 bytes.
template <BlockStores kStores>
VX_AVX512_INLINE void ReorderBlock(const uint8_t* s, uint8_t* d, const PermuteIndexes& indexes) {
    const __m512i a = _mm512_loadu_si512(s);
    const __m512i b = _mm512_loadu_si512(s + 64);
    const __m512i outA = _mm512_permutex2var_epi8(a, indexes.block[0], b);
    const __m512i outB = _mm512_permutex2var_epi8(_mm512_loadu_si512(s + kTableStart[1]), indexes.block[1],
                                                  _mm512_loadu_si512(s + kTableStart[1] + 64));
    const __m512i outC = _mm512_permutex2var_epi8(b, indexes.block[2], _mm512_loadu_si512(s + 128));
    if (kStores == BlockStores::Streaming) {
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d), outA);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d + 64), outB);
        _mm512_stream_si512(reinterpret_cast<__m512i*>(d + 128), outC);
    } else if (kStores == BlockStores::Aligned) {
        _mm512_store_si512(d, outA);
        _mm512_store_si512(d + 64, outB);
        _mm512_store_si512(d + 128, outC);
    } else {
        _mm512_storeu_si512(d, outA);
        _mm512_storeu_si512(d + 64, outB);
        _mm512_storeu_si512(d + 128, outC);
    }
}

// Three bytes a pixel reach a 64-byte boundary of the destination within 64
// pixels (43 is the inverse of 3 modulo 64): from there every store fills one
// cache line, which streaming stores require and plain ones are faster for.
int PixelsToLine(const uint8_t* d) {
    return static_cast<int>(((64 - (reinterpret_cast<uintptr_t>(d) & 63)) & 63) * 43 % 64);
}

// Around the cache: the pixels before the first line and after the last
// whole block by masked runs, as a plain store into a line that a streaming
// store then writes as well would cost that line's round trip.
VX_AVX512_INLINE void ReorderRowStreaming(const uint8_t* s, uint8_t* d, int width, const PermuteIndexes& indexes) {
    const int toLine = PixelsToLine(d);
    const int lead = toLine < width ? toLine : width;
    ReorderRuns(s, d, lead, indexes.run);
    s += 3 * lead, d += 3 * lead;
    int x = lead;
    for (; x + 64 <= width; x += 64, s += 192, d += 192) ReorderBlock<BlockStores::Streaming>(s, d, indexes);
    ReorderRuns(s, d, width - x, indexes.run);
}

// Through the cache: the pixels before the first line and after the last
// whole block as one unaligned block each, overlapping the aligned ones (the
// bytes written twice are the same), which costs less than masked runs.
VX_AVX512_INLINE void ReorderRowCached(const uint8_t* s, uint8_t* d, size_t dstStride, int width,
                                       const PermuteIndexes& indexes) {
    if (width < 64) {
        ReorderRuns(s, d, width, indexes.run);
        return;
    }
    const int lead = PixelsToLine(d);
    const size_t lastBlock = 3 * static_cast<size_t>(width - 64);
    ReorderBlock<BlockStores::Unaligned>(s, d, indexes);
    for (int x = lead; x + 64 <= width; x += 64) {
        const uint8_t* const from = s + 3 * static_cast<size_t>(x);
        uint8_t* const to = d + 3 * static_cast<size_t>(x);
        // The rows go to the destination backwards, which the processor's own
        // fetching ahead does not follow: the lines of the row written next
        // are fetched while this one is written, so that a destination that
        // has left the caches does not wait for each line as a plain store
        // reads it first.
        const char* const next = reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(to) - dstStride);
        _mm_prefetch(next, _MM_HINT_T0);
        _mm_prefetch(next + 64, _MM_HINT_T0);
        _mm_prefetch(next + 128, _MM_HINT_T0);
        ReorderBlock<BlockStores::Aligned>(from, to, indexes);
    }
    ReorderBlock<BlockStores::Unaligned>(s + lastBlock, d + lastBlock, indexes);
}

}  // namespace

bool ProcessorHasAvx512Vbmi() {
    static const bool usable = Avx512VbmiUsable();
    return usable;
}

VX_AVX512_FUNCTION void CopyTopDownRgbAvx512Vbmi(bool streaming, const uint8_t* frame, int width, int height,
                                                 uint8_t* dst, size_t dstStride) {
    const PermuteIndexes indexes = MakeIndexes();
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int row = 0; row < height; ++row) {
        const uint8_t* s = frame + row * rowBytes;
        uint8_t* d = dst + (static_cast<size_t>(height) - 1 - row) * dstStride;
        if (streaming)
            ReorderRowStreaming(s, d, width, indexes);
        else
            ReorderRowCached(s, d, dstStride, width, indexes);
    }
    // Streaming stores are weakly ordered: they must be done before the lock is left.
    if (streaming) _mm_sfence();
}

#else

bool ProcessorHasAvx512Vbmi() { return false; }

void CopyTopDownRgbAvx512Vbmi(bool, const uint8_t*, int, int, uint8_t*, size_t) {}

#endif
