// One pending transfer, one image: the size the first request of a transfer
// read is the size every later request and every mechanism speaks of,
// whatever the camera's resolution does meanwhile, and a frame of another
// size fails the transfer rather than going out as the announced image.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frames/dib.h"
#include "source_fixture.h"
#include "temp_files.h"

namespace {

// The test parameter: each test below runs once for each way of delivering the image.
enum class Mechanism { Native, Memory, File };

// A failed memory transfer has begun: the application ends it from state 7.
TW_UINT32 StateAfterAFailure(Mechanism mechanism) {
    // A native or file transfer that fails leaves the source in state 6, where the request was
    // made.
    return mechanism == Mechanism::Memory ? kStateTransferring : kStateXferReady;
}

// What a transfer handed over. Check rc before the size: native and file fill the size only after
// TWRC_XFERDONE, while memory copies the record's columns and rows whatever the code.
struct Delivered {
    TW_UINT16 rc = 0;
    int width = 0;
    int height = 0;
};

class PendingImage : public SourceFixture, public ::testing::WithParamInterface<Mechanism> {
protected:
    // Runs the transfer of the current parameter and takes the size from the delivered image
    // itself, not from what the source announced.
    Delivered Transfer() {
        Delivered delivered;
        switch (GetParam()) {
            case Mechanism::Native: {
                TW_HANDLE bitmap = nullptr;
                delivered.rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
                if (delivered.rc != TWRC_XFERDONE) break;
                DibInfoHeader header;
                // The header is copied while the block is locked, because the application owns the
                // delivered bitmap and frees it right after.
                memcpy(&header, GlobalLock(bitmap), sizeof header);
                GlobalUnlock(bitmap);
                GlobalFree(bitmap);
                delivered.width = header.biWidth;
                delivered.height = header.biHeight;
                break;
            }
            case Mechanism::Memory: {
                // Room for the whole 1280 x 960 image at 3 bytes a pixel, 3686400 bytes, so one
                // call delivers every row and Rows equals the image height. A row of 3840 bytes is
                // a multiple of 4 and needs no padding.
                const SIZE_T bytes = 3 * 1280 * 960;
                HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
                TW_IMAGEMEMXFER xfer = {};
                // TWMF_HANDLE matches the movable block, which is passed as a handle and not as a
                // pointer; TWMF_APPOWNS leaves freeing it to the test.
                xfer.Memory.Flags = TWMF_APPOWNS | TWMF_HANDLE;
                xfer.Memory.Length = static_cast<TW_UINT32>(bytes);
                xfer.Memory.TheMem = block;
                delivered.rc = Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
                delivered.width = static_cast<int>(V(xfer.Columns));
                delivered.height = static_cast<int>(V(xfer.Rows));
                GlobalFree(xfer.Memory.TheMem);
                break;
            }
            case Mechanism::File: {
                const std::string path = TempFile("vx_pending_image.bmp");
                TW_SETUPFILEXFER setup = {};
                strcpy(setup.FileName, path.c_str());
                setup.Format = TWFF_BMP;
                // The file name must be set before the transfer, which takes no data of its own.
                // EXPECT is used because ASSERT cannot return from a function that has a result.
                EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
                delivered.rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
                const std::vector<uint8_t> file = ReadFileBytes(path);
                // A BMP starts with a 14-byte file header followed by the 40-byte info header, so
                // 54 bytes are needed before the size can be read at offset 14.
                if (delivered.rc == TWRC_XFERDONE && file.size() >= 54) {
                    DibInfoHeader header;
                    memcpy(&header, file.data() + 14, sizeof header);
                    delivered.width = header.biWidth;
                    delivered.height = header.biHeight;
                }
                // Removed after a failure too, so that no file is left for the next run to read.
                remove(path.c_str());
                break;
            }
        }
        return delivered;
    }
};

// The first image info request fixes 1280 x 960 for this transfer. The setup, the layout, a second
// info request and the transfer itself must all keep to it, until the transfer is ended.
TEST_P(PendingImage, EveryRequestSpeaksOfTheSizeTheFirstRead) {
    Enter(kStateXferReady, 9);
    camera->resolution.pairs[0] = {1280, 960};
    SetPatternFrame(fakeWindow(), 1280, 960);
    TW_IMAGEINFO info = {};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(V(info.ImageWidth), 1280);

    // The camera changes its resolution under the pending transfer.
    camera->resolution.pairs[0] = {320, 240};
    TW_SETUPMEMXFER setup = {};
    ASSERT_EQ(Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    // 3686400 bytes for the first size; the camera's new 320 x 240 would give 230400.
    EXPECT_EQ(V(setup.Preferred), 3u * 1280 * 960);
    TW_IMAGELAYOUT layout = {};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    EXPECT_EQ(V(layout.Frame.Right.Whole), 1280);
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(V(info.ImageLength), 960);

    // The frames are still of the announced size: that is the image delivered.
    const Delivered delivered = Transfer();
    EXPECT_EQ(delivered.rc, TWRC_XFERDONE);
    EXPECT_EQ(delivered.width, 1280);
    EXPECT_EQ(delivered.height, 960);

    // The next transfer is another image, of the camera's size then.
    TW_PENDINGXFERS pending = {};
    ASSERT_EQ(Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    // State 6 is set directly, so the check does not depend on the state that ending the transfer
    // leads to. Only the remembered size matters here, and it must be gone: the camera is read
    // again and gives 320 x 240.
    ChangeState(context(), kStateXferReady);
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(V(info.ImageWidth), 320);
    EXPECT_EQ(V(info.ImageLength), 240);
}

// Camera and frame change together to 640 x 480 and so agree with each other. Only a comparison
// with the size announced at first can show that this is the wrong image.
TEST_P(PendingImage, AFrameOfAnotherSizeFailsTheTransfer) {
    Enter(kStateXferReady, 9);
    camera->resolution.pairs[0] = {1280, 960};
    TW_IMAGEINFO info = {};
    ASSERT_EQ(Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    camera->resolution.pairs[0] = {640, 480};
    SetPatternFrame(fakeWindow(), 640, 480);
    const Delivered delivered = Transfer();
    EXPECT_EQ(delivered.rc, TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    // The state left behind differs by mechanism, as the application has to end a failed memory
    // transfer itself.
    EXPECT_EQ(context().state, StateAfterAFailure(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, PendingImage,
                         ::testing::Values(Mechanism::Native, Mechanism::Memory, Mechanism::File),
                         [](const ::testing::TestParamInfo<Mechanism>& info) {
                             // The names become part of the test names, where GoogleTest accepts
                             // only letters, digits and underscores and wants each one different.
                             return std::string(info.param == Mechanism::Native   ? "Native"
                                                : info.param == Mechanism::Memory ? "Memory"
                                                                                  : "File");
                         });

}  // namespace
