// The frame exchange between the capture thread and the transfers, natively
// against the fake camera.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "fake_camera.h"
#include "frames/frame_exchange.h"

namespace {

FrameHead Head(int width, int height) {
    FrameHead head = {};
    head.width = width;
    head.height = height;
    return head;
}

// A destination in the frame buffer's own order with room for `width` × `height`, filled with 0xEE.
struct Dest {
    Dest(int width, int height, int imageWidth = 0, int imageHeight = 0)
        : bytes(3 * static_cast<size_t>(width) * height, 0xEE),
          dest{bytes.data(), bytes.size(), 3 * static_cast<size_t>(width), FrameOrder::BottomUpBgr, imageWidth,
               imageHeight} {}
    bool AllAre(uint8_t value) const {
        for (uint8_t b : bytes)
            if (b != value) return false;
        return true;
    }
    std::vector<uint8_t> bytes;
    FrameDest dest;
};

// Processes a frame of one byte value into the work buffer and publishes it,
// as the capture thread does.
void PublishFilled(FrameExchange& exchange, int width, int height, uint8_t value) {
    memset(exchange.WorkBuffer(), value, 3 * static_cast<size_t>(width) * height);
    exchange.Publish(Head(width, height));
}

class FrameExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera = &InstallFakeCamera();
        ASSERT_TRUE(exchange.Allocate(8, 6));
    }
    void TearDown() override { RemoveFakeCamera(); }

    FakeCamera* camera = nullptr;
    FrameExchange exchange;
};

TEST_F(FrameExchangeTest, NothingToCopyBeforeTheFirstPublishedFrame) {
    Dest out(8, 6);
    EXPECT_FALSE(exchange.CopyLatest(out.dest));
    EXPECT_TRUE(out.AllAre(0xEE));
}

// The published frame is what a transfer copies, and what the capture thread
// writes next into its new work buffer is not, until it is published too.
TEST_F(FrameExchangeTest, CopiesThePublishedFrameNotTheOneInTheWorks) {
    uint8_t* const first = exchange.WorkBuffer();
    PublishFilled(exchange, 4, 3, 0x11);
    ASSERT_NE(exchange.WorkBuffer(), nullptr);
    EXPECT_NE(exchange.WorkBuffer(), first);
    memset(exchange.WorkBuffer(), 0x22, 3 * 4 * 3);

    Dest out(4, 3);
    ASSERT_TRUE(exchange.CopyLatest(out.dest));
    EXPECT_TRUE(out.AllAre(0x11));

    exchange.Publish(Head(4, 3));
    ASSERT_TRUE(exchange.CopyLatest(out.dest));
    EXPECT_TRUE(out.AllAre(0x22));
}

