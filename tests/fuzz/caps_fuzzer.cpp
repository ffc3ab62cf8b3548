// Feeds arbitrary DAT_CAPABILITY requests to an opened source through its
// entry point: any message, capability and container kind, with a null
// handle, a handle that is no global-memory block, or a block of any size
// and content, and now and then no memory for the reply. Now and then the
// block is labelled an enumeration, a range or an array and carries the
// capability's own item type, the form in which its count or minimum can
// pass for a value. Aborts when a reply block does not have the size its
// container kind needs, when a success hands over no block, when MSG_SET
// of anything but a one-value succeeds, when a refused MSG_SET changed the
// current value, when a fixed-point value inside a range's bounds is refused
// or an accepted one does not come back exactly, or when any block is left
// behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "caps/containers.h"
#include "fake_preview.h"
#include "fuzz_input.h"
#include "stand_in_control.h"
#include "twain/source_context.h"

extern "C" TW_UINT16 TW_CALLINGSTYLE DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                              TW_MEMREF pData);

namespace {

constexpr TW_UINT16 kMessages[] = {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT, MSG_SET, MSG_RESET, MSG_QUERYSUPPORT};

constexpr TW_UINT16 kCapIds[] = {
    0x1005, 0x111F, 0x0103, 0x1120, 0x0100, 0x1111, 0x1112, 0x1130, 0x1131, 0x0102, 0x100F, 0x1007, 0x1003,
    0x1100, 0x1101, 0x1103, 0x110A, 0x1110, 0x1113, 0x112B, 0x0101, 0x112C, 0x111C, 0x1109, 0x1123, 0x1114,
    0x111A, 0x1116, 0x1117, 0x0001, 0x110C, 0x112D, 0x100B, 0x100E, 0x1122, 0x9002, 0x1118, 0x0000,
};

constexpr int kMaxOperations = 32;


[[noreturn]] void Broken(const char* what) {
    fprintf(stderr, "broken reply: %s\n", what);
    abort();
}

uint16_t U16(const uint8_t* at) {
    uint16_t v;
    memcpy(&v, at, sizeof v);
    return v;
}
uint32_t U32(const uint8_t* at) {
    uint32_t v;
    memcpy(&v, at, sizeof v);
    return v;
}

// The size a reply block of this kind must have, from its own header.
size_t ExpectedReplyBytes(TW_UINT16 kind, const uint8_t* block) {
    const size_t itemSize = ItemSize(U16(block));
    switch (kind) {
        case TWON_ONEVALUE: return itemSize + 6;
        case TWON_ARRAY: return itemSize * U32(block + 2) + 7;
        case TWON_ENUMERATION: return itemSize * U32(block + 2) + 15;
        case TWON_RANGE: return 22;
        default: Broken("unknown container kind");
    }
}

// What the application does with a block it was handed: check it and free it.
void TakeReply(HGLOBAL block, TW_UINT16 kind) {
    if (!host::IsGlobalBlock(block)) Broken("handed a handle that is no block");
    const size_t size = GlobalSize(block);
    if (size < 6) Broken("block shorter than any container");
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    if (data == nullptr) Broken("block cannot be locked");
    if (ExpectedReplyBytes(kind, data) != size) Broken("block size does not match its header");
    if (kind == TWON_ENUMERATION && U32(data + 2) != 0 && U32(data + 6) > U32(data + 2))
        Broken("current index beyond the items");
    GlobalUnlock(block);
    GlobalFree(block);
}

bool BuildsReply(TW_UINT16 msg) { return msg != MSG_SET; }

constexpr TW_UINT16 kContainerKinds[] = {TWON_ONEVALUE, TWON_ENUMERATION, TWON_RANGE, TWON_ARRAY};

// The whole MSG_GETCURRENT reply for `capId` (empty when there is none).
std::vector<uint8_t> CurrentValue(TW_IDENTITY& app, TW_UINT16 capId) {
    TW_CAPABILITY capability = {capId, 0, nullptr};
    std::vector<uint8_t> bytes;
    if (DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &capability) != TWRC_SUCCESS) return bytes;
    HGLOBAL block = capability.hContainer;
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    if (data == nullptr) Broken("current value without a block");
    bytes.assign(data, data + GlobalSize(block));
    GlobalUnlock(block);
    GlobalFree(block);
    return bytes;
}

// Whole * 65536 + Frac of the TW_FIX32 at `at`.
int32_t FixUnits(const uint8_t* at) {
    return static_cast<int16_t>(U16(at)) * 65536 + static_cast<int32_t>(U16(at + 2));
}

struct Bounds {
    bool known = false;
    int32_t minimum = 0;
    int32_t maximum = 0;
};

// The bounds of `capId` when MSG_GET answers it with a fixed-point range.
Bounds RangeBounds(TW_IDENTITY& app, TW_UINT16 capId) {
    TW_CAPABILITY capability = {capId, 0, nullptr};
    Bounds bounds;
    if (DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) != TWRC_SUCCESS) return bounds;
    HGLOBAL block = capability.hContainer;
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    if (data == nullptr) Broken("a range without a block");
    if (capability.ConType == TWON_RANGE && U16(data) == TWTY_FIX32)
        bounds = {true, FixUnits(data + 2), FixUnits(data + 6)};
    GlobalUnlock(block);
    GlobalFree(block);
    return bounds;
}

