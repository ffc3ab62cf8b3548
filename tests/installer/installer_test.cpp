// The setup program under wine, in a prefix of its own: a silent install puts
// the source where the managers look, the camera library in its folder, the
// tool of each word size and the registry values the source reads; the
// installed source is listed and acquires through the installed tool of its
// word size, from a folder whose name the ANSI code page cannot hold too;
// the uninstaller takes away exactly what the installation added.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "installer_fixture.h"
#include "program_windows.h"
#include "manager_fixture.h"
#include "product_version.h"

namespace {

TEST_F(Installer, SilentInstallPutsTheFilesAndValuesInPlace) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    for (const SourcePart& part : installation.parts) {
        SCOPED_TRACE(std::to_string(part.bits) + "-bit part");
        EXPECT_TRUE(SameContents(part.sourceFile, part.builtSource)) << part.sourceFile;
        EXPECT_TRUE(SameContents(part.sdkFolder + "\\VXCAMSDK.dll", part.builtLibrary)) << part.sdkFolder;
        EXPECT_TRUE(SameContents(part.sdkFolder + "\\VXCAMSDK.ini", installation.builtConfiguration)) << part.sdkFolder;
        // The tool of each word size: the 64-bit one drives 64-bit sources.
        EXPECT_TRUE(SameContents(part.twapp, part.builtTwapp)) << part.twapp;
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
    // In place (_?=), so that it ends with the work done and says how it went in its exit status.
    EXPECT_EQ(quietUninstall, Quoted(installation.uninstaller) + " /S _?=" + installation.installFolder);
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

// The installation in the default folder, and in one whose name the ANSI
// code page cannot hold: the source reads SdkPath, and must still find its
// camera library there.
struct SourceCase {
    const char* name;
    int bits;
    const char* folder;  // "" for the default one
};

void PrintTo(const SourceCase& sourceCase, std::ostream* out) { *out << sourceCase.name; }

class InstalledSource : public Installer, public ::testing::WithParamInterface<SourceCase> {
protected:
    void TearDown() override {
        for (const SourcePart& part : placed.parts) DeleteFileW(Wide(ManagerCopy(part)).c_str());
        RemoveLeftovers(placed);
        SetEnvironmentVariableW(L"VX_TWAIN_LOG", nullptr);
        Installer::TearDown();
    }
    // The source's own log, for failure messages.
    std::string SourceLog() const {
        std::string text;
        if (FILE* file = _wfopen(Wide(sourceLog).c_str(), L"rb")) {
            char buffer[8192] = {};
            text.assign(buffer, fread(buffer, 1, sizeof buffer - 1, file));
            fclose(file);
        }
        return "\nthe source's log:\n" + text;
    }
    const Installation placed = ExpectedInstallation(GetParam().folder);
    const std::string sourceLog = TempFolder() + "\\installed-source.log";
};

TEST_P(InstalledSource, IsListedAcquiresAndUninstallsWithoutATrace) {
    const SourcePart* part = FindPart(placed, GetParam().bits);
    if (part == nullptr) GTEST_SKIP() << "this build's setup program has no " << GetParam().bits << "-bit source";
    std::string options = "/LANG=English";
    if (GetParam().folder[0] != '\0') options += std::string(" /D=") + GetParam().folder;
    ASSERT_NO_FATAL_FAILURE(InstallSilently(options));
    DeleteFileW(Wide(sourceLog).c_str());
    SetEnvironmentVariableW(L"VX_TWAIN_LOG", Wide(sourceLog).c_str());

    // Wine's manager loads only sane.ds from its own folder and searches no
    // subfolder, as managers on Windows do: it gets the installed source
    // under that name, which still reads the installed registry values and
    // loads the installed camera library. The source says in a message box
    // when it cannot load the library; the box is read and closed.
    ASSERT_TRUE(CopyTo(part->sourceFile, ManagerCopy(*part))) << GetLastError();

    std::string messages;
    const std::string list = Quoted(part->twapp) + " list";
    const ChildResult listed = RunClosingMessageBoxes(list, kTwappTimeoutMs, messages);
    EXPECT_EQ(messages, "");
    ASSERT_TRUE(listed.finished && listed.exitCode == 0) << Describe(list, listed) << SourceLog();
    EXPECT_NE(listed.output.find(kOurFamily), std::string::npos) << listed.output;
    // The identity the manager hands on carries the product's version.
    const std::string version = "version " + std::to_string(VX_VERSION_MAJOR) + "." +
                                std::to_string(VX_VERSION_MINOR) + " \"" VX_VERSION_TEXT "\"";
    EXPECT_NE(listed.output.find(version), std::string::npos) << listed.output;

    const std::string image = TempImagePath(GetParam().bits == 64 ? "installed-64.bmp" : "installed-32.bmp");
    const std::string acquire = Quoted(part->twapp) + " acquire --source \"" + kOurFamily +
                                "\" --no-ui --mech native --settle-ms 1000 --timeout-ms 30000 --out " + Quoted(image);
    const ChildResult acquired = RunClosingMessageBoxes(acquire, kTwappTimeoutMs, messages);
    EXPECT_EQ(messages, "");
    ASSERT_TRUE(acquired.finished && acquired.exitCode == 0) << Describe(acquire, acquired) << SourceLog();
    BmpFacts facts;
    ASSERT_TRUE(ReadBmpFacts(image, facts)) << image;
    EXPECT_EQ(facts.width, kDefaultCameraWidth);
    EXPECT_EQ(facts.height, kDefaultCameraHeight);
    EXPECT_EQ(facts.bitCount, 24);
    DeleteFileA(image.c_str());

    ASSERT_TRUE(DeleteFileW(Wide(ManagerCopy(*part)).c_str()));
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    EXPECT_EQ(Leftovers(placed), "");
}

INSTANTIATE_TEST_SUITE_P(WordSizes, InstalledSource,
                         ::testing::Values(SourceCase{"32bit", 32, ""}, SourceCase{"64bit", 64, ""},
                                           SourceCase{"32bitInAFolderTheAnsiCodePageCannotName", 32,
                                                      "C:\\Vexelor 测试"},
                                           SourceCase{"64bitInAFolderTheAnsiCodePageCannotName", 64,
                                                      "C:\\Vexelor 测试"}),
                         [](const ::testing::TestParamInfo<SourceCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
