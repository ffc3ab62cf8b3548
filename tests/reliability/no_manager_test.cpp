// A process in which no Data Source Manager can be loaded (wine's own is
// switched off for this test): the source cannot send its notifications.
// Enabling without interface still readies the transfer; a capture in the
// window readies nothing; nothing crashes or stays open.
#include <gtest/gtest.h>

#include <cstring>

#include "resources/resource_ids.h"
#include "source_probe.h"
#include "wine_env.h"

namespace {

constexpr char kCamera[] =
    "[camera]\nserial = VX-NODSM-1\nproduct = VX-N\nfriendly = Lone Camera\nframe_rate = 30\nresolution = 320x240\n";

class NoManager : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(LoadLibraryA("twain_32.dll"), nullptr) << "a manager is loadable here";
        WriteDefaultInstall();
        source = LoadLibraryA(DataSourcePath().c_str());
        ASSERT_NE(source, nullptr);
        entry = reinterpret_cast<PfnDsEntry>(reinterpret_cast<void (*)()>(GetProcAddress(source, "DS_Entry")));
        ASSERT_NE(entry, nullptr);
        // As a manager lists it first: the source binds its camera library then.
        TW_IDENTITY listed = {};
        ASSERT_EQ(entry(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GET, &listed), TWRC_SUCCESS);
        ASSERT_TRUE(simcam.Load(GetModuleHandleA("VXCAMSDK.dll")));
        simcam.reset();
        ASSERT_EQ(simcam.configure(kCamera), 0);
        app.Id = 7;
        strcpy(app.ProductName, "Lone Application");
        TW_IDENTITY identity = {};
        identity.Id = 11;
        ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity), TWRC_SUCCESS);
    }
    void TearDown() override {
        if (source == nullptr) return;
        TW_IDENTITY identity = {};
        Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity);
        EXPECT_FALSE(CameraOpenAnywhere("VX-NODSM-1"));
        FreeLibrary(source);
    }

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return entry(&app, dg, dat, msg, data); }
    bool TransferReady() {
        TW_IMAGEINFO info = {};
        return Call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) == TWRC_SUCCESS;
    }
    TW_UINT16 TransferAndEnd() {
        TW_HANDLE bitmap = nullptr;
        const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &bitmap);
        if (rc == TWRC_XFERDONE) GlobalFree(bitmap);
        TW_PENDINGXFERS pending = {};
        Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        return rc;
    }

    HMODULE source = nullptr;
    PfnDsEntry entry = nullptr;
    SimCamTestApi simcam;
    TW_IDENTITY app = {};
};

TEST_F(NoManager, WithoutInterfaceTheTransferIsReadyAndDelivers) {
    TW_USERINTERFACE ui = {0, 0, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_TRUE(TransferReady());
    PumpUntil([&] { return simcam.callCount("CameraPlay") > 0; }, 5000);
    EXPECT_EQ(TransferAndEnd(), TWRC_XFERDONE);
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_FALSE(CameraOpenAnywhere("VX-NODSM-1"));
    // And again: nothing was left half done.
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    PumpUntil([&] { return simcam.callCount("CameraPlay") > 1; }, 5000);
    EXPECT_EQ(TransferAndEnd(), TWRC_XFERDONE);
}

TEST_F(NoManager, CaptureAndCloseInThePreviewReachNobodyAndHarmNothing) {
    TW_USERINTERFACE ui = {1, 0, nullptr};
    ASSERT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    ASSERT_TRUE(PumpUntil([&] { return simcam.callCount("CameraPlay") > 0; }, 5000));
    HWND preview = FindPreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(TransferReady());
    PostMessageA(preview, WM_COMMAND, MAKEWPARAM(IDC_CAPTURE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(preview, IDC_CAPTURE)));
    // Without a manager to tell, the capture readies nothing: the state stays 5.
    PumpFor(500);
    EXPECT_FALSE(TransferReady());
    EXPECT_EQ(TransferAndEnd(), TWRC_FAILURE);
    // The user closes the window: the request to close reaches nobody, the camera closes.
    PostMessageA(preview, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([] { return !CameraOpenAnywhere("VX-NODSM-1"); }, 5000));
    EXPECT_EQ(Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

}  // namespace
