// The camera maker's library, once SdkPath names it, stays the source's
// library: setting the platform up again keeps both SdkPath and the library,
// and uninstalling takes neither away. The simulated library has a folder of
// its own, which the setup program alone writes.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "installer_fixture.h"
#include "wine_env.h"

namespace {

// How SdkPath came to name the maker's library.
enum class Maker {
    kSetBeforeInstalling,      // the maker's own setup wrote it before ours ran
    kGivenOnTheCommandLine,    // /SDKPATH= and /SDKPATH64=
    kCopiedIntoTheSdkFolder,   // the user copied the library into <folder>\SDK and pointed SdkPath there
    kCopiedOverRelease350,     // over the simulated library release 3.5.0 put in <folder>\SDK
};

struct MakerCase {
    const char* name;
    Maker maker;
};

void PrintTo(const MakerCase& makerCase, std::ostream* out) { *out << makerCase.name; }

class MakersLibrary : public Installer, public ::testing::WithParamInterface<MakerCase> {
protected:
    void TearDown() override {
        RemoveTree(kMakerFolder);
        for (const SourcePart& part : installation.parts) {
            DeleteValue(part.view, kSettingsKey, "SdkPath");
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, Wide(kSettingsKey).c_str(), part.view, 0);
        }
        Installer::TearDown();
    }

    // Where the maker's library of a word size is in this case.
    std::string MakerFolder(const SourcePart& part) const {
        const Maker maker = GetParam().maker;
        if (maker == Maker::kCopiedIntoTheSdkFolder || maker == Maker::kCopiedOverRelease350)
            return part.release35SdkFolder;
        return std::string(kMakerFolder) + (part.bits == 64 ? "\\SDK64" : "\\SDK");
    }

    // A library of the part's word size that is not the simulated one: a DLL
    // with exports of its own (the built source will do).
    void PutMakersLibrary(const SourcePart& part) const {
        ASSERT_TRUE(MakeFolders(MakerFolder(part)));
        ASSERT_TRUE(CopyTo(part.builtSource, MakerFolder(part) + "\\VXCAMSDK.dll"));
    }

    void ExpectMakersLibraryNamed(const char* when) const {
        for (const SourcePart& part : installation.parts) {
            SCOPED_TRACE(std::to_string(part.bits) + "-bit part, " + when);
            std::string sdkPath;
            EXPECT_TRUE(ReadText(part.view, kSettingsKey, "SdkPath", sdkPath));
            EXPECT_EQ(sdkPath, MakerFolder(part));
            EXPECT_TRUE(SameContents(MakerFolder(part) + "\\VXCAMSDK.dll", part.builtSource));
        }
    }

    static constexpr char kMakerFolder[] = "C:\\Camera Maker";
};

TEST_P(MakersLibrary, StaysThroughSettingUpAgainAndUninstalling) {
    const Maker maker = GetParam().maker;
    if (maker == Maker::kSetBeforeInstalling)
        for (const SourcePart& part : installation.parts) {
            ASSERT_NO_FATAL_FAILURE(PutMakersLibrary(part));
            WriteText(part.view, kSettingsKey, "SdkPath", MakerFolder(part));
        }
    std::string options = "/LANG=English";
    if (maker == Maker::kGivenOnTheCommandLine) {
        for (const SourcePart& part : installation.parts) ASSERT_NO_FATAL_FAILURE(PutMakersLibrary(part));
        // Quoted the way a command line made of separate arguments quotes them.
        options += " \"/SDKPATH=" + std::string(kMakerFolder) + "\\SDK\" \"/SDKPATH64=" + kMakerFolder + "\\SDK64\"";
    }
    const std::string first =
        maker == Maker::kCopiedOverRelease350 ? ToWindowsPath(VX_RELEASE_3_5_0_SETUP_PROGRAM) : "";
    ASSERT_NO_FATAL_FAILURE(InstallSilently(options, first));
    if (maker == Maker::kCopiedIntoTheSdkFolder || maker == Maker::kCopiedOverRelease350)
        for (const SourcePart& part : installation.parts) {
            ASSERT_NO_FATAL_FAILURE(PutMakersLibrary(part));
            WriteText(part.view, kSettingsKey, "SdkPath", MakerFolder(part));
        }
    ASSERT_NO_FATAL_FAILURE(ExpectMakersLibraryNamed("installed"));

    ASSERT_NO_FATAL_FAILURE(InstallSilently(""));
    ExpectMakersLibraryNamed("set up again");
    for (const SourcePart& part : installation.parts) {
        EXPECT_TRUE(SameContents(part.sdkFolder + "\\VXCAMSDK.dll", part.builtLibrary)) << part.sdkFolder;
        EXPECT_TRUE(ContainsIgnoringCase(SetupLog(), std::to_string(part.bits) + "-bit source: SdkPath " +
                                                         MakerFolder(part) + " (kept"))
            << SetupLog();
    }

    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    ExpectMakersLibraryNamed("uninstalled");
    for (const SourcePart& part : installation.parts) {
        std::string text;
        EXPECT_FALSE(PathExists(part.sdkFolder)) << part.sdkFolder;
        EXPECT_FALSE(ReadText(part.view, kSettingsKey, "Language", text));
        EXPECT_FALSE(ReadText(part.view, "Software\\Ardentis", "Company", text));
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, MakersLibrary,
                         ::testing::Values(MakerCase{"SetBeforeInstalling", Maker::kSetBeforeInstalling},
                                           MakerCase{"GivenOnTheCommandLine", Maker::kGivenOnTheCommandLine},
                                           MakerCase{"CopiedIntoTheSdkFolder", Maker::kCopiedIntoTheSdkFolder},
                                           MakerCase{"CopiedOverRelease350", Maker::kCopiedOverRelease350}),
                         [](const ::testing::TestParamInfo<MakerCase>& info) {
                             return std::string(info.param.name);
                         });

// An empty /SDKPATH= chooses the simulated library again over the maker's.
TEST_F(Installer, EmptySdkPathOptionChoosesTheSimulatedLibraryAgain) {
    for (const SourcePart& part : installation.parts)
        WriteText(part.view, kSettingsKey, "SdkPath", "C:\\Camera Maker\\SDK");
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English /SDKPATH= /SDKPATH64="));
    for (const SourcePart& part : installation.parts) {
        std::string sdkPath;
        EXPECT_TRUE(ReadText(part.view, kSettingsKey, "SdkPath", sdkPath));
        EXPECT_EQ(sdkPath, part.sdkFolder) << part.bits << "-bit part";
    }
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    EXPECT_EQ(Leftovers(installation), "");
}

}  // namespace
