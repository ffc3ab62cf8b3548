// Images acquired through wine's own Data Source Manager with the camera
// library stand-in, the way an application without user interface acquires:
// enable, then the image triplets at once, with no time for the source to
// settle. Each mechanism must hand over the frame current at that moment in
// its own layout, and a transfer that cannot deliver must leave the session
// where the application can go on.
#include <windows.h>

#include <cstdio>
#include <string>
#include <tuple>

#include "camera/camera_records.h"
#include "capabilities.h"
#include "dib_reading.h"
#include "image_transfer.h"
#include "manager_fixture.h"
#include "resources/resource_ids.h"
#include "stand_in.h"

namespace {

constexpr DWORD kAnnounceTimeoutMs = 10000;
constexpr DWORD kFramesTimeoutMs = 5000;
// Long enough for a frame the camera was painting when it stalled to pass
// through the capture thread.
constexpr DWORD kInFlightFrameMs = 300;
// At 30 frames per second the capture thread's newest frame is a frame or
// two behind the camera; half a second leaves room for a busy machine
// stalling the process, and still tells a current frame from an old one.
constexpr uint32_t kRecentFrames = 15;

struct FrameSize {
    int width;
    int height;
};

// The camera's two resolutions: rows of 3834 and 954 bytes, so every bitmap
// row carries two bytes of padding.
constexpr FrameSize kLarge = {1278, 960};
constexpr FrameSize kSmall = {318, 240};
constexpr int kSmallResolutionIndex = 1;
const char kTwoResolutions[] = "resolution = 1278x960\nresolution = 318x240\n";

std::string OneCamera(const std::string& resolutionLines) {
    return std::string("[camera]\nserial = VX-XFER-1\nfriendly = ") + kDefaultCameraName +
           "\nframe_rate = 30\n" + resolutionLines;
}

// How the application asks for the image; memory transfers also say how
// many bytes the application's block lacks for the whole image.
struct TransferCase {
    const char* name;
    TransferMechanism mechanism;
    TW_UINT32 bufferShortBy;
};

void PrintTo(const TransferCase& c, std::ostream* out) { *out << c.name; }

constexpr TransferCase kNative = {"Native", TransferMechanism::Native, 0};
constexpr TransferCase kMemoryExact = {"MemoryExactBuffer", TransferMechanism::Memory, 0};
constexpr TransferCase kMemoryShort = {"MemoryBufferOneByteShort", TransferMechanism::Memory, 1};
constexpr TransferCase kFile = {"File", TransferMechanism::File, 0};

// What one transfer triplet answered and handed over.
struct Outcome {
    TW_UINT16 rc = TWRC_FAILURE;
    TW_UINT16 condition = TWCC_SUCCESS;  // DAT_STATUS right after the triplet
    // The image was read and the form of what came with it checked.
    ::testing::AssertionResult delivered = ::testing::AssertionFailure() << "nothing delivered";
    DeliveredImage image;
    // The camera's produced-frame count right before and right after.
    uint32_t producedBefore = 0;
    uint32_t producedAfter = 0;
};

std::string Described(const Outcome& outcome) {
    return "return " + std::to_string(outcome.rc) + ", condition " + std::to_string(outcome.condition);
}

enum class CaptureWay {
    Command,      // the Capture command, delivered to the window directly
    ButtonClick,  // the shown window's Capture button clicked
    EnterKey,     // Enter pressed, reaching the window through MSG_PROCESSEVENT
};

bool IsPreviewWindow(HWND dialog) { return GetDlgItem(dialog, IDC_CAPTURE) != nullptr; }

// A copy past the end of a block breaks the heap's own records of the next one.
bool HeapsAreIntact() {
    HANDLE heaps[64];
    const DWORD count = GetProcessHeaps(64, heaps);
    for (DWORD i = 0; i < count && i < 64; ++i)
        if (!HeapValidate(heaps[i], 0, nullptr)) return false;
    return true;
}

// The stand-in's settings window that the preview window's camera owns.
struct SettingsSearch {
    HWND owner;
    HWND found;
};

BOOL CALLBACK FindSettings(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<SettingsSearch*>(param);
    if (GetWindow(window, GW_OWNER) != search->owner || GetDlgItem(window, kSettingsTabId) == nullptr) return TRUE;
    search->found = window;
    return FALSE;
}

using PfnGetFrameStatistic = int(__stdcall*)(int handle, FrameStatistic* statistic);
using PfnGetImageResolution = int(__stdcall*)(int handle, ImageResolution* resolution);

template <typename Pfn>
Pfn StandInEntry(const char* name) {
    return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("VXCAMSDK.dll"), name)));
}

