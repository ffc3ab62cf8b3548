// A frame copied into a transfer's destination in bands of rows, one band
// per part of the copy workers' run.
#include <algorithm>
#include <cstring>

#include "copy_workers.h"
#include "fill_frame.h"
#include "pixel_copy.h"

namespace {

// Below this a band costs more to hand to a worker than to copy.
constexpr size_t kLeastBandBytes = 128 * 1024;
// Several bands a thread, so that one slow to start leaves its share to the others.
constexpr int kBandsPerThread = 4;
// A thread for each this much of the destination, to the nearest: a worker's
// wake costs more than a smaller share of the page faults saves (1280 x 960
// measured faster over 4 threads than over 8).
constexpr size_t kBytesPerThread = 1024 * 1024;

struct BandCopy {
    const uint8_t* frame;
    int width;
    int height;
    const FrameDest* dest;
    PixelStores stores;
    int rowsPerBand;
};

int ThreadsFor(size_t destBytes, int poolThreads) {
    const size_t worth = (destBytes + kBytesPerThread / 2) / kBytesPerThread;
    return static_cast<int>(std::clamp<size_t>(worth, 1, static_cast<size_t>(poolThreads)));
}

void ZeroRowPadding(uint8_t* firstRow, int rows, size_t rowBytes, size_t stride) {
    if (stride == rowBytes) return;
    for (int row = 0; row < rows; ++row) memset(firstRow + row * stride + rowBytes, 0, stride - rowBytes);
}

// Frame rows [first, first + rows) go to the same rows of a bottom-up
// destination, or to the mirrored ones of a top-down one.
void CopyBand(void* context, int band) {
    const BandCopy& copy = *static_cast<const BandCopy*>(context);
    const int first = band * copy.rowsPerBand;
    const int rows = std::min(copy.rowsPerBand, copy.height - first);
    const size_t rowBytes = 3 * static_cast<size_t>(copy.width);
    const size_t stride = copy.dest->rowStride;
    const uint8_t* const from = copy.frame + first * rowBytes;
    if (copy.dest->order == FrameOrder::TopDownRgb) {
        uint8_t* const to = copy.dest->address + static_cast<size_t>(copy.height - first - rows) * stride;
        CopyFrameTopDownRgbWith(copy.stores, from, copy.width, rows, to, stride);
        ZeroRowPadding(to, rows, rowBytes, stride);
    } else {
        uint8_t* const to = copy.dest->address + static_cast<size_t>(first) * stride;
        CopyFrameRowsWith(copy.stores, from, copy.width, rows, to, stride);
        ZeroRowPadding(to, rows, rowBytes, stride);
    }
}

}  // namespace

void WriteFrame(const uint8_t* frame, int width, int height, const FrameDest& dest, CopyWorkers* workers) {
    const size_t destBytes = dest.rowStride * static_cast<size_t>(height);
    const int threads = workers != nullptr ? ThreadsFor(destBytes, workers->Threads()) : 1;
    const size_t mostBands = std::max<size_t>(1, destBytes / kLeastBandBytes);
    const int bands = static_cast<int>(std::min<size_t>({mostBands, static_cast<size_t>(threads) * kBandsPerThread,
                                                         static_cast<size_t>(height)}));
    const int rowsPerBand = (height + bands - 1) / bands;
    // The stores are chosen for the whole destination: it is the whole that
    // does or does not stay in the cache. A bitmap's block is always new (as
    // CopyFrameRows has it).
    const PixelStores stores =
        dest.order == FrameOrder::BottomUpBgr ? PixelStores::Cached : StoresForDestination(destBytes);
    BandCopy copy{frame, width, height, &dest, stores, rowsPerBand};
    const int parts = (height + rowsPerBand - 1) / rowsPerBand;
    if (workers == nullptr || parts == 1) {
        for (int band = 0; band < parts; ++band) CopyBand(&copy, band);
        return;
    }
    workers->Run(parts, CopyBand, &copy, threads);
}
