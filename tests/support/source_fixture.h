// A fresh source record and fake camera library per test, and calls through
// the real entry point.
#pragma once

#include <gtest/gtest.h>

#include "fake_camera.h"
#include "fake_preview.h"
#include "twain/source_context.h"

extern "C" TW_UINT16 TW_CALLINGSTYLE DS_Entry(TW_IDENTITY* pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                                              TW_MEMREF pData);

// Packed TWAIN fields cannot bind to the references the test macros take: copy them.
template <typename T>
T V(T value) {
    return value;
}

class SourceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return DS_Entry(&app, dg, dat, msg, data);
    }
    // The condition code DAT_STATUS reports now (which also resets it).
    TW_UINT16 Condition();
    // Opens the source as `app` (state 4).
    void Open();
    // Puts the source in `state` with a preview window whose camera is `cameraHandle`.
    void Enter(TW_UINT32 state, int cameraHandle = 5);

    SourceContext& context() { return *g_pSourceContext; }
    // The preview window of the source, which is always a fake here.
    FakePreviewWindow& fakeWindow() { return *static_cast<FakePreviewWindow*>(context().previewWin); }

    TW_IDENTITY app = {};
    FakeCamera* camera = nullptr;
};
