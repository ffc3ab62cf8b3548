/*
 * Gives tests uniquely named temporary folders that remember the files copied into them and remove
 * both on destruction, and finds the paths of the partial library and of loaded modules.
 */
#include "test_folders.h"

#include <windows.h>

#include "wine_env.h"

TempFolder::TempFolder(const char* tag) {
    static int s_serial = 0;
    char base[MAX_PATH] = "";
    GetTempPathA(MAX_PATH, base);
    m_path = std::string(base) + "vx-" + tag + "-" + std::to_string(GetCurrentProcessId()) + "-" +
             std::to_string(++s_serial);
    if (!m_path.empty() && m_path.back() == '\\') m_path.pop_back();
    CreateDirectoryA(m_path.c_str(), nullptr);
}

TempFolder::~TempFolder() {
    // RemoveDirectoryA removes only an empty folder, so the files go first. A file not added
    // through Copy, or a library still loaded from here, keeps the folder on disk.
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

std::string ModulePath(void* module) {
    if (module == nullptr) return "";
    char path[MAX_PATH] = "";
    GetModuleFileNameA(static_cast<HMODULE>(module), path, MAX_PATH);
    return path;
}
