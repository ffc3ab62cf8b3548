// An installation folder whose name the ANSI code page cannot hold (here,
// with Chinese characters under a Western code page): the setup program
// writes its paths into the registry whole, read back here as wide text.
// (The installed source acquiring from there: installer_test.cpp.)
#include <gtest/gtest.h>

#include <string>

#include "installer_fixture.h"

namespace {

class UnicodeFolder : public Installer {
protected:
    void TearDown() override {
        RemoveLeftovers(wide);
        Installer::TearDown();
    }
    const Installation wide = ExpectedInstallation("C:\\Vexelor 测试");
};

TEST_F(UnicodeFolder, HoldsTheInstallationAndItsRegistryValuesWhole) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English /D=" + wide.installFolder));
    std::string location, uninstall, quietUninstall;
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "InstallLocation", location));
    EXPECT_EQ(location, wide.installFolder);
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "UninstallString", uninstall));
    EXPECT_EQ(uninstall, Quoted(wide.uninstaller));
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "QuietUninstallString", quietUninstall));
    EXPECT_EQ(quietUninstall, Quoted(wide.uninstaller) + " /S _?=" + wide.installFolder);
    for (const SourcePart& part : wide.parts) {
        SCOPED_TRACE(std::to_string(part.bits) + "-bit part");
        std::string sdkPath;
        EXPECT_TRUE(ReadText(part.view, kSettingsKey, "SdkPath", sdkPath));
        EXPECT_EQ(sdkPath, part.sdkFolder);
        EXPECT_TRUE(SameContents(part.sdkFolder + "\\VXCAMSDK.dll", part.builtLibrary)) << part.sdkFolder;
        EXPECT_TRUE(SameContents(part.twapp, part.builtTwapp)) << part.twapp;
    }
    EXPECT_NE(SetupLog().find(wide.installFolder), std::string::npos) << SetupLog();
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    EXPECT_EQ(Leftovers(wide), "");
}

}  // namespace
