// A test of the setup program: it starts and ends without our installation in
// the prefix, and runs the setup programs and the registered uninstaller.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "child_process.h"
#include "installation.h"

constexpr DWORD kSetupTimeoutMs = 180000;
constexpr DWORD kTwappTimeoutMs = 120000;
constexpr DWORD kExitBadOption = 2;
constexpr DWORD kExitNewerInstalled = 3;
// Done, but files in use go at the next restart.
constexpr DWORD kExitRestartNeeded = 3010;

std::string Quoted(const std::string& path);
// Where wine's manager looks for its one source of this word size.
std::string ManagerCopy(const SourcePart& part);
const SourcePart* FindPart(const Installation& installation, int bits);
// Whether `text` holds `part`, letters compared without their case.
bool ContainsIgnoringCase(const std::string& text, const std::string& part);

class Installer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a setup program silently with `options` (the build's own without one).
    ChildResult RunSetup(const std::string& options, const std::string& program = "");
    void InstallSilently(const std::string& options, const std::string& program = "");
    // Runs the uninstall command the installation registered.
    ChildResult Uninstall();
    void UninstallSilently();
    void RemoveEverything();

    const Installation installation = ExpectedInstallation();
    // A second folder, for the tests that install twice.
    const Installation elsewhere = ExpectedInstallation(ProgramFiles32() + "\\Vexelor Cameras");
};
