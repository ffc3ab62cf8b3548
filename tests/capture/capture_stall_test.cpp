// A camera library whose frame wait outlasts the close: the close gives up
// waiting for its capture thread after its bound and answers, and the thread
// closes the camera itself once it has left the library, still holding what
// it uses.
#include <gtest/gtest.h>

#include "source_session.h"
#include "wine_env.h"

namespace {

template <typename Pfn>
Pfn Entry(const char* name) {
    return reinterpret_cast<Pfn>(reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("VXCAMSDK.dll"), name)));
}

TEST(CaptureStall, TheCloseAnswersAndTheThreadClosesTheCameraWhenItReturns) {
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
    const DWORD took = GetTickCount() - asked;

    // The close waited its 2000 ms and answered while the thread still waited in the library.
    EXPECT_GE(took, 1900u);
    EXPECT_EQ(returned(), 0) << "the close waited for the library's wait to end";
    EXPECT_EQ(unInit(), 0u) << "the camera was closed under a thread still inside the library";
    EXPECT_EQ(session.NotificationCount(MSG_CLOSEDSREQ), 0);
    // Once the wait returns, the thread closes the camera and ends.
    ASSERT_TRUE(PumpUntil([&] { return unInit() != 0; }, 10000));
    EXPECT_EQ(returned(), 1);
    EXPECT_GE(static_cast<LONG>(unInit() - lastReturn()), 0);
    EXPECT_EQ(entered(), 1) << "the thread asked for another frame after the stop request";
    session.Unload();
}

}  // namespace
