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

std::string Quoted(const std::string& path);
// Where wine's manager looks for its one source of this word size.
std::string ManagerCopy(const SourcePart& part);
const SourcePart* FindPart(const Installation& installation, int bits);

class Installer : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs a setup program silently with `options` (the build's own without one).
    ChildResult RunSetup(const std::string& options, const std::string& program = "");
    void InstallSilently(const std::string& options, const std::string& program = "");
    // Runs the uninstall command the installation registered.
    void UninstallSilently();
    void RemoveEverything();

    const Installation installation = ExpectedInstallation();
    // A second folder, for the tests that install twice.
    const Installation elsewhere = ExpectedInstallation(ProgramFiles32() + "\\Vexelor Cameras");
};
