/*
 * Turns the build's Unix paths into Windows paths and writes or removes the registry values of an
 * installation. WriteDefaultInstall combines the two, clearing first so that nothing from an
 * earlier test remains.
 */
#include "wine_env.h"

#include <windows.h>

std::string ToWindowsPath(const std::string& unixPath) {
    // A path with a drive letter passes unchanged; "/opt/a" becomes "Z:\opt\a".
    if (unixPath.size() > 1 && unixPath[1] == ':') return unixPath;
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string DataSourcePath() { return ToWindowsPath(VX_DS_PATH); }
std::string CameraLibraryDir() { return ToWindowsPath(VX_SIMCAM_DIR); }
std::string BuildDir() { return ToWindowsPath(VX_BUILD_DIR); }

namespace {

void SetText(HKEY root, const std::string& key, const char* name, const char* value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    // A null value still leaves the key created, only without this entry. The stored size includes
    // the terminator.
    if (value != nullptr)
        RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(handle);
}

}  // namespace

void WriteInstallRegistry(const char* company, const char* language, const char* sdkPath) {
    SetText(HKEY_LOCAL_MACHINE, "Software\\Ardentis", "Company", company);
    // Without a company name there is no settings key to build.
    if (company == nullptr) return;
    const std::string settings = std::string("Software\\") + company + "\\Settings";
    SetText(HKEY_LOCAL_MACHINE, settings, "Language", language);
    SetText(HKEY_LOCAL_MACHINE, settings, "SdkPath", sdkPath);
}

void ClearInstallRegistry(const char* company) {
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Ardentis");
    if (company != nullptr) RegDeleteTreeA(HKEY_LOCAL_MACHINE, (std::string("Software\\") + company).c_str());
}

void WriteDefaultInstall(const char* language) {
    // Needed because a null language is skipped, not erased: an earlier test's language would
    // otherwise survive.
    ClearInstallRegistry();
    WriteInstallRegistry("Vexelor", language, CameraLibraryDir().c_str());
}
