// A second run of a setup program over an installation: the same version
// again, into another folder, a later version, an older one over a newer,
// this one over release 3.5.0's. One installation is left, whose one
// uninstaller takes everything away.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "installer_fixture.h"
#include "product_version.h"
#include "wine_env.h"

namespace {

// kThis is the setup program under test, kLater one with a higher version, and kRelease350 the one
// of release 3.5.0; ProgramPath turns each into a file to run.
enum class Program { kThis, kLater, kRelease350 };
enum class Folder { kDefault, kElsewhere };

// One row of the table below: two setup runs in order, then the state that must hold after both.
// Where the second run is refused, the expected state is simply that of the first.
struct SecondRun {
    const char* name;
    Program first;
    const char* firstOptions;
    Program second;
    Folder secondFolder;
    const char* secondOptions;
    DWORD exitCode;
    Program left;         // whose version the uninstall entry shows afterwards
    Folder leftIn;        // where the one installation is afterwards
    const char* language; // what the source's settings hold afterwards
};

// Failure messages name the case rather than print its bytes.
void PrintTo(const SecondRun& run, std::ostream* out) { *out << run.name; }

class Reinstall : public Installer, public ::testing::WithParamInterface<SecondRun> {
protected:
    std::string ProgramPath(Program program) const {
        switch (program) {
            case Program::kThis: return installation.setupProgram;
            case Program::kLater: return ToWindowsPath(VX_LATER_SETUP_PROGRAM);
            case Program::kRelease350: return ToWindowsPath(VX_RELEASE_3_5_0_SETUP_PROGRAM);
        }
        // Every enumerator returns above; this line only keeps the function from ending without a
        // value.
        return "";
    }
    const Installation& At(Folder folder) const { return folder == Folder::kDefault ? installation : elsewhere; }
};

TEST_P(Reinstall, LeavesOneInstallationWithOneUninstaller) {
    const SecondRun& run = GetParam();
    // A fatal failure in a helper returns only from that helper. The macro ends the test here as
    // well, so the second setup does not run over a failed first one.
    ASSERT_NO_FATAL_FAILURE(InstallSilently(run.firstOptions, ProgramPath(run.first)));

    std::string secondOptions = run.secondOptions;
    // /D= comes last and unquoted because NSIS takes everything after it as the folder, spaces
    // included; an option placed behind it would become part of the path.
    if (run.secondFolder == Folder::kElsewhere) secondOptions += " /D=" + elsewhere.installFolder;
    const ChildResult second = RunSetup(secondOptions, ProgramPath(run.second));
    // The exit code means something only once the process has ended, so an unfinished run stops
    // the test before the comparison.
    ASSERT_TRUE(second.finished) << Describe("second setup /S " + secondOptions, second);
    EXPECT_EQ(second.exitCode, run.exitCode) << Describe("second setup /S " + secondOptions, second);

    const Installation& left = At(run.leftIn);
    // The other folder must be absent in either case: IntoASecondFolder has to remove it, while
    // OlderIntoASecondFolderIsRefused must not have created it.
    const Installation& gone = At(run.leftIn == Folder::kDefault ? Folder::kElsewhere : Folder::kDefault);
    std::string version, location, uninstall;
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "DisplayVersion", version));
    // No row leaves release 3.5.0 installed, so anything but kThis stands for the later version; a
    // row that did would need a third choice here.
    EXPECT_EQ(version, run.left == Program::kThis ? VX_VERSION_TEXT : VX_LATER_VERSION);
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "InstallLocation", location));
    EXPECT_EQ(location, left.installFolder);
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "QuietUninstallString", uninstall));
    // With _?= an NSIS uninstaller runs in place instead of from a temporary copy, so its caller
    // can wait for the end. Like /D=, it comes last with its path unquoted.
    EXPECT_EQ(uninstall, Quoted(left.uninstaller) + " /S _?=" + left.installFolder);
    EXPECT_TRUE(PathExists(left.uninstaller));
    EXPECT_TRUE(PathExists(left.twapp));
    EXPECT_FALSE(PathExists(gone.installFolder)) << "the other folder is left: " << gone.installFolder;
    // Every part is checked through its own registry view and folders, so a second run that
    // renewed one part and left another stale fails under the trace naming its bits.
    for (const SourcePart& part : left.parts) {
        SCOPED_TRACE(std::to_string(part.bits) + "-bit part");
        EXPECT_TRUE(SameContents(part.sourceFile, part.builtSource));
        EXPECT_TRUE(SameContents(part.sdkFolder + "\\VXCAMSDK.dll", part.builtLibrary));
        EXPECT_FALSE(PathExists(part.release35SdkFolder));
        std::string sdkPath, language;
        EXPECT_TRUE(ReadText(part.view, "Software\\Vexelor\\Settings", "SdkPath", sdkPath));
        EXPECT_EQ(sdkPath, part.sdkFolder);
        EXPECT_TRUE(ReadText(part.view, "Software\\Vexelor\\Settings", "Language", language));
        // A second run without /LANG keeps the earlier choice: SameVersionKeepsTheLanguage
        // installs with Chinese, passes nothing and expects Chinese. A refused run must not change
        // it either, even when it asked for English.
        EXPECT_EQ(language, run.language);
    }

    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    // One uninstall has run, yet both places are searched, so remains of the folder used first
    // count too.
    EXPECT_EQ(Leftovers(installation), "");
    EXPECT_EQ(Leftovers(elsewhere), "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, Reinstall,
    ::testing::Values(
        SecondRun{"SameVersionTwice", Program::kThis, "/LANG=English", Program::kThis, Folder::kDefault,
                  "/LANG=TradChinese", 0, Program::kThis, Folder::kDefault, "TradChinese"},
        SecondRun{"SameVersionKeepsTheLanguage", Program::kThis, "/LANG=Chinese", Program::kThis, Folder::kDefault,
                  "", 0, Program::kThis, Folder::kDefault, "Chinese"},
        SecondRun{"IntoASecondFolder", Program::kThis, "/LANG=Chinese", Program::kThis, Folder::kElsewhere,
                  "/LANG=English", 0, Program::kThis, Folder::kElsewhere, "English"},
        SecondRun{"LaterVersionIntoASecondFolder", Program::kThis, "/LANG=English", Program::kLater,
                  Folder::kElsewhere, "", 0, Program::kLater, Folder::kElsewhere, "English"},
        SecondRun{"OlderOverNewerIsRefused", Program::kLater, "/LANG=Chinese", Program::kThis, Folder::kDefault,
                  "/LANG=English", kExitNewerInstalled, Program::kLater, Folder::kDefault, "Chinese"},
        SecondRun{"OverRelease350", Program::kRelease350, "", Program::kThis, Folder::kDefault, "/LANG=Chinese", 0,
                  Program::kThis, Folder::kDefault, "Chinese"},
        SecondRun{"OlderIntoASecondFolderIsRefused", Program::kLater, "/LANG=Chinese", Program::kThis,
                  Folder::kElsewhere, "/LANG=English", kExitNewerInstalled, Program::kLater, Folder::kDefault,
                  "Chinese"}),
    [](const ::testing::TestParamInfo<SecondRun>& info) { return std::string(info.param.name); });

}  // namespace
