// What the tool checks of --out before it starts: the format the name asks
// for and a folder that takes the file.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "output_file.h"

namespace {

// Checks two decisions made from a path alone or from the folder it names: the image format and
// whether a file could be created there. The format cases are a plain table, while the folder
// cases run on a real folder that the fixture makes before each test and removes afterwards.
// Counting the folder's entries after the checks shows that they left no file of their own. The
// last test needs a host folder that refuses files and is skipped where there is none.
TEST(ImageFormatOf, TellsTheFormatByTheExtensionInAnyCase) {
    const struct {
        const char* path;
        ImageFormat format;
    } cases[] = {
        {"shot.png", ImageFormat::Png},
        {"C:\\images\\SHOT.PNG", ImageFormat::Png},
        {"shot.bmp", ImageFormat::Bitmap},
        {"shot.Bmp", ImageFormat::Bitmap},
        {"capture", ImageFormat::Bitmap},
        {"out.d/capture", ImageFormat::Bitmap},
        {"out\\.hidden", ImageFormat::Bitmap},
        {"a.png.bmp", ImageFormat::Bitmap},
        {"a.jpg", ImageFormat::Unsupported},
        {"a.JPEG", ImageFormat::Unsupported},
        {"a.bmp.tif", ImageFormat::Unsupported},
        {"a.pngx", ImageFormat::Unsupported},
        {"a.bm", ImageFormat::Unsupported},
        {"shot.", ImageFormat::Unsupported},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageFormatOf(c.path), c.format) << c.path;
}

// A folder of the test's own with one file in it.
class OutputFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id keeps test runs going on at the same time out of each other's folder.
        folder_ = std::string(temp) + "output-folder-" + std::to_string(GetCurrentProcessId());
        // The result is not tested because the folder may be left from an earlier run. If it is
        // really missing, creating the file below fails and the assertion stops the test.
        CreateDirectoryA(folder_.c_str(), nullptr);
        file_ = folder_ + "\\file.txt";
        HANDLE handle = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(handle, INVALID_HANDLE_VALUE);
        CloseHandle(handle);
    }
    void TearDown() override {
        // The file has to go first, since RemoveDirectoryA removes only an empty folder.
        DeleteFileA(file_.c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    // The names in the folder besides file.txt.
    int OtherEntries() const {
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
        // With -1 a failed search cannot pass for an empty folder when the tests compare the count
        // with 0.
        if (search == INVALID_HANDLE_VALUE) return -1;
        int others = 0;
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != ".." && name != "file.txt") ++others;
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return others;
    }

    std::string folder_;
    std::string file_;
};

TEST_F(OutputFolder, TakesAFileInAnExistingFolderAndLeavesNothingBehind) {
    // Both kinds of slash are tried, and a name without a folder part, which refers to the current
    // directory.
    for (const std::string& path : {folder_ + "\\shot.png", folder_ + "/shot.bmp", std::string("relative-shot.png")}) {
        std::string error;
        EXPECT_TRUE(CheckOutputFolder(path, &error)) << path << ": " << error;
    }
    EXPECT_EQ(OtherEntries(), 0);
}

TEST_F(OutputFolder, RefusesWhatCannotTakeTheFileWithTheReason) {
    // A file in the folder's place and a folder in the file's place need different messages. The
    // last two cases show that a trailing backslash does not change the verdict.
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {folder_ + "\\missing\\shot.png", "does not exist"},
        {file_ + "\\shot.png", "is not a folder"},
        {folder_, "is a folder"},
        {folder_ + "\\", "is a folder"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CheckOutputFolder(c.path, &error)) << c.path;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.path << ": " << error;
    }
    EXPECT_EQ(OtherEntries(), 0);
}

// A folder nobody may create files in, whatever the user's rights: wine's
// view of the host's /proc.
TEST(OutputFolderOnTheHost, RefusesAFolderThatTakesNoFiles) {
    const DWORD attributes = GetFileAttributesA("Z:\\proc\\self");
    // Without that path the refusal below would prove nothing about a folder that exists but takes
    // no files.
    if (attributes == INVALID_FILE_ATTRIBUTES) GTEST_SKIP() << "no host /proc as Z:\\proc (not under wine)";
    std::string error;
    EXPECT_FALSE(CheckOutputFolder("Z:\\proc\\shot.png", &error));
    EXPECT_NE(error.find("cannot create files in the folder Z:\\proc"), std::string::npos) << error;
}

}  // namespace
