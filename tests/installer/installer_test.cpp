// The setup program under wine, in a prefix of its own: a silent install puts
// the source where the managers look, the camera library in its folder and
// the registry values the source reads; the installed source is listed and
// acquires; the uninstaller takes away exactly what the installation added.
#include <gtest/gtest.h>

#include <string>

#include "installer_fixture.h"
#include "manager_fixture.h"
#include "product_version.h"

namespace {

// The settings are read once per part through that part's own registry view, while the uninstall
// entry is read once, from the 32-bit view, because one entry stands for the whole installation.
// ASSERT_NO_FATAL_FAILURE is needed since a failed ASSERT inside InstallSilently returns only from
// that helper.
TEST_F(Installer, SilentInstallPutsTheFilesAndValuesInPlace) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    for (const SourcePart& part : installation.parts) {
        SCOPED_TRACE(std::to_string(part.bits) + "-bit part");
        // Contents are compared with the build's own file, so a wrong file under the right name
        // fails too.
        EXPECT_TRUE(SameContents(part.sourceFile, part.builtSource)) << part.sourceFile;
        EXPECT_TRUE(SameContents(part.sdkFolder + "\\VXCAMSDK.dll", part.builtLibrary)) << part.sdkFolder;
        EXPECT_TRUE(SameContents(part.sdkFolder + "\\VXCAMSDK.ini", installation.builtConfiguration)) << part.sdkFolder;
        std::string company, sdkPath;
        EXPECT_TRUE(ReadText(part.view, "Software\\Ardentis", "Company", company));
        EXPECT_EQ(company, "Vexelor");
        EXPECT_TRUE(ReadText(part.view, "Software\\Vexelor\\Settings", "SdkPath", sdkPath));
        EXPECT_EQ(sdkPath, part.sdkFolder);
    }
    std::string uninstall, quietUninstall, name;
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "DisplayName", name));
    EXPECT_EQ(name, "Vexelor TWAIN Platform");
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "UninstallString", uninstall));
    EXPECT_EQ(uninstall, Quoted(installation.uninstaller));
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "QuietUninstallString", quietUninstall));
    // UninstallSilently runs this string just as it is stored. The quotes keep a path with spaces
    // together as one program name, and /S has to stay outside them.
    EXPECT_EQ(quietUninstall, Quoted(installation.uninstaller) + " /S");
    EXPECT_TRUE(PathExists(installation.uninstaller));
}

// Pairs what is passed to the setup program with the text expected in the registry. An empty
// option stands for a run that names no language.
struct LanguageCase {
    const char* option;
    const char* stored;
};

class InstallerLanguage : public Installer, public ::testing::WithParamInterface<LanguageCase> {};

// One option on the command line has to reach the settings in each part's registry view. The test
// starts without an installation, so the empty option shows the default and not a language kept
// from an earlier run.
TEST_P(InstallerLanguage, SilentInstallStoresTheLanguageForEveryPart) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently(GetParam().option));
    for (const SourcePart& part : installation.parts) {
        std::string language;
        EXPECT_TRUE(ReadText(part.view, "Software\\Vexelor\\Settings", "Language", language)) << part.bits;
        EXPECT_EQ(language, GetParam().stored) << part.bits << "-bit part";
    }
}

// The last case gives no option and expects English. That holds for a first installation; the
// Reinstall cases expect a repeated run without the option to keep the stored language.
INSTANTIATE_TEST_SUITE_P(Options, InstallerLanguage,
                         ::testing::Values(LanguageCase{"/LANG=English", "English"},
                                           LanguageCase{"/LANG=Chinese", "Chinese"},
                                           LanguageCase{"/LANG=TradChinese", "TradChinese"},
                                           LanguageCase{"", "English"}));

TEST_F(Installer, UnknownLanguageEndsASilentInstallBeforeAnythingIsWritten) {
    // RunSetup is called directly because InstallSilently would fail the test on an exit code
    // other than 0.
    const ChildResult result = RunSetup("/LANG=Klingon");
    ASSERT_TRUE(result.finished) << Describe("setup /S /LANG=Klingon", result);
    EXPECT_EQ(result.exitCode, kExitBadOption);
    // Leftovers returns text, and the empty text means nothing was found. Comparing it with ""
    // makes a failure print what was left.
    EXPECT_EQ(Leftovers(installation), "");
}

