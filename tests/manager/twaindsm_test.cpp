// The source through the Working Group's manager (TWAINDSM.dll) of the
// build's word size, installed where an installation puts it, as a TWAIN 2
// application drives it: announcements by message loop or by callback, the
// three transfers, the source's own window, and repeated sessions.
#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "capabilities.h"
#include "child_process.h"
#include "dib_reading.h"
#include "image_transfer.h"
#include "manager_fixture.h"
#include "resources/resource_ids.h"
#include "stand_in.h"
#include "twaindsm_build.h"
#include "wine_env.h"

namespace {

// Runs acquisitions through TWAINDSM.dll and judges the delivered images by the test pattern in
// them. The fixture fixes the manager and the way announcements arrive before the base fixture
// sets itself up. A typical test then opens the source, enables it, waits for MSG_XFERREADY,
// fetches the image, ends the transfer and disables the source; that order is the TWAIN state
// sequence, and each step needs the one before. The tests share that sequence through the
// fixture's session and its transfer helpers. A derived fixture steps into the middle of it,
// acting while the enabling call is still on the stack.
constexpr DWORD kAnnounceTimeoutMs = 10000;
constexpr DWORD kCameraStartMs = 10000;
constexpr int kOpenCloseCycles = 5;
constexpr DWORD kToolTimeoutMs = 60000;

// The result also becomes the suffix of the test names, where GoogleTest accepts only letters,
// digits and underscores, and where two parameters must not give the same text.
const char* DeliveryName(Delivery delivery) {
    return delivery == Delivery::Callback ? "Callback" : "MessageLoop";
}

}  // namespace

// Stands outside the unnamed namespace because GoogleTest finds it by argument-dependent lookup,
// which searches the namespace of Delivery and not the unnamed one.
void PrintTo(Delivery delivery, std::ostream* out) { *out << DeliveryName(delivery); }

namespace {

// The delivered file is the stand-in's pattern at the camera's default size,
// its rows and colours in order.
void ExpectPatternFile(const std::string& path) {
    // A failed ASSERT here returns from this helper only, so callers still go on to delete the
    // file.
    DeliveredImage image;
    ASSERT_TRUE(ReadBmpFile(path, &image));
    EXPECT_EQ(image.width, kDefaultCameraWidth);
    EXPECT_EQ(image.height, kDefaultCameraHeight);
    const test_pattern::Reading reading = image.Read();
    // The order flags mean something only once a pattern was recognised, so an invalid reading
    // ends the check here.
    ASSERT_TRUE(reading.valid) << "no test pattern in " << path;
    EXPECT_TRUE(reading.rowsInOrder) << path;
    EXPECT_TRUE(reading.channelsInOrder) << path;
}

class Twaindsm : public ManagerTest, public ::testing::WithParamInterface<Delivery> {
protected:
    // The manager and the delivery are chosen before the base set-up runs, which works with what
    // they hold. A skip returns at once, so the base set-up does not run at all in that case.
    void SetUp() override {
        if (!TwaindsmMissingReason().empty()) GTEST_SKIP() << TwaindsmMissingReason();
        manager = ManagerChoice{ManagerKind::Twaindsm, ToWindowsPath(VX_TWAINDSM_PATH)};
        session.SetDelivery(GetParam());
        ASSERT_NO_FATAL_FAILURE(ManagerTest::SetUp());
    }

    // GoogleTest calls this after a skipped or failed set-up too. After a skip there is nothing of
    // the base fixture to take down. Otherwise a test that stopped half way may have left the
    // source enabled or open, and TWAIN wants it disabled before it is closed, hence the order.
    void TearDown() override {
        if (IsSkipped()) return;
        if (session.enabled()) session.Disable();
        if (session.sourceOpen()) session.CloseSource();
        ManagerTest::TearDown();
    }

    // One acquisition without the source's window, into `name` in the
    // temporary folder, read back and checked.
    void AcquireWithoutInterface(TransferMechanism mechanism, const char* name) {
        AcquireOptions options;
        options.outPath = TempImagePath(name);
        options.mechanism = mechanism;
        options.showUI = false;
        options.timeoutMs = kAnnounceTimeoutMs;
        std::string error;
        // The empty lambda drops the texts passed to it; a failure is reported through `error`
        // together with the mechanism's name.
        ASSERT_TRUE(Acquire(session, options, [](const std::string&) {}, &error))
            << MechanismName(mechanism) << ": " << error;
        ExpectPatternFile(options.outPath);
        DeleteFileA(options.outPath.c_str());
    }

