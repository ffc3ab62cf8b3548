/*
 * Questions a loaded source through its triplets and turns the answers into states, result codes
 * and test failures. State comes from MSG_GET calls, an open camera from a named mutex. The
 * acquisition runs enable, announcement, native transfer, end of transfer and disable in that
 * order, and stops at the first step that fails.
 */
#include "source_probe.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr DWORD kAnnounceMs = 5000;

}  // namespace

// Works by elimination, so the order of the triplets matters: each answer is read on the footing
// that the states tested above it are already ruled out.
TW_UINT32 ProbeState(SourceSession& session) {
    TW_UINT32 group = 0;
    if (session.Call(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &group) == TWRC_FAILURE) return kStateLoaded;
    TW_PALETTE8 palette = {};
    if (session.Call(DG_IMAGE, DAT_PALETTE8, MSG_GET, &palette) == TWRC_FAILURE) return kStateTransferring;
    TW_IMAGEINFO info = {};
    if (session.Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS || session.Condition() != TWCC_SEQERROR)
        return kStateXferReady;
    // Without a preview window (state 4) the memory setup succeeds and writes nothing.
    TW_SETUPMEMXFER setup = {0xDEAD, 0xDEAD, 0xDEAD};
    const TW_UINT16 rc = session.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup);
    // Success with 0xDEAD still in Preferred means state 4; a written value or a failed call means
    // state 5.
    return rc == TWRC_SUCCESS && setup.Preferred == 0xDEAD ? kStateOpen : kStateEnabled;
}

bool CameraOpenAnywhere(const char* serial) {
    const std::string name = std::string("Local\\VXCAMSDK.SimCam.Open.") + serial;
    HANDLE marker = OpenMutexA(SYNCHRONIZE, FALSE, name.c_str());
    if (marker == nullptr) return false;
    // A handle kept here would hold the mutex alive, and the camera would look open after its
    // owner had let it go.
    CloseHandle(marker);
    return true;
}

void ClearFaults(SourceSession& session) {
    session.simcam.setFault(-1, "enumerate_status = 0\nenumerate_limit = -1\n");
    session.simcam.setFault(0,
                            "init_status = 0\nresolution_status = 0\nprocess_status = 0\nstall_after = -1\n"
                            "remove_after = -1\nfetch_hang_ms = 0\noversize = off\n");
}

TW_UINT16 NativeTransfer(SourceSession& session, int width, int height) {
    TW_HANDLE handle = nullptr;
    const TW_UINT16 rc = session.Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (rc != TWRC_XFERDONE) {
        EXPECT_EQ(handle, nullptr) << "a failed native transfer wrote a handle";
        return rc;
    }
    const auto* header = static_cast<const BITMAPINFOHEADER*>(GlobalLock(handle));
    EXPECT_NE(header, nullptr);
    if (header != nullptr) {
        EXPECT_EQ(header->biWidth, width);
        EXPECT_EQ(header->biHeight, height);
        // The block must hold header and pixels with nothing over: a 24-bit 320 x 240 image would
        // be 40 + 960 * 240 = 230440 bytes.
        EXPECT_EQ(GlobalSize(handle), sizeof *header + header->biSizeImage);
        GlobalUnlock(handle);
    }
    GlobalFree(handle);
    return rc;
}

TW_UINT16 MemoryTransfer(SourceSession& session) {
    TW_SETUPMEMXFER setup = {};
    const TW_UINT32 size =
        session.Call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) == TWRC_SUCCESS && setup.Preferred != 0
            ? setup.Preferred
            : 16384;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    TW_IMAGEMEMXFER xfer = {};
    xfer.Memory = {TWMF_APPOWNS | TWMF_POINTER, size, GlobalLock(block)};
    const TW_UINT16 rc = session.Call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
    // The handle is looked up from the pointer as it stands after the call; the original block is
    // used only when that finds none.
    HGLOBAL now = GlobalHandle(xfer.Memory.TheMem);
    if (now == nullptr) now = block;
    GlobalUnlock(now);
    GlobalFree(now);
    return rc;
}

bool AcquireOnce(SourceSession& session, int width, int height, std::string* why) {
    // A leftover MSG_XFERREADY would end the wait below before this run had announced anything.
    session.ClearNotifications();
    if (session.Enable(false) != TWRC_SUCCESS) {
        *why = "enabling failed";
        return false;
    }
    if (!PumpUntil([&] { return session.NotificationCount(MSG_XFERREADY) > 0; }, kAnnounceMs)) {
        *why = "no MSG_XFERREADY";
        return false;
    }
    PumpUntil([&] { return session.CameraCallCount("CameraPlay") > 0; }, kAnnounceMs);
    const TW_UINT16 rc = NativeTransfer(session, width, height);
    if (rc != TWRC_XFERDONE) {
        *why = "native transfer answered " + std::to_string(rc);
        return false;
    }
    TW_PENDINGXFERS pending = {};
    if (session.Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending) != TWRC_SUCCESS) {
        *why = "MSG_ENDXFER failed";
        return false;
    }
    if (session.Disable() != TWRC_SUCCESS) {
        *why = "disabling failed";
        return false;
    }
    return true;
}
