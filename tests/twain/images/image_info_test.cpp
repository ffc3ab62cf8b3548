// DAT_IMAGEINFO and DAT_IMAGELAYOUT describe the camera's current resolution.
#include <cstring>
#include <string>

#include "source_fixture.h"

namespace {

using ImageInfo = SourceFixture;

// A record with every byte 0x5A. A field the source skips cannot pass for a zero, and an untouched
// 32-bit ImageWidth reads 0x5A5A5A5A.
TW_IMAGEINFO Untouched() {
    TW_IMAGEINFO info;
    memset(&info, 0x5A, sizeof info);
    return info;
}

// Camera handle 4 differs from Enter's default of 5, which proves that the resolution is read
// through the preview window's own handle.
TEST_F(ImageInfo, DescribesA24BitRgbImageOfTheCurrentResolution) {
    Enter(kStateXferReady, 4);
    camera->resolution.pairs[0] = {1280, 960};
    TW_IMAGEINFO info = Untouched();
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(camera->lastResolutionHandle, 4);
    EXPECT_EQ(V(info.XResolution.Whole), 0);
    EXPECT_EQ(V(info.XResolution.Frac), 0);
    EXPECT_EQ(V(info.YResolution.Whole), 0);
    EXPECT_EQ(V(info.ImageWidth), 1280);
    EXPECT_EQ(V(info.ImageLength), 960);
    EXPECT_EQ(V(info.SamplesPerPixel), 3);
    // All eight entries are compared, so the last four must be written as zero and not left at the
    // fill.
    const TW_INT16 bits[8] = {8, 8, 8, 8, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(V(info.BitsPerSample[i]), bits[i]) << i;
    EXPECT_EQ(V(info.BitsPerPixel), 24);
    EXPECT_EQ(V(info.Planar), 0);
    EXPECT_EQ(V(info.PixelType), TWPT_RGB);
    EXPECT_EQ(V(info.Compression), 0);
}

// The three pairs of the camera's resolution record, and the image size the source must derive
// from them.
struct SizeCase {
    ResolutionPair pairs[3];
    int width;
    int height;
};

class SizeRule : public SourceFixture, public ::testing::WithParamInterface<SizeCase> {};

// The third pair wins when both its sides are positive, then the second on the same condition;
// otherwise the first is used.
TEST_P(SizeRule, PrefersTheThirdThenTheSecondPair) {
    Enter(kStateXferReady);
    for (int i = 0; i < 3; ++i) camera->resolution.pairs[i] = GetParam().pairs[i];
    TW_IMAGEINFO info = {};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(V(info.ImageWidth), GetParam().width);
    EXPECT_EQ(V(info.ImageLength), GetParam().height);
}

// One bad side rules out a whole pair. With 640 x 0 and 0 x 240 the size falls back to 1280 x 960,
// and with -1 x 240 in third place the second pair gives 640 x 480. Sides of different pairs are
// not mixed.
INSTANTIATE_TEST_SUITE_P(Pairs, SizeRule,
                         ::testing::Values(SizeCase{{{1280, 960}, {0, 0}, {0, 0}}, 1280, 960},
                                           SizeCase{{{1280, 960}, {640, 480}, {0, 0}}, 640, 480},
                                           SizeCase{{{1280, 960}, {640, 480}, {320, 240}}, 320, 240},
                                           SizeCase{{{1280, 960}, {640, 0}, {0, 240}}, 1280, 960},
                                           SizeCase{{{1280, 960}, {640, 480}, {-1, 240}}, 640, 480}));

// Image info is answered in state 6 only, so states 4, 5 and 7 are tried. The close ends each
// round, so the next Enter starts from a loaded source.
TEST_F(ImageInfo, OutsideStateSixIsASequenceError) {
    for (TW_UINT32 state : {kStateOpen, kStateEnabled, kStateTransferring}) {
        Enter(state);
        TW_IMAGEINFO info = Untouched();
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_SEQERROR);
        EXPECT_EQ(V(info.ImageWidth), 0x5A5A5A5A);
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    }
}

// The record is filled once and checked after both failures, so neither the refused MSG_SET nor
// the failed read may write to it.
TEST_F(ImageInfo, WrongMessageAndUnreadableResolution) {
    Enter(kStateXferReady);
    TW_IMAGEINFO info = Untouched();
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_SET, &info), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
    // A camera that no longer answers (removed, say): the device's own code.
    camera->resolutionStatus = -1;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(V(info.ImageWidth), 0x5A5A5A5A);
}

