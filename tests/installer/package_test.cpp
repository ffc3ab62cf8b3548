// What the setup program ships beside the source: one version everywhere,
// the uninstall entry's description, and the TWAIN application tool with its
// Start-menu entry.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <string>

#include "installer_fixture.h"
#include "product_version.h"

namespace {

// Reads a number from the 32-bit registry view. The result is true only if the read succeeds and
// the stored type is REG_DWORD; on false, number must not be used, since a value of another type
// may already have been copied into it.
bool ReadNumber(const std::string& key, const char* name, DWORD& number) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &handle) != ERROR_SUCCESS)
        return false;
    // On input, size is the room in number. A longer value makes the query fail instead of writing
    // past the variable.
    DWORD size = sizeof number, type = 0;
    const bool read = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_DWORD;
    RegCloseKey(handle);
    return read;
}

// A file carries its version twice, as packed numbers and as text, and the two can disagree. Both
// are kept so that the test can check them separately.
struct VersionResource {
    DWORD fileVersionMS = 0, fileVersionLS = 0, productVersionMS = 0, productVersionLS = 0;
    std::string fileVersion, productVersion;
};

// Looks the text up in one fixed string table and gives an empty string if the entry is not there,
// which then fails the comparison with the expected version. The found pointer refers to memory
// inside block, so the text is copied out on return.
std::string VersionText(const std::string& block, const char* name) {
    void* text = nullptr;
    UINT length = 0;
    const std::string path = "\\StringFileInfo\\040904b0\\" + std::string(name);
    if (!VerQueryValueA(block.data(), path.c_str(), &text, &length) || length == 0) return "";
    return static_cast<const char*>(text);
}

// Fetches the whole resource into block, takes the fixed numbers from its root and then the two
// texts. A missing resource or missing numbers give false; a missing text leaves just that field
// empty.
bool ReadVersionResource(const std::string& file, VersionResource& resource) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file.c_str(), &ignored);
    if (size == 0) return false;
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(file.c_str(), 0, size, &block[0])) return false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The fixed part is not copied: the pointer leads into block, which therefore has to live
    // until the last field has been read. The length is checked before the structure is used.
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

// Loads the link file through IPersistFile and asks the same object for its fields through
// IShellLink. COM must already be initialised on the calling thread. Both interfaces are released
// before returning, also when loading fails.
bool ReadShortcut(const std::string& file, Shortcut& shortcut) {
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return false;
    IPersistFile* persist = nullptr;
    bool read = SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist)));
    if (read) {
        wchar_t wide[MAX_PATH] = {};
        // IPersistFile takes a wide path. The length -1 converts up to and including the
        // terminating zero.
        MultiByteToWideChar(CP_ACP, 0, file.c_str(), -1, wide, MAX_PATH);
        char text[1024] = {};
        read = SUCCEEDED(persist->Load(wide, STGM_READ)) &&
               SUCCEEDED(link->GetPath(text, sizeof text, nullptr, 0));
        shortcut.target = text;
        // A failed step keeps the later calls from running, and text then still holds the previous
        // content. The fields count only when the function returns true.
        read = read && SUCCEEDED(link->GetArguments(text, sizeof text));
        shortcut.arguments = text;
        read = read && SUCCEEDED(link->GetWorkingDirectory(text, sizeof text));
        shortcut.workingFolder = text;
        persist->Release();
    }
    link->Release();
    return read;
}

// Asks the shell for the folder because its place depends on the user; the shortcut's output path
// is expected to lie in it.
std::string UserPictures() {
    char folder[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_MYPICTURES, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

// Compares the uninstall entry and the version resource of each installed source with the same
// product macros, so a version raised in one place but not in another shows up here.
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
    // Only the source and the camera library of each part are added up, so the sum is a lower
    // bound for the registered size.
    for (const SourcePart& part : installation.parts)
        for (const std::string& file : {part.sourceFile, part.sdkFolder + "\\VXCAMSDK.dll"}) {
            WIN32_FILE_ATTRIBUTE_DATA facts = {};
            ASSERT_TRUE(GetFileAttributesExA(file.c_str(), GetFileExInfoStandard, &facts)) << file;
            // The high half is widened before the shift, because shifting a 32-bit value by 32
            // bits is undefined.
            installedBytes += (static_cast<ULONGLONG>(facts.nFileSizeHigh) << 32) | facts.nFileSizeLow;
        }
    DWORD estimatedKb = 0;
    EXPECT_TRUE(ReadNumber(kUninstallKey, "EstimatedSize", estimatedKb));
    // Widened before multiplying: in 32 bits the product would wrap from 4194304 KB, which is 4
    // GB.
    EXPECT_GE(static_cast<ULONGLONG>(estimatedKb) * 1024, installedBytes);

    // MAKELONG takes the low word first. A version 1.2.3 would give 0x00010002 here and 0x00030000
    // for the lower half.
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

// Reads the shortcut while the installation is in place, then uninstalls and checks that the
// entry, its folder and the tool are gone.
TEST_F(Installer, StartMenuEntryAcquiresOneImageWithTheUserInterfaceAndGoesWithTheUninstaller) {
    ASSERT_NO_FATAL_FAILURE(InstallSilently("/LANG=English"));
    EXPECT_TRUE(SameContents(installation.twapp, installation.builtTwapp)) << installation.twapp;
    EXPECT_TRUE(PathExists(installation.licence));

    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    Shortcut shortcut;
    const bool read = ReadShortcut(installation.acquireShortcut, shortcut);
    // COM is closed before the result is asserted, so a failed read does not leave it initialised
    // for later tests in this process.
    CoUninitialize();
    ASSERT_TRUE(read) << installation.acquireShortcut;
    EXPECT_EQ(shortcut.target, installation.twapp);
    // The paths and the source name contain spaces and need their quotes. There is no --no-ui
    // here, in contrast to the InstalledSource test, so the user interface is not switched off.
    EXPECT_EQ(shortcut.arguments, "acquire --source \"Vexelor TWAIN Platform\" --out \"" + UserPictures() +
                                      "\\Vexelor TWAIN Platform capture.bmp\"");
    EXPECT_EQ(shortcut.workingFolder, installation.installFolder);

    ASSERT_NO_FATAL_FAILURE(UninstallSilently());
    EXPECT_FALSE(PathExists(installation.acquireShortcut));
    EXPECT_FALSE(PathExists(installation.startMenuFolder));
    EXPECT_FALSE(PathExists(installation.twapp));
    EXPECT_EQ(Leftovers(installation), "");
}

}  // namespace
