// The copy workers and a frame's copy spread over them: every part runs once
// however many threads there are, and the spread copy writes what one pass
// over the whole frame writes, padding zeroed, and nothing else.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "frames/copy_workers.h"
#include "frames/fill_frame.h"
#include "frames/pixel_copy.h"

namespace {

TEST(CopyWorkers, RunsEveryPartOnceWhateverTheThreads) {
    for (const int threads : {1, 2, 3, 8}) {
        CopyWorkers workers(threads);
        EXPECT_GE(workers.Threads(), 1);
        EXPECT_LE(workers.Threads(), threads);
        // Whether or not every worker is up yet, the warm-up ends and leaves the pool as it was.
        workers.WarmUp();
        // Waking fewer workers than the pool has leaves the others asleep for
        // the next run, which must still find each of its parts run once.
        for (const int woken : {1, 2, threads}) {
            for (const int parts : {1, 2, 7, 64}) {
                // Back to back, so that a worker waking late for one run meets the next.
                for (int round = 0; round < 20; ++round) {
                    SCOPED_TRACE(::testing::Message() << threads << " threads, " << woken << " woken, " << parts
                                                      << " parts, round " << round);
                    std::vector<std::atomic<int>> runs(parts);
                    workers.Run(parts, [](void* context, int index) {
                        static_cast<std::atomic<int>*>(context)[index].fetch_add(1);
                    }, runs.data(), woken);
                    for (int i = 0; i < parts; ++i) ASSERT_EQ(runs[i].load(), 1) << "part " << i;
                }
            }
        }
    }
}

std::vector<uint8_t> Frame(int width, int height) {
    std::vector<uint8_t> frame(3 * static_cast<size_t>(width) * height);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<uint8_t>(i * 131 + 7 + (i >> 11));
    return frame;
}

// Row by row, pixel by pixel: what the destination must hold.
std::vector<uint8_t> Expected(const std::vector<uint8_t>& frame, int width, int height, FrameOrder order,
                              size_t stride) {
    std::vector<uint8_t> out(stride * height, 0);
    const size_t rowBytes = 3 * static_cast<size_t>(width);
    for (int row = 0; row < height; ++row) {
        const uint8_t* from = frame.data() + row * rowBytes;
        if (order == FrameOrder::BottomUpBgr) {
            std::copy(from, from + rowBytes, out.begin() + row * stride);
            continue;
        }
        uint8_t* to = out.data() + (height - 1 - row) * stride;
        for (int x = 0; x < width; ++x) {
            to[3 * x] = from[3 * x + 2];
            to[3 * x + 1] = from[3 * x + 1];
            to[3 * x + 2] = from[3 * x];
        }
    }
    return out;
}

struct SpreadCase {
    const char* what;
    int width;
    int height;
    FrameOrder order;
    size_t padding;  // bytes after each row
};

class SpreadCopy : public ::testing::TestWithParam<SpreadCase> {};

TEST_P(SpreadCopy, WritesWhatOnePassWritesWithThePaddingZeroed) {
    const SpreadCase& c = GetParam();
    const std::vector<uint8_t> frame = Frame(c.width, c.height);
    const size_t stride = 3 * static_cast<size_t>(c.width) + c.padding;
    constexpr size_t kGuard = 64;
    CopyWorkers workers(4);
    std::vector<uint8_t> block(stride * c.height + 2 * kGuard, 0xA5);
    const FrameDest dest{block.data() + kGuard, stride * c.height, stride, c.order, c.width, c.height};

    WriteFrame(frame.data(), c.width, c.height, dest, &workers);

    const std::vector<uint8_t> written(block.begin() + kGuard, block.end() - kGuard);
    const std::vector<uint8_t> expected = Expected(frame, c.width, c.height, c.order, stride);
    ASSERT_EQ(written.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(written[i], expected[i]) << "row " << i / stride << ", byte " << i % stride;
    for (size_t i = 0; i < kGuard; ++i) {
        ASSERT_EQ(block[i], 0xA5) << "byte " << kGuard - i << " before the image";
        ASSERT_EQ(block[block.size() - 1 - i], 0xA5) << "byte " << kGuard - i << " after the image";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, SpreadCopy,
    ::testing::Values(SpreadCase{"small bitmap, one band", 7, 5, FrameOrder::BottomUpBgr, 3},
                      SpreadCase{"bitmap without padding", 1280, 480, FrameOrder::BottomUpBgr, 0},
                      SpreadCase{"padded bitmap", 1278, 481, FrameOrder::BottomUpBgr, 2},
                      SpreadCase{"top-down, odd rows", 1281, 479, FrameOrder::TopDownRgb, 0},
                      SpreadCase{"top-down, small", 9, 3, FrameOrder::TopDownRgb, 0}),
    [](const ::testing::TestParamInfo<SpreadCase>& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

}  // namespace
