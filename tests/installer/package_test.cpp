// What the setup program ships beside the source: one version everywhere,
// the uninstall entry's description, and the TWAIN application tool of each
// word size with the Start-menu entry, which shows its outcome in a message
// box.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "installer_fixture.h"
#include "manager_fixture.h"
#include "program_windows.h"
#include "product_version.h"

namespace {

// Looks in the 32-bit view whatever the word size of the test program, and holds the value to
// being a REG_DWORD. On false, number may already have been written to, so use it only after true.
bool ReadNumber(const std::string& key, const char* name, DWORD& number) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &handle) != ERROR_SUCCESS)
        return false;
    // Goes in as the room in number and comes back as the value's length; a longer value makes the
    // query fail instead of running past the DWORD.
    DWORD size = sizeof number, type = 0;
    const bool read = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_DWORD;
    RegCloseKey(handle);
    return read;
}

// A file carries its version twice, as packed numbers and as text, and the two can differ, so both
// are kept. Each MS or LS number packs two 16-bit parts, the more significant in its high word.
struct VersionResource {
    DWORD fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
    std::string fileVersion, productVersion;
};

// Looks in the string table 040904b0 alone; a string missing there, or held only under another
// table, gives "", which then fails the comparison with the expected version. The pointer the
// query returns leads into block, so the text is copied out on return.
std::string VersionText(const std::string& block, const char* name) {
    void* text = nullptr;
    UINT length = 0;
    const std::string path = "\\StringFileInfo\\040904b0\\" + std::string(name);
    if (!VerQueryValueA(block.data(), path.c_str(), &text, &length) || length == 0) return "";
    return static_cast<const char*>(text);
}

// False when the file has no version resource or its fixed part is missing or too short. Missing
// strings do not make it false: they come back as "".
bool ReadVersionResource(const std::string& file, VersionResource& resource) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
    if (size == 0) return false;
    // Has to live until the end of the function: fixed points into it, and VersionText searches
    // it.
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(file.c_str(), 0, size, &block[0])) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed)
        return false;
    resource.fileVersionMS = fixed->dwFileVersionMS;
    resource.fileVersionLS = fixed->dwFileVersionLS;
    resource.productVersionMS = fixed->dwProductVersionMS;
    resource.productVersionLS = fixed->dwProductVersionLS;
    resource.fileVersion = VersionText(block, "FileVersion");
    resource.productVersion = VersionText(block, "ProductVersion");
    return true;
}

struct Shortcut {
    std::string target, arguments, workingFolder;
};

// COM must already be initialised on the calling thread. One shell link object is used through two
// interfaces: IPersistFile loads the file, IShellLinkW then gives what was loaded. On false,
// shortcut may be partly filled, so its fields count only after true.
bool ReadShortcut(const std::string& file, Shortcut& shortcut) {
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* persist = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
    if (read) {
        wchar_t text[1024] = {};
        read = SUCCEEDED(persist->Load(Wide(file).c_str(), STGM_READ)) &&
               SUCCEEDED(link->GetPath(text, 1024, nullptr, 0));
        shortcut.target = Utf8(text);
        // After a failure the remaining calls are skipped and text keeps what it held, so a later
        // field can repeat an earlier one; read tells the caller to disregard them.
        read = read && SUCCEEDED(link->GetArguments(text, 1024));
        shortcut.arguments = Utf8(text);
        read = read && SUCCEEDED(link->GetWorkingDirectory(text, 1024));
        shortcut.workingFolder = Utf8(text);
        persist->Release();
    }
    link->Release();
    return read;
}

// The buffer starts zeroed, so a failed lookup gives "" and the comparison with the shortcut's
// arguments fails there.
std::string UserPictures() {
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, folder);
    return Utf8(folder);
}

