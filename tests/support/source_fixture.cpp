/*
 * Builds a source context on fake windows and a fake camera library for each test and takes both
 * down afterwards. Enter opens the source through the real entry point, then writes the later
 * states straight into the context instead of walking through the protocol.
 */
#include "source_fixture.h"

#include <cstring>

#if !defined(_WIN32)
#include "stand_in_control.h"
#endif

void SourceFixture::SetUp() {
#if !defined(_WIN32)
    host::Reset();
#endif
    ResetFakePreview();
    camera = &InstallFakeCamera();
    g_pSourceContext = CreateSourceContext(&kFakeWindows);
    ASSERT_NE(g_pSourceContext, nullptr);
    memset(&app, 0, sizeof app);
    app.Id = 7;
    app.ProtocolMajor = 2;
    app.ProtocolMinor = 4;
    strcpy(app.ProductName, "Test Application");
}

void SourceFixture::TearDown() {
    if (g_pSourceContext != nullptr) {
        // Deleted here and cleared first, so DestroySourceContext finds no window.
        delete g_pSourceContext->previewWin;
        g_pSourceContext->previewWin = nullptr;
        DestroySourceContext(g_pSourceContext);
        g_pSourceContext = nullptr;
    }
    RemoveFakeCamera();
}

TW_UINT16 SourceFixture::Condition() {
    TW_STATUS status = {};
    EXPECT_EQ(Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    return status.ConditionCode;
}

void SourceFixture::Open() {
    TW_IDENTITY source = g_pSourceContext->sourceIdentity;
    // Changes a local copy; the context's own identity is not written here.
    source.Id = 11;
    ASSERT_EQ(Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
}

void SourceFixture::Enter(TW_UINT32 state, int cameraHandle) {
    Open();
    // Below the enabled state no preview window is attached, so fakeWindow() must not be used
    // there.
    if (state >= kStateEnabled) {
        auto* window = new FakePreviewWindow();
        window->cameraHandle = cameraHandle;
        context().previewWin = window;
        context().previewThread = GetCurrentThreadId();  // as enabling on this thread leaves it
        context().userInterfaceShown = true;
    }
    context().state = state;
}
