/*
 * Works out where an installation belongs, looks at what is really on the system, and clears it
 * away. ExpectedInstallation computes the paths without checking that they exist, and its result
 * drives the rest: Leftovers reports which of those paths and registry keys are present, and
 * RemoveLeftovers deletes them. Both go through the same Start-menu entries and the same three
 * keys in both registry views, so a place added to one belongs in the other too. Nothing is kept
 * between calls: the state is the file system and HKEY_LOCAL_MACHINE. Paths are UTF-8 and are
 * widened just before a Windows call.
 */
#include "installation.h"

#include <shlobj.h>

#include <cstdio>
#include <algorithm>
#include <cwchar>

#include "wine_env.h"

// The extern declarations in the header give these two external linkage; a const at namespace
// scope would otherwise be private to this file.
const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vexelor TWAIN Platform";
const char kSettingsKey[] = "Software\\Vexelor\\Settings";

namespace {

const char kFamilyKey[] = "Software\\Ardentis";
// kSettingsKey lies below this key, so deleting this key's tree takes the settings with it.
const char kCompanyKey[] = "Software\\Vexelor";
const wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";

// An empty path, as for a part the build leaves out, stays empty and skips the conversion.
std::string Built(const char* unixPath) { return unixPath[0] == '\0' ? std::string() : ToWindowsPath(unixPath); }

std::string WindowsFolder() {
    wchar_t folder[MAX_PATH] = {};
    GetWindowsDirectoryW(folder, MAX_PATH);
    return Utf8(folder);
}

// The system folder a program of that word size loads libraries from.
std::string SystemFolder(int bits) {
    wchar_t folder[MAX_PATH] = {};
    // A 64-bit program's own system folder is the 64-bit one; its 32-bit
    // programs have SysWOW64. On 32-bit Windows there is only System32.
    if (bits == 32 && sizeof(void*) == 8 && GetSystemWow64DirectoryW(folder, MAX_PATH) > 0) return Utf8(folder);
    // Reached for 64 bits, for a 32-bit test program, and when the WOW64 call reports no folder.
    GetSystemDirectoryW(folder, MAX_PATH);
    return Utf8(folder);
}

std::string UserFolder(int csidl) {
    wchar_t folder[MAX_PATH] = {};
    // SHGFP_TYPE_CURRENT asks where the folder is now, not where it is by default, so a redirected
    // Start menu is followed.
    SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder);
    return Utf8(folder);
}

// Every entry in the Start-menu folder, whatever language named it.
std::vector<std::wstring> StartMenuEntries(const Installation& installation) {
    std::vector<std::wstring> entries;
    const std::wstring folder = Wide(installation.startMenuFolder);
    WIN32_FIND_DATAW found = {};
    // The search yields bare names, so the folder is put back in front of each. A missing folder
    // and one without shortcuts both give an empty list.
    HANDLE search = FindFirstFileW((folder + L"\\*.lnk").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do entries.push_back(folder + L"\\" + found.cFileName);
    while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

// Fills in one word size: `bits` picks each name that differs, so 64 gives twain_64,
// SimulatedCamera64, SDK64 and twapp64.exe. The installed paths hang below the Windows folder or
// `installFolder`, while the last four arguments are paths from the build.
SourcePart Part(int bits, const std::string& installFolder, const char* source, const char* library,
                const char* twapp, const char* holder) {
    SourcePart part;
    part.bits = bits;
    // The view is spelled out so that a test program of either word size reaches the same keys.
    part.view = bits == 64 ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
    part.managerFolder = WindowsFolder() + (bits == 64 ? "\\twain_64" : "\\twain_32");
    part.sourceFile = part.managerFolder + "\\Vexelor\\vexelor.ds";
    part.sdkFolder = installFolder + (bits == 64 ? "\\SimulatedCamera64" : "\\SimulatedCamera");
    part.release35SdkFolder = installFolder + (bits == 64 ? "\\SDK64" : "\\SDK");
    part.builtSource = Built(source);
    part.builtLibrary = Built(library);
    part.twapp = installFolder + (bits == 64 ? "\\twapp64.exe" : "\\twapp.exe");
    part.builtTwapp = Built(twapp);
    part.managerLibrary = SystemFolder(bits) + "\\TWAINDSM.dll";
    part.holder = Built(holder);
    return part;
}

// The TWAINDSM.dll path is not listed, so its presence never counts as a leftover. For the 32-bit
// part part.twapp is the same path as installation.twapp, so that tool appears twice.
std::vector<std::string> Files(const Installation& installation) {
    std::vector<std::string> files{installation.uninstaller, installation.twapp, installation.licence};
    for (const SourcePart& part : installation.parts) {
        files.push_back(part.sourceFile);
        files.push_back(part.sdkFolder + "\\VXCAMSDK.dll");
        files.push_back(part.sdkFolder + "\\VXCAMSDK.ini");
        files.push_back(part.twapp);
    }
    return files;
}

// Innermost first, so that each is empty when its turn comes.
std::vector<std::string> Folders(const Installation& installation) {
    std::vector<std::string> folders;
    for (const SourcePart& part : installation.parts) {
        // Only the product's subfolder is listed: twain_32 or twain_64 itself may stay.
        folders.push_back(part.managerFolder + "\\Vexelor");
        folders.push_back(part.sdkFolder);
        folders.push_back(part.release35SdkFolder);
    }
    folders.push_back(installation.installFolder);
    folders.push_back(installation.startMenuFolder);
    return folders;
}

std::string ReadLog(const char* name) {
    // Binary mode keeps the C library from translating line ends or encodings, as the log is read
    // straight into UTF-16 units.
    FILE* file = _wfopen(Wide(TempFolder() + "\\" + name).c_str(), L"rb");
    if (file == nullptr) return "";
    std::wstring text;
    wchar_t buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, sizeof(wchar_t), 4096, file)) > 0) text.append(buffer, read);
    fclose(file);
    // The byte order mark is dropped so that the text starts with the log's first real character.
    if (!text.empty() && text[0] == 0xFEFF) text.erase(0, 1);
    return Utf8(text);
}

