/*
 * Shared steps for tests that drive a TWAIN session, along with helpers that describe sources,
 * bitmap files and temporary paths. The fixture loads and opens the manager before each test, and
 * a test then opens the source and, once its preview window is up, presses Capture. When the test
 * ends, each dialog that had to be closed unexpectedly becomes a failure.
 */
#include "manager_fixture.h"

#include <windows.h>

#include <cstdio>

#include "resources/resource_ids.h"
#include "stand_in.h"
#include "wine_env.h"

const TW_IDENTITY* FindOurs(const std::vector<TW_IDENTITY>& sources) {
    for (const TW_IDENTITY& source : sources)
        if (TwainText(source.ProductFamily) == kOurFamily) return &source;
    return nullptr;
}

std::string Names(const std::vector<TW_IDENTITY>& sources) {
    std::string names;
    for (const TW_IDENTITY& source : sources)
        names += TwainText(source.Manufacturer) + "/" + TwainText(source.ProductFamily) + "/" +
                 TwainText(source.ProductName) + "; ";
    return names.empty() ? "(none)" : names;
}

bool ReadBmpFacts(const std::string& path, BmpFacts& facts) {
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    BITMAPFILEHEADER fileHeader = {};
    BITMAPINFOHEADER info = {};
    const bool read = fread(&fileHeader, sizeof fileHeader, 1, file) == 1 && fread(&info, sizeof info, 1, file) == 1;
    fseek(file, 0, SEEK_END);
    facts.fileSize = ftell(file);
    fclose(file);
    // On this failure fileSize is already set but the dimensions are not, so the facts count only
    // when the result is true.
    if (!read || fileHeader.bfType != 0x4D42 || static_cast<long>(fileHeader.bfSize) != facts.fileSize) return false;
    facts.width = info.biWidth;
    facts.height = info.biHeight;
    facts.bitCount = info.biBitCount;
    return true;
}

std::string TempImagePath(const char* name) {
    char folder[MAX_PATH];
    const DWORD length = GetTempPathA(sizeof folder, folder);
    // GetTempPathA returns 0 on failure and the size it needs when the buffer is too small; either
    // way the current folder is used.
    std::string path = (length > 0 && length < sizeof folder) ? std::string(folder) : std::string(".\\");
    path += name;
    DeleteFileA(path.c_str());
    return path;
}

void ExpectNoUnexpectedDialogs(UnexpectedDialogs& dialogs) {
    for (const std::string& text : dialogs.Closed()) ADD_FAILURE() << "unexpected dialog closed: " << text;
}

void ManagerTest::SetUp() {
    WriteDefaultInstall();
    std::string error;
    ASSERT_TRUE(session.Load(&error, manager)) << error;
    ASSERT_TRUE(session.OpenManager()) << session.lastError();
}

void ManagerTest::TearDown() { ExpectNoUnexpectedDialogs(dialogs); }

void ManagerTest::PressCapture() {
    constexpr DWORD kCameraStartMs = 10000;
    constexpr DWORD kAnnounceTimeoutMs = 10000;
    HWND button = nullptr;
    ASSERT_TRUE(session.PumpMessages(kCameraStartMs, [&] {
        HWND preview = FindPreviewWindow();
        // Looked up again on each pass, because the window may not exist yet; the handle from the
        // passing check is the one clicked.
        button = preview != nullptr ? GetDlgItem(preview, IDC_CAPTURE) : nullptr;
        return button != nullptr && IsWindowEnabled(button) && StandInCalls("CameraDisplayRGB24") > 0;
    })) << "the preview window shows no frames with an enabled Capture button";
    SendMessageA(button, BM_CLICK, 0, 0);
    ASSERT_EQ(session.WaitForSourceMessage(kAnnounceTimeoutMs), MSG_XFERREADY);
}

// A failed ASSERT leaves only this method, so the calling test continues unless it checks for a
// fatal failure.
void ManagerTest::OpenOurSource() {
    std::vector<TW_IDENTITY> sources;
    ASSERT_TRUE(session.ListSources(sources)) << session.lastError();
    const TW_IDENTITY* ours = FindOurs(sources);
    ASSERT_NE(ours, nullptr) << "listed: " << Names(sources);
    ASSERT_TRUE(session.OpenSource(*ours)) << session.lastError();
}
