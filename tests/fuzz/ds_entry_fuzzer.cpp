// Drives DS_Entry with sequences of triplets as an application and a manager
// might send them, right or wrong: every data group, data argument type and
// message, valid and not, from the opening application, from another one or
// from no origin, with null data, data of the size the triplet's record has
// and arbitrary content, capability containers and memory-transfer buffers
// of any size, and with a camera library, a save dialog, a camera choice and
// a manager whose answers the input chooses, and global memory that runs out
// on demand.
//
// After every call: the state is 3 to 7, the return code and the condition
// code are ones the standard defines, a refused foreign call changed
// nothing, the preview window exists exactly in states 5 to 7, and every
// block the source handed over is a live block of the size it claims. After
// every input: closing the source leaves no window, and once the
// application has freed what it was handed, no global block is left.
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "fake_camera.h"
#include "fake_preview.h"
#include "fuzz_input.h"
#include "stand_in_control.h"
#include "frames/dib.h"
#include "twain/source_context.h"

extern "C" TW_UINT16 TW_CALLINGSTYLE DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                              TW_MEMREF pData);

namespace {

// The codes the standard defines (its custom ranges aside).
constexpr TW_UINT16 kLastReturnCode = 0x000B;  // TWRC_SCANNERLOCKED
constexpr TW_UINT16 kLastConditionCode = 0x001D;  // TWCC_NOMEDIA

bool IsDefinedReturnCode(TW_UINT16 rc) { return rc <= kLastReturnCode; }
// 7 and 8 were never assigned.
bool IsDefinedConditionCode(TW_UINT16 cc) { return cc <= kLastConditionCode && cc != 7 && cc != 8; }

constexpr TW_UINT32 kGroups[] = {DG_CONTROL, DG_IMAGE, DG_AUDIO, 0, DG_CONTROL | DG_IMAGE, 0x8000, 0xFFFFFFFF};
constexpr TW_UINT16 kDataTypes[] = {
    DAT_NULL,         DAT_CAPABILITY,      DAT_EVENT,         DAT_IDENTITY,     DAT_PARENT,
    DAT_PENDINGXFERS, DAT_SETUPMEMXFER,    DAT_SETUPFILEXFER, DAT_STATUS,       DAT_USERINTERFACE,
    DAT_XFERGROUP,    DAT_IMAGEINFO,       DAT_IMAGELAYOUT,   DAT_IMAGEMEMXFER, DAT_IMAGENATIVEXFER,
    DAT_IMAGEFILEXFER, DAT_CIECOLOR,       DAT_GRAYRESPONSE,  DAT_RGBRESPONSE,  DAT_JPEGCOMPRESSION,
    DAT_PALETTE8,     DAT_CALLBACK,        DAT_ENTRYPOINT,
};
constexpr TW_UINT16 kMessages[] = {
    MSG_NULL,     MSG_GET,       MSG_GETCURRENT, MSG_GETDEFAULT,    MSG_GETFIRST,      MSG_GETNEXT,
    MSG_SET,      MSG_RESET,     MSG_QUERYSUPPORT, 0x0009 /* help */, MSG_XFERREADY,   MSG_CLOSEDSREQ,
    MSG_OPENDSM,  MSG_CLOSEDSM,  MSG_OPENDS,     MSG_CLOSEDS,       MSG_USERSELECT,    MSG_DISABLEDS,
    MSG_ENABLEDS, MSG_ENABLEDSUIONLY, MSG_PROCESSEVENT, MSG_ENDXFER, 0x0702 /* stop feeder */, 0x8000,
};
constexpr TW_UINT16 kCapabilities[] = {
    0x1005, 0x111F, 0x0103, 0x1120, 0x0100, 0x1111, 0x1112, 0x1130, 0x1131, 0x0102, 0x100F, 0x1007,
    0x1003, 0x1100, 0x1101, 0x1103, 0x110A, 0x1110, 0x1113, 0x112B, 0x0101, 0x112C, 0x111C, 0x1109,
    0x1123, 0x1114, 0x111A, 0x1116, 0x1117, 0x0001, 0x110C, 0x112D, 0x100B, 0x100E, 0x1122, 0x1118,
};
// Image sides a camera library may report: small ones, and the edges of every size computation.
constexpr int32_t kOddSides[] = {-1, INT32_MIN, 0x10000, 0x10001, 0x7FFFFFFF, 0x55555556, 46341, 0xFFFF};

template <typename T, size_t N>
constexpr size_t Count(const T (&)[N]) {
    return N;
}


[[noreturn]] void Broken(const char* what, TW_UINT32 dg = 0, TW_UINT16 dat = 0, TW_UINT16 msg = 0) {
    fprintf(stderr, "broken: %s (DG 0x%X DAT 0x%04X MSG 0x%04X, state %u)\n", what, dg, dat, msg,
            g_pSourceContext != nullptr ? g_pSourceContext->state : 0u);
    abort();
}

// What the manager stand-in received from the source.
int g_notifications = 0;
// DS_ENTRY_TRACE set: every triplet and its answer, for reading a crashing input.
const bool g_trace = getenv("DS_ENTRY_TRACE") != nullptr;

TW_UINT16 TW_CALLINGSTYLE RecordingManager(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 dg, TW_UINT16 dat,
                                           TW_UINT16 msg, TW_MEMREF data) {
    const SourceContext* context = g_pSourceContext;
    if (origin != &context->sourceIdentity || dest != &context->appIdentity) Broken("notification not source to app");
    if (dg != DG_CONTROL || dat != DAT_NULL || data != nullptr) Broken("notification is not DAT_NULL", dg, dat, msg);
    if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ) Broken("notification of an unknown message", dg, dat, msg);
    ++g_notifications;
    return TWRC_SUCCESS;
}

