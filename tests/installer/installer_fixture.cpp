/*
 * Gives each installer test a clean start and end, and runs the setup program and the registered
 * uninstaller for it. SetUp and TearDown both go through RemoveEverything, so what a crashed run
 * left behind does not reach the next test. RunSetup and Uninstall hand back the raw result for
 * tests that expect a failure, while the silent variants assert success and add the matching log.
 */
#include "installer_fixture.h"

#include <cwctype>

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// This copy lies beside the product's subfolder, not in it, so RemoveLeftovers does not reach it
// and RemoveEverything deletes it separately.
std::string ManagerCopy(const SourcePart& part) { return part.managerFolder + "\\sane.ds"; }

// The pointer leads into installation.parts and is good only while that vector lives unchanged. It
// is null when this build or system has no such part.
const SourcePart* FindPart(const Installation& installation, int bits) {
    for (const SourcePart& part : installation.parts)
        if (part.bits == bits) return &part;
    return nullptr;
}

bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
    std::wstring wideText = Wide(text), widePart = Wide(part);
    for (std::wstring* wide : {&wideText, &widePart})
        for (wchar_t& c : *wide) c = static_cast<wchar_t>(std::towlower(c));
    return wideText.find(widePart) != std::wstring::npos;
}

void Installer::SetUp() {
    // With no parts, the loops over them would check nothing and the tests would pass.
    ASSERT_FALSE(installation.parts.empty());
    RemoveEverything();
}

void Installer::TearDown() { RemoveEverything(); }

ChildResult Installer::RunSetup(const std::string& options, const std::string& program) {
    const std::string& setup = program.empty() ? installation.setupProgram : program;
    // The options stand last because NSIS takes everything after /D= as the folder, spaces
    // included.
    return RunToEnd(Quoted(setup) + " /S " + options, kSetupTimeoutMs);
}

void Installer::InstallSilently(const std::string& options, const std::string& program) {
    const ChildResult result = RunSetup(options, program);
    // A fatal assertion leaves only this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop as well. An exit code of kExitRestartNeeded fails here too.
    ASSERT_TRUE(result.finished && result.exitCode == 0) << Describe("setup /S " + options, result) << SetupLog();
}

ChildResult Installer::Uninstall() {
    std::string command;
    // Without a registered command nothing is run and a default result comes back.
    if (!ReadText(KEY_WOW64_32KEY, kUninstallKey, "QuietUninstallString", command)) return ChildResult();
    return RunToEnd(command, kSetupTimeoutMs);
}

void Installer::UninstallSilently() {
    const ChildResult result = Uninstall();
    ASSERT_TRUE(result.finished && result.exitCode == 0) << Describe("the registered uninstaller", result)
                                                         << UninstallLog();
}

void Installer::RemoveEverything() {
    for (const SourcePart& part : installation.parts) DeleteFileW(Wide(ManagerCopy(part)).c_str());
    RemoveLeftovers(installation);
    RemoveLeftovers(elsewhere);
    ForgetPendingRemovals();
    // The uninstaller's copies of itself, which NSIS leaves for the restart.
    WIN32_FIND_DATAW found = {};
    const std::string temp = TempFolder();
    HANDLE search = FindFirstFileW(Wide(temp + "\\~nsu*.tmp").c_str(), &found);
    // Leaves the function when there are no copies, so any further cleaning step has to go above
    // this search.
    if (search == INVALID_HANDLE_VALUE) return;
    do RemoveTree(temp + "\\" + Utf8(found.cFileName));
    while (FindNextFileW(search, &found));
    FindClose(search);
}
