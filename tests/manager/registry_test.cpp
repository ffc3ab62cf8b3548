// What the manager lists depends on the registry the installation writes:
// the source loads only when it can find the camera library. Nothing here
// opens the source, so the manager unloads it after every listing and the
// next listing loads it afresh.
#include <windows.h>

#include "manager_fixture.h"
#include "wine_env.h"

namespace {

// A manager loaded and opened for one listing, released afterwards.
std::vector<TW_IDENTITY> ListWithFreshManager() {
    DsmSession session;
    std::string error;
    std::vector<TW_IDENTITY> sources;
    EXPECT_TRUE(session.Load(&error)) << error;
    EXPECT_TRUE(session.OpenManager()) << session.lastError();
    // With no loadable source at all, wine's manager may refuse the listing
    // instead of ending it: either way nothing is listed.
    session.ListSources(sources);
    return sources;
}

void WriteInstallWithoutCompany() {
    ClearInstallRegistry();
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ardentis", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    const std::string sdkPath = CameraLibraryDir();
    ASSERT_EQ(RegSetKeyValueA(HKEY_LOCAL_MACHINE, "Software\\Vexelor\\Settings", "SdkPath", REG_SZ, sdkPath.c_str(),
                              static_cast<DWORD>(sdkPath.size() + 1)),
              ERROR_SUCCESS);
}

class ManagerRegistry : public ::testing::Test {
protected:
    void TearDown() override {
        ExpectNoUnexpectedDialogs(dialogs);
        WriteDefaultInstall();
    }

    UnexpectedDialogs dialogs;
};

TEST_F(ManagerRegistry, InstalledSourceIsListedUnderItsCamerasName) {
    WriteDefaultInstall();
    const std::vector<TW_IDENTITY> sources = ListWithFreshManager();
    const TW_IDENTITY* ours = FindOurs(sources);
    ASSERT_NE(ours, nullptr) << "listed: " << Names(sources);
    EXPECT_EQ(TwainText(ours->ProductName), kDefaultCameraName);
    EXPECT_EQ(TwainText(ours->Manufacturer), "Vexelor");
}

TEST_F(ManagerRegistry, WithoutCompanyTheSourceIsNotListed) {
    ASSERT_NO_FATAL_FAILURE(WriteInstallWithoutCompany());
    const std::vector<TW_IDENTITY> without = ListWithFreshManager();
    EXPECT_EQ(FindOurs(without), nullptr) << "listed: " << Names(without);

    // The same installation with the value written again is listed.
    WriteDefaultInstall();
    const std::vector<TW_IDENTITY> with = ListWithFreshManager();
    EXPECT_NE(FindOurs(with), nullptr) << "listed: " << Names(with);
}

}  // namespace
