// Sessions with a Data Source Manager, which finds the built source installed
// in the prefix: wine's own as sane.ds (manager_prefix_setup), or the Working
// Group's TWAINDSM.dll in the Vexelor folder (manager_twaindsm_setup).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dsm_session.h"
// The stand-in's default camera, V() and the preview window's lookup, shared
// with the preview tests.
#include "source_session.h"
#include "unexpected_dialogs.h"

constexpr char kOurFamily[] = "Vexelor TWAIN Platform";

// The listed source of our family, or null.
const TW_IDENTITY* FindOurs(const std::vector<TW_IDENTITY>& sources);
// "Manufacturer/ProductFamily/ProductName; ..." for failure messages.
std::string Names(const std::vector<TW_IDENTITY>& sources);

// The width, height and bit count of a .bmp file; false when it is not one.
struct BmpFacts {
    int width = 0;
    int height = 0;
    int bitCount = 0;
    long fileSize = 0;
};
bool ReadBmpFacts(const std::string& path, BmpFacts& facts);
// A file name in the temporary folder, removed first.
std::string TempImagePath(const char* name);

// Fails the running test once for each dialog the watcher had to close.
void ExpectNoUnexpectedDialogs(UnexpectedDialogs& dialogs);

// The registry as the installation writes it, a loaded manager opened with
// the session's window; the session winds everything down at the end, and
// no dialog may have come up that the test did not expect.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Lists the sources and opens ours as listed (state 4).
    void OpenOurSource();
    // The shown window's Capture button clicked once the camera shows
    // frames; the first message back through the manager is the announcement.
    void PressCapture();

    UnexpectedDialogs dialogs;  // declared first: it outlives the session
    DsmSession session;
    ManagerChoice manager;  // wine's twain_32.dll unless a test sets another before SetUp
};