    // Needs an enabled source with an image ready. It ends the transfer but does not disable the
    // source, so the window stays in use and the caller can capture again.
    void TransferShownImage(const char* name) {
        const std::string path = TempImagePath(name);
        std::string error;
        ASSERT_TRUE(TransferNative(session, path, &error)) << error;
        ASSERT_TRUE(EndTransfer(session, &error)) << error;
        ExpectPatternFile(path);
        DeleteFileA(path.c_str());
    }

    // A native transfer's handle, which the application frees itself.
    TW_HANDLE NativeHandle() {
        // Only EXPECT is used because ASSERT cannot return from a function with a result. After a
        // failure the handle may therefore still be null, and the caller has to check it. The
        // source is disabled again at the end, so that the helper can be called repeatedly in one
        // open session.
        TW_HANDLE bitmap = nullptr;
        EXPECT_TRUE(session.Enable(false)) << session.lastError();
        EXPECT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY);
        // A finished native transfer answers TWRC_XFERDONE, not TWRC_SUCCESS, so that code is
        // named as the accepted one.
        EXPECT_EQ(session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap, {TWRC_XFERDONE}), TWRC_XFERDONE)
            << session.lastError();
        std::string error;
        EXPECT_TRUE(EndTransfer(session, &error)) << error;
        EXPECT_TRUE(session.Disable()) << session.lastError();
        return bitmap;
    }
};

TEST_P(Twaindsm, ListsTheInstalledSourceAsTwain2AndOpensIt) {
    std::vector<TW_IDENTITY> sources;
    ASSERT_TRUE(session.ListSources(sources)) << session.lastError();
    const TW_IDENTITY* ours = FindOurs(sources);
    ASSERT_NE(ours, nullptr) << "listed: " << Names(sources);
    // The mask ignores other groups the source may report, but all three bits must be set. DF_DS2
    // is what marks a TWAIN 2 source; the protocol number expected beside it is 1.8.
    EXPECT_EQ(V(ours->SupportedGroups) & (DG_CONTROL | DG_IMAGE | DF_DS2), DG_CONTROL | DG_IMAGE | DF_DS2);
    EXPECT_EQ(V(ours->ProtocolMajor), 1);
    EXPECT_EQ(V(ours->ProtocolMinor), 8);
    ASSERT_TRUE(session.OpenSource(*ours)) << session.lastError();
    // Read from the session's identity after opening, not from the listed one.
    EXPECT_NE(V(session.source().Id), 0u);
    EXPECT_EQ(session.SourceCondition(), TWCC_SUCCESS);
}

TEST_P(Twaindsm, CapabilityRoundTripInBlocksTheApplicationFreesEitherWay) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_TRUE(SetOneValue(session, ICAP_XFERMECH, TWTY_UINT16, TWSX_MEMORY)) << session.lastError();
    CapabilityReply reply;
    ASSERT_TRUE(GetCapability(session, ICAP_XFERMECH, MSG_GETCURRENT, reply)) << session.lastError();
    // Starts at a value that is no transfer mechanism, so a reading that was never stored cannot
    // pass for TWSX_MEMORY.
    long current = -1;
    ASSERT_TRUE(CurrentNumber(reply, current));
    EXPECT_EQ(current, TWSX_MEMORY);

    const auto memFree = reinterpret_cast<DSM_MEMFREE>(session.managerEntry().DSM_MemFree);
    ASSERT_NE(memFree, nullptr) << "the manager handed the application no DSM_MemFree";
    // Each round asks for a fresh container and frees it exactly once, first through the manager's
    // function and then through GlobalFree. Both must work on what the source allocated.
    for (bool byManager : {true, false}) {
        // The container type and handle go in empty and are filled in by the source; the
        // application owns the block afterwards.
        TW_CAPABILITY capability = {CAP_SUPPORTEDCAPS, 0, nullptr};
        ASSERT_EQ(session.Source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS)
            << session.lastError();
        HGLOBAL block = capability.hContainer;
        ASSERT_NE(block, nullptr);
        EXPECT_GT(GlobalSize(block), 0u);
        const void* data = GlobalLock(block);
        ASSERT_NE(data, nullptr);
        CapabilityReply supported;
        // Decoding happens while the block is locked, as the pointer is good only until
        // GlobalUnlock.
        EXPECT_TRUE(DecodeContainer(capability.ConType, data, GlobalSize(block), supported));
        GlobalUnlock(block);
        if (byManager)
            memFree(block);
        else
            EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

// All three mechanisms run in one open session, so each acquisition must leave the source ready to
// be enabled again by the next.
TEST_P(Twaindsm, EachTransferWithoutInterfaceDeliversThePattern) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_NO_FATAL_FAILURE(AcquireWithoutInterface(TransferMechanism::Native, "twaindsm-native.bmp"));
    ASSERT_NO_FATAL_FAILURE(AcquireWithoutInterface(TransferMechanism::Memory, "twaindsm-memory.bmp"));
    ASSERT_NO_FATAL_FAILURE(AcquireWithoutInterface(TransferMechanism::File, "twaindsm-file.bmp"));
}

