// DAT_ENTRYPOINT: what a TWAIN 2 manager hands over, and the notifications
// and application blocks that then go through it.
#include <cstring>
#include <vector>

#include "source_fixture.h"
#include "twain/notify_dsm.h"

#if !defined(_WIN32)
#include "stand_in_control.h"
#endif

namespace {

// Tests how the source takes an entry-point record and then calls back through it. ManagerRecord
// fills a record with the fake manager's entry and memory functions, and ManagerEntryPoint sends
// it before opening the source. From then on the fake entry logs what NotifyDSM sends into
// g_entryCalls, and the fake allocator logs its blocks in g_allocated. The record must go in
// before the open, since the open state refuses it, and closing the source drops it. Tests often
// write the state into the context directly, so one step can be tried without a full session.
struct EntryCall {
    TW_IDENTITY* origin;
    TW_IDENTITY* destination;
    TW_UINT32 dg;
    TW_UINT16 dat;
    TW_UINT16 msg;
    TW_MEMREF data;
    // Sampled inside the callback, because the state read after NotifyDSM returns could not show
    // whether it changed before or after the entry was called.
    TW_UINT32 stateDuringCall;
};

// The callbacks are plain function pointers with no user argument, so they can only report through
// globals. SetUp empties both lists for each test.
std::vector<EntryCall> g_entryCalls;
std::vector<HGLOBAL> g_allocated;

TW_UINT16 TW_CALLINGSTYLE ManagerEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                                       TW_UINT16 msg, TW_MEMREF data) {
    g_entryCalls.push_back({origin, destination, dg, dat, msg, data, g_pSourceContext->state});
    return TWRC_SUCCESS;
}

// Hands out fixed blocks full of garbage, as an allocator that does not zero would.
TW_HANDLE TW_CALLINGSTYLE ManagerAllocate(TW_UINT32 bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, bytes);
    // A nonzero fill makes memory the source forgot to clear visible: an untouched byte reads
    // 0xCD, not 0.
    if (block != nullptr) memset(GlobalLock(block), 0xCD, bytes);
    if (block != nullptr) GlobalUnlock(block);
    // A failed allocation is recorded too, so the size of the list counts requests, not successes.
    g_allocated.push_back(block);
    return block;
}

// The handle stays in g_allocated after it is freed. The list is for counting and comparing, so an
// entry must not be used as live memory.
void TW_CALLINGSTYLE ManagerFree(TW_HANDLE handle) { GlobalFree(handle); }
TW_MEMREF TW_CALLINGSTYLE ManagerLock(TW_HANDLE handle) { return GlobalLock(handle); }
void TW_CALLINGSTYLE ManagerUnlock(TW_HANDLE handle) { GlobalUnlock(handle); }

TW_ENTRYPOINT ManagerRecord() {
    // Starting from zero gives the members not set below a known value, which the byte-by-byte
    // comparison of the whole record relies on.
    TW_ENTRYPOINT record = {};
    record.Size = sizeof record;
    record.DSM_Entry = reinterpret_cast<TW_MEMREF>(&ManagerEntry);
    record.DSM_MemAllocate = reinterpret_cast<TW_MEMREF>(&ManagerAllocate);
    record.DSM_MemFree = reinterpret_cast<TW_MEMREF>(&ManagerFree);
    record.DSM_MemLock = reinterpret_cast<TW_MEMREF>(&ManagerLock);
    record.DSM_MemUnlock = reinterpret_cast<TW_MEMREF>(&ManagerUnlock);
    return record;
}

class ManagerEntryPoint : public SourceFixture {
protected:
    void SetUp() override {
        SourceFixture::SetUp();
        // Cleared after the base set-up, so anything recorded by an earlier test or by the set-up
        // itself does not count.
        g_entryCalls.clear();
        g_allocated.clear();
    }

    // The manager's order: DAT_ENTRYPOINT in state 3, then MSG_OPENDS.
    void OpenThroughManager() {
        // This record dies when the function returns. Later notifications and allocations
        // therefore work only if the source kept its own copy.
        TW_ENTRYPOINT record = ManagerRecord();
        ASSERT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &record), TWRC_SUCCESS);
        // A fatal failure inside Open returns from Open alone. The wrapper ends this function as
        // well, and the callers wrap it the same way.
        ASSERT_NO_FATAL_FAILURE(Open());
    }
};

struct SetCase {
    const char* name;
    TW_UINT32 size;
    bool withEntry;
    TW_UINT32 state;
    TW_UINT16 rc;
    TW_UINT16 condition;
};

// GoogleTest finds this overload by argument type and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const SetCase& c, std::ostream* out) { *out << c.name; }

class EntryPointSet : public ManagerEntryPoint, public ::testing::WithParamInterface<SetCase> {};