// The source opened through the manager, with one camera of two resolutions;
// the source's camera has handle 1 (the library is reset for every test).
class ManagerTransfer : public ManagerTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ManagerTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(OpenOurSource());
        ASSERT_TRUE(LoadedStandIn(api)) << "the source has not loaded the stand-in library";
        frameStatistic = StandInEntry<PfnGetFrameStatistic>("CameraGetFrameStatistic");
        imageResolution = StandInEntry<PfnGetImageResolution>("CameraGetImageResolution");
        ASSERT_NE(frameStatistic, nullptr);
        ASSERT_NE(imageResolution, nullptr);
        ASSERT_NO_FATAL_FAILURE(Configure(kTwoResolutions));
    }

    void TearDown() override {
        if (session.enabled()) session.Disable();
        if (session.sourceOpen()) session.CloseSource();
        if (api.reset != nullptr) api.reset();  // the library's own cameras again
        ManagerTest::TearDown();
    }

    void Configure(const std::string& resolutionLines) {
        ASSERT_EQ(api.reset(), 0);
        ASSERT_EQ(api.configure(OneCamera(resolutionLines).c_str()), 0);
    }

    // The announcement of the enabling, or of a capture, collected from the manager.
    void ExpectTransferReady() { ASSERT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY); }

    uint32_t Produced() {
        FrameStatistic counters = {};
        return frameStatistic(kCamera, &counters) == 0 ? static_cast<uint32_t>(counters.total) : 0;
    }
    int Displayed() { return api.callCount("CameraDisplayRGB24"); }

    // Runs the session's messages until the capture thread has shown `frames` more frames.
    void WaitForFrames(int frames) {
        const int target = Displayed() + frames;
        ASSERT_TRUE(session.PumpMessages(kFramesTimeoutMs, [&] { return Displayed() >= target; }))
            << "the preview showed no new frames";
    }

    // The TWAIN state as the application can tell it without changing it: 6
    // while the image information is not refused for the state, 7 while the
    // memory setup is (a transfer is under way), otherwise 5 (or lower).
    int ProbedState() {
        TW_IMAGEINFO info = {};
        if (session.CallSource(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS ||
            session.SourceCondition() != TWCC_SEQERROR)
            return 6;
        TW_SETUPMEMXFER setup = {};
        if (session.CallSource(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS &&
            session.SourceCondition() == TWCC_SEQERROR)
            return 7;
        return 5;
    }

    FrameSize ImageInfoSize() {
        TW_IMAGEINFO info = {};
        EXPECT_EQ(session.Source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS) << session.lastError();
        return {static_cast<int>(info.ImageWidth), static_cast<int>(info.ImageLength)};
    }

    // DAT_PENDINGXFERS / MSG_ENDXFER after a transfer: `left` images of a
    // series still to come, or nothing left pending.
    void EndTransfer(int left = 0) {
        TW_PENDINGXFERS pending = {};
        pending.Count = 7;
        ASSERT_EQ(session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS)
            << session.lastError();
        EXPECT_EQ(V(pending.Count), left);
    }

    // Asks for the next image through the preview window; the source announces it.
    void Capture(CaptureWay way) {
        HWND preview = FindPreviewWindow();
        ASSERT_NE(preview, nullptr);
        HWND button = GetDlgItem(preview, IDC_CAPTURE);
        ASSERT_NE(button, nullptr);
        switch (way) {
            case CaptureWay::Command:
                SendMessageA(preview, WM_COMMAND, MAKEWPARAM(IDC_CAPTURE, BN_CLICKED), reinterpret_cast<LPARAM>(button));
                break;
            case CaptureWay::ButtonClick:
                ASSERT_TRUE(IsWindowEnabled(button)) << "the Capture button is disabled";
                SendMessageA(button, BM_CLICK, 0, 0);
                break;
            case CaptureWay::EnterKey:
                PostMessageA(preview, WM_KEYDOWN, VK_RETURN, 0);
                PostMessageA(preview, WM_KEYUP, VK_RETURN, 0);
                break;
        }
        ASSERT_NO_FATAL_FAILURE(ExpectTransferReady());
    }

    // One transfer triplet as `how` says; the block, bitmap or file it hands
    // over is read and released. `expected` is the image size the application
    // plans for (the memory block is sized by it).
    Outcome Transfer(const TransferCase& how, FrameSize expected) {
        Outcome outcome;
        switch (how.mechanism) {
            case TransferMechanism::Native: TransferNative(&outcome); break;
            case TransferMechanism::Memory: TransferMemory(expected, how.bufferShortBy, &outcome); break;
            case TransferMechanism::File: TransferFile(&outcome); break;
        }
        return outcome;
    }

    // The delivered image is the stand-in's pattern at `expected` size, in the
    // layout of its mechanism, from a frame the camera produced just before or
    // during the transfer; its sequence number goes to `sequence`.
    void ExpectRecentFrame(const Outcome& outcome, FrameSize expected, uint32_t* sequence = nullptr) {
        ASSERT_EQ(outcome.rc, TWRC_XFERDONE) << Described(outcome);
        ASSERT_TRUE(outcome.delivered);
        const DeliveredImage& image = outcome.image;
        EXPECT_EQ(image.width, expected.width);
        EXPECT_EQ(image.height, expected.height);
        EXPECT_TRUE(image.PaddingIsZero());
        const test_pattern::Reading reading = image.Read();
        ASSERT_TRUE(reading.valid) << "no test pattern in the image";
        EXPECT_TRUE(reading.rowsInOrder);
        EXPECT_TRUE(reading.channelsInOrder);
        EXPECT_LE(reading.sequence, outcome.producedAfter);
        EXPECT_GE(reading.sequence + kRecentFrames, outcome.producedBefore);
        if (sequence != nullptr) *sequence = reading.sequence;
    }

    void ExpectRefused(const Outcome& outcome, TW_UINT16 condition, int state) {
        EXPECT_EQ(outcome.rc, TWRC_FAILURE) << Described(outcome);
        EXPECT_EQ(outcome.condition, condition) << Described(outcome);
        EXPECT_EQ(ProbedState(), state);
    }

    // Selects a resolution in the stand-in's settings window as a user would.
    void SelectResolution(int index, FrameSize size) {
        SettingsSearch search = {FindPreviewWindow(), nullptr};
        ASSERT_NE(search.owner, nullptr);
        EnumThreadWindows(GetCurrentThreadId(), FindSettings, reinterpret_cast<LPARAM>(&search));
        ASSERT_NE(search.found, nullptr) << "the camera's settings window is missing";
        HWND panel = GetDlgItem(GetDlgItem(search.found, kSettingsTabId), SettingsPanelId(5));
        HWND list = GetDlgItem(panel, kResolutionListId);
        ASSERT_NE(list, nullptr);
        SendMessageA(list, LB_SETCURSEL, index, 0);
        SendMessageA(panel, WM_COMMAND, MAKEWPARAM(kResolutionListId, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        ImageResolution resolution = {};
        ASSERT_EQ(imageResolution(kCamera, &resolution), 0);
        ASSERT_EQ(resolution.pairs[0].width, size.width);
        ASSERT_EQ(resolution.pairs[0].height, size.height);
    }

    static constexpr int kCamera = 1;
    SimCamTestApi api;
    PfnGetFrameStatistic frameStatistic = nullptr;
    PfnGetImageResolution imageResolution = nullptr;

private:
    void TransferNative(Outcome* outcome) {
        TW_HANDLE bitmap = nullptr;
        outcome->producedBefore = Produced();
        outcome->rc = session.CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
        outcome->producedAfter = Produced();
        outcome->condition = session.SourceCondition();
        if (outcome->rc != TWRC_XFERDONE) {
            if (bitmap != nullptr) outcome->delivered = ::testing::AssertionFailure() << "a handle came with a failure";
            return;
        }
        const auto* bytes = bitmap != nullptr ? static_cast<const uint8_t*>(GlobalLock(bitmap)) : nullptr;
        if (bytes == nullptr) {
            outcome->delivered = ::testing::AssertionFailure() << "the bitmap handle cannot be locked";
        } else {
            outcome->delivered = ReadPackedDib(bytes, GlobalSize(bitmap), &outcome->image);
            GlobalUnlock(bitmap);
        }
        if (bitmap != nullptr) GlobalFree(bitmap);
    }

    void TransferMemory(FrameSize expected, TW_UINT32 shortBy, Outcome* outcome) {
        const TW_UINT32 rowBytes = 3u * static_cast<TW_UINT32>(expected.width);
        const TW_UINT32 imageBytes = rowBytes * static_cast<TW_UINT32>(expected.height);
        const TW_UINT32 length = imageBytes - shortBy;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, length);
        void* address = block != nullptr ? GlobalLock(block) : nullptr;
        if (address == nullptr) {
            if (block != nullptr) GlobalFree(block);
            outcome->delivered = ::testing::AssertionFailure() << "no memory for the application's block";
            return;
        }
        TW_IMAGEMEMXFER xfer;
        xfer.Compression = 0xFFFF;
        xfer.BytesPerRow = xfer.Columns = xfer.Rows = xfer.XOffset = xfer.YOffset = xfer.BytesWritten = 0xFFFFFFFF;
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = length;
        xfer.Memory.TheMem = address;
        outcome->producedBefore = Produced();
        outcome->rc = session.CallSource(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        outcome->producedAfter = Produced();
        outcome->condition = session.SourceCondition();

        // Whatever the result, the block the record names now is the application's.
        void* const handedBack = xfer.Memory.TheMem;
        HGLOBAL owned = handedBack != nullptr ? GlobalHandle(handedBack) : nullptr;
        if (outcome->rc == TWRC_XFERDONE) {
            outcome->delivered = CheckMemoryRecord(xfer, expected, address, length, owned);
            if (outcome->delivered) {
                DeliveredImage& image = outcome->image;
                image.width = expected.width;
                image.height = expected.height;
                image.rowStride = rowBytes;
                image.layout = test_pattern::Layout::RgbTopDown;
                const auto* bytes = static_cast<const uint8_t*>(handedBack);
                image.pixels.assign(bytes, bytes + imageBytes);
            }
        }
        if (owned != nullptr) {
            GlobalUnlock(owned);
            GlobalFree(owned);
        }
    }

    static ::testing::AssertionResult CheckMemoryRecord(const TW_IMAGEMEMXFER& xfer, FrameSize expected,
                                                        const void* address, TW_UINT32 length, HGLOBAL owned) {
        const TW_UINT32 rowBytes = 3u * static_cast<TW_UINT32>(expected.width);
        const TW_UINT32 imageBytes = rowBytes * static_cast<TW_UINT32>(expected.height);
        if (xfer.Compression != 0 || xfer.BytesPerRow != rowBytes ||
            xfer.Columns != static_cast<TW_UINT32>(expected.width) ||
            xfer.Rows != static_cast<TW_UINT32>(expected.height) || xfer.XOffset != 0 || xfer.YOffset != 0 ||
            xfer.BytesWritten != imageBytes)
            return ::testing::AssertionFailure()
                   << "compression " << xfer.Compression << ", " << xfer.Rows << " rows of " << xfer.Columns
                   << " pixels in " << xfer.BytesPerRow << " bytes at " << xfer.XOffset << ", " << xfer.YOffset
                   << ", " << xfer.BytesWritten << " bytes written";
        if (length >= imageBytes) {
            if (xfer.Memory.TheMem != address || xfer.Memory.Length != length)
                return ::testing::AssertionFailure() << "a block large enough was replaced";
            return ::testing::AssertionSuccess();
        }
        if (xfer.Memory.Length != imageBytes)
            return ::testing::AssertionFailure() << "the enlarged block is reported as " << xfer.Memory.Length
                                                 << " bytes";
        if (owned == nullptr || GlobalSize(owned) < imageBytes)
            return ::testing::AssertionFailure() << "the enlarged block is no global block of " << imageBytes
                                                 << " bytes";
        return ::testing::AssertionSuccess();
    }

    void TransferFile(Outcome* outcome) {
        const std::string path = TempImagePath("manager-transfer.bmp");
        TW_SETUPFILEXFER setup = {};
        SetTwainText(setup.FileName, path);
        setup.Format = TWFF_BMP;
        if (session.Source(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup) != TWRC_SUCCESS) {
            outcome->delivered = ::testing::AssertionFailure() << session.lastError();
            return;
        }
        outcome->producedBefore = Produced();
        outcome->rc = session.CallSource(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
        outcome->producedAfter = Produced();
        outcome->condition = session.SourceCondition();
        if (outcome->rc == TWRC_XFERDONE) outcome->delivered = ReadBmpFile(path, &outcome->image);
        DeleteFileA(path.c_str());
    }
};

// Every mechanism, and the memory transfer with a block of the whole image
// and with one a byte short of it.
class MechanismTransfer : public ManagerTransfer, public ::testing::WithParamInterface<TransferCase> {};

// Without the user interface an application asks for more than one image
// with CAP_XFERCOUNT: the second of the series is a new frame, transferred in
// state 6 without another announcement.
TEST_P(MechanismTransfer, DeliversTheCurrentFrameAndANewOneAsTheSecondOfASeries) {
    ASSERT_TRUE(SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, 2)) << session.lastError();
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    const FrameSize info = ImageInfoSize();
    EXPECT_EQ(info.width, kLarge.width);
    EXPECT_EQ(info.height, kLarge.height);
    uint32_t first = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectRecentFrame(Transfer(GetParam(), kLarge), kLarge, &first));
    EXPECT_EQ(ProbedState(), 7);
    ASSERT_NO_FATAL_FAILURE(EndTransfer(1));
    EXPECT_EQ(ProbedState(), 6);
    // The enabling announced the series at once; the manager hands it on now.
    ASSERT_NO_FATAL_FAILURE(ExpectTransferReady());

    uint32_t second = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectRecentFrame(Transfer(GetParam(), kLarge), kLarge, &second));
    EXPECT_GT(second, first);
    ASSERT_NO_FATAL_FAILURE(EndTransfer(0));
    EXPECT_EQ(ProbedState(), 5);
    // A second announcement that should not come: the loop runs on a while to let it show.
    EXPECT_EQ(session.WaitForSourceMessage(200), MSG_NULL);
}

// The enabling opens the camera, and the transfer comes right after it,
// before the capture loop has handled a frame: it waits for one.
TEST_P(MechanismTransfer, BeforeTheFirstFrameWaitsForOne) {
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    ASSERT_EQ(api.callCount("CameraInit"), 1) << "the enabling did not open the camera";
    ASSERT_NO_FATAL_FAILURE(ExpectRecentFrame(Transfer(GetParam(), kLarge), kLarge));
    EXPECT_EQ(api.callCount("CameraInit"), 1);
    ASSERT_NO_FATAL_FAILURE(ExpectTransferReady());
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, MechanismTransfer,
                         ::testing::Values(kNative, kMemoryExact, kMemoryShort, kFile),
                         [](const ::testing::TestParamInfo<TransferCase>& info) {
                             return std::string(info.param.name);
                         });

// Where binning or a region of interest makes the frames smaller than the
// resolution's size, the image information and every transfer's image still
// agree: the size the camera reports for its frames.
struct SizeCase {
    const char* name;
    const char* resolution;
    FrameSize image;
};

void PrintTo(const SizeCase& c, std::ostream* out) { *out << c.resolution; }

const SizeCase kSizeCases[] = {SizeCase{"Plain", "1278x960", {1278, 960}},
                               SizeCase{"Binned", "1280x960 binning 638x480", {638, 480}},
                               SizeCase{"RegionOfInterest", "1280x960 roi 398x300", {398, 300}}};

class ImageSize : public ManagerTransfer,
                  public ::testing::WithParamInterface<std::tuple<SizeCase, TransferCase>> {};

TEST_P(ImageSize, InformationAndTheTransferredImageAgree) {
    const SizeCase& size = std::get<0>(GetParam());
    ASSERT_NO_FATAL_FAILURE(Configure(std::string("resolution = ") + size.resolution + "\n"));
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    const FrameSize info = ImageInfoSize();
    EXPECT_EQ(info.width, size.image.width);
    EXPECT_EQ(info.height, size.image.height);
    ASSERT_NO_FATAL_FAILURE(ExpectRecentFrame(Transfer(std::get<1>(GetParam()), info), info));
}

INSTANTIATE_TEST_SUITE_P(Resolutions, ImageSize,
                         ::testing::Combine(::testing::ValuesIn(kSizeCases),
                                            ::testing::Values(kNative, kMemoryExact, kFile)),
                         [](const ::testing::TestParamInfo<std::tuple<SizeCase, TransferCase>>& info) {
                             return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

// A camera that sends frames of a region of interest but reports only the
// resolution's size: no frame is the image the information describes, so
// every transfer fails as for a frame of another resolution, and the session
// stays where the application can go on.
class UnreportedReducedSize : public ManagerTransfer, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(UnreportedReducedSize, FailsEveryTransferWithAnOperationError) {
    ASSERT_NO_FATAL_FAILURE(Configure("resolution = 1280x960 roi 398x300\nreport_size_only = on\n"));
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    const FrameSize info = ImageInfoSize();
    EXPECT_EQ(info.width, 1280);
    EXPECT_EQ(info.height, 960);
    const Outcome outcome = Transfer(GetParam(), info);
    EXPECT_EQ(outcome.rc, TWRC_FAILURE) << Described(outcome);
    EXPECT_EQ(outcome.condition, TWCC_OPERATIONERROR) << Described(outcome);
    // The memory transfer has begun (state 7); the others leave the transfer pending (state 6).
    EXPECT_EQ(ProbedState(), GetParam().mechanism == TransferMechanism::Memory ? 7 : 6);
}

INSTANTIATE_TEST_SUITE_P(Mechanisms, UnreportedReducedSize, ::testing::Values(kNative, kMemoryExact, kFile),
                         [](const ::testing::TestParamInfo<TransferCase>& info) {
                             return std::string(info.param.name);
                         });

// The camera goes away while the source waits for the application's transfer.
enum class CameraLoss {
    Unplugged,      // the device is removed from the bus
    PreviewClosed,  // the preview window's close sequence closed it
};

class LostCamera : public ManagerTransfer, public ::testing::WithParamInterface<CameraLoss> {
protected:
    // A transfer ready: without the user interface from the enabling, with
    // it, for a preview to close, from the user's Capture.
    void EnableForOneImage() {
        if (GetParam() == CameraLoss::Unplugged) {
            ASSERT_TRUE(session.Enable(false)) << session.lastError();
            ASSERT_NO_FATAL_FAILURE(ExpectTransferReady());
            ASSERT_NO_FATAL_FAILURE(WaitForFrames(2));
            return;
        }
        dialogs.Expect(IsPreviewWindow);
        ASSERT_TRUE(session.Enable(true)) << session.lastError();
        ASSERT_NO_FATAL_FAILURE(WaitForFrames(2));
        ASSERT_NO_FATAL_FAILURE(Capture(CaptureWay::Command));
    }
    void LoseCamera() {
        if (GetParam() == CameraLoss::Unplugged) {
            ASSERT_EQ(api.setFault(0, "remove_after = 0"), 0);
            ImageResolution resolution = {};
            ASSERT_TRUE(session.PumpMessages(kFramesTimeoutMs,
                                             [&] { return imageResolution(kCamera, &resolution) != 0; }))
                << "the camera is still there";
        } else {
            HWND preview = FindPreviewWindow();
            ASSERT_NE(preview, nullptr);
            SendMessageA(preview, WM_CLOSE, 0, 0);
            ASSERT_GE(api.callCount("CameraUnInit"), 1) << "the close left the camera open";
        }
    }
};

TEST_P(LostCamera, NativeTransferFailsAndKeepsTheTransferReady) {
    ASSERT_NO_FATAL_FAILURE(EnableForOneImage());
    ASSERT_NO_FATAL_FAILURE(LoseCamera());
    // A camera gone from the bus is the device's matter; one the source closed is no camera at all.
    const TW_UINT16 condition = GetParam() == CameraLoss::Unplugged ? TWCC_CHECKDEVICEONLINE : TWCC_OPERATIONERROR;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        ExpectRefused(Transfer(kNative, kLarge), condition, 6);
    }
    TW_PENDINGXFERS pending = {};
    pending.Count = 7;
    EXPECT_EQ(session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS)
        << session.lastError();
    EXPECT_EQ(V(pending.Count), 0);
    EXPECT_EQ(ProbedState(), 5);
}

INSTANTIATE_TEST_SUITE_P(Losses, LostCamera, ::testing::Values(CameraLoss::Unplugged, CameraLoss::PreviewClosed),
                         [](const ::testing::TestParamInfo<CameraLoss>& info) {
                             return std::string(info.param == CameraLoss::Unplugged ? "Unplugged" : "PreviewClosed");
                         });

// The resolution changes, as the user chooses it in the camera's settings
// window, while no frame comes: the image described is of the new size, the
// newest frame of the old one, larger or smaller. Neither is the image, so
// the transfer fails until frames of the new size come.
struct ResolutionChange {
    TransferCase transfer;
    bool grows;
    TW_UINT16 condition;
    int state;
};

void PrintTo(const ResolutionChange& c, std::ostream* out) {
    *out << c.transfer.name << (c.grows ? " to a larger size" : " to a smaller size");
}

constexpr int kLargeResolutionIndex = 0;

class ChangedResolution : public ManagerTransfer, public ::testing::WithParamInterface<ResolutionChange> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ManagerTransfer::SetUp());
        dialogs.Expect(IsPreviewWindow);
    }
};