TEST_P(Twaindsm, NativeBitmapsAreGlobalBlocksFreedByTheManagerOrByGlobalFree) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    const auto memFree = reinterpret_cast<DSM_MEMFREE>(session.managerEntry().DSM_MemFree);
    ASSERT_NE(memFree, nullptr) << "the manager handed the application no DSM_MemFree";
    for (bool byManager : {true, false}) {
        // Each round is a complete enabling with its own bitmap, so neither way of freeing sees a
        // block the other has already released.
        HGLOBAL bitmap = NativeHandle();
        ASSERT_NE(bitmap, nullptr);
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(bitmap));
        ASSERT_NE(bytes, nullptr);
        DeliveredImage image;
        EXPECT_TRUE(ReadPackedDib(bytes, GlobalSize(bitmap), &image));
        EXPECT_TRUE(image.PaddingIsZero());
        EXPECT_TRUE(image.Read().rowsInOrder);
        GlobalUnlock(bitmap);
        // GlobalFree answers null on success and the handle itself on failure, which is why null
        // is the expected result.
        if (byManager)
            memFree(bitmap);
        else
            EXPECT_EQ(GlobalFree(bitmap), nullptr);
    }
}

// An application's own code asks for three images without the user
// interface and waits for each: three frames of the camera, one after the
// other, announced once, MSG_ENDXFER counting down.
TEST_P(Twaindsm, ASeriesOfThreeWithoutInterfaceIsThreeDifferentFrames) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_TRUE(SetOneValue(session, CAP_XFERCOUNT, TWTY_INT16, 3)) << session.lastError();
    ASSERT_TRUE(session.Enable(false)) << session.lastError();
    // The only wait in this test: the second and third images are fetched straight after
    // MSG_ENDXFER, because a pending count above zero means that the next one is ready.
    ASSERT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY);
    std::vector<uint32_t> frames;
    // `left` is the count MSG_ENDXFER must report after the transfer of that round: 2, then 1,
    // then 0.
    for (int left = 2; left >= 0; --left) {
        SCOPED_TRACE(std::to_string(left) + " left after it");
        TW_HANDLE bitmap = nullptr;
        ASSERT_EQ(session.Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap, {TWRC_XFERDONE}), TWRC_XFERDONE)
            << session.lastError();
        DeliveredImage image;
        const auto* bytes = static_cast<const uint8_t*>(GlobalLock(bitmap));
        ASSERT_NE(bytes, nullptr);
        EXPECT_TRUE(ReadPackedDib(bytes, GlobalSize(bitmap), &image));
        GlobalUnlock(bitmap);
        GlobalFree(bitmap);
        // Read after the block is freed, so this relies on the image holding its own pixels.
        const test_pattern::Reading reading = image.Read();
        ASSERT_TRUE(reading.valid) << "no test pattern in the image";
        frames.push_back(reading.sequence);
        TW_PENDINGXFERS pending = {};
        ASSERT_EQ(session.Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS)
            << session.lastError();
        EXPECT_EQ(V(pending.Count), left);
    }
    ASSERT_EQ(frames.size(), 3u);
    // Sequence numbers must rise but need not be adjacent: 5, 7, 12 passes, while 5, 5, 6 fails as
    // a repeated frame.
    EXPECT_LT(frames[0], frames[1]) << "the same frame or an older one again";
    EXPECT_LT(frames[1], frames[2]) << "the same frame or an older one again";
    EXPECT_TRUE(session.Disable()) << session.lastError();
}

TEST_P(Twaindsm, CaptureInTheWindowTwiceThenClosingItAsksToClose) {
    // Registered before the enabling, since the watcher would otherwise treat the source's own
    // window as an unexpected dialog and close it. The window is recognised by its capture button.
    dialogs.Expect([](HWND dialog) { return GetDlgItem(dialog, IDC_CAPTURE) != nullptr; });
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_TRUE(session.Enable(true)) << session.lastError();
    ASSERT_NO_FATAL_FAILURE(PressCapture());
    ASSERT_NO_FATAL_FAILURE(TransferShownImage("twaindsm-ui-1.bmp"));
    ASSERT_NO_FATAL_FAILURE(PressCapture());
    ASSERT_NO_FATAL_FAILURE(TransferShownImage("twaindsm-ui-2.bmp"));
    HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
    // Closing the window does not disable the source. It only sends the application a request, and
    // the application answers that with its own Disable.
    SendMessageA(preview, WM_CLOSE, 0, 0);
    EXPECT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_CLOSEDSREQ);
    EXPECT_TRUE(session.Disable()) << session.lastError();
}