FARPROC ManagerEntry() { return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(RecordingManager)); }

// A TWAIN 2 manager's allocator, as the Windows manager's: zeroed fixed global memory.
TW_HANDLE TW_CALLINGSTYLE ManagerAllocate(TW_UINT32 bytes) { return GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes); }

// The size of the record that the triplet's data pointer designates.
size_t RecordSize(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg) {
    if (msg == MSG_PROCESSEVENT) return sizeof(TW_EVENT);
    if (dg == DG_CONTROL) {
        switch (dat) {
            case DAT_CAPABILITY: return sizeof(TW_CAPABILITY);
            case DAT_EVENT: return sizeof(TW_EVENT);
            case DAT_IDENTITY: return sizeof(TW_IDENTITY);
            case DAT_PARENT: return sizeof(TW_HANDLE);
            case DAT_PENDINGXFERS: return sizeof(TW_PENDINGXFERS);
            case DAT_SETUPMEMXFER: return sizeof(TW_SETUPMEMXFER);
            case DAT_SETUPFILEXFER: return sizeof(TW_SETUPFILEXFER);
            case DAT_STATUS: return sizeof(TW_STATUS);
            case DAT_USERINTERFACE: return sizeof(TW_USERINTERFACE);
            case DAT_XFERGROUP: return sizeof(TW_UINT32);
            case DAT_ENTRYPOINT: return sizeof(TW_ENTRYPOINT);
            default: return 0;
        }
    }
    if (dg == DG_IMAGE) {
        switch (dat) {
            case DAT_IMAGEINFO: return sizeof(TW_IMAGEINFO);
            case DAT_IMAGELAYOUT: return sizeof(TW_IMAGELAYOUT);
            case DAT_IMAGEMEMXFER: return sizeof(TW_IMAGEMEMXFER);
            case DAT_IMAGENATIVEXFER: return sizeof(TW_HANDLE);
            case DAT_PALETTE8: return sizeof(TW_PALETTE8);
            default: return 0;
        }
    }
    return 0;
}

