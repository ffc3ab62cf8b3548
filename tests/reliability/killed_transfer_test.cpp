// A file transfer whose process is killed while it writes: the name the
// application gave is left as the transfer found it (absent, or the earlier
// file), and nothing else is left in its folder. The transfer runs in a
// second run of this program, whose camera never delivers a frame, so that
// it stops after the bitmap's headers until it is killed.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "source_probe.h"
#include "wait_until.h"

namespace {

constexpr char kFolderVariable[] = "VX_KILLED_TRANSFER_FOLDER";
constexpr char kImageName[] = "image.bmp";
// Every frame wait of the camera outlasts the test.
constexpr char kCamera[] =
    "[camera]\nserial = VX-KILL-1\nproduct = VX-K\nfriendly = Kill Camera\nframe_rate = 30\nresolution = 320x240\n"
    "fetch_hang_ms = 60000\n";
constexpr DWORD kAnnounceMs = 10000;
// The second run loads the source and opens the camera before it writes.
constexpr DWORD kWritingMs = 30000;
constexpr DWORD kGoneMs = 10000;
// A bitmap's file and information headers: the transfer has begun to write.
constexpr DWORD kHeaderBytes = 14 + 40;

struct FolderEntry {
    std::string name;
    DWORD size;
};

std::vector<FolderEntry> Entries(const std::string& folder) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        if (strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
            entries.push_back({found.cFileName, found.nFileSizeLow});
    } while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(entries.begin(), entries.end(), [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::string Listing(const std::vector<FolderEntry>& entries) {
    std::string text;
    for (const FolderEntry& entry : entries) text += entry.name + " (" + std::to_string(entry.size) + " bytes) ";
    return text.empty() ? "nothing" : text;
}

std::string ReadText(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "";
    char buffer[256];
    DWORD read = 0;
    const BOOL ok = ReadFile(file, buffer, sizeof buffer, &read, nullptr);
    CloseHandle(file);
    return ok ? std::string(buffer, read) : "";
}

void WriteText(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void EmptyFolder(const std::string& folder) {
    for (const FolderEntry& entry : Entries(folder)) DeleteFileA((folder + "\\" + entry.name).c_str());
}

// The transfer that the first run kills: it never returns before that.
TEST(KilledTransfer, DISABLED_TransferToBeKilled) {
    const char* folder = getenv(kFolderVariable);
    if (folder == nullptr) GTEST_SKIP() << "run by KilledTransfer.* only";
    SourceSession session;
    std::string error;
    ASSERT_TRUE(session.Load(&error, kCamera)) << error;
    ASSERT_EQ(session.OpenSource(), TWRC_SUCCESS);
    TW_SETUPFILEXFER setup = {};
    const std::string path = std::string(folder) + "\\" + kImageName;
    strcpy(setup.FileName, path.c_str());
    ASSERT_EQ(session.Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    ASSERT_EQ(session.Enable(false), TWRC_SUCCESS);
    ASSERT_TRUE(PumpUntil([&] { return session.NotificationCount(MSG_XFERREADY) > 0; }, kAnnounceMs));
    session.Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
}

struct KillCase {
    const char* name;
    const char* earlier;  // what stands under the name before, null: nothing
};

class KilledTransfer : public ::testing::TestWithParam<KillCase> {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = "";
        GetTempPathA(sizeof temp, temp);
        folder_ = std::string(temp) + "vx_killed_transfer_" + GetParam().name;
        CreateDirectoryA(folder_.c_str(), nullptr);
        EmptyFolder(folder_);
    }
    void TearDown() override {
        if (process_.hProcess != nullptr) {
            TerminateProcess(process_.hProcess, 1);
            WaitForSingleObject(process_.hProcess, kGoneMs);
            CloseHandle(process_.hThread);
            CloseHandle(process_.hProcess);
        }
        EmptyFolder(folder_);
        RemoveDirectoryA(folder_.c_str());
    }

    // This program again, running only the transfer to be killed.
    bool StartTransfer() {
        char exe[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, exe, sizeof exe);
        std::string command = std::string("\"") + exe +
                              "\" --gtest_also_run_disabled_tests --gtest_filter=KilledTransfer.DISABLED_TransferToBeKilled";
        SetEnvironmentVariableA(kFolderVariable, folder_.c_str());
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        const BOOL started =
            CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_);
        SetEnvironmentVariableA(kFolderVariable, nullptr);
        return started != 0;
    }
    bool TransferEnded() { return WaitForSingleObject(process_.hProcess, 0) == WAIT_OBJECT_0; }
    // A file beside the name with the bitmap's headers in it: the transfer's temporary, being written.
    bool WritingTheTemporary() {
        for (const FolderEntry& entry : Entries(folder_))
            if (entry.name != kImageName && entry.size >= kHeaderBytes) return true;
        return false;
    }

    std::string folder_;
    PROCESS_INFORMATION process_ = {};
};

TEST_P(KilledTransfer, LeavesTheNameAsItFoundItAndNoTemporary) {
    const KillCase& c = GetParam();
    const std::string path = folder_ + "\\" + kImageName;
    if (c.earlier != nullptr) {
        ASSERT_NO_FATAL_FAILURE(WriteText(path, c.earlier));
    }
    const size_t before = Entries(folder_).size();

    ASSERT_TRUE(StartTransfer()) << "error " << GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return WritingTheTemporary() || TransferEnded(); }, kWritingMs));
    ASSERT_FALSE(TransferEnded()) << "the transfer ended before it was killed (its output is above)";
    ASSERT_TRUE(TerminateProcess(process_.hProcess, 9));
    ASSERT_EQ(WaitForSingleObject(process_.hProcess, kGoneMs), WAIT_OBJECT_0);

    EXPECT_TRUE(WaitUntil([&] { return Entries(folder_).size() == before; }, kGoneMs))
        << "left in " << folder_ << ": " << Listing(Entries(folder_));
    EXPECT_EQ(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES, c.earlier != nullptr);
    if (c.earlier != nullptr) {
        EXPECT_EQ(ReadText(path), c.earlier);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, KilledTransfer,
                         ::testing::Values(KillCase{"NameAbsent", nullptr}, KillCase{"EarlierFile", "earlier image"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
