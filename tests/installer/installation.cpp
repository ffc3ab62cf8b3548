/*
 * Works out which files, folders and registry keys an installation should produce, then finds or
 * deletes them on the running system. ExpectedInstallation derives the paths from the install
 * folder and the build's macros. Files and Folders turn that description into lists that Leftovers
 * and RemoveLeftovers both walk, so a path added there is reported as well as removed. Shortcuts
 * are searched for on disk instead, and registry keys are handled in the 32-bit and the 64-bit
 * view.
 */
#include "installation.h"

#include <shlobj.h>

#include <cstdio>

#include "wine_env.h"

// The extern declaration in the header gives this constant external linkage; without it, a const
// at namespace scope would be visible here alone.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexelor TWAIN Platform";

namespace {

// RemoveLeftovers deletes these two keys with everything below them, in both views.
const char kFamilyKey[] = "Software\\Ardentis";
const char kCompanyKey[] = "Software\\Vexelor";

// An empty path stays empty and skips the conversion.
std::string Built(const char* unixPath) { return unixPath[0] == '\0' ? std::string() : ToWindowsPath(unixPath); }

std::string WindowsFolder() {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, sizeof folder);
    return folder;
}

std::string UserFolder(int csidl) {
    char folder[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

// Every entry in the Start-menu folder, whatever language named it: wide
// names, which Chinese ones need outside their own code page.
std::vector<std::wstring> StartMenuEntries(const Installation& installation) {
    std::vector<std::wstring> entries;
    wchar_t folder[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, installation.startMenuFolder.c_str(), -1, folder, MAX_PATH);
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW((std::wstring(folder) + L"\\*.lnk").c_str(), &found);
    // A missing folder and one without shortcuts both end here with an empty list.
    if (search == INVALID_HANDLE_VALUE) return entries;
    // FindFirstFileW has already delivered the first entry, so it is stored before the next is
    // asked for.
    do entries.push_back(std::wstring(folder) + L"\\" + found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

std::string Utf8(const std::wstring& text) {
    // A UTF-16 unit takes at most three bytes in UTF-8, so this holds MAX_PATH units, terminator
    // included.
    char buffer[MAX_PATH * 3] = {};
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, buffer, sizeof buffer, nullptr, nullptr);
    return buffer;
}

SourcePart Part(int bits, const std::string& installFolder, const char* source, const char* library,
                const char* twapp) {
    SourcePart part;
    part.bits = bits;
    // The explicit view makes registry access independent of the word size of the test itself.
    part.view = bits == 64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    part.managerFolder = WindowsFolder() + (bits == 64 ? "\\twain_64" : "\\twain_32");
    part.sourceFile = part.managerFolder + "\\Vexelor\\vexelor.ds";
    part.sdkFolder = installFolder + (bits == 64 ? "\\SDK64" : "\\SDK");
    part.builtSource = Built(source);
    part.builtLibrary = Built(library);
    part.twapp = Built(twapp);
    return part;
}

// Only installed paths belong here, since RemoveLeftovers deletes each one: a built path in this
// list would cost the build its own output.
std::vector<std::string> Files(const Installation& installation) {
    std::vector<std::string> files{installation.uninstaller, installation.twapp, installation.licence};
    for (const SourcePart& part : installation.parts) {
        files.push_back(part.sourceFile);
        files.push_back(part.sdkFolder + "\\VXCAMSDK.dll");
        files.push_back(part.sdkFolder + "\\VXCAMSDK.ini");
    }
    return files;
}

// Innermost first, so that each is empty when its turn comes.
std::vector<std::string> Folders(const Installation& installation) {
    std::vector<std::string> folders;
    for (const SourcePart& part : installation.parts) {
        // Just the subfolder is listed; the manager's folder above it can hold other sources.
        folders.push_back(part.managerFolder + "\\Vexelor");
        folders.push_back(part.sdkFolder);
    }
    folders.push_back(installation.installFolder);
    folders.push_back(installation.startMenuFolder);
    return folders;
}

}  // namespace

Installation ExpectedInstallation(const std::string& installFolder) {
    Installation installation;
    installation.setupProgram = Built(VX_SETUP_PROGRAM);
    installation.installFolder = installFolder.empty() ? ProgramFiles32() + "\\Vexelor" : installFolder;
    installation.uninstaller = installation.installFolder + "\\uninstall.exe";
    installation.twapp = installation.installFolder + "\\twapp.exe";
    installation.licence = installation.installFolder + "\\LICENSE.txt";
    installation.builtTwapp = Built(VX_PART32_TWAPP);
    installation.startMenuFolder = UserFolder(CSIDL_PROGRAMS) + "\\Vexelor TWAIN Platform";
    installation.acquireShortcut = installation.startMenuFolder + "\\Acquire an image.lnk";
    installation.builtConfiguration = Built(VX_SDK_CONFIGURATION);
    // A part whose source path is empty is left out, so Files and Folders don't expect it either.
    if (VX_PART32_SOURCE[0] != '\0')
        installation.parts.push_back(
            Part(32, installation.installFolder, VX_PART32_SOURCE, VX_PART32_LIBRARY, VX_PART32_TWAPP));
    // The 64-bit part goes in only where Windows is 64-bit: where this test is.
    if (VX_PART64_SOURCE[0] != '\0' && sizeof(void*) == 8)
        installation.parts.push_back(
            Part(64, installation.installFolder, VX_PART64_SOURCE, VX_PART64_LIBRARY, VX_PART64_TWAPP));
    return installation;
}

// The 32-bit view gives a 64-bit test the same folder that a 32-bit program sees. The result is
// empty when the value can't be read.
std::string ProgramFiles32() {
    std::string folder;
    ReadText(KEY_WOW64_32KEY, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", folder);
    return folder;
}

// On failure `text` keeps its earlier contents. A value of another type, REG_EXPAND_SZ included,
// counts as a failure, as does one longer than 1023 bytes.
bool ReadText(REGSAM view, const std::string& key, const char* name, std::string& text) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return false;
    char buffer[1024] = {};
    // Registry strings may be stored without a terminator; the byte held back stays zero and ends
    // the text.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    const bool read = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) ==
                          ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(handle);
    if (read) text = buffer;
    return read;
}

bool KeyExists(REGSAM view, const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS) return false;
    RegCloseKey(handle);
    return true;
}

// True for folders as well as files, which Leftovers relies on.
bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that can't be opened makes the result false, even when both are missing; two empty files
// are equal.
bool SameContents(const std::string& left, const std::string& right) {
    FILE* a = fopen(left.c_str(), "rb");
    FILE* b = fopen(right.c_str(), "rb");
    bool same = a != nullptr && b != nullptr;
    while (same) {
        char x[65536], y[65536];
        const size_t readA = fread(x, 1, sizeof x, a);
        const size_t readB = fread(y, 1, sizeof y, b);
        same = readA == readB && std::char_traits<char>::compare(x, y, readA) == 0;
        // The end is reached only by a round that reads nothing: files of 65536 bytes take two
        // rounds. Had just the left file ended, the differing counts would already have made
        // `same` false.
        if (readA == 0) break;
    }
    if (a != nullptr) fclose(a);
    if (b != nullptr) fclose(b);
    return same;
}

std::string Leftovers(const Installation& installation) {
    std::string found;
    for (const std::wstring& entry : StartMenuEntries(installation)) found += Utf8(entry) + "; ";
    for (const std::string& file : Files(installation))
        if (PathExists(file)) found += file + "; ";
    for (const std::string& folder : Folders(installation))
        if (PathExists(folder)) found += folder + "; ";
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        for (const char* key : {kFamilyKey, kCompanyKey, kUninstallKey})
            if (KeyExists(view, key)) found += std::string("HKLM\\") + key + (view == KEY_WOW64_64KEY ? " (64-bit view); " : "; ");
    return found;
}

// Files go before folders because RemoveDirectoryA takes only empty ones. Results are ignored, as
// most paths are normally absent; a folder holding an unlisted file survives, and Leftovers then
// reports it.
void RemoveLeftovers(const Installation& installation) {
    for (const std::wstring& entry : StartMenuEntries(installation)) DeleteFileW(entry.c_str());
    for (const std::string& file : Files(installation)) DeleteFileA(file.c_str());
    for (const std::string& folder : Folders(installation)) RemoveDirectoryA(folder.c_str());
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        for (const char* key : {kFamilyKey, kCompanyKey, kUninstallKey}) {
            HKEY handle = nullptr;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS | view, &handle) != ERROR_SUCCESS) continue;
            // With no subkey named, this empties the key but leaves the key itself, which
            // RegDeleteKeyExA removes below. That call refuses a key that still has subkeys, so
            // the order matters.
            RegDeleteTreeA(handle, nullptr);
            // Closed before the deletion, since a key with open handles is only marked for
            // deletion until the last one closes.
            RegCloseKey(handle);
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, view, 0);
        }
}
