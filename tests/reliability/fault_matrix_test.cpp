// What the camera library and the platform can do to the source, one fault
// at a time, under wine with the built source and the camera library
// stand-in: the application gets the codes the failure tables give, the
// process lives on, no camera stays open, and once the fault is gone the
// next acquisition works.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source_probe.h"

namespace {

constexpr char kSerial[] = "VX-REL-1";
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr DWORD kStreamMs = 5000;
constexpr DWORD kAnnounceMs = 5000;

std::string Camera(const char* extra) {
    return std::string("[camera]\nserial = ") + kSerial +
           "\nproduct = VX-R\nfriendly = Rel Camera\nframe_rate = 30\nresolution = 320x240\n" + extra;
}

struct FaultRun {
    SourceSession& session;
    MessageBoxes& boxes;

    TW_UINT16 Condition() { return session.Condition(); }
    TW_UINT32 State() { return ProbeState(session); }
    void EnableHidden() {
        ASSERT_EQ(session.Enable(false), TWRC_SUCCESS);
        ASSERT_TRUE(PumpUntil([&] { return session.NotificationCount(MSG_XFERREADY) > 0; }, kAnnounceMs));
    }
    // Until the capture thread has taken frames from the camera.
    bool Streaming() {
        return PumpUntil([&] { return session.CameraCallCount("CameraImageProcess") >= 3; }, kStreamMs);
    }
    void ExpectBox(const std::string& text) {
        ASSERT_TRUE(PumpUntil([&] { return !boxes.Texts().empty(); }, kStreamMs)) << "no message box";
        EXPECT_EQ(boxes.Texts().front(), text);
        EXPECT_TRUE(PumpUntil([&] { return session.NotificationCount(MSG_CLOSEDSREQ) > 0; }, kStreamMs))
            << "no MSG_CLOSEDSREQ after the failed open";
    }
};

void EnumerationError(FaultRun& run) {
    TW_IDENTITY identity = {};
    EXPECT_EQ(run.session.Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_BUMMER);
    // Enabling goes by the count the library left, not by its status.
    EXPECT_EQ(run.session.Enable(true), TWRC_SUCCESS);
    EXPECT_EQ(run.State(), kStateEnabled);
}

void NoCamera(FaultRun& run) {
    EXPECT_EQ(run.session.Enable(false), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(run.State(), kStateOpen);
}

// Without interface no message box waits for a person: the window asks to
// be closed, and the transfers that follow say why through their codes.
void InitFails(FaultRun& run, TW_UINT16 condition) {
    run.EnableHidden();
    EXPECT_TRUE(PumpUntil([&] { return run.session.NotificationCount(MSG_CLOSEDSREQ) > 0; }, kStreamMs))
        << "no MSG_CLOSEDSREQ after the failed open";
    EXPECT_EQ(run.boxes.Texts(), std::vector<std::string>());
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), condition);
    EXPECT_EQ(MemoryTransfer(run.session), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), condition);
    EXPECT_EQ(run.boxes.Texts(), std::vector<std::string>());
    EXPECT_EQ(run.State(), kStateXferReady);
    EXPECT_EQ(run.session.CameraCallCount("CameraUnInit"), 0) << "a camera that never opened was closed";
}
void InitError(FaultRun& run) { InitFails(run, TWCC_CHECKDEVICEONLINE); }
void AlreadyOpen(FaultRun& run) { InitFails(run, TWCC_DENIED); }

void InitErrorWithInterface(FaultRun& run) {
    ASSERT_EQ(run.session.Enable(true), TWRC_SUCCESS);
    run.ExpectBox("Rel Camera is already Opened!");
    EXPECT_EQ(run.State(), kStateEnabled);
}