TEST_F(Installer, UninstallEntryAndInstalledSourcesCarryTheOneVersion) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    std::string version, publisher, icon;
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "DisplayVersion", version));
    EXPECT_EQ(version, VX_VERSION_TEXT);
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "Publisher", publisher));
    EXPECT_EQ(publisher, "Vexelor");
    EXPECT_TRUE(ReadText(KEY_WOW64_32KEY, kUninstallKey, "DisplayIcon", icon));
    EXPECT_EQ(icon, Quoted(installation.uninstaller) + ",0");

    // The size in kilobytes covers at least the sources and camera libraries put down.
    ULONGLONG installedBytes = 0;
    // Only these two files of each word size are added up, which is why the entry's size is
    // compared as a lower bound and not for equality.
    for (const SourcePart& part : installation.parts)
        for (const std::string& file : {part.sourceFile, part.sdkFolder + "\\VXCAMSDK.dll"}) {
            WIN32_FILE_ATTRIBUTE_DATA facts = {};
            ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &facts)) << file;
            // The high half is widened before the shift; shifting a 32-bit value by 32 would be
            // undefined.
            installedBytes += (static_cast<ULONGLONG>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
        }
    DWORD estimatedKb = 0;
    EXPECT_TRUE(ReadNumber(kUninstallKey, "EstimatedSize", estimatedKb));
    // Widened first, as 4194304 KB times 1024 is 2^32 and would wrap to 0 in a DWORD. If the value
    // could not be read, estimatedKb stays 0 and this fails too.
    EXPECT_GE(static_cast<ULONGLONG>(estimatedKb) * 1024, installedBytes);

    // MAKELONG takes the low word first, hence minor before major. Version 2.5.7 would give
    // 0x00020005 here and 0x00070000 below: the patch number sits in the high word and the fourth
    // part is 0.
    const DWORD versionMS = MAKELONG(VX_VERSION_MINOR, VX_VERSION_MAJOR);
    const DWORD versionLS = MAKELONG(0, VX_VERSION_PATCH);
    for (const SourcePart& part : installation.parts) {
        SCOPED_TRACE(part.sourceFile);
        VersionResource resource;
        ASSERT_TRUE(ReadVersionResource(part.sourceFile, resource));
        EXPECT_EQ(resource.fileVersion, VX_VERSION_TEXT);
        EXPECT_EQ(resource.productVersion, VX_VERSION_TEXT);
        EXPECT_EQ(resource.fileVersionMS, versionMS);
        EXPECT_EQ(resource.fileVersionLS, versionLS);
        EXPECT_EQ(resource.productVersionMS, versionMS);
        EXPECT_EQ(resource.productVersionLS, versionLS);
    }
}

TEST_F(Installer, StartMenuEntryAcquiresOneImageWithTheUserInterfaceAndGoesWithTheUninstaller) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    // The tool the shortcut starts is compared byte for byte with the built one; the tools of the
    // word sizes are only checked for being there.
    EXPECT_TRUE(SameContents(installation.twapp, installation.builtTwapp)) << installation.twapp;
    for (const SourcePart& part : installation.parts) EXPECT_TRUE(PathExists(part.twapp)) << part.twapp;
    EXPECT_TRUE(PathExists(installation.licence));

    // S_OK means this call was the one to initialise COM on the thread; S_FALSE, for a thread
    // already initialised, would fail the test.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    Shortcut shortcut;
    const bool read = ReadShortcut(installation.acquireShortcut, shortcut);
    // Comes before the assertion on read, since a failed ASSERT returns from the test at once and
    // would leave COM initialised for the tests after it.
    CoUninitialize();
    ASSERT_TRUE(read) << installation.acquireShortcut;
    EXPECT_EQ(shortcut.target, installation.twapp);
    // The source's name and the image's path hold spaces, so without their quotes each would reach
    // twapp as several arguments.
    EXPECT_EQ(shortcut.arguments, "acquire --source \"Vexelor TWAIN Platform\" --out \"" + UserPictures() +
                                      "\\Vexelor TWAIN Platform capture.bmp\" --result-box");
    EXPECT_EQ(shortcut.workingFolder, installation.installFolder);

    // Uninstalls only after the shortcut has been read; the checks that follow expect the entry,
    // its folder and the tools to be gone.
    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    EXPECT_FALSE(PathExists(installation.acquireShortcut));
    EXPECT_FALSE(PathExists(installation.startMenuFolder));
    for (const SourcePart& part : installation.parts) EXPECT_FALSE(PathExists(part.twapp)) << part.twapp;
    EXPECT_EQ(Leftovers(installation), "");
}

