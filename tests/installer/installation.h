// What the setup program puts down, where it should be in this prefix, and
// the built files it carries. Paths and registry texts are UTF-8 here and
// wide towards Windows: an installation folder may hold characters that the
// ANSI code page lacks.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "wide_text.h"

// One word size of the source: its files and its view of the registry.
struct SourcePart {
    int bits;
    REGSAM view;                  // KEY_WOW64_32KEY or KEY_WOW64_64KEY
    std::string managerFolder;    // C:\windows\twain_32 or twain_64, where wine's manager looks
    std::string sourceFile;       // <managerFolder>\Vexelor\vexelor.ds
    std::string sdkFolder;        // <install folder>\SimulatedCamera or SimulatedCamera64
    std::string release35SdkFolder;  // <install folder>\SDK or SDK64, where release 3.5.0 put it
    std::string builtSource;      // the files the setup program carries
    std::string builtLibrary;
    std::string twapp;            // the TWAIN application of this word size, as installed
    std::string builtTwapp;
    std::string managerLibrary;   // where the Working Group's TWAINDSM.dll of this word size is looked for
    std::string holder;           // file_holder.exe of this word size
};

struct Installation {
    std::string setupProgram;
    std::string installFolder;    // <32-bit Program Files>\Vexelor by default
    std::string uninstaller;
    std::string twapp;            // the 32-bit tool, beside the uninstaller
    std::string licence;
    std::string builtTwapp;       // the 32-bit tool the setup program carries
    std::string startMenuFolder;  // the installing user's Start-menu folder of the product
    std::string acquireShortcut;  // its entry, as an English installation names it
    std::string builtConfiguration;  // the stand-in library's default VXCAMSDK.ini
    std::vector<SourcePart> parts;   // the word sizes installed on this system
};

// The registry keys the installation writes.
extern const char kUninstallKey[];
extern const char kSettingsKey[];

// The installation into `installFolder`, the setup program's default when "".
Installation ExpectedInstallation(const std::string& installFolder = "");
// The 32-bit Program Files folder, where a 32-bit setup program installs.
std::string ProgramFiles32();
// The user's temporary folder, without its trailing backslash.
std::string TempFolder();
// The logs of the last run of the setup program and of the uninstaller ("" when there is none).
std::string SetupLog();
std::string UninstallLog();

// A REG_SZ value in one registry view, read as wide text; false when there is none.
bool ReadText(REGSAM view, const std::string& key, const char* name, std::string& text);
void WriteText(REGSAM view, const std::string& key, const char* name, const std::string& text);
void DeleteValue(REGSAM view, const std::string& key, const char* name);
bool KeyExists(REGSAM view, const std::string& key);
bool PathExists(const std::string& path);
bool SameContents(const std::string& left, const std::string& right);
bool WriteFileText(const std::string& path, const std::string& contents);
bool CopyTo(const std::string& from, const std::string& to);
// Creates the folder and the ones above it.
bool MakeFolders(const std::string& folder);
// Removes the folder with everything in it.
void RemoveTree(const std::string& folder);
// The files and folders below `folder`, innermost first.
std::vector<std::string> TreeBelow(const std::string& folder);

// What the system removes at its next restart, in order (MoveFileEx with
// MOVEFILE_DELAY_UNTIL_REBOOT and no new name).
std::vector<std::string> PendingRemovals();
// Forgets them all: the installer's tests' prefix is theirs alone, and what
// one test's uninstaller leaves for a restart must not answer for another's.
void ForgetPendingRemovals();
// Whether `path` is among them after every path in `before` it.
bool RemovedAtRestartAfter(const std::vector<std::string>& pending, const std::string& path,
                           const std::vector<std::string>& before);

// Everything the installation may have left, listed for failure messages ("" when nothing).
std::string Leftovers(const Installation& installation);
// Removes it by force, so that each test starts from a prefix without our installation.
void RemoveLeftovers(const Installation& installation);