// Compared as wide text because case folding works on characters, not on UTF-8 bytes. Nothing is
// normalised: "C:\A" equals "c:\a" but not "C:\a\".
bool SamePath(const std::string& left, const std::string& right) {
    return _wcsicmp(Wide(left).c_str(), Wide(right).c_str()) == 0;
}

}  // namespace

// The parts depend on both the build and this program's word size, so loops over `parts` cover
// just what can be tested here.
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
    // An empty source path means that the setup program was built without this part.
    if (VX_PART32_SOURCE[0] != '\0')
        installation.parts.push_back(
            Part(32, installation.installFolder, VX_PART32_SOURCE, VX_PART32_LIBRARY, VX_PART32_TWAPP,
                 VX_PART32_HOLDER));
    // The 64-bit part goes in only where Windows is 64-bit: where this test is.
    if (VX_PART64_SOURCE[0] != '\0' && sizeof(void*) == 8)
        installation.parts.push_back(
            Part(64, installation.installFolder, VX_PART64_SOURCE, VX_PART64_LIBRARY, VX_PART64_TWAPP,
                 VX_PART64_HOLDER));
    return installation;
}

std::string ProgramFiles32() {
    std::string folder;
    // The 32-bit view gives the same answer to a 32-bit and a 64-bit test program; on 64-bit
    // Windows it names the (x86) folder. The result stays "" when the value cannot be read.
    ReadText(KEY_WOW64_32KEY, "Software\\Microsoft\\Windows\\CurrentVersion", "ProgramFilesDir", folder);
    return folder;
}

std::string TempFolder() {
    wchar_t folder[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    // Callers add their own backslash before a name. The length check comes first because a failed
    // call returns 0, and length - 1 would then wrap round.
    if (length > 0 && folder[length - 1] == L'\\') folder[length - 1] = L'\0';
    return Utf8(folder);
}

std::string SetupLog() { return ReadLog("vexelor-twain-setup.log"); }
std::string UninstallLog() { return ReadLog("vexelor-twain-uninstall.log"); }

// `text` is changed only on success, so a caller's earlier value survives a failure. A value of
// another type, or one too long for the buffer, also gives false.
bool ReadText(REGSAM view, const std::string& key, const char* name, std::string& text) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
        return false;
    wchar_t buffer[1024] = {};
    // One character is held back from the size offered. A registry string may be stored without
    // its terminator, and the last zero of the buffer then ends it: at most 1023 of the 1024
    // characters are filled.
    DWORD size = sizeof buffer - sizeof(wchar_t);
    DWORD type = 0;
    const bool read = RegQueryValueExW(handle, Wide(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                       &size) == ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(handle);
    if (read) text = Utf8(buffer);
    return read;
}

void WriteText(REGSAM view, const std::string& key, const char* name, const std::string& text) {
    HKEY handle = nullptr;
    // Creates the key if it is missing and opens it otherwise. A failure is not reported, so a
    // test that depends on the value has to read it back.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS)
        return;
    const std::wstring wide = Wide(text);
    // The size of a REG_SZ value is in bytes and includes the terminator: "Dark" is stored as (4 +
    // 1) * 2 = 10 bytes.
    RegSetValueExW(handle, Wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                   static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(handle);
}

void DeleteValue(REGSAM view, const std::string& key, const char* name) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), 0, KEY_ALL_ACCESS | view, &handle) != ERROR_SUCCESS)
        return;
    // A value that is not there is no error, and neither is a missing key above.
    RegDeleteValueW(handle, Wide(name).c_str());
    RegCloseKey(handle);
}