// Disabling closes the window: the application asked for that itself, so no
// request to close may linger in the manager for the next enabling to find.
TEST_P(Twaindsm, ASecondEnablingInTheSameSessionCapturesAgain) {
    dialogs.Expect([](HWND dialog) { return GetDlgItem(dialog, IDC_CAPTURE) != nullptr; });
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    for (const char* name : {"twaindsm-again-1.bmp", "twaindsm-again-2.bmp"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(session.Enable(true)) << session.lastError();
        ASSERT_NO_FATAL_FAILURE(PressCapture());
        ASSERT_NO_FATAL_FAILURE(TransferShownImage(name));
        // Asserted because the next round's enabling would be out of sequence on a source that is
        // still enabled.
        ASSERT_TRUE(session.Disable()) << session.lastError();
    }
}

TEST_P(Twaindsm, FiveOpenCloseCyclesWithATransferEach) {
    for (int cycle = 0; cycle < kOpenCloseCycles; ++cycle) {
        SCOPED_TRACE("cycle " + std::to_string(cycle + 1));
        ASSERT_NO_FATAL_FAILURE(OpenOurSource());
        // Every cycle can use the same file name because the helper deletes the file after
        // checking it, so an earlier cycle's image cannot stand in for a missing one.
        ASSERT_NO_FATAL_FAILURE(AcquireWithoutInterface(TransferMechanism::Native, "twaindsm-cycle.bmp"));
        ASSERT_TRUE(session.CloseSource()) << session.lastError();
    }
}

TEST_P(Twaindsm, TheToolAcquiresThroughTheChosenManagerAndDelivery) {
    const std::string path = TempImagePath("twaindsm-twapp.bmp");
    // The paths and the source name are quoted because they may contain spaces. The tool's own
    // limit of 10000 ms is below the 60000 ms allowed for the process, which leaves it time to
    // report a timeout itself.
    std::string command = "\"" + ToWindowsPath(VX_TWAPP_PATH) + "\" acquire --no-ui --source \"" + kOurFamily +
                          "\" --manager \"twaindsm:" + manager.path + "\" --timeout-ms 10000 --out \"" + path + "\"";
    if (GetParam() == Delivery::Callback) command += " --callback";
    const ChildResult result = RunToEnd(command, kToolTimeoutMs);
    // Checked before the exit code, which says nothing about a process that was still running at
    // the time limit.
    ASSERT_TRUE(result.finished) << Describe(command, result);
    ASSERT_EQ(result.exitCode, 0u) << Describe(command, result);
    ExpectPatternFile(path);
    DeleteFileA(path.c_str());
}

// What a callback application may do inside the announcement of an enabling
// without the user interface, which the source makes inside MSG_ENABLEDS:
// close the source (the manager unloads the module while the enabling still
// runs in it) or disable it. The state afterwards is what the application
// left, and the application goes on.
class InsideTheAnnouncement : public Twaindsm {
protected:
    // Enables without the user interface, running `action` once, inside the
    // callback's MSG_XFERREADY; the enabling's answer.
    TW_UINT16 EnableActingInside(const std::function<void()>& action) {
        bool acted = false;
        session.SetAnnouncementHandler([&](TW_UINT16 message) {
            if (message != MSG_XFERREADY || acted) return;
            // Set before the action runs, so that an announcement arriving during the action does
            // not start it a second time.
            acted = true;
            action();
        });
        TW_USERINTERFACE ui = {};
        ui.hParent = session.window();
        // ShowUI stays zero from the initialisation, which asks for no window. The raw return code
        // is handed back because the tests expect failure as well as success.
        const TW_UINT16 rc = session.CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
        // The handler refers to `acted` and `action` by reference, so it must be gone before this
        // function returns.
        session.SetAnnouncementHandler({});
        EXPECT_TRUE(acted) << "no announcement came through the callback";
        return rc;
    }
};

TEST_P(InsideTheAnnouncement, ClosingTheSourceLeavesItClosedAndTheNextOpenAcquires) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    bool closed = false;
    // The enabling has to fail, as the source it was enabling is closed by the time the call
    // returns.
    EXPECT_EQ(EnableActingInside([&] { closed = session.CloseSource(); }), TWRC_FAILURE);
    EXPECT_TRUE(closed) << session.lastError();
    EXPECT_FALSE(session.sourceOpen());
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    ASSERT_NO_FATAL_FAILURE(AcquireWithoutInterface(TransferMechanism::Native, "twaindsm-closed-inside.bmp"));
}

