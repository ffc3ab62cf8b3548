// What the setup program puts down, where it should be in this prefix, and
// the built files it carries.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// One word size of the source: its files and its view of the registry.
struct SourcePart {
    int bits;
    REGSAM view;                  // KEY_WOW64_32KEY or KEY_WOW64_64KEY
    std::string managerFolder;    // C:\windows\twain_32 or twain_64, where wine's manager looks
    std::string sourceFile;       // <managerFolder>\Vexelor\vexelor.ds
    std::string sdkFolder;        // <install folder>\SDK or SDK64
    std::string builtSource;      // the files the setup program carries
    std::string builtLibrary;
    std::string twapp;            // the TWAIN application of this word size
};

struct Installation {
    std::string setupProgram;
    std::string installFolder;    // <32-bit Program Files>\Vexelor by default
    std::string uninstaller;
    std::string twapp;            // the TWAIN application tool, beside the uninstaller
    std::string licence;
    std::string builtTwapp;       // the 32-bit tool the setup program carries
    std::string startMenuFolder;  // the installing user's Start-menu folder of the product
    std::string acquireShortcut;  // its entry, as an English installation names it
    std::string builtConfiguration;  // the stand-in library's default VXCAMSDK.ini
    std::vector<SourcePart> parts;   // the word sizes installed on this system
};

// The registry key of the uninstall registration.
extern const char kUninstallKey[];

// The installation into `installFolder`, the setup program's default when "".
Installation ExpectedInstallation(const std::string& installFolder = "");
// The 32-bit Program Files folder, where a 32-bit setup program installs.
std::string ProgramFiles32();

// A REG_SZ value in one registry view; false when there is none.
bool ReadText(REGSAM view, const std::string& key, const char* name, std::string& text);
bool KeyExists(REGSAM view, const std::string& key);
bool PathExists(const std::string& path);
bool SameContents(const std::string& left, const std::string& right);

// Everything the installation may have left, listed for failure messages ("" when nothing).
std::string Leftovers(const Installation& installation);
// Removes it by force, so that each test starts from a prefix without our installation.
void RemoveLeftovers(const Installation& installation);
