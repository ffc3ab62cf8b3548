// A camera library whose frame wait outlasts the close: the window gives up
// waiting for its capture thread, closes the camera anyway, and is destroyed
// only once the thread has left the library and no longer uses it.
#include <gtest/gtest.h>

#include "source_session.h"
#include "wine_env.h"

namespace {

template <typename Pfn>
Pfn Entry(const char* name) {
    return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("VXCAMSDK.dll"), name)));
}

TEST(CaptureStall, TheWindowOutlivesACaptureThreadThatIsStillInTheLibrary) {
    SourceSession session;
    std::string error;
    ASSERT_TRUE(session.LoadWithLibraryIn(&error, ToWindowsPath(VX_STALLING_LIBRARY_DIR))) << error;
    auto entered = Entry<int(__stdcall*)()>("StallingFetchesEntered");
    auto returned = Entry<int(__stdcall*)()>("StallingFetchesReturned");
    auto lastReturn = Entry<DWORD(__stdcall*)()>("StallingLastReturnTick");
    auto unInit = Entry<DWORD(__stdcall*)()>("StallingUnInitTick");
    ASSERT_TRUE(entered && returned && lastReturn && unInit) << "not the stalling library";

    ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    ASSERT_EQ(session.Enable(true), TWRC_SUCCESS);
    ASSERT_TRUE(PumpUntil([&] { return entered() == 1; }, 5000));
    const DWORD asked = GetTickCount();
    ASSERT_EQ(session.Disable(), TWRC_SUCCESS);
    const DWORD gone = GetTickCount();

    EXPECT_EQ(returned(), 1) << "the window went while its thread was inside the library";
    EXPECT_LE(static_cast<LONG>(lastReturn() - gone), 0);
    // The close waited its 2000 ms and closed the camera while the thread still waited.
    EXPECT_GE(unInit() - asked, 1900u);
    EXPECT_LT(static_cast<LONG>(unInit() - lastReturn()), 0);
    EXPECT_EQ(entered(), 1) << "the thread ended after the stop request";
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 0);
    session.Unload();
}

}  // namespace