bool IsOneOfTheSix(TW_UINT16 msg) {
    for (TW_UINT16 m : kMessages)
        if (m == msg) return true;
    return false;
}

void RunOne(Input& in, TW_IDENTITY& app) {
    const uint8_t messageChoice = in.Byte();
    TW_UINT16 msg = messageChoice < 240 ? kMessages[messageChoice % 6] : in.Word();
    // The entry point answers MSG_PROCESSEVENT as an event before any routing.
    if (msg == MSG_PROCESSEVENT) msg = MSG_GET;
    const uint8_t capChoice = in.Byte();
    const TW_UINT16 capId = capChoice < 228 ? kCapIds[capChoice % (sizeof kCapIds / sizeof kCapIds[0])] : in.Word();
    TW_UINT16 conType = in.Word();
    const uint8_t handleChoice = in.Byte();
    const size_t blockBytes = in.Byte();

    // Contents for the block, whatever kind of handle carries them.
    uint8_t content[256] = {};
    for (size_t i = 0; i < blockBytes; ++i) content[i] = in.Byte();

    const bool setting = msg == MSG_SET;
    const std::vector<uint8_t> before = setting ? CurrentValue(app, capId) : std::vector<uint8_t>();
    if (handleChoice & 0x40) {
        conType = kContainerKinds[conType % 4];
        if (before.size() >= 2 && blockBytes >= 2) memcpy(content, before.data(), 2);
    }

    // A value an application may set: a fixed-point one-value in a block that holds it.
    const bool wellFormedFix = setting && conType == TWON_ONEVALUE && (handleChoice & 3) >= 2 && blockBytes >= 6 &&
                               U16(content) == TWTY_FIX32;
    const Bounds bounds = wellFormedFix ? RangeBounds(app, capId) : Bounds();

    HGLOBAL sent = nullptr;
    switch (handleChoice & 3) {
        case 0: break;
        case 1: sent = content; break;  // not a global-memory block
        default:
            sent = GlobalAlloc(GMEM_MOVEABLE, blockBytes);
            if (sent == nullptr) abort();
            if (blockBytes != 0) memcpy(GlobalLock(sent), content, blockBytes), GlobalUnlock(sent);
            break;
    }
    if (handleChoice & 0x80) host::FailGlobalAllocs(1);

    TW_CAPABILITY capability = {capId, conType, sent};
    const TW_UINT16 rc = DS_Entry(&app, DG_CONTROL, DAT_CAPABILITY, msg, &capability);
    host::FailGlobalAllocs(0);
    TW_STATUS status = {};
    DS_Entry(&app, DG_CONTROL, DAT_STATUS, MSG_GET, &status);

    if (capability.Cap != capId) Broken("capability identifier changed");
    if (rc != TWRC_SUCCESS && rc != TWRC_FAILURE) Broken("unexpected return code");
    if ((rc == TWRC_SUCCESS) != (status.ConditionCode == TWCC_SUCCESS)) Broken("return and condition disagree");
    if (rc == TWRC_SUCCESS && !IsOneOfTheSix(msg)) Broken("an unknown message succeeded");
    if (setting && rc == TWRC_SUCCESS && conType != TWON_ONEVALUE) Broken("MSG_SET took a value out of another container");

    HGLOBAL handed = capability.hContainer;
    if (BuildsReply(msg) && rc == TWRC_SUCCESS) {
        if (handed == nullptr || handed == sent) Broken("success without a reply block");
        TakeReply(handed, capability.ConType);
    } else if (handed != sent && handed != nullptr) {
        Broken("a failure replaced the handle");
    }
    if (sent != nullptr && sent != content) GlobalFree(sent);
    if (setting && rc != TWRC_SUCCESS && CurrentValue(app, capId) != before)
        Broken("a refused MSG_SET changed the current value");
    if (wellFormedFix && rc == TWRC_SUCCESS) {
        const std::vector<uint8_t> after = CurrentValue(app, capId);
        if (after.size() < 6 || memcmp(after.data() + 2, content + 2, 4) != 0)
            Broken("an accepted fixed-point value did not come back exactly");
    }
    // The reported minimum may be one unit above the one the source keeps
    // (fix32.h), so only values within the reported bounds must be taken.
    const int32_t sentUnits = FixUnits(content + 2);
    if (bounds.known && rc != TWRC_SUCCESS && sentUnits >= bounds.minimum && sentUnits <= bounds.maximum)
        Broken("a value inside the range was refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    g_pSourceContext = CreateSourceContext(&kFakeWindows);
    if (g_pSourceContext == nullptr) abort();

    TW_IDENTITY app = {};
    app.Id = 7;
    const uint8_t protocol = in.Byte();
    app.ProtocolMajor = protocol >> 4;
    app.ProtocolMinor = protocol & 0x0F;
    TW_IDENTITY source = g_pSourceContext->sourceIdentity;
    source.Id = 11;
    if (DS_Entry(&app, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source) != TWRC_SUCCESS) abort();

    for (int i = 0; i < kMaxOperations && !in.Done(); ++i) RunOne(in, app);

    DestroySourceContext(g_pSourceContext);
    g_pSourceContext = nullptr;
    if (host::LiveGlobalBlocks() != 0) Broken("global-memory blocks left behind");
    return 0;
}
