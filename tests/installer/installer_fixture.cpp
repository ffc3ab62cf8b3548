/*
 * Builds the command lines for the setup programs and the registered uninstaller, runs each to its
 * end, and clears both possible installations before and after a test. Clearing beforehand matters
 * because a run that broke off may have left files or registry values behind. The uninstall
 * command is read back from the registry, so an installation has to precede it.
 */
#include "installer_fixture.h"

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

std::string ManagerCopy(const SourcePart& part) { return part.managerFolder + "\\sane.ds"; }

const SourcePart* FindPart(const Installation& installation, int bits) {
    for (const SourcePart& part : installation.parts)
        if (part.bits == bits) return &part;
    return nullptr;
}

void Installer::SetUp() {
    // With no parts, the per-part loops in the tests would pass without checking anything.
    ASSERT_FALSE(installation.parts.empty());
    RemoveEverything();
}

void Installer::TearDown() { RemoveEverything(); }

ChildResult Installer::RunSetup(const std::string& options, const std::string& program) {
    const std::string& setup = program.empty() ? installation.setupProgram : program;
    return RunToEnd(Quoted(setup) + " /S " + options, kSetupTimeoutMs);
}

void Installer::InstallSilently(const std::string& options, const std::string& program) {
    const ChildResult result = RunSetup(options, program);
    ASSERT_TRUE(result.finished && result.exitCode == 0) << Describe("setup /S " + options, result);
}

void Installer::UninstallSilently() {
    std::string command;
    ASSERT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "QuietUninstallString", command));
    const ChildResult result = RunToEnd(command, kSetupTimeoutMs);
    ASSERT_TRUE(result.finished && result.exitCode == 0) << Describe(command, result);
}

void Installer::RemoveEverything() {
    for (const SourcePart& part : installation.parts) DeleteFileA(ManagerCopy(part).c_str());
    RemoveLeftovers(installation);
    RemoveLeftovers(elsewhere);
}