// A global block of `bytes` with content from the input, locked once when
// the application hands over its address rather than its handle.
HGLOBAL InputBlock(Input& in, size_t bytes) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr) abort();
    in.Fill(GlobalLock(block), bytes);
    GlobalUnlock(block);
    return block;
}

void FreeIfBlock(HGLOBAL block) {
    if (block == nullptr || !host::IsGlobalBlock(block)) return;
    while (GlobalUnlock(block)) {
    }
    GlobalFree(block);
}

// The folder the save dialog and the file probes write into; absolute, so
// that the fuzzer's own reading of its corpus is not affected.
std::string g_scratch;

// The file names the application may give: all of them inside the scratch
// folder, so that nothing outside it is ever created.
void FileNameFromInput(Input& in, char (&field)[256]) {
    const uint8_t kind = in.Byte() % 5;
    if (kind == 4) {
        // The whole field, unterminated.
        memset(field, 'n', sizeof field);
        memcpy(field, g_scratch.data(), g_scratch.size() < sizeof field ? g_scratch.size() : sizeof field);
        return;
    }
    std::string name = kind == 0 ? "" : g_scratch + (kind == 1 ? "missing-folder/image.bmp" : "image-");
    if (kind >= 2) name += static_cast<char>('a' + in.Byte() % 4);
    if (name.size() >= sizeof field) name.clear();
    memcpy(field, name.c_str(), name.size() + 1);
}

void CameraFromInput(Input& in, FakeCamera& camera) {
    const uint8_t shape = in.Byte();
    camera.enumerateStatus = (shape & 0x03) == 0x03 ? static_cast<int>(in.Long()) : 0;
    camera.resolutionStatus = (shape & 0x0C) == 0x0C ? static_cast<int>(in.Long()) : 0;
    camera.claimsCount = (shape & 0x10) != 0;
    camera.claimedCount = static_cast<int>(in.Long());
    camera.devices.resize(in.Byte() % 4);
    for (CameraDevInfo& device : camera.devices) in.Fill(&device, sizeof device);  // names need not end
    for (ResolutionPair& pair : camera.resolution.pairs) {
        const uint8_t w = in.Byte();
        const uint8_t h = in.Byte();
        pair.width = w >= 0xF8 ? kOddSides[w & 7] : w % 65;
        pair.height = h >= 0xF8 ? kOddSides[h & 7] : h % 65;
    }
}

void WindowFromInput(Input& in) {
    auto* window = static_cast<FakePreviewWindow*>(g_pSourceContext->previewWin);
    const uint8_t width = in.Byte() % 65;
    const uint8_t height = in.Byte() % 65;
    const int32_t handle = static_cast<int8_t>(in.Byte());
    if (window == nullptr) return;
    window->cameraHandle = handle;
    if (width == 0 || height == 0) {
        window->frame.clear();
        window->frameWidth = window->frameHeight = 0;
    } else {
        SetPatternFrame(*window, width, height);
    }
}

// What the application does with a bitmap it was handed: check and free it.
void TakeBitmap(TW_HANDLE handle) {
    if (!host::IsGlobalBlock(handle)) Broken("native transfer handed over no block");
    const size_t size = GlobalSize(handle);
    if (size < sizeof(DibInfoHeader)) Broken("bitmap shorter than its header");
    DibInfoHeader header;
    memcpy(&header, GlobalLock(handle), sizeof header);
    GlobalUnlock(handle);
    if (header.biSize != 40 || header.biBitCount != 24 || header.biWidth <= 0 || header.biHeight <= 0)
        Broken("bitmap header not a 24-bit bottom-up one");
    if (size != sizeof header + header.biSizeImage ||
        header.biSizeImage != DibRowStride(header.biWidth) * static_cast<size_t>(header.biHeight))
        Broken("bitmap size does not match its header");
    GlobalFree(handle);
}

class Session {
public:
    explicit Session(Input& in) : in_(in) {
        app_.Id = 7;
        app_.ProtocolMajor = 2;
        app_.ProtocolMinor = 4;
        other_.Id = 8;
    }

