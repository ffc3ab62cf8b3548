// The setup program's command line: /D= quoted or not, a folder or SdkPath
// it cannot use refused with a word in the log, and the folders it made
// for the installation taken away with it, and no more.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "installer_fixture.h"

namespace {

// Runs the setup program with different command lines and compares the registry, the disk and its
// log with what each should leave behind. The parameterised suites take an option string, the
// outcome expected of it and a name for the test. Those that install elsewhere build their own
// expected Installation with FolderIn and clear it in TearDown before the base fixture's, so a
// failed case leaves nothing for the next. The last test runs the uninstaller by its registered
// command and checks the removals pending at the restart.
std::string FolderIn(const std::string& name) { return ProgramFiles32() + "\\" + name; }

struct FolderOption {
    const char* name;
    // A std::string, unlike the other members, because the path from ProgramFiles32 is known only
    // at run time.
    std::string options;  // for the installation into FolderIn("Vexelor Chosen")
    // The value expected under "Language" in the settings key of each part.
    const char* language;
};

void PrintTo(const FolderOption& option, std::ostream* out) { *out << option.name; }

class ChosenFolder : public Installer, public ::testing::WithParamInterface<FolderOption> {
protected:
    void TearDown() override {
        RemoveLeftovers(chosen);
        Installer::TearDown();
    }
    // Separate from the base fixture's installation, so the checks and the clearing up must name
    // this one.
    const Installation chosen = ExpectedInstallation(FolderIn("Vexelor Chosen"));
};

TEST_P(ChosenFolder, IsWhereTheInstallationGoes) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently(GetParam().options));
    std::string location, language;
    // The uninstall entry is read from the 32-bit registry view alone, while the settings below
    // are read from each part's own view.
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "InstallLocation", location));
    EXPECT_EQ(location, chosen.installFolder);
    EXPECT_TRUE(PathExists(chosen.uninstaller));
    for (const SourcePart& part : chosen.parts) {
        EXPECT_TRUE(ReadText(part.view, kSettingsKey, "Language", language));
        EXPECT_EQ(language, GetParam().language) << part.bits << "-bit part";
    }
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    EXPECT_EQ(Leftovers(chosen), "");
}

// The folder's name contains spaces. Unquoted, /D= therefore has to come last, with the rest of
// the line as its value; quoted as a whole, it may stand before another option.
INSTANTIATE_TEST_SUITE_P(
    Forms, ChosenFolder,
    ::testing::Values(FolderOption{"UnquotedLast", "/LANG=Chinese /D=" + FolderIn("Vexelor Chosen"), "Chinese"},
                      // As a command line made of separate arguments quotes one with a space.
                      FolderOption{"QuotedLast", "/LANG=Chinese \"/D=" + FolderIn("Vexelor Chosen") + "\"",
                                   "Chinese"},
                      FolderOption{"QuotedFirst", "\"/D=" + FolderIn("Vexelor Chosen") + "\" /LANG=TradChinese",
                                   "TradChinese"},
                      FolderOption{"QuotedWithTheLanguageQuoted",
                                   "\"/LANG=TradChinese\" \"/D=" + FolderIn("Vexelor Chosen") + "\"", "TradChinese"}),
    [](const ::testing::TestParamInfo<FolderOption>& info) { return std::string(info.param.name); });

struct BadOption {
    const char* name;
    const char* options;
    // Text that must occur somewhere in the log, not the whole log.
    const char* logLine;
};

void PrintTo(const BadOption& option, std::ostream* out) { *out << option.name; }

class RefusedOption : public Installer, public ::testing::WithParamInterface<BadOption> {};

TEST_P(RefusedOption, EndsTheSetupSayingWhyBeforeAnythingIsWritten) {
    // RunSetup hands back the result without judging it, which a run that is meant to fail needs.
    const ChildResult result = RunSetup(GetParam().options);
    ASSERT_TRUE(result.finished) << Describe(GetParam().options, result);
    EXPECT_EQ(result.exitCode, kExitBadOption);
    EXPECT_NE(SetupLog().find(GetParam().logLine), std::string::npos) << SetupLog();
    EXPECT_EQ(Leftovers(installation), "");
}