TEST_P(EntryPointSet, StoresOnlyAWholeRecordBeforeTheSourceIsOpen) {
    const SetCase& c = GetParam();
    context().state = c.state;
    TW_ENTRYPOINT record = ManagerRecord();
    // Each case starts from a good record and spoils at most the size or the entry, so a refusal
    // has one possible cause.
    record.Size = c.size;
    if (!c.withEntry) record.DSM_Entry = nullptr;
    EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &record), c.rc);
    EXPECT_EQ(Condition(), c.condition);
    // Storing the record is not a state transition, whether it succeeds or fails.
    EXPECT_EQ(context().state, c.state);

    TW_ENTRYPOINT stored = {};
    // The caller's Size is checked on MSG_GET as well, so it has to be filled in before asking.
    stored.Size = sizeof stored;
    const TW_UINT16 getRc = Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &stored);
    if (c.rc == TWRC_SUCCESS) {
        ASSERT_EQ(getRc, TWRC_SUCCESS);
        record.Size = sizeof record;  // what the source keeps is one record
        EXPECT_EQ(memcmp(&stored, &record, sizeof record), 0);
    } else {
        EXPECT_EQ(getRc, TWRC_FAILURE);
        // A refused record leaves nothing behind: the later MSG_GET finds no record and reports a
        // sequence error, whatever the reason for the refusal was.
        EXPECT_EQ(Condition(), TWCC_SEQERROR);
    }
}

// The sizes close in on the limit: one byte short is refused, the exact size and 8 bytes more are
// accepted. A longer record may come from a newer manager, and its known part is enough.
INSTANTIATE_TEST_SUITE_P(
    Records, EntryPointSet,
    ::testing::Values(SetCase{"Whole", sizeof(TW_ENTRYPOINT), true, kStateLoaded, TWRC_SUCCESS, TWCC_SUCCESS},
                      SetCase{"Larger", sizeof(TW_ENTRYPOINT) + 8, true, kStateLoaded, TWRC_SUCCESS, TWCC_SUCCESS},
                      SetCase{"OneByteShort", sizeof(TW_ENTRYPOINT) - 1, true, kStateLoaded, TWRC_FAILURE,
                              TWCC_BADVALUE},
                      SetCase{"SizeZero", 0, true, kStateLoaded, TWRC_FAILURE, TWCC_BADVALUE},
                      SetCase{"NoEntry", sizeof(TW_ENTRYPOINT), false, kStateLoaded, TWRC_FAILURE, TWCC_BADVALUE},
                      SetCase{"SourceOpen", sizeof(TW_ENTRYPOINT), true, kStateOpen, TWRC_FAILURE,
                              TWCC_SEQERROR}),
    [](const ::testing::TestParamInfo<SetCase>& info) { return std::string(info.param.name); });

TEST_F(ManagerEntryPoint, OtherMessagesAndMissingRecordsAreRefused) {
    TW_ENTRYPOINT record = ManagerRecord();
    for (TW_UINT16 msg : {MSG_GETCURRENT, MSG_GETDEFAULT, MSG_RESET, MSG_QUERYSUPPORT}) {
        // Both a good and a null pointer give TWCC_BADPROTOCOL, so the message is judged before
        // the data. Were the order reversed, null would give TWCC_BADVALUE.
        for (TW_ENTRYPOINT* data : {&record, static_cast<TW_ENTRYPOINT*>(nullptr)}) {
            EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, msg, data), TWRC_FAILURE) << msg;
            EXPECT_EQ(Condition(), TWCC_BADPROTOCOL) << msg;
        }
    }
    // Nothing is stored yet, but MSG_GET with null reports a bad value and not a sequence error:
    // the pointer is checked before the stored record is looked for.
    for (TW_UINT16 msg : {MSG_GET, MSG_SET}) {
        EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, msg, nullptr), TWRC_FAILURE) << msg;
        EXPECT_EQ(Condition(), TWCC_BADVALUE) << msg;
    }
    // With a record stored, the failure of the next MSG_GET can only come from its short Size.
    ASSERT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &record), TWRC_SUCCESS);
    TW_ENTRYPOINT small = {};
    small.Size = sizeof small - 4;
    EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &small), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    // The short buffer is refused whole. No member is filled in, not even one that would fit.
    EXPECT_EQ(V(small.DSM_Entry), nullptr);
}

class EntryPointNotify : public ManagerEntryPoint, public ::testing::WithParamInterface<TW_UINT16> {};