TEST_P(ChangedResolution, FrameOfTheOldSizeIsRefusedUntilFramesOfTheNewSizeCome) {
    const ResolutionChange& change = GetParam();
    const FrameSize to = change.grows ? kLarge : kSmall;
    ASSERT_TRUE(session.Enable(true)) << session.lastError();
    ASSERT_NO_FATAL_FAILURE(WaitForFrames(2));
    // The user opens the camera's settings at its resolution page, and captures.
    HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
    SendMessageA(preview, WM_COMMAND, MAKEWPARAM(IDC_PAGE_RESOLUTION, BN_CLICKED), 0);
    ASSERT_NO_FATAL_FAILURE(Capture(CaptureWay::Command));
    if (change.grows) {
        ASSERT_NO_FATAL_FAILURE(SelectResolution(kSmallResolutionIndex, kSmall));
        ASSERT_NO_FATAL_FAILURE(WaitForFrames(2));
    }
    ASSERT_EQ(api.setFault(0, "stall_after = 0"), 0);
    session.PumpMessages(kInFlightFrameMs);
    ASSERT_NO_FATAL_FAILURE(
        SelectResolution(change.grows ? kLargeResolutionIndex : kSmallResolutionIndex, to));
    const FrameSize info = ImageInfoSize();
    ASSERT_EQ(info.width, to.width);
    ASSERT_EQ(info.height, to.height);

    ExpectRefused(Transfer(change.transfer, to), change.condition, change.state);
    EXPECT_TRUE(HeapsAreIntact());

    ASSERT_EQ(api.setFault(0, "stall_after = -1"), 0);
    ASSERT_NO_FATAL_FAILURE(WaitForFrames(2));
    if (change.state == 7) {
        ASSERT_NO_FATAL_FAILURE(EndTransfer());
        ASSERT_NO_FATAL_FAILURE(Capture(CaptureWay::Command));
    }
    ASSERT_NO_FATAL_FAILURE(ExpectRecentFrame(Transfer(change.transfer, to), to));
}