TEST_F(FrameExchangeTest, AFrameThatDoesNotFitTheDestinationIsNotCopied) {
    PublishFilled(exchange, 8, 6, 0x33);
    struct Case {
        const char* what;
        int width, height, imageWidth, imageHeight;
    };
    const Case cases[] = {
        {"too few rows", 8, 5, 0, 0},
        {"too narrow", 7, 6, 0, 0},
        {"room enough, but made for another image", 9, 7, 9, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dest out(c.width, c.height, c.imageWidth, c.imageHeight);
        EXPECT_FALSE(exchange.CopyLatest(out.dest));
        EXPECT_TRUE(out.AllAre(0xEE));
    }
}

TEST_F(FrameExchangeTest, FramesFitUpToTheLargestSizeAllocated) {
    EXPECT_TRUE(exchange.Fits(Head(8, 6)));
    EXPECT_TRUE(exchange.Fits(Head(1, 1)));
    EXPECT_FALSE(exchange.Fits(Head(9, 6)));
    EXPECT_FALSE(exchange.Fits(Head(8, 7)));
    EXPECT_FALSE(exchange.Fits(Head(0, 6)));
    EXPECT_FALSE(exchange.Fits(Head(8, -1)));
}

TEST_F(FrameExchangeTest, ReleasedOrReallocatedItHoldsNoImage) {
    PublishFilled(exchange, 4, 3, 0x44);
    ASSERT_TRUE(exchange.Allocate(16, 16));
    Dest out(4, 3);
    EXPECT_FALSE(exchange.CopyLatest(out.dest));
    PublishFilled(exchange, 4, 3, 0x45);
    exchange.Release();
    EXPECT_FALSE(exchange.HasFrameBuffer());
    EXPECT_EQ(exchange.WorkBuffer(), nullptr);
    EXPECT_FALSE(exchange.CopyLatest(out.dest));
}

// A transfer copying while the capture thread publishes sees whole frames
// only: every copy is of one frame's bytes and of that frame's size.
TEST_F(FrameExchangeTest, CopiesWhilePublishingAreWholeFrames) {
    constexpr int kFrames = 20000;
    std::atomic<bool> done{false};
    std::thread capture([&] {
        for (int i = 0; i < kFrames; ++i) PublishFilled(exchange, i % 2 ? 8 : 4, i % 2 ? 6 : 3, static_cast<uint8_t>(i));
        done.store(true);
    });
    int copies = 0;
    int torn = 0;
    std::vector<uint8_t> bytes(3 * 8 * 6);
    while (!done.load() || copies == 0) {
        std::fill(bytes.begin(), bytes.end(), 0xEE);
        const FrameDest dest{bytes.data(), bytes.size(), 3 * 8, FrameOrder::TopDownRgb};
        if (!exchange.CopyLatest(dest)) continue;
        ++copies;
        // A small frame fills the first 4 × 3 pixels' rows; the rest keeps 0xEE.
        const uint8_t value = bytes[0];
        const bool small = bytes[3 * 8 * 3] == 0xEE;
        for (int row = 0; row < (small ? 3 : 6); ++row)
            for (int x = 0; x < 3 * (small ? 4 : 8); ++x)
                if (bytes[row * 3 * 8 + x] != value) ++torn;
    }
    capture.join();
    EXPECT_GT(copies, 0);
    EXPECT_EQ(torn, 0);
}

// Before the first published frame a transfer fetches its own from the camera,
// with the capture thread paused meanwhile, and leaves it as the latest frame.
TEST_F(FrameExchangeTest, FetchesItsOwnFrameBeforeTheFirstWithCapturePaused) {
    camera->frameHead = Head(4, 3);
    camera->processedByte = 0x55;
    camera->overlayByte = 0x66;
    bool pausedDuringRequest = false;
    camera->onFrameRequest = [&] { pausedDuringRequest = exchange.CapturePaused(); };

    struct Case {
        bool overlay;
        uint8_t firstByte;
        int overlays;
    };
    for (const Case c : {Case{false, 0x55, 0}, Case{true, 0x66, 1}}) {
        SCOPED_TRACE(c.overlay ? "with overlay" : "without overlay");
        camera->overlays = 0;
        Dest out(4, 3);
        ASSERT_TRUE(CopyOrFetchFrame(exchange, LiveCapture{7, false, c.overlay}, out.dest));
        EXPECT_TRUE(pausedDuringRequest);
        EXPECT_FALSE(exchange.CapturePaused());
        EXPECT_EQ(out.bytes[0], c.firstByte);
        EXPECT_EQ(out.bytes[1], 0x55);
        EXPECT_EQ(camera->overlays, c.overlays);

        Dest again(4, 3);
        ASSERT_TRUE(exchange.CopyLatest(again.dest));
        EXPECT_EQ(again.bytes, out.bytes);
    }
    EXPECT_EQ(camera->framesHandedBack, camera->frameRequests);
}

TEST_F(FrameExchangeTest, AFetchThatFailsCopiesNothingAndResumesCapture) {
    struct Case {
        const char* what;
        int status;
        FrameHead head;
        int destWidth, destHeight;
    };
    const Case cases[] = {
        {"no frame in time", CAMERA_STATUS_TIMEOUT, Head(4, 3), 4, 3},
        {"frame beyond the largest size", 0, Head(9, 6), 9, 6},
        {"frame larger than the destination", 0, Head(8, 6), 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        camera->frameStatus = c.status;
        camera->frameHead = c.head;
        Dest out(c.destWidth, c.destHeight);
        EXPECT_FALSE(CopyOrFetchFrame(exchange, LiveCapture{7, false, false}, out.dest));
        EXPECT_TRUE(out.AllAre(0xEE));
        EXPECT_FALSE(exchange.CapturePaused());
        EXPECT_FALSE(exchange.CopyLatest(out.dest));
    }
    // Every frame the camera handed out went back to it.
    EXPECT_EQ(camera->framesHandedBack, 2);
}

TEST_F(FrameExchangeTest, AfterTheFirstPublishedFrameTheCameraIsNotAsked) {
    PublishFilled(exchange, 4, 3, 0x77);
    Dest out(4, 3);
    ASSERT_TRUE(CopyOrFetchFrame(exchange, LiveCapture{7, true, true}, out.dest));
    EXPECT_TRUE(out.AllAre(0x77));
    EXPECT_EQ(camera->frameRequests, 0);
}

}  // namespace

// Before the first frame, with the capture thread running, a transfer takes
// the thread's first processed frame instead of asking the camera for one of
// its own, which would wait for the frame after it.
TEST_F(FrameExchangeTest, WithTheCaptureRunningTheFirstTransferTakesItsFirstFrame) {
    std::thread capture([&] {
        PublishFilled(exchange, 4, 3, 0x42);
        exchange.NoteFrameHandled();
    });
    Dest out(4, 3);
    const bool copied = CopyOrFetchFrame(exchange, LiveCapture{7, false, true, true}, out.dest);
    capture.join();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(out.AllAre(0x42));
    EXPECT_EQ(camera->frameRequests, 0);
}

// A first frame the capture thread could not process leaves the transfer
// to fetch its own at once.
TEST_F(FrameExchangeTest, AFirstFrameLeftUnprocessedSendsTheTransferToTheCamera) {
    camera->frameHead = Head(4, 3);
    camera->processedByte = 0x31;
    std::thread capture([&] { exchange.NoteFrameHandled(); });
    Dest out(4, 3);
    const bool copied = CopyOrFetchFrame(exchange, LiveCapture{7, false, false, true}, out.dest);
    capture.join();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(out.AllAre(0x31));
    EXPECT_EQ(camera->frameRequests, 1);
}

// The next image of a series is never the frame the last one was: the
// transfer waits for the capture thread's next, and fails when none comes.
TEST_F(FrameExchangeTest, TheNextImageOfASeriesIsAFrameTheLastDidNotHave) {
    const LiveCapture running{7, true, false, true};
    PublishFilled(exchange, 4, 3, 0x11);
    Dest first(4, 3);
    ASSERT_TRUE(CopyOrFetchFrame(exchange, running, first.dest));
    EXPECT_TRUE(first.AllAre(0x11));

    exchange.RequireNewerImage();
    std::thread capture([&] { PublishFilled(exchange, 4, 3, 0x22); });
    Dest second(4, 3);
    const bool copied = CopyOrFetchFrame(exchange, running, second.dest);
    capture.join();
    ASSERT_TRUE(copied);
    EXPECT_TRUE(second.AllAre(0x22));
    EXPECT_EQ(camera->frameRequests, 0);

    // No frame comes after it: the same one is not handed out again.
    exchange.RequireNewerImage();
    Dest third(4, 3);
    EXPECT_FALSE(CopyOrFetchFrame(exchange, running, third.dest));
    EXPECT_TRUE(third.AllAre(0xEE));
}

// A new camera's buffers start without a first frame.
TEST_F(FrameExchangeTest, TheFirstFrameIsWaitedForAgainAfterTheBuffersAreMadeAnew) {
    exchange.NoteFrameHandled();
    EXPECT_TRUE(exchange.WaitForFirstFrame(0));
    ASSERT_TRUE(exchange.Allocate(8, 6));
    EXPECT_FALSE(exchange.WaitForFirstFrame(0));
}