    void Step() {
        const uint8_t op = in_.Byte();
        switch (op >> 5) {
            case 0: CameraFromInput(in_, *camera_); break;
            case 1: Steer(); break;
            default: Triplet(); break;
        }
    }

    // The application that holds the source closes it, whatever state it is in.
    void End() {
        host::FailGlobalAllocs(0);
        if (g_pSourceContext->state >= kStateOpen) {
            TW_IDENTITY holder = g_pSourceContext->appIdentity;
            if (DS_Entry(&holder, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, nullptr) != TWRC_SUCCESS)
                Broken("MSG_CLOSEDS refused in an open state");
        }
        if (g_pSourceContext->state != kStateLoaded || g_pSourceContext->previewWin != nullptr ||
            LiveFakePreviews() != 0)
            Broken("the close left the source open");
    }

    FakeCamera* camera_ = nullptr;

private:
    void Steer() {
        const uint8_t what = in_.Byte();
        switch (what % 6) {
            case 0: WindowFromInput(in_); break;
            case 1:
                failAllocs_ = in_.Byte() % 3;
                skipAllocs_ = in_.Byte() % 4;
                break;
            case 2: {
                const uint8_t answer = in_.Byte() % 3;
                host::SetSaveDialogAnswer(answer == 0 ? "" : answer == 1 ? std::string(300, 'p') : g_scratch + "chosen.bmp");
                break;
            }
            case 3: {
                std::vector<CameraDevInfo> list(in_.Byte() % 4);
                for (CameraDevInfo& device : list) in_.Fill(&device, sizeof device);
                SetFakeChoice(static_cast<int8_t>(in_.Byte()), list);
                break;
            }
            case 4:
                managerLoadable_ = (what & 0x10) == 0;
                host::SetManagerEntry(ManagerEntry(), managerLoadable_, (what & 0x20) == 0);
                break;
            case 5: in_.Fill(&app_, sizeof app_.Id); break;  // another identity for the application
        }
    }

    TW_IDENTITY* Origin() {
        switch (in_.Byte() % 8) {
            case 0: return nullptr;
            case 1:
                in_.Fill(&other_, sizeof other_.Id);
                return &other_;
            default: return &app_;
        }
    }

    void Triplet() {
        TW_IDENTITY* origin = Origin();
        const TW_UINT32 dg = in_.Pick(kGroups);
        const TW_UINT16 dat = in_.Pick(kDataTypes);
        const TW_UINT16 msg = in_.Pick(kMessages);
        const uint8_t dataChoice = in_.Byte();

        // The record the triplet names, at its full size, or a block of any
        // size for triplets that name none, or no data at all.
        size_t bytes = RecordSize(dg, dat, msg);
        if (bytes == 0) bytes = in_.Byte();
        const bool noData = (dataChoice & 0x07) == 0;
        uint8_t* data = noData ? nullptr : static_cast<uint8_t*>(malloc(bytes == 0 ? 1 : bytes));
        if (data != nullptr) in_.Fill(data, bytes);

        Extras extras;
        if (data != nullptr) Prepare(dg, dat, msg, dataChoice, data, bytes, extras);

        const SourceContext before = *g_pSourceContext;
        const int notified = g_notifications;
        const bool foreign = before.appIdentity.Id != 0 && (origin == nullptr || origin->Id != before.appIdentity.Id);
        // Memory runs out for the source alone, never for the application.
        host::FailGlobalAllocs(failAllocs_, skipAllocs_);
        failAllocs_ = 0;
        const TW_UINT16 rc = DS_Entry(origin, dg, dat, msg, data);
        host::FailGlobalAllocs(0);
        if (g_trace)
            fprintf(stderr, "%s DG 0x%X DAT 0x%04X MSG 0x%04X%s: rc %u cc %u state %u\n",
                    origin == &app_ ? "app" : origin == nullptr ? "null" : "other", dg, dat, msg,
                    data == nullptr ? " no data" : "", rc, g_pSourceContext->status.ConditionCode,
                    g_pSourceContext->state);
        Check(dg, dat, msg, rc, before, foreign);
        if (!foreign) FollowFileNames(dg, dat, msg, rc);
        // Enabling without interface announces the transfer when a manager is there to tell:
        // the entry point a TWAIN 2 manager handed over, or else a loadable twain_32.dll.
        const bool hiddenEnable = dg == DG_CONTROL && dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS &&
                                  rc == TWRC_SUCCESS && g_pSourceContext->state == kStateXferReady;
        const bool reachable = before.managerEntry.DSM_Entry != nullptr || managerLoadable_;
        const int expected = hiddenEnable && reachable ? 1 : 0;
        if (g_notifications - notified != expected) Broken("notifications do not match the call", dg, dat, msg);
        if (data != nullptr) Collect(dg, dat, msg, rc, data, extras);
        free(data);
    }

