// NotifyDSM: the source's messages to the application, through the manager
// that is already in the process.
#include "manager_recorder.h"
#include "source_fixture.h"
#include "twain/notify_dsm.h"

#if !defined(_WIN32)
#include "stand_in_control.h"

namespace {

using Notify = SourceFixture;

// One message sent in stateBefore. stateAfter is expected twice: while the manager is being called
// and after NotifyDSM has returned.
struct NotifyCase {
    TW_UINT16 message;
    TW_UINT32 stateBefore;
    TW_UINT32 stateAfter;
};

class NotifyMessage : public SourceFixture, public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(NotifyMessage, GoesFromTheSourceToTheApplication) {
    InstallRecordingManager();
    Enter(GetParam().stateBefore);
    EXPECT_EQ(NotifyDSM(GetParam().message), 0);
    // An ASSERT, because element 0 is read next and an empty list must end the test here.
    ASSERT_EQ(ManagerCalls().size(), 1u);
    const ManagerCall& call = ManagerCalls()[0];
    EXPECT_EQ(call.origin, &context().sourceIdentity);
    EXPECT_EQ(call.destination, &context().appIdentity);
    EXPECT_EQ(call.dg, DG_CONTROL);
    EXPECT_EQ(call.dat, DAT_NULL);
    EXPECT_EQ(call.msg, GetParam().message);
    EXPECT_EQ(call.data, nullptr);
    // For MSG_XFERREADY this means state 6 is set before the message goes out, so an application
    // that starts its transfer from inside the call meets the right state.
    EXPECT_EQ(call.stateDuringCall, GetParam().stateAfter);
    EXPECT_EQ(context().state, GetParam().stateAfter);
}

INSTANTIATE_TEST_SUITE_P(Messages, NotifyMessage,
                         ::testing::Values(NotifyCase{MSG_XFERREADY, kStateEnabled, kStateXferReady},
                                           NotifyCase{MSG_CLOSEDSREQ, kStateEnabled, kStateEnabled},
                                           NotifyCase{MSG_CLOSEDSREQ, kStateXferReady, kStateXferReady}));

// A transfer is announced once, from state 5 only: a pending or running one
// is not announced again, and a source not enabled announces none.
TEST_F(Notify, TransferReadyOutOfStateFiveSendsNothingAndKeepsTheState) {
    InstallRecordingManager();
    Enter(kStateEnabled);
    for (TW_UINT32 state : {kStateOpen, kStateXferReady, kStateTransferring}) {
        SCOPED_TRACE("state " + std::to_string(state));
        // Written straight into the context to reach each state without a new setup. The recorder
        // is not cleared between rounds, so a call sent in one round also fails the rounds after
        // it.
        context().state = state;
        EXPECT_EQ(NotifyDSM(MSG_XFERREADY), 0);
        EXPECT_TRUE(ManagerCalls().empty());
        EXPECT_EQ(context().state, state);
    }
}

TEST_F(Notify, TheResidentManagerIsUsedWithoutLoadingIt) {
    InstallRecordingManager(true);
    Enter(kStateEnabled);
    EXPECT_EQ(NotifyDSM(MSG_CLOSEDSREQ), 0);
    EXPECT_EQ(ManagerCalls().size(), 1u);
    EXPECT_EQ(host::ManagerLoadCount(), 0);
}

// A close the application asked for itself asks it nothing: the manager
// would hand that request to the application's next enabling.
TEST_F(Notify, NoRequestToCloseWhileTheApplicationClosesTheWindow) {
    InstallRecordingManager(true);
    Enter(kStateEnabled);
    context().applicationClosing = true;
    EXPECT_EQ(NotifyDSM(MSG_CLOSEDSREQ), 0);
    EXPECT_TRUE(ManagerCalls().empty());
    context().applicationClosing = false;
    // The same request now passes, which shows that the flag alone held it back.
    EXPECT_EQ(NotifyDSM(MSG_CLOSEDSREQ), 0);
    EXPECT_EQ(ManagerCalls().size(), 1u);
}

TEST_F(Notify, AManagerNotYetInTheProcessIsLoadedAndReleased) {
    InstallRecordingManager(false);
    Enter(kStateEnabled);
    EXPECT_EQ(NotifyDSM(MSG_CLOSEDSREQ), 0);
    EXPECT_EQ(ManagerCalls().size(), 1u);
    // One recorded call with a count of 0 afterwards means the manager was loaded for the message
    // and the load was paired with a release.
    EXPECT_EQ(host::ManagerLoadCount(), 0);
}

TEST_F(Notify, WithoutManagerNothingIsSentAndTheStateStays) {
    Enter(kStateEnabled);
    EXPECT_EQ(NotifyDSM(MSG_XFERREADY), 1);
    // On the successful path the state is already 6 during the call, so a failed sending must
    // leave 5 behind and not a transfer nobody heard of.
    EXPECT_EQ(context().state, kStateEnabled);
}

TEST_F(Notify, AManagerWithoutEntryIsReleasedAndTheStateStays) {
    // The manager can be found but offers no entry, so the load has to be undone on this failure
    // path too.
    host::SetManagerEntry(nullptr, true, false);
    Enter(kStateEnabled);
    EXPECT_EQ(NotifyDSM(MSG_XFERREADY), 1);
    EXPECT_EQ(context().state, kStateEnabled);
    EXPECT_EQ(host::ManagerLoadCount(), 0);
}

TEST_F(Notify, WithoutSourceRecordNothingHappens) {
    InstallRecordingManager();
    SourceContext* kept = g_pSourceContext;
    g_pSourceContext = nullptr;
    // An EXPECT does not leave the test when it fails, so the pointer is restored on the next line
    // in either case.
    EXPECT_EQ(NotifyDSM(MSG_XFERREADY), 1);
    g_pSourceContext = kept;
    EXPECT_TRUE(ManagerCalls().empty());
}

}  // namespace
#endif