// The entry's run as a user sees it: twapp's console closes with it, so the
// message box is all that tells what became of the acquisition. Without the
// copy wine's manager loads, no source is found, and the box says so.
struct EntryRun {
    // Becomes the end of the test's name, so it must be made of letters, digits or underscores.
    const char* name;
    bool sourceWhereWinesManagerLooks;
    const char* boxSays;  // the start of the box's text
    // Also settles whether the box must name the image file: with 0 it must, with another code it
    // must not.
    DWORD exitCode;
};

// googletest finds this by argument lookup and prints the name in its messages in place of the
// struct's raw bytes.
void PrintTo(const EntryRun& run, std::ostream* out) { *out << run.name; }

class StartMenuEntryOutcome : public Installer, public ::testing::WithParamInterface<EntryRun> {};

TEST_P(StartMenuEntryOutcome, ShowsInAMessageBox) {
    const EntryRun& run = GetParam();
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    const SourcePart& part = installation.parts.front();
    if (run.sourceWhereWinesManagerLooks) {
        ASSERT_TRUE(CopyTo(part.sourceFile, ManagerCopy(part)));
    }

    // The entry's own arguments, but without the preview window, which waits
    // for the user, and into the temporary folder rather than the Pictures
    // folder, which wine links to the home folder.
    const std::string image = TempImagePath("entry-outcome.bmp");
    const std::string command = Quoted(installation.twapp) +
                                " acquire --source \"Vexelor TWAIN Platform\" --no-ui --settle-ms 1000 --out " +
                                Quoted(image) + " --result-box";
    RunningChild twapp(command);
    ASSERT_TRUE(twapp.started()) << command;
    std::string shown;
    // The box has to be answered before the wait for the end, because twapp stays open behind it
    // until OK is pressed. The answer is asserted only after that wait, so that a failure can
    // describe how the program ended.
    const bool answered = AnswerMessageBox(twapp, kTwappTimeoutMs, shown);
    ChildResult ended;
    ASSERT_TRUE(twapp.WaitForEnd(kTwappTimeoutMs, ended)) << command;
    ASSERT_TRUE(answered) << Describe(command, ended);
    // Compares only as many characters as boxSays has, since what follows varies, such as the
    // image's path. A shorter text does not match.
    EXPECT_EQ(shown.compare(0, strlen(run.boxSays), run.boxSays), 0) << shown;
    EXPECT_EQ(ended.exitCode, run.exitCode) << Describe(command, ended);
    // Both sides are truth values that must agree: for Acquired, exit code 0, the path has to be
    // in the box; for NoSourceFound, exit code 1, it must not be.
    EXPECT_EQ(shown.find(image) != std::string::npos, run.exitCode == 0) << shown;
    DeleteFileW(Wide(image).c_str());
}

// The last argument names each run after its EntryRun, giving
// Runs/StartMenuEntryOutcome.ShowsInAMessageBox/Acquired instead of a number at the end.
INSTANTIATE_TEST_SUITE_P(
    Runs, StartMenuEntryOutcome,
    ::testing::Values(EntryRun{"Acquired", true, "image written to ", 0},
                      EntryRun{"NoSourceFound", false, "twapp: opening the source", 1}),
    [](const ::testing::TestParamInfo<EntryRun>& info) { return std::string(info.param.name); });

}  // namespace