    static constexpr TW_UINT32 kUntouchedBytesWritten = 0xB17E5EEDu;

    // Blocks the application allocated for the call and what it sent.
    struct Extras {
        HGLOBAL sentContainer = nullptr;
        HGLOBAL memBlock = nullptr;
        void* foreignMemory = nullptr;
        TW_UINT32 statedLength = 0;  // what the application said its memory holds
        MSG message = {};
        uint8_t sent[sizeof(TW_HANDLE)] = {};
    };

    void Prepare(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, uint8_t choice, uint8_t* data, size_t bytes,
                 Extras& extras) {
        memcpy(extras.sent, data, bytes < sizeof extras.sent ? bytes : sizeof extras.sent);
        if (msg == MSG_PROCESSEVENT) {
            auto* event = reinterpret_cast<TW_EVENT*>(data);
            event->pEvent = (choice & 0x08) ? &extras.message : nullptr;
            return;
        }
        if (dg == DG_CONTROL && dat == DAT_CAPABILITY && bytes >= sizeof(TW_CAPABILITY)) {
            auto* capability = reinterpret_cast<TW_CAPABILITY*>(data);
            if (in_.Byte() < 0xE0) capability->Cap = kCapabilities[in_.Byte() % Count(kCapabilities)];
            switch ((choice >> 3) & 3) {
                case 0: capability->hContainer = nullptr; break;
                case 1: capability->hContainer = data; break;  // no global block
                default:
                    // Containers of every length, the short ones included.
                    extras.sentContainer = InputBlock(in_, in_.Byte() % 40);
                    capability->hContainer = extras.sentContainer;
                    break;
            }
        } else if (dg == DG_CONTROL && dat == DAT_ENTRYPOINT) {
            // The size is the input's; the functions are the stand-in manager's or none,
            // as a manager would hand over.
            auto* entry = reinterpret_cast<TW_ENTRYPOINT*>(data);
            entry->DSM_Entry = (choice & 0x08) ? reinterpret_cast<TW_MEMREF>(&RecordingManager) : nullptr;
            entry->DSM_MemAllocate = (choice & 0x10) ? reinterpret_cast<TW_MEMREF>(&ManagerAllocate) : nullptr;
            entry->DSM_MemFree = entry->DSM_MemLock = entry->DSM_MemUnlock = nullptr;
        } else if (dg == DG_CONTROL && dat == DAT_SETUPFILEXFER) {
            FileNameFromInput(in_, reinterpret_cast<TW_SETUPFILEXFER*>(data)->FileName);
        } else if (dg == DG_IMAGE && dat == DAT_IMAGEMEMXFER) {
            auto* xfer = reinterpret_cast<TW_IMAGEMEMXFER*>(data);
            const size_t length = in_.Byte() % 2 == 0 ? in_.Byte() : in_.Word() % 16384;
            switch ((choice >> 3) & 3) {
                case 0: xfer->Memory.TheMem = nullptr; break;
                case 1:
                    extras.foreignMemory = malloc(length == 0 ? 1 : length);
                    xfer->Memory.TheMem = extras.foreignMemory;
                    break;
                default:
                    extras.memBlock = InputBlock(in_, length);
                    // A handle that says it is an address is no memory anyone can write, on
                    // Windows either: the handle goes only with the flag that names it.
                    xfer->Memory.TheMem = (choice & 0x20) && (xfer->Memory.Flags & TWMF_HANDLE)
                                              ? extras.memBlock
                                              : GlobalLock(extras.memBlock);
                    break;
            }
            // Of memory the source cannot measure the application's length is the
            // truth; of a global block it may lie, larger or smaller, as any number.
            TW_UINT32 stated = static_cast<TW_UINT32>(length);
            if (extras.memBlock != nullptr && (choice & 0x40) != 0)
                stated = in_.Byte() % 2 == 0 ? 0xFFFFFFFFu : static_cast<TW_UINT32>(in_.Word()) * 613u;
            xfer->Memory.Length = extras.statedLength = stated;
            // A record the source fills says 0 bytes whenever it fails; one it
            // refuses untouched keeps this.
            xfer->BytesWritten = kUntouchedBytesWritten;
        }
    }