// Any failure to open the key counts as its absence, including a refusal of access.
bool KeyExists(REGSAM view, const std::string& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Wide(key).c_str(), 0, KEY_READ | view, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// True for files and folders alike, which Leftovers relies on when it checks both with this one
// call.
bool PathExists(const std::string& path) { return GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

bool SameContents(const std::string& left, const std::string& right) {
    FILE* a = _wfopen(Wide(left).c_str(), L"rb");
    FILE* b = _wfopen(Wide(right).c_str(), L"rb");
    // A file that cannot be opened never matches, not even when both are missing.
    bool same = a != nullptr && b != nullptr;
    while (same) {
        char x[65536], y[65536];
        const size_t readA = fread(x, 1, sizeof x, a);
        const size_t readB = fread(y, 1, sizeof y, b);
        // The counts are compared first, so that only bytes both reads filled are looked at. With
        // files of 70000 and 65536 bytes that begin alike, the first blocks match, then 4464
        // against 0 ends the loop with false. Two empty files are equal.
        same = readA == readB && std::char_traits<char>::compare(x, y, readA) == 0;
        if (readA == 0) break;
    }
    if (a != nullptr) fclose(a);
    if (b != nullptr) fclose(b);
    return same;
}

bool WriteFileText(const std::string& path, const std::string& contents) {
    FILE* file = _wfopen(Wide(path).c_str(), L"wb");
    if (file == nullptr) return false;
    const bool written = fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    // fclose stands first so that the file is closed even after a short write. Its result matters
    // as well, since buffered data may fail to reach the disk only then.
    return fclose(file) == 0 && written;
}

bool CopyTo(const std::string& from, const std::string& to) {
    // FALSE lets the copy replace an existing file.
    return CopyFileW(Wide(from).c_str(), Wide(to).c_str(), FALSE) != FALSE;
}

bool MakeFolders(const std::string& folder) {
    const int made = SHCreateDirectoryExW(nullptr, Wide(folder).c_str(), nullptr);
    // A folder that is already there counts as made, so the call can be repeated.
    return made == ERROR_SUCCESS || made == ERROR_ALREADY_EXISTS;
}

// Each folder's contents go into the list before the folder itself: for a\b\c.txt, the tree below
// a is a\b\c.txt, then a\b. RemoveTree depends on this order, and `folder` itself is not in the
// list.
std::vector<std::string> TreeBelow(const std::string& folder) {
    std::vector<std::string> paths;
    WIN32_FIND_DATAW found = {};
    HANDLE search = FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return paths;
    do {
        const std::wstring name = found.cFileName;
        // In a do loop `continue` goes on to the condition, so the next entry is still fetched.
        // Without this skip the recursion would enter the same folder again and again.
        if (name == L"." || name == L"..") continue;
        const std::string path = folder + "\\" + Utf8(name);
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            const std::vector<std::string> below = TreeBelow(path);
            paths.insert(paths.end(), below.begin(), below.end());
        }
        paths.push_back(path);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return paths;
}

// Works through a finished list, so no search is open on the folders while they are emptied.
// Failures are passed over, and a missing folder is simply no work.
void RemoveTree(const std::string& folder) {
    for (const std::string& path : TreeBelow(folder)) {
        const std::wstring wide = Wide(path);
        // DeleteFileW refuses read-only files, so the attributes are cleared first.
        SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        // DeleteFileW fails on a folder, which then goes to RemoveDirectoryW; it is empty by now
        // because its contents came earlier in the list.
        if (!DeleteFileW(wide.c_str())) RemoveDirectoryW(wide.c_str());
    }
    RemoveDirectoryW(Wide(folder).c_str());
}

std::vector<std::string> PendingRemovals() {
    std::vector<std::string> removals;
    HKEY handle = nullptr;
    // No view flag is needed: the SYSTEM branch is not split between 32-bit and 64-bit programs.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return removals;
    DWORD size = 0, type = 0;
    std::wstring text;
    if (RegQueryValueExW(handle, L"PendingFileRenameOperations", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ) {
        // The first query gave the size in bytes. Two extra zeros end the text even if the stored
        // value lacks its terminators.
        text.assign(size / sizeof(wchar_t) + 2, L'\0');
        RegQueryValueExW(handle, L"PendingFileRenameOperations", nullptr, &type, reinterpret_cast<BYTE*>(&text[0]),
                         &size);
    }
    RegCloseKey(handle);
    // Pairs of names: the file, then its new name, empty for a removal.
    std::vector<std::wstring> names;
    for (size_t at = 0; at < size / sizeof(wchar_t);) {
        const std::wstring name(text.c_str() + at);
        names.push_back(name);
        at += name.size() + 1;
    }
    // The closing empty name has no partner and is left out by i + 1. Pairs with a new name are
    // renames and are skipped.
    for (size_t i = 0; i + 1 < names.size(); i += 2) {
        if (!names[i + 1].empty()) continue;
        std::wstring path = names[i].compare(0, 4, L"\\??\\") == 0 ? names[i].substr(4) : names[i];
        // A folder may be named with a backslash at its end.
        if (path.size() > 3 && path.back() == L'\\') path.pop_back();
        removals.push_back(Utf8(path));
    }
    return removals;
}

// Deletes the whole value, so pending renames and other programs' entries go too.
void ForgetPendingRemovals() {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) return;
    RegDeleteValueW(handle, L"PendingFileRenameOperations");
    RegCloseKey(handle);
}

// False as soon as one path of `before` is not pending at all. With an empty `before`, any
// position of `path` will do.
bool RemovedAtRestartAfter(const std::vector<std::string>& pending, const std::string& path,
                           const std::vector<std::string>& before) {
    size_t last = 0;
    for (const std::string& earlier : before) {
        size_t at = 0;
        while (at < pending.size() && !SamePath(pending[at], earlier)) ++at;
        if (at == pending.size()) return false;
        // Keeps the position just past the latest of the earlier paths. With A, B, C pending and
        // A, B in `before`, it ends at 2, so C is found from there but A would not be.
        last = std::max(last, at + 1);
    }
    for (size_t at = last; at < pending.size(); ++at)
        if (SamePath(pending[at], path)) return true;
    return false;
}

// Looks and changes nothing, so a test can compare the result with "" and print what remained.
std::string Leftovers(const Installation& installation) {
    std::string found;
    for (const std::wstring& entry : StartMenuEntries(installation)) found += Utf8(entry) + "; ";
    for (const std::string& file : Files(installation))
        if (PathExists(file)) found += file + "; ";
    for (const std::string& folder : Folders(installation))
        if (PathExists(folder)) found += folder + "; ";
    // Both views are checked whatever parts are installed, so a key written to the wrong view
    // shows up too.
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        for (const char* key : {kFamilyKey, kCompanyKey, kUninstallKey})
            if (KeyExists(view, key))
                found += std::string("HKLM\\") + key + (view == KEY_WOW64_64KEY ? " (64-bit view); " : "; ");
    return found;
}

void RemoveLeftovers(const Installation& installation) {
    for (const std::wstring& entry : StartMenuEntries(installation)) DeleteFileW(entry.c_str());
    RemoveDirectoryW(Wide(installation.startMenuFolder).c_str());
    // The manager's folder itself stays. The SDK folders need no step of their own, as they lie
    // inside the installation folder removed next.
    for (const SourcePart& part : installation.parts) RemoveTree(part.managerFolder + "\\Vexelor");
    RemoveTree(installation.installFolder);
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY})
        for (const char* key : {kFamilyKey, kCompanyKey, kUninstallKey}) {
            HKEY handle = nullptr;
            if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_ALL_ACCESS | view, &handle) != ERROR_SUCCESS) continue;
            // With no subkey named, this empties the key but leaves the key itself, which
            // RegDeleteKeyExA then removes; that call fails on a key that still has subkeys.
            RegDeleteTreeA(handle, nullptr);
            RegCloseKey(handle);
            RegDeleteKeyExA(HKEY_LOCAL_MACHINE, key, view, 0);
        }
}