// Foreign values are put into both shared keys before the installation. After installing and
// uninstalling they must still be readable while our own values are gone, so the uninstaller may
// not delete these keys as a whole.
TEST_F(Installer, UninstallKeepsWhatOthersStoredBesideOurValues) {
    for (const SourcePart& part : installation.parts) {
        HKEY family = nullptr, settings = nullptr;
        // Creating a key that already exists just opens it. The view flag goes into the access
        // mask and selects the 32-bit or 64-bit registry that belongs to the part.
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ardentis", 0, nullptr, 0, KEY_ALL_ACCESS | part.view,
                                  nullptr, &family, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Vexelor\\Settings", 0, nullptr, 0,
                                  KEY_ALL_ACCESS | part.view, nullptr, &settings, nullptr),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value counts the terminating zero: "Other" is 5 characters plus 1,
        // "Dark" is 4 plus 1.
        RegSetValueExA(family, "Scanner", 0, REG_SZ, reinterpret_cast<const BYTE*>("Other"), 6);
        RegSetValueExA(settings, "Theme", 0, REG_SZ, reinterpret_cast<const BYTE*>("Dark"), 5);
        RegCloseKey(family);
        RegCloseKey(settings);
    }
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=Chinese"));
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());

    for (const SourcePart& part : installation.parts) {
        SCOPED_TRACE(std::to_string(part.bits) + "-bit view");
        std::string text;
        EXPECT_TRUE(ReadText(part.view, "Software\\Ardentis", "Scanner", text));
        EXPECT_TRUE(ReadText(part.view, "Software\\Vexelor\\Settings", "Theme", text));
        EXPECT_FALSE(ReadText(part.view, "Software\\Ardentis", "Company", text));
        EXPECT_FALSE(ReadText(part.view, "Software\\Vexelor\\Settings", "Language", text));
        EXPECT_FALSE(ReadText(part.view, "Software\\Vexelor\\Settings", "SdkPath", text));
        EXPECT_FALSE(PathExists(part.sourceFile));
        EXPECT_FALSE(PathExists(part.sdkFolder));
    }
    // Unlike the two shared keys, the uninstall key belongs to the installation alone and has to
    // disappear entirely.
    EXPECT_FALSE(KeyExists(KEY_WOW64_32KEY, kUninstallKey));
}

class InstalledSource : public Installer, public ::testing::WithParamInterface<int> {};

TEST_P(InstalledSource, IsListedAcquiresAndUninstallsWithoutATrace) {
    const SourcePart* part = FindPart(installation, GetParam());
    // GTEST_SKIP returns from the test, so part can be dereferenced below, and nothing has been
    // installed yet at this point.
    if (part == nullptr) GTEST_SKIP() << "this build's setup program has no " << GetParam() << "-bit source";
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));

    // Wine's manager loads only sane.ds from its own folder and searches no
    // subfolder, as managers on Windows do: it gets the installed source
    // under that name, which still reads the installed registry values and
    // loads the installed camera library.
    ASSERT_TRUE(CopyFileA(part->sourceFile.c_str(), ManagerCopy(*part).c_str(), FALSE)) << GetLastError();

    const std::string list = Quoted(part->twapp) + " list";
    const ChildResult listed = RunToEnd(list, kTwappTimeoutMs);
    ASSERT_TRUE(listed.finished && listed.exitCode == 0) << Describe(list, listed);
    EXPECT_NE(listed.output.find(kOurFamily), std::string::npos) << listed.output;
    // The identity the manager hands on carries the product's version.
    const std::string version = "version " + std::to_string(VX_VERSION_MAJOR) + "." +
                                std::to_string(VX_VERSION_MINOR) + " \"" VX_VERSION_TEXT "\"";
    // The text searched for includes the inner quotes: with major 1, minor 2 and the text 1.2.0 it
    // would be version 1.2 "1.2.0".
    EXPECT_NE(listed.output.find(version), std::string::npos) << listed.output;

    // The name depends on the word size, so the two cases do not write to the same image file.
    const std::string image = TempImagePath(GetParam() == 64 ? "installed-64.bmp" : "installed-32.bmp");
    // The tool gets a limit of 30 seconds, well inside the 120 seconds that RunToEnd allows for
    // the whole process.
    const std::string acquire = Quoted(part->twapp) + " acquire --source \"" + kOurFamily +
                                "\" --no-ui --mech native --settle-ms 1000 --timeout-ms 30000 --out " + Quoted(image);
    const ChildResult acquired = RunToEnd(acquire, kTwappTimeoutMs);
    ASSERT_TRUE(acquired.finished && acquired.exitCode == 0) << Describe(acquire, acquired);
    BmpFacts facts;
    ASSERT_TRUE(ReadBmpFacts(image, facts)) << image;
    EXPECT_EQ(facts.width, kDefaultCameraWidth);
    EXPECT_EQ(facts.height, kDefaultCameraHeight);
    EXPECT_EQ(facts.bitCount, 24);
    DeleteFileA(image.c_str());

    // The test made this copy itself, so it removes it before the uninstaller runs. If an earlier
    // assertion ends the test, RemoveEverything deletes the copy in TearDown.
    ASSERT_TRUE(DeleteFileA(ManagerCopy(*part).c_str()));
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    EXPECT_EQ(Leftovers(installation), "");
}

INSTANTIATE_TEST_SUITE_P(WordSizes, InstalledSource, ::testing::Values(32, 64),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence 32bit and not 32-bit.
                             return std::to_string(info.param) + "bit";
                         });

}  // namespace