    void Check(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc, const SourceContext& before, bool foreign) {
        const SourceContext& now = *g_pSourceContext;
        if (!IsDefinedReturnCode(rc)) Broken("return code the standard does not define", dg, dat, msg);
        if (!IsDefinedConditionCode(now.status.ConditionCode))
            Broken("condition code the standard does not define", dg, dat, msg);
        if (now.state < kStateLoaded || now.state > kStateTransferring) Broken("state out of 3 to 7", dg, dat, msg);
        // Every failure says why, except a foreign caller's, which changes nothing.
        if (!foreign && rc == TWRC_FAILURE && now.status.ConditionCode == TWCC_SUCCESS)
            Broken("a failure left no condition code", dg, dat, msg);
        if (foreign) {
            if (rc != TWRC_FAILURE) Broken("a foreign caller was served", dg, dat, msg);
            if (now.state != before.state || now.status.ConditionCode != before.status.ConditionCode ||
                now.previewWin != before.previewWin || now.appIdentity.Id != before.appIdentity.Id)
                Broken("a foreign caller changed the source", dg, dat, msg);
        }
        if ((now.previewWin != nullptr) != (now.state >= kStateEnabled))
            Broken("preview window and state disagree", dg, dat, msg);
        if (LiveFakePreviews() != (now.previewWin != nullptr ? 1 : 0)) Broken("a window leaked", dg, dat, msg);
        if (now.state <= kStateOpen && now.hDialogWnd != nullptr) Broken("event window kept without a window");
    }

