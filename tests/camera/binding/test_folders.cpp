/*
 * Gives binding tests a scratch folder and the Windows paths of the libraries they load.
 * TempFolder creates its folder on construction, records the path of each copy, and on destruction
 * works through that record to empty the folder before removing it. The path functions start from
 * locations fixed by build macros and pass them through ToWindowsPath.
 */
#include "test_folders.h"

#include <windows.h>

#include "wine_env.h"

// Folders of earlier runs may remain (a library still loaded cannot be
// deleted), and process ids repeat: take the first name not in use.
TempFolder::TempFolder(const char* tag) {
    // Shared by all folders of the process and raised before each try, so two folders with the
    // same tag differ in their number even when they are made within one clock tick.
    static unsigned s_serial = GetTickCount();
    char base[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, base);
    do {
        m_path = std::string(base) + "vx-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++s_serial);
    } while (!CreateDirectoryA(m_path.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

TempFolder::~TempFolder() {
    for (const std::string& file : m_files) DeleteFileA(file.c_str());
    RemoveDirectoryA(m_path.c_str());
}

std::string TempFolder::Copy(const std::string& source, const char* name) {
    const std::string target = File(name);
    CopyFileA(source.c_str(), target.c_str(), FALSE);
    m_files.push_back(target);
    return target;
}

std::string PartialLibraryDir() { return ToWindowsPath(VX_PARTIAL_LIBRARY_DIR); }
std::string PartialLibraryFile() { return PartialLibraryDir() + "\\VXCAMSDK.dll"; }
std::string ForeignLibraryFile() { return PartialLibraryDir() + "\\foreign_library.dll"; }

std::string LibraryWithoutDir(const std::string& name) {
    return ToWindowsPath(std::string(VX_LIBRARIES_WITHOUT_DIR) + "/" + name);
}

std::string DependentLibraryFile() { return ToWindowsPath(VX_DEPENDENT_LIBRARY_FILE); }
std::string CameraHelperFile() { return ToWindowsPath(VX_CAMERA_HELPER_FILE); }

std::string ModulePath(void* module) {
    if (module == nullptr) return "";
    char path[MAX_PATH] = "";
    GetModuleFileNameA(static_cast<HMODULE>(module), path, MAX_PATH);
    return path;
}