void ResolutionFails(FaultRun& run) {
    run.EnableHidden();
    ASSERT_TRUE(run.Streaming());
    // A camera that does not answer: the device's own code.
    TW_IMAGEINFO info = {};
    EXPECT_EQ(run.session.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_CHECKDEVICEONLINE);
    TW_IMAGELAYOUT layout = {};
    EXPECT_EQ(run.session.Call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_CHECKDEVICEONLINE);
    TW_SETUPMEMXFER setup = {};
    EXPECT_EQ(run.session.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_CANCEL);
    EXPECT_EQ(run.Condition(), TWCC_SUCCESS);
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(MemoryTransfer(run.session), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(run.State(), kStateXferReady);
}

// A frame that was never processed is no image: both transfers fail.
void ProcessFails(FaultRun& run) {
    run.EnableHidden();
    ASSERT_TRUE(run.Streaming());
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(run.State(), kStateXferReady);
    EXPECT_EQ(MemoryTransfer(run.session), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(run.State(), kStateTransferring);
}

void NoFrameAtAll(FaultRun& run) {
    run.EnableHidden();
    PumpUntil([&] { return run.session.CameraCallCount("CameraPlay") > 0; }, kStreamMs);
    const DWORD start = GetTickCount();
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_FAILURE);
    EXPECT_GE(GetTickCount() - start, 1900u) << "the transfer did not wait for a frame";
    EXPECT_EQ(run.Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(run.State(), kStateXferReady);
    EXPECT_EQ(MemoryTransfer(run.session), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(run.State(), kStateTransferring);
}

// Frames that stop after a while leave the last one for the transfer.
void FramesStop(FaultRun& run) {
    run.EnableHidden();
    ASSERT_TRUE(run.Streaming());
    const int fetched = run.session.CameraCallCount("CameraGetImageBuffer");
    run.session.simcam.setFault(0, "stall_after = 0");
    // A fetch begun after the fault has come back empty: the one in flight may still bring a frame.
    ASSERT_TRUE(PumpUntil([&] { return run.session.CameraCallCount("CameraGetImageBuffer") >= fetched + 2; },
                          kStreamMs));
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_XFERDONE);
    EXPECT_EQ(run.State(), kStateTransferring);
}

void CameraRemoved(FaultRun& run) {
    run.EnableHidden();
    ASSERT_TRUE(run.Streaming());
    run.session.simcam.setFault(0, "remove_after = 0");
    // The camera's next tick notices the removal.
    TW_IMAGEINFO info = {};
    EXPECT_TRUE(PumpUntil([&] { return run.session.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_FAILURE; },
                          kStreamMs));
    EXPECT_EQ(run.Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(run.session.Disable(), TWRC_SUCCESS);
    EXPECT_FALSE(CameraOpenAnywhere(kSerial));
    // Still unplugged: there is nothing to enable.
    EXPECT_EQ(run.session.Enable(false), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_CHECKDEVICEONLINE);
    EXPECT_EQ(run.State(), kStateOpen);
}

// Frames larger than the camera said it delivers are never copied.
void OversizeMidStream(FaultRun& run) {
    run.EnableHidden();
    ASSERT_TRUE(run.Streaming());
    const int handedBack = run.session.CameraCallCount("CameraReleaseImageBuffer");
    ASSERT_EQ(run.session.simcam.setFault(0, "oversize = 400x300"), 0);
    // Frames of the new size have come and gone.
    ASSERT_TRUE(PumpUntil([&] { return run.session.CameraCallCount("CameraReleaseImageBuffer") >= handedBack + 3; },
                          kStreamMs));
    // The last frame that fitted is the image.
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_XFERDONE);
}

void OversizeFromTheStart(FaultRun& run) {
    run.EnableHidden();
    PumpUntil([&] { return run.session.CameraCallCount("CameraPlay") > 0; }, kStreamMs);
    ASSERT_TRUE(PumpUntil([&] { return run.session.CameraCallCount("CameraReleaseImageBuffer") >= 2; }, kStreamMs));
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(MemoryTransfer(run.session), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_OPERATIONERROR);
}

// A capture thread stuck in the library (every frame wait lasts 4 s):
// disabling gives up on it after its 2000 ms and answers; the camera stays
// the thread's, refused to the next enabling as in use, until the thread has
// returned and closed it.
void CaptureThreadHangs(FaultRun& run) {
    ASSERT_EQ(run.session.Enable(true), TWRC_SUCCESS);
    ASSERT_TRUE(PumpUntil([&] { return run.session.CameraCallCount("CameraPlay") > 0; }, kStreamMs));
    ASSERT_TRUE(PumpUntil([&] { return run.session.CameraCallCount("CameraGetImageBuffer") > 0; }, kStreamMs));
    const DWORD start = GetTickCount();
    EXPECT_EQ(run.session.Disable(), TWRC_SUCCESS);
    const DWORD took = GetTickCount() - start;
    EXPECT_GE(took, 1900u) << "the close did not wait for the capture thread";
    EXPECT_LT(took, 3500u) << "the close waited for the library's wait to end";
    EXPECT_EQ(run.session.NotificationCount(MSG_CLOSEDSREQ), 0);
    const int unInits = run.session.CameraCallCount("CameraUnInit");
    run.EnableHidden();
    EXPECT_EQ(NativeTransfer(run.session, kWidth, kHeight), TWRC_FAILURE);
    EXPECT_EQ(run.Condition(), TWCC_DENIED);
    EXPECT_EQ(run.session.Disable(), TWRC_SUCCESS);
    // Counted only as the thread's own close returns: the camera was still its.
    EXPECT_EQ(unInits, 0);
    ASSERT_TRUE(PumpUntil([&] { return run.session.CameraCallCount("CameraUnInit") == 1; }, 10000));
}

struct FaultCase {
    const char* name;
    const char* camera;   // fault lines of the camera's configuration
    const char* library;  // library faults, set after loading
    void (*provoke)(FaultRun&);
    TW_UINT32 afterReset;  // the state the application's reset leaves
};

const FaultCase kFaults[] = {
    {"EnumerationError", "", "enumerate_status = -1", EnumerationError, kStateEnabled},
    {"NoCamera", "", "enumerate_limit = 0", NoCamera, kStateOpen},
    {"InitError", "init_status = -1", "", InitError, kStateEnabled},
    {"InitAlreadyOpen", "init_status = -18", "", AlreadyOpen, kStateEnabled},
    {"InitAlreadyOpenWithInterface", "init_status = -18", "", InitErrorWithInterface, kStateEnabled},
    {"ResolutionUnreadable", "resolution_status = -1", "", ResolutionFails, kStateEnabled},
    {"ProcessingFails", "process_status = -1", "", ProcessFails, kStateEnabled},
    {"NoFrameAtAll", "stall_after = 0", "", NoFrameAtAll, kStateEnabled},
    {"FramesStop", "", "", FramesStop, kStateEnabled},
    {"CameraRemovedWhileStreaming", "", "", CameraRemoved, kStateOpen},
    {"FrameLargerThanAdvertised", "", "", OversizeMidStream, kStateEnabled},
    {"EveryFrameLargerThanAdvertised", "oversize = 400x300", "", OversizeFromTheStart, kStateEnabled},
    {"CaptureThreadOutlastsTheClose", "fetch_hang_ms = 4000", "", CaptureThreadHangs, kStateOpen},
};

class Fault : public ::testing::TestWithParam<FaultCase> {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(session.Load(&error, Camera(GetParam().camera).c_str())) << error;
        if (GetParam().library[0] != '\0') {
            ASSERT_EQ(session.simcam.setFault(-1, GetParam().library), 0);
        }
        ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    }
    void TearDown() override { session.Unload(); }

    SourceSession session;
};

TEST_P(Fault, IsAnsweredWithItsCodesAndTheNextAcquisitionWorks) {
    {
        MessageBoxes boxes;
        FaultRun run{session, boxes};
        GetParam().provoke(run);
        // The application winds down as after any failure.
        TW_PENDINGXFERS pending = {};
        session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
        EXPECT_EQ(ProbeState(session), GetParam().afterReset);
        // A source the fault left disabled refuses the disabling as out of sequence.
        EXPECT_EQ(session.Disable(), GetParam().afterReset == kStateEnabled ? TWRC_SUCCESS : TWRC_FAILURE);
        EXPECT_EQ(ProbeState(session), kStateOpen);
        EXPECT_FALSE(CameraOpenAnywhere(kSerial)) << "the camera stayed open";
    }
    ClearFaults(session);
    std::string why;
    EXPECT_TRUE(AcquireOnce(session, kWidth, kHeight, &why)) << why;
    EXPECT_FALSE(CameraOpenAnywhere(kSerial));
    EXPECT_EQ(session.CloseSource(), TWRC_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Faults, Fault, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