TEST_P(InsideTheAnnouncement, DisablingTheSourceLeavesItOpenAndNotEnabled) {
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    bool disabled = false;
    EXPECT_EQ(EnableActingInside([&] { disabled = session.Disable(); }), TWRC_FAILURE);
    EXPECT_TRUE(disabled) << session.lastError();
    // The condition code belongs to the call just before it, so it is read after each refused call
    // and before the next one.
    EXPECT_EQ(session.SourceCondition(), TWCC_SEQERROR);
    TW_HANDLE bitmap = nullptr;
    // The source is open but no longer enabled, so a transfer is out of sequence, and so is the
    // second disabling below.
    EXPECT_EQ(session.CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_SEQERROR);
    TW_USERINTERFACE ui = {};
    EXPECT_EQ(session.CallSource(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(session.SourceCondition(), TWCC_SEQERROR);
    ASSERT_NO_FATAL_FAILURE(AcquireWithoutInterface(TransferMechanism::Native, "twaindsm-disabled-inside.bmp"));
}

// A transfer does not touch the window: one made on a worker thread while
// the callback waits for it completes.
TEST_P(InsideTheAnnouncement, ATransferOnAWorkerThreadCompletesWhileTheCallbackWaitsForIt) {
    constexpr DWORD kWorkerTimeoutMs = 20000;
    ASSERT_NO_FATAL_FAILURE(OpenOurSource());
    // Zero is TWRC_SUCCESS, not TWRC_XFERDONE, so the test cannot pass if the worker never stored
    // a result.
    TW_UINT16 transferRc = 0;
    TW_HANDLE bitmap = nullptr;
    bool waited = false;
    EXPECT_EQ(EnableActingInside([&] {
                  // A manual-reset event stays signalled after a wait, so it can be tested more
                  // than once.
                  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
                  std::thread worker([&] {
                      transferRc = session.CallSource(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
                      SetEvent(done);
                  });
                  // This wait handles no window messages. A transfer that needed this thread would
                  // run into the limit and leave `waited` false.
                  waited = WaitForSingleObject(done, kWorkerTimeoutMs) == WAIT_OBJECT_0;
                  // A transfer that waits for this thread gets its messages only now.
                  if (!waited) session.PumpMessages(kWorkerTimeoutMs, [&] { return WaitForSingleObject(done, 0) == 0; });
                  // Joined before the lambda ends because the worker uses `done` by reference. The
                  // pumping above comes first, since a worker still waiting for this thread would
                  // block the join for good.
                  worker.join();
                  CloseHandle(done);
              }),
              TWRC_SUCCESS);
    EXPECT_TRUE(waited) << "the transfer on the worker waited for the application's thread";
    EXPECT_EQ(transferRc, TWRC_XFERDONE);
    ASSERT_NE(bitmap, nullptr);
    DeliveredImage image;
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(bitmap));
    EXPECT_TRUE(ReadPackedDib(bytes, GlobalSize(bitmap), &image));
    GlobalUnlock(bitmap);
    GlobalFree(bitmap);
    EXPECT_EQ(image.width, kDefaultCameraWidth);
    std::string error;
    // The worker only fetched the image; the transfer is still open and is ended here, after the
    // enabling has returned.
    EXPECT_TRUE(EndTransfer(session, &error)) << error;
    EXPECT_TRUE(session.Disable()) << session.lastError();
}

// Only the callback delivery is used, because these tests act inside the callback. Tests written
// for the base fixture are not repeated here, as GoogleTest does not inherit them.
INSTANTIATE_TEST_SUITE_P(Callback, InsideTheAnnouncement, ::testing::Values(Delivery::Callback),
                         [](const ::testing::TestParamInfo<Delivery>& info) {
                             return std::string(DeliveryName(info.param));
                         });

INSTANTIATE_TEST_SUITE_P(Deliveries, Twaindsm, ::testing::Values(Delivery::MessageLoop, Delivery::Callback),
                         [](const ::testing::TestParamInfo<Delivery>& info) {
                             return std::string(DeliveryName(info.param));
                         });

}  // namespace
