// Uninstalling or setting up again while an application holds the source and
// the camera library it loaded: the held files cannot go now. They are moved
// out of their names and due to go at the next restart, the program says a
// restart is needed (in its exit status and its log), and nothing of the new
// installation's is among what goes then.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "installer_fixture.h"

namespace {

constexpr DWORD kHoldTimeoutMs = 30000;

// An application of one word size holding that word size's source and
// camera library loaded until it goes.
class Holder {
public:
    Holder(const SourcePart& part, const std::string& name)
        : held_(CreateEventW(nullptr, TRUE, FALSE, Wide(name + ".held").c_str())),
          release_(CreateEventW(nullptr, TRUE, FALSE, Wide(name + ".release").c_str())),
          program_(Quoted(part.holder) + " " + name + " " + Quoted(part.sourceFile) + " " +
                   Quoted(part.sdkFolder + "\\VXCAMSDK.dll")) {}
    ~Holder() {
        SetEvent(release_);
        ChildResult ended;
        program_.WaitForEnd(kHoldTimeoutMs, ended);
        CloseHandle(held_);
        CloseHandle(release_);
    }

    // Waits until it holds both files; the holder's exit status when it could not load one.
    ::testing::AssertionResult Holds() {
        HANDLE either[] = {held_, program_.process()};
        if (!program_.started()) return ::testing::AssertionFailure() << "the holder did not start";
        const DWORD woke = WaitForMultipleObjects(2, either, FALSE, kHoldTimeoutMs);
        if (woke == WAIT_OBJECT_0) return ::testing::AssertionSuccess();
        ChildResult ended;
        program_.WaitForEnd(0, ended);
        return ::testing::AssertionFailure() << "the holder holds nothing: " << Describe("file_holder", ended);
    }

private:
    HANDLE held_;
    HANDLE release_;
    RunningChild program_;
};

class HeldInstallation : public Installer {
protected:
    void SetUp() override {
        Installer::SetUp();
        ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
        for (const SourcePart& part : installation.parts) {
            holders.emplace_back(new Holder(part, "vexelor-installer-test-" + std::to_string(part.bits)));
            ASSERT_TRUE(holders.back()->Holds());
        }
    }
    void TearDown() override {
        holders.clear();
        Installer::TearDown();
    }

    // What is left in the installation's folders that is not due to go at
    // the next restart, each folder after everything in it.
    std::string LeftAndNotDueToGo() const {
        const std::vector<std::string> pending = PendingRemovals();
        std::string left;
        std::vector<std::string> folders{installation.installFolder};
        for (const SourcePart& part : installation.parts) folders.push_back(part.managerFolder + "\\Vexelor");
        for (const std::string& folder : folders) {
            std::vector<std::string> inside;
            for (const std::string& path : TreeBelow(folder)) {
                // A folder waits for what is in it.
                std::vector<std::string> before;
                for (const std::string& earlier : inside)
                    if (earlier.compare(0, path.size() + 1, path + "\\") == 0) before.push_back(earlier);
                if (!RemovedAtRestartAfter(pending, path, before)) left += path + "; ";
                inside.push_back(path);
            }
            if (PathExists(folder) && !RemovedAtRestartAfter(pending, folder, inside)) left += folder + "; ";
        }
        return left;
    }

    // The files of the installation now in place that the restart would take away.
    std::string InstalledFilesDueToGo() const {
        const std::vector<std::string> pending = PendingRemovals();
        std::string due;
        std::vector<std::string> files{installation.uninstaller, installation.twapp};
        for (const SourcePart& part : installation.parts)
            for (const std::string& file : {part.sourceFile, part.sdkFolder + "\\VXCAMSDK.dll", part.twapp})
                files.push_back(file);
        for (const std::string& file : files)
            if (RemovedAtRestartAfter(pending, file, {})) due += file + "; ";
        return due;
    }

    // What the restart removes, for failure messages.
    static std::string PendingText() {
        std::string text = "removed at the restart, in order:";
        for (const std::string& path : PendingRemovals()) text += "\n  " + path;
        return text;
    }

    std::vector<std::unique_ptr<Holder>> holders;
};

TEST_F(HeldInstallation, UninstallSaysARestartIsNeededAndLeavesOnlyWhatGoesThen) {
    const ChildResult uninstalled = Uninstall();
    ASSERT_TRUE(uninstalled.finished) << Describe("the uninstaller", uninstalled);
    EXPECT_EQ(uninstalled.exitCode, kExitRestartNeeded) << UninstallLog();
    EXPECT_NE(UninstallLog().find("uninstalled; files in use are removed when Windows restarts"), std::string::npos)
        << UninstallLog();
    for (const SourcePart& part : installation.parts) {
        SCOPED_TRACE(std::to_string(part.bits) + "-bit part");
        std::string text;
        EXPECT_FALSE(PathExists(part.sourceFile));
        EXPECT_FALSE(PathExists(part.sdkFolder + "\\VXCAMSDK.dll"));
        EXPECT_FALSE(ReadText(part.view, kSettingsKey, "SdkPath", text));
        EXPECT_FALSE(ReadText(part.view, "Software\\Ardentis", "Company", text));
    }
    EXPECT_FALSE(KeyExists(KEY_WOW64_32KEY, kUninstallKey));
    EXPECT_EQ(LeftAndNotDueToGo(), "") << PendingText();

    // Set up again before the restart: the new files are not among those that go then.
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    for (const SourcePart& part : installation.parts)
        EXPECT_TRUE(SameContents(part.sourceFile, part.builtSource)) << part.sourceFile;
    EXPECT_EQ(InstalledFilesDueToGo(), "");
}

TEST_F(HeldInstallation, SettingUpAgainReplacesTheHeldFilesAndSaysARestartIsNeeded) {
    const ChildResult setUp = RunSetup("/LANG=English");
    ASSERT_TRUE(setUp.finished) << Describe("setup /S /LANG=English", setUp);
    EXPECT_EQ(setUp.exitCode, kExitRestartNeeded) << SetupLog();
    EXPECT_NE(SetupLog().find("installed; restart Windows to finish removing the files that were in use"),
              std::string::npos)
        << SetupLog();
    for (const SourcePart& part : installation.parts) {
        EXPECT_TRUE(SameContents(part.sourceFile, part.builtSource)) << part.sourceFile;
        EXPECT_TRUE(SameContents(part.sdkFolder + "\\VXCAMSDK.dll", part.builtLibrary)) << part.sdkFolder;
    }
    EXPECT_TRUE(KeyExists(KEY_WOW64_32KEY, kUninstallKey));
    EXPECT_EQ(InstalledFilesDueToGo(), "");
}

}  // namespace