TEST_P(EntryPointNotify, GoesThroughTheStoredEntryFromSourceToApplication) {
#if !defined(_WIN32)
    host::SetManagerEntry(nullptr, false, false);  // no twain_32.dll, as on a 64-bit system
#endif
    ASSERT_NO_FATAL_FAILURE(OpenThroughManager());
    context().state = kStateEnabled;
    EXPECT_EQ(NotifyDSM(GetParam()), 0);
    ASSERT_EQ(g_entryCalls.size(), 1u);
    const EntryCall& call = g_entryCalls[0];
    // Addresses are compared, not contents: the entry receives the context's own identities, with
    // the source as origin.
    EXPECT_EQ(call.origin, &context().sourceIdentity);
    EXPECT_EQ(call.destination, &context().appIdentity);
    EXPECT_EQ(V(call.destination->Id), V(app.Id));
    EXPECT_EQ(call.dg, DG_CONTROL);
    EXPECT_EQ(call.dat, DAT_NULL);
    EXPECT_EQ(call.msg, GetParam());
    EXPECT_EQ(call.data, nullptr);
    // For MSG_XFERREADY the state is already 6 when the entry runs, so an application that starts
    // its transfer inside the callback is not refused. The two closing messages leave it at 5.
    const TW_UINT32 expectedState = GetParam() == MSG_XFERREADY ? kStateXferReady : kStateEnabled;
    EXPECT_EQ(call.stateDuringCall, expectedState);
#if !defined(_WIN32)
    EXPECT_EQ(host::ManagerLoadCount(), 0);
#endif
}

INSTANTIATE_TEST_SUITE_P(Messages, EntryPointNotify, ::testing::Values(MSG_XFERREADY, MSG_CLOSEDSREQ, MSG_CLOSEDSOK));

// The manager would keep the request for the application's next enabling.
TEST_F(ManagerEntryPoint, NoRequestToCloseWhileTheApplicationClosesTheWindow) {
    ASSERT_NO_FATAL_FAILURE(OpenThroughManager());
    context().state = kStateEnabled;
    context().applicationClosing = true;
    EXPECT_EQ(NotifyDSM(MSG_CLOSEDSREQ), 0);
    EXPECT_TRUE(g_entryCalls.empty());
    context().applicationClosing = false;
    // The same message goes out once the flag is down, which shows that the flag alone held back
    // the first one. Both calls return 0, so the caller cannot tell them apart.
    EXPECT_EQ(NotifyDSM(MSG_CLOSEDSREQ), 0);
    ASSERT_EQ(g_entryCalls.size(), 1u);
    EXPECT_EQ(g_entryCalls[0].msg, MSG_CLOSEDSREQ);
}

TEST_F(ManagerEntryPoint, EnablingWithoutInterfaceAnnouncesThroughTheStoredEntry) {
    camera->devices.push_back(MakeDevice("Only", "VX-130C"));
    ASSERT_NO_FATAL_FAILURE(OpenThroughManager());
    TW_USERINTERFACE ui = {};
    ui.ShowUI = 0;
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    // The announcement is made inside the MSG_ENABLEDS call, so it is already recorded when that
    // call returns.
    ASSERT_EQ(g_entryCalls.size(), 1u);
    EXPECT_EQ(g_entryCalls[0].msg, MSG_XFERREADY);
    EXPECT_EQ(context().state, kStateXferReady);
}

TEST_F(ManagerEntryPoint, ContainersComeZeroedFromTheManagersAllocatorUntilTheSourceCloses) {
    ASSERT_NO_FATAL_FAILURE(OpenThroughManager());
    TW_CAPABILITY capability = {CAP_SUPPORTEDCAPS, 0, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS);
    ASSERT_EQ(g_allocated.size(), 1u);
    EXPECT_EQ(V(capability.hContainer), g_allocated[0]);
    const SIZE_T bytes = GlobalSize(capability.hContainer);
    const auto* data = static_cast<const TW_UINT8*>(GlobalLock(capability.hContainer));
    ASSERT_NE(data, nullptr);
    ASSERT_GT(bytes, 0u);
    // This byte lies past the items, so writing them does not touch it. It is 0 only if the source
    // cleared the whole block.
    EXPECT_EQ(data[bytes - 1], 0) << "the byte past the items keeps the allocator's garbage";
    GlobalUnlock(capability.hContainer);
    ManagerFree(capability.hContainer);

    TW_IDENTITY source = context().sourceIdentity;
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    TW_ENTRYPOINT stored = {};
    stored.Size = sizeof stored;
    // Closing forgets the record, so a manager has to send it again before the next open.
    EXPECT_EQ(Call(DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &stored), TWRC_FAILURE);
    ASSERT_NO_FATAL_FAILURE(Open());  // as wine's twain_32.dll opens it: no DAT_ENTRYPOINT
    capability = {CAP_SUPPORTEDCAPS, 0, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability), TWRC_SUCCESS);
    // Still one entry: the second container did not come from ManagerAllocate, so the source is
    // back to its own allocation.
    EXPECT_EQ(g_allocated.size(), 1u);
    EXPECT_NE(V(capability.hContainer), nullptr);
    GlobalFree(capability.hContainer);
}

}  // namespace