// A memory transfer counts as begun once it has read the resolution.
INSTANTIATE_TEST_SUITE_P(Mechanisms, ChangedResolution,
                         ::testing::Values(ResolutionChange{kNative, false, TWCC_OPERATIONERROR, 6},
                                           ResolutionChange{kFile, false, TWCC_OPERATIONERROR, 6},
                                           ResolutionChange{kMemoryExact, false, TWCC_OPERATIONERROR, 7},
                                           ResolutionChange{kNative, true, TWCC_OPERATIONERROR, 6},
                                           ResolutionChange{kFile, true, TWCC_OPERATIONERROR, 6},
                                           ResolutionChange{kMemoryExact, true, TWCC_OPERATIONERROR, 7}),
                         [](const ::testing::TestParamInfo<ResolutionChange>& info) {
                             return std::string(info.param.transfer.name) + (info.param.grows ? "Grown" : "Shrunk");
                         });

// With the preview shown, the user captures, the application ends the
// transfer and the source stays enabled for the next capture.
class UserCapture : public ManagerTransfer, public ::testing::WithParamInterface<CaptureWay> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ManagerTransfer::SetUp());
        dialogs.Expect(IsPreviewWindow);
    }
};

TEST_P(UserCapture, EndedTransferLeavesTheSourceEnabledForTheNextCapture) {
    ASSERT_TRUE(session.Enable(true)) << session.lastError();
    HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(IsWindowVisible(preview));
    ASSERT_NO_FATAL_FAILURE(WaitForFrames(2));
    EXPECT_EQ(ProbedState(), 5);

    ASSERT_NO_FATAL_FAILURE(Capture(GetParam()));
    uint32_t first = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectRecentFrame(Transfer(kNative, kLarge), kLarge, &first));
    ASSERT_NO_FATAL_FAILURE(EndTransfer());
    EXPECT_EQ(ProbedState(), 5);
    EXPECT_TRUE(IsWindowVisible(preview));

    ASSERT_TRUE(session.PumpMessages(kFramesTimeoutMs, [&] { return Produced() > first + 1; }));
    ASSERT_NO_FATAL_FAILURE(Capture(GetParam()));
    uint32_t second = 0;
    ASSERT_NO_FATAL_FAILURE(ExpectRecentFrame(Transfer(kNative, kLarge), kLarge, &second));
    EXPECT_GT(second, first);
}

INSTANTIATE_TEST_SUITE_P(Ways, UserCapture, ::testing::Values(CaptureWay::ButtonClick, CaptureWay::EnterKey),
                         [](const ::testing::TestParamInfo<CaptureWay>& info) {
                             return std::string(info.param == CaptureWay::ButtonClick ? "ButtonClick" : "EnterKey");
                         });

}  // namespace
