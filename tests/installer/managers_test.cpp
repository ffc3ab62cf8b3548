// What the setup program says about the Working Group's manager, which 64-bit
// and most current applications load and which it does not install: for each
// word size it installs, whether TWAINDSM.dll is there, in its log and on its
// last page; and, installing the 32-bit source alone on 64-bit Windows, that
// 64-bit applications will not find it. The interactive run goes through the
// camera library page too.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "installer_fixture.h"
#include "program_windows.h"
#include "wine_env.h"

namespace {

std::string Folder(const std::string& file) { return file.substr(0, file.rfind('\\')); }

// The log's line for a word size's manager.
std::string ManagerLine(const SourcePart& part, bool there) {
    return std::to_string(part.bits) + "-bit applications: the manager TWAINDSM.dll is " + (there ? "" : "not ") +
           "in " + Folder(part.managerLibrary);
}

// TWAINDSM.dll put where the managers of the chosen word sizes are looked
// for, and taken away again. What the setup program looks at is whether the
// file is there, so a file of that name stands in for the manager.
class ManagerFiles : public Installer {
protected:
    void SetUp() override {
        Installer::SetUp();
        for (const SourcePart& part : installation.parts)
            if (PathExists(part.managerLibrary))
                GTEST_SKIP() << "this prefix has a TWAINDSM.dll of its own: " << part.managerLibrary;
    }
    void TearDown() override {
        for (const std::string& file : placed) DeleteFileW(Wide(file).c_str());
        Installer::TearDown();
    }
    void PlaceManager(const SourcePart& part) {
        ASSERT_TRUE(WriteFileText(part.managerLibrary, "stands in for the Working Group's manager"));
        placed.push_back(part.managerLibrary);
    }
    std::vector<std::string> placed;
};

struct ManagersThere {
    const char* name;
    bool there32;
    bool there64;
};

void PrintTo(const ManagersThere& there, std::ostream* out) { *out << there.name; }

class ManagerNotes : public ManagerFiles, public ::testing::WithParamInterface<ManagersThere> {
protected:
    bool ThereFor(const SourcePart& part) const { return part.bits == 64 ? GetParam().there64 : GetParam().there32; }
};

TEST_P(ManagerNotes, TheLogSaysForEachWordSizeWhetherTheManagerIsThere) {
    for (const SourcePart& part : installation.parts) {
        if (ThereFor(part)) {
            ASSERT_NO_FATAL_FAILURE(PlaceManager(part));
        }
    }
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    const std::string log = SetupLog();
    for (const SourcePart& part : installation.parts)
        EXPECT_TRUE(ContainsIgnoringCase(log, ManagerLine(part, ThereFor(part)))) << ManagerLine(part, ThereFor(part))
                                                                                 << "\nnot in\n" << log;
    EXPECT_EQ(log.find("only the 32-bit source"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Managers, ManagerNotes,
                         ::testing::Values(ManagersThere{"Neither", false, false},
                                           ManagersThere{"Only32Bit", true, false},
                                           ManagersThere{"Both", true, true}),
                         [](const ::testing::TestParamInfo<ManagersThere>& info) {
                             return std::string(info.param.name);
                         });

// The 32-bit build's setup program has the 32-bit source alone.
TEST_F(ManagerFiles, The32BitSourceAloneOn64BitWindowsIsSaidToBeOutOfReachOf64BitApplications) {
    if (VX_SETUP_PROGRAM_32_ONLY[0] == '\0')
        GTEST_SKIP() << "needs 64-bit Windows, where the 64-bit build's tests run";
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English", ToWindowsPath(VX_SETUP_PROGRAM_32_ONLY)));
    const std::string log = SetupLog();
    EXPECT_NE(log.find("only the 32-bit source is installed on 64-bit Windows: 64-bit applications do not find it"),
              std::string::npos)
        << log;
    EXPECT_TRUE(ContainsIgnoringCase(log, ManagerLine(installation.parts.front(), false))) << log;
    EXPECT_EQ(log.find("64-bit applications: the manager"), std::string::npos) << log;
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
}

// The last page's note for a word size's manager, in English.
std::string ManagerNote(const SourcePart& part, bool there) {
    const std::string folder = Folder(part.managerLibrary);
    if (part.bits == 64)
        return there ? "64-bit applications find TWAINDSM.dll, the TWAIN Working Group's manager, in " + folder + "."
                     : "64-bit applications reach the source only through TWAINDSM.dll, the TWAIN Working Group's "
                       "manager, which is not in " + folder + "; setup does not install it.";
    return there ? "32-bit applications that use TWAINDSM.dll, the TWAIN Working Group's manager, find it in " +
                       folder + "."
                 : "Most current 32-bit applications reach the source through TWAINDSM.dll, the TWAIN Working "
                   "Group's manager, which is not in " + folder + "; setup does not install it.";
}

class InteractiveSetup : public ManagerFiles {
protected:
    void TearDown() override {
        RemoveTree(kMakerFolder);
        ManagerFiles::TearDown();
    }
    static constexpr char kMakerFolder[] = "C:\\Camera Maker";
};

// Clicked through: the camera library page offers the maker's folder that
// SdkPath names and takes one typed in for the last word size; the last
// page says what the log says about the managers, the one of the last word
// size placed, the other missing.
TEST_F(InteractiveSetup, OffersTheMakersFolderAndNamesTheManagersOnItsLastPage) {
    const SourcePart& first = installation.parts.front();
    const SourcePart& last = installation.parts.back();
    const std::string kept = std::string(kMakerFolder) + "\\SDK";
    const std::string typed = std::string(kMakerFolder) + "\\Typed";
    for (const std::string& folder : {kept, typed})
        ASSERT_TRUE(MakeFolders(folder) && WriteFileText(folder + "\\VXCAMSDK.dll", "the maker's library"));
    WriteText(first.view, kSettingsKey, "SdkPath", kept);
    ASSERT_NO_FATAL_FAILURE(PlaceManager(last));

    std::vector<SetupPage> pages;
    std::string unexpected, offered;
    const std::string command = Quoted(installation.setupProgram) + " /LANG=English";
    const ChildResult result = RunWithItsWindows(
        command,
        [&](const SetupPage& page) {
            if (page.title != "Camera library" || page.fields.size() != installation.parts.size()) return;
            offered = FieldText(page.fields.front());
            SetFieldText(page.fields.back(), typed);
        },
        pages, unexpected);
    ASSERT_TRUE(result.finished && result.exitCode == 0) << Describe(command, result) << SetupLog();
    EXPECT_EQ(unexpected, "");
    EXPECT_EQ(offered, kept);
    for (const SourcePart& part : installation.parts) {
        std::string sdkPath;
        EXPECT_TRUE(ReadText(part.view, kSettingsKey, "SdkPath", sdkPath));
        EXPECT_EQ(sdkPath, &part == &last ? typed : kept) << part.bits << "-bit part";
    }

    ASSERT_FALSE(pages.empty());
    const SetupPage& lastPage = pages.back();
    std::string shown;
    for (const std::string& text : lastPage.texts) shown += text + "\n";
    EXPECT_TRUE(PageSays(lastPage, "Vexelor TWAIN Platform is installed.")) << shown;
    for (const SourcePart& part : installation.parts)
        EXPECT_TRUE(PageSays(lastPage, ManagerNote(part, &part == &last))) << ManagerNote(part, &part == &last)
                                                                           << "\nnot on\n" << shown;
}

}  // namespace