// A library that says a side that is not positive describes no image.
TEST_F(ImageInfo, ASideThatIsNotPositiveIsNoImage) {
    // Here the camera does answer, but with a useless size, hence TWCC_OPERATIONERROR and not the
    // TWCC_CHECKDEVICEONLINE of a failed read. Zero and negative values are tried for either side.
    const ResolutionPair sizes[] = {{-640, 480}, {640, 0}, {0, 0}, {640, -1}};
    for (const ResolutionPair& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        Enter(kStateXferReady);
        camera->resolution.pairs[0] = size;
        TW_IMAGEINFO info = Untouched();
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
        EXPECT_EQ(V(info.ImageWidth), 0x5A5A5A5A);
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    }
}

using ImageLayout = SourceFixture;

// The layout is given in states 5 to 7, unlike image info. The frame counts pixels whatever the
// unit: 2592 x 1944 gives Right 2592 and Bottom 1944, with Left and Top at 0.
TEST_F(ImageLayout, FrameIsTheWholeImageInPixelsInEveryState) {
    camera->resolution.pairs[0] = {2592, 1944};
    for (TW_UINT32 state : {kStateEnabled, kStateXferReady, kStateTransferring}) {
        Enter(state);
        for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}) {
            TW_IMAGELAYOUT layout;
            // Without the fill, the zeros expected below could come from the test's own record.
            memset(&layout, 0x33, sizeof layout);
            ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, msg, &layout), TWRC_SUCCESS);
            EXPECT_EQ(V(layout.Frame.Left.Whole), 0);
            EXPECT_EQ(V(layout.Frame.Top.Whole), 0);
            EXPECT_EQ(V(layout.Frame.Right.Whole), 2592);
            EXPECT_EQ(V(layout.Frame.Right.Frac), 0);
            EXPECT_EQ(V(layout.Frame.Bottom.Whole), 1944);
            EXPECT_EQ(V(layout.DocumentNumber), 0u);
            EXPECT_EQ(V(layout.PageNumber), 0u);
            EXPECT_EQ(V(layout.FrameNumber), 0u);
        }
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr), TWRC_SUCCESS);
    }
}

// MSG_SET and MSG_RESET report success but have no effect. The requested width of 100 is neither
// corrected in the caller's record nor remembered, and the next MSG_GET answers the camera's 640.
TEST_F(ImageLayout, SetChangesNothing) {
    Enter(kStateEnabled);
    camera->resolution.pairs[0] = {640, 480};
    TW_IMAGELAYOUT layout = {};
    layout.Frame.Right.Whole = 100;
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(V(layout.Frame.Right.Whole), 100);
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, &layout), TWRC_SUCCESS);
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(V(layout.Frame.Right.Whole), 640);
}

// With no preview window there is no camera to ask, which gives TWCC_NODS.
TEST_F(ImageLayout, BeforeTheCameraIsOpenAndOtherMessages) {
    Enter(kStateOpen);  // no preview window, no camera
    TW_IMAGELAYOUT layout = {};
    EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_NODS);
    // These are sent in the same state without a camera, yet get TWCC_BADPROTOCOL: an unsupported
    // message is reported as such ahead of the missing camera.
    for (TW_UINT16 msg : {MSG_GETFIRST, MSG_GETNEXT, MSG_QUERYSUPPORT}) {
        EXPECT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, msg, &layout), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_BADPROTOCOL);
    }
}

}  // namespace