    // What the application does after the call: takes what it was handed and
    // frees what it allocated.
    void Collect(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc, uint8_t* data, Extras& extras) {
        if (msg == MSG_PROCESSEVENT) return;
        if (dg == DG_CONTROL && dat == DAT_CAPABILITY) {
            HGLOBAL handed = reinterpret_cast<TW_CAPABILITY*>(data)->hContainer;
            if (handed != extras.sentContainer && handed != data && handed != nullptr) {
                if (rc != TWRC_SUCCESS) Broken("a failed capability call replaced the container", dg, dat, msg);
                if (!host::IsGlobalBlock(handed)) Broken("capability reply is no block", dg, dat, msg);
                GlobalFree(handed);
            }
            FreeIfBlock(extras.sentContainer);
        } else if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER) {
            TW_HANDLE handed;
            memcpy(&handed, data, sizeof handed);
            if (rc == TWRC_XFERDONE) TakeBitmap(handed);
            else if (memcmp(data, extras.sent, sizeof handed) != 0) Broken("a failed native transfer wrote a handle");
        } else if (dg == DG_IMAGE && dat == DAT_IMAGEMEMXFER) {
            TW_IMAGEMEMXFER xfer;
            memcpy(&xfer, data, sizeof xfer);
            const TW_MEMORY memory = xfer.Memory;
            if (rc == TWRC_XFERDONE &&
                (xfer.BytesWritten > memory.Length ||
                 static_cast<uint64_t>(xfer.BytesPerRow) * xfer.Rows != xfer.BytesWritten))
                Broken("memory transfer wrote more than its buffer or its rows", dg, dat, msg);
            // The record describes exactly the bytes delivered.
            if (rc == TWRC_XFERDONE && (xfer.BytesPerRow != 3u * xfer.Columns || xfer.Columns == 0 || xfer.Rows == 0))
                Broken("memory record does not describe its data", dg, dat, msg);
            if (rc != TWRC_XFERDONE && xfer.BytesWritten != 0 && xfer.BytesWritten != kUntouchedBytesWritten)
                Broken("a failed memory transfer reports bytes written", dg, dat, msg);
            if (extras.memBlock != nullptr) {
                // The source may have moved the block; the application follows it.
                HGLOBAL now = host::IsGlobalBlock(memory.TheMem) ? memory.TheMem : GlobalHandle(memory.TheMem);
                if (now == nullptr) now = extras.memBlock;
                if (now != extras.memBlock && host::IsGlobalBlock(extras.memBlock))
                    Broken("the enlarged block left the old one behind", dg, dat, msg);
                // A length the source wrote is one its block has; the application's own may lie.
                if (host::IsGlobalBlock(now) && memory.Length != extras.statedLength && GlobalSize(now) < memory.Length)
                    Broken("memory transfer claims a length its block does not have", dg, dat, msg);
                if (rc == TWRC_XFERDONE && host::IsGlobalBlock(now) && xfer.BytesWritten > GlobalSize(now))
                    Broken("memory transfer wrote past the block", dg, dat, msg);
                FreeIfBlock(now);
            } else if (memory.TheMem != extras.foreignMemory) {
                Broken("memory transfer replaced a buffer that is no block", dg, dat, msg);
            }
            free(extras.foreignMemory);
        }
    }

    // A file name the application set and the source refused: until a name is
    // accepted, or the session ends, no file transfer may succeed.
    void FollowFileNames(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_UINT16 rc) {
        if (dg == DG_CONTROL && dat == DAT_SETUPFILEXFER && msg == MSG_SET) fileNameRefused_ = rc != TWRC_SUCCESS;
        if (dg == DG_CONTROL && dat == DAT_IDENTITY && msg == MSG_CLOSEDS && rc == TWRC_SUCCESS) fileNameRefused_ = false;
        if (dg == DG_IMAGE && dat == DAT_IMAGEFILEXFER && rc == TWRC_XFERDONE && fileNameRefused_)
            Broken("a file transfer followed a refused name", dg, dat, msg);
    }

    Input& in_;
    bool fileNameRefused_ = false;
    bool managerLoadable_ = true;
    int failAllocs_ = 0;
    int skipAllocs_ = 0;
    TW_IDENTITY app_ = {};
    TW_IDENTITY other_ = {};
};

constexpr int kMaxSteps = 48;

void MakeScratchFolder() {
    if (!g_scratch.empty()) return;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) abort();
    g_scratch = std::string(cwd) + "/ds_entry_files/";
    mkdir(g_scratch.c_str(), 0755);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    MakeScratchFolder();
    host::Reset();
    ResetFakePreview();
    g_notifications = 0;
    Input in{data, size};
    Session session(in);
    session.camera_ = &InstallFakeCamera();
    host::SetManagerEntry(ManagerEntry());
    g_pSourceContext = CreateSourceContext(&kFakeWindows);
    if (g_pSourceContext == nullptr) abort();

    for (int i = 0; i < kMaxSteps && !in.Done(); ++i) session.Step();
    session.End();

    DestroySourceContext(g_pSourceContext);
    g_pSourceContext = nullptr;
    RemoveFakeCamera();
    if (LiveFakePreviews() != 0) Broken("preview windows left behind");
    if (host::LiveGlobalBlocks() != 0) Broken("global-memory blocks left behind");
    return 0;
}
