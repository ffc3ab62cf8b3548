// Every image request opens a camera that the hidden preview window has not
// opened yet, before it reads the camera, so that an application that enables
// without user interface and asks at once is served.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frames/frame_exchange.h"
#include "source_fixture.h"

namespace {

constexpr int kOpenedHandle = 7;

struct RequestCase {
    const char* name;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 rc;
};

const RequestCase kRequests[] = {
    {"ImageInfo", DG_IMAGE, DAT_IMAGEINFO, TWRC_SUCCESS},
    {"ImageLayout", DG_IMAGE, DAT_IMAGELAYOUT, TWRC_SUCCESS},
    {"SetupMemXfer", DG_CONTROL, DAT_SETUPMEMXFER, TWRC_SUCCESS},
    {"NativeXfer", DG_IMAGE, DAT_IMAGENATIVEXFER, TWRC_XFERDONE},
    {"MemoryXfer", DG_IMAGE, DAT_IMAGEMEMXFER, TWRC_XFERDONE},
    {"FileXfer", DG_IMAGE, DAT_IMAGEFILEXFER, TWRC_XFERDONE},
};

class PendingOpen : public SourceFixture, public ::testing::WithParamInterface<RequestCase> {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        Enter(kStateXferReady, -1);  // the window has not opened its camera yet
        window().handleAfterOpen = kOpenedHandle;
        camera->resolution.pairs[0] = {8, 4};
        SetPatternFrame(window(), 8, 4);
    }
    void TearDown() override {
        if (!filePath.empty()) remove(filePath.c_str());
        if (bitmap != nullptr) GlobalFree(bitmap);
        SourceFixture::TearDown();
    }
    FakePreviewWindow& window() { return fakeWindow(); }

    // The data each request takes, the memory transfer's buffer of the whole image.
    void* DataFor(TW_UINT16 dat) {
        switch (dat) {
            case DAT_IMAGENATIVEXFER: return &bitmap;
            case DAT_IMAGEMEMXFER:
                memoryXfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
                memoryXfer.Memory.Length = static_cast<TW_UINT32>(pixels.size());
                memoryXfer.Memory.TheMem = pixels.data();
                return &memoryXfer;
            case DAT_IMAGEFILEXFER: {
                filePath = std::string("vx_pending_open_") + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".bmp";
                strcpy(context().transferFile, filePath.c_str());
                return nullptr;
            }
            default: return record;
        }
    }

    uint8_t record[256] = {};
    TW_HANDLE bitmap = nullptr;
    TW_IMAGEMEMXFER memoryXfer = {};
    std::vector<uint8_t> pixels = std::vector<uint8_t>(8 * 4 * 3);
    std::string filePath;
};

TEST_P(PendingOpen, OpensTheCameraBeforeReadingIt) {
    const RequestCase& request = GetParam();
    EXPECT_EQ(Call(request.dg, request.dat, MSG_GET, DataFor(request.dat)), request.rc);
    EXPECT_EQ(window().openRequests, 1);
    EXPECT_EQ(camera->lastResolutionHandle, kOpenedHandle);
}

INSTANTIATE_TEST_SUITE_P(Requests, PendingOpen, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

// A camera the window could not open answers the image requests with why:
// held by another application, no memory for its frames, or not answering;
// applications of protocol 1.5 and older get TWCC_OPERATIONERROR, the
// latest code they know.
struct OpenFailureCase {
    const char* name;
    int libraryStatus;
    TW_UINT16 protocolMinor;  // of protocol 1.x
    TW_UINT16 condition;
};

const OpenFailureCase kOpenFailures[] = {
    {"InUse", -18, 9, TWCC_DENIED},
    {"InUseEarlyProtocol", -18, 5, TWCC_OPERATIONERROR},
    {"InitFailed", -7, 9, TWCC_CHECKDEVICEONLINE},
    {"InitFailedEarlyProtocol", -7, 5, TWCC_OPERATIONERROR},
    {"NoMemoryForItsFrames", kStatusNoFrameBuffer, 9, TWCC_LOWMEMORY},
    {"NoMemoryForItsFramesEarlyProtocol", kStatusNoFrameBuffer, 5, TWCC_LOWMEMORY},
    {"ALibrarysOwnMinusThree", -3, 9, TWCC_CHECKDEVICEONLINE},
};

using FailedOpen = PendingOpen;

TEST_P(FailedOpen, ReachesTheRequestsAnswer) {
    const RequestCase& request = GetParam();
    window().handleAfterOpen = -1;
    window().frame.clear();
    camera->resolutionStatus = -1;  // what the library says of a camera that is not open
    for (const OpenFailureCase& failure : kOpenFailures) {
        SCOPED_TRACE(failure.name);
        context().appIdentity.ProtocolMajor = 1;
        context().appIdentity.ProtocolMinor = failure.protocolMinor;
        window().failureAfterOpen = failure.libraryStatus;
        window().openFailure = 0;
        window().cameraHandle = -1;
        context().state = kStateXferReady;
        EXPECT_EQ(Call(request.dg, request.dat, MSG_GET, DataFor(request.dat)), TWRC_FAILURE);
        EXPECT_EQ(Condition(), failure.condition);
    }
}

// The image requests that fail when no camera can be read.
const RequestCase kCameraReads[] = {
    {"ImageInfo", DG_IMAGE, DAT_IMAGEINFO, TWRC_FAILURE},
    {"NativeXfer", DG_IMAGE, DAT_IMAGENATIVEXFER, TWRC_FAILURE},
    {"MemoryXfer", DG_IMAGE, DAT_IMAGEMEMXFER, TWRC_FAILURE},
    {"FileXfer", DG_IMAGE, DAT_IMAGEFILEXFER, TWRC_FAILURE},
};

INSTANTIATE_TEST_SUITE_P(Requests, FailedOpen, ::testing::ValuesIn(kCameraReads),
                         [](const ::testing::TestParamInfo<RequestCase>& info) { return info.param.name; });

}  // namespace
