// What end-to-end tests under wine need: where the built binaries are, and
// the registry values an installation writes.
#pragma once

#include <string>

// Windows paths (wine maps the Linux root to Z:).
std::string DataSourcePath();   // the built vexelor.ds
std::string CameraLibraryDir(); // the folder of the built VXCAMSDK.dll
std::string BuildDir();
std::string ToWindowsPath(const std::string& unixPath);

// HKEY_LOCAL_MACHINE "Software\Ardentis" Company, and under
// "Software\<company>\Settings" Language and SdkPath; a null value is not written.
void WriteInstallRegistry(const char* company, const char* language, const char* sdkPath);
// Removes everything WriteInstallRegistry may have written.
void ClearInstallRegistry(const char* company = "Vexelor");
// Writes the registry as an installation of the stand-in library would (English by default).
void WriteDefaultInstall(const char* language = nullptr);