// C:SDK64 names a drive but has no backslash after the colon, so it still depends on that drive's
// current folder and counts as relative. The log shows a quoted option without its quotes.
INSTANTIATE_TEST_SUITE_P(
    Options, RefusedOption,
    ::testing::Values(BadOption{"RelativeFolder", "/LANG=English /D=Vexelor", "refused: /D=Vexelor is not a full path"},
                      BadOption{"FolderWithAnAngleBracket", "/LANG=English /D=C:\\Vexelor<2>",
                                "refused: /D=C:\\Vexelor<2> is not a full path"},
                      BadOption{"QuotedRelativeFolder", "/LANG=English \"/D=Vexelor Cameras\"",
                                "refused: /D=Vexelor Cameras is not a full path"},
                      BadOption{"RelativeSdkPath", "/LANG=English /SDKPATH=SDK",
                                "refused: /SDKPATH=SDK is not a full path"},
                      BadOption{"DriveRelativeSdkPath", "/LANG=English /SDKPATH64=C:SDK64",
                                "refused: /SDKPATH64=C:SDK64 is not a full path"}),
    [](const ::testing::TestParamInfo<BadOption>& info) { return std::string(info.param.name); });

// What the uninstaller leaves in `folder` (and the folder itself) that is
// not due to go at the next restart after everything inside it.
std::string LeftAndNotDueToGo(const std::string& folder) {
    // Windows carries out pending removals in order and can remove a folder only once it is empty.
    // With a.exe in the folder, the order a.exe, folder gives an empty result; folder, a.exe
    // reports the folder.
    const std::vector<std::string> pending = PendingRemovals();
    std::string left;
    std::vector<std::string> inside;
    for (const std::string& path : TreeBelow(folder)) {
        // The empty list asks only that the path is pending, whatever its place in the order.
        if (!RemovedAtRestartAfter(pending, path, {})) left += path + "; ";
        inside.push_back(path);
    }
    if (PathExists(folder) && !RemovedAtRestartAfter(pending, folder, inside)) left += folder + "; ";
    return left;
}

struct Parent {
    const char* name;
    // Also the expected outcome: the folder and its file must exist afterwards exactly when this
    // is true.
    bool thereBefore;  // with a file of its own in it
};

void PrintTo(const Parent& parent, std::ostream* out) { *out << parent.name; }

class FolderAboveTheInstallation : public Installer, public ::testing::WithParamInterface<Parent> {
protected:
    void TearDown() override {
        // Takes the installation below it too, and the file the test wrote.
        RemoveTree(parent);
        Installer::TearDown();
    }
    // Must stay declared before below, whose initialiser reads it: members are initialised in
    // order of declaration.
    const std::string parent = FolderIn("Vexelor Parent");
    const Installation below = ExpectedInstallation(parent + "\\Platform");
};

TEST_P(FolderAboveTheInstallation, GoesWithItOnlyWhenTheSetupProgramMadeIt) {
    const std::string ownFile = parent + "\\notes.txt";
    if (GetParam().thereBefore) {
        ASSERT_TRUE(MakeFolders(parent) && WriteFileText(ownFile, "kept"));
    }
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English /D=" + below.installFolder));
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    EXPECT_EQ(Leftovers(below), "");
    EXPECT_EQ(PathExists(parent), GetParam().thereBefore) << parent;
    EXPECT_EQ(PathExists(ownFile), GetParam().thereBefore) << ownFile;
}

INSTANTIATE_TEST_SUITE_P(Parents, FolderAboveTheInstallation,
                         ::testing::Values(Parent{"MadeByTheSetupProgram", false}, Parent{"ThereBefore", true}),
                         [](const ::testing::TestParamInfo<Parent>& info) { return std::string(info.param.name); });

// Run as itself (the list of installed programs runs it so), the uninstaller
// hands its work to a copy of itself in a folder of its own under %TEMP%.
TEST_F(Installer, UninstallersCopyOfItselfAndItsFolderAreDueToGoAtTheRestart) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    std::string command;
    // The registered command is run as it stands, so that the uninstaller takes the route through
    // its copy.
    ASSERT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "UninstallString", command));
    command += " /S";
    // RunToEnd waits for the copy as well, but the exit code is that of the first process. Whether
    // the copy did its work shows in the Leftovers check.
    const ChildResult uninstalled = RunToEnd(command, kSetupTimeoutMs);
    ASSERT_TRUE(uninstalled.finished && uninstalled.exitCode == 0) << Describe(command, uninstalled);
    EXPECT_EQ(Leftovers(installation), "");
    std::string left;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Wide(TempFolder() + "\\~nsu*.tmp").c_str(), &found);
    // No match at all is a pass: the copy's folder has already gone.
    if (search != INVALID_HANDLE_VALUE) {
        // FindFirstFileW has already delivered the first match, so the body runs before the next
        // is asked for. cFileName is a bare name and needs the folder put before it.
        do left += LeftAndNotDueToGo(TempFolder() + "\\" + Utf8(found.cFileName));
        while (FindNextFileW(search, &found));
        FindClose(search);
    }
    EXPECT_EQ(left, "");
}

}  // namespace
