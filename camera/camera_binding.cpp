// Binding of the camera library: where the installation put it, which
// language it chose, and the library's entry points by name.
#include "camera_binding.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "camera_library.h"
#include "kit_operations.h"
#include "framework/activation_context.h"
#include "framework/diag_log.h"
#include "framework/module_instance.h"

namespace {

constexpr DWORD kCompanyBytes = 64;
constexpr DWORD kSettingBytes = 260;
constexpr DWORD kFolderChars = kSettingChars;
constexpr wchar_t kLibraryName[] = L"\\VXCAMSDK.dll";
static_assert(kFolderChars + sizeof kLibraryName / sizeof(wchar_t) - 1 <= kLibraryPathChars, "room for the path");

// Takes a value of any type as text. Data larger than the buffer fails the
// read; the text ends at its first zero, at the end of the data or one byte
// before the end of the buffer, whichever comes first.
bool QueryText(HKEY key, const char* valueName, char* text, DWORD bufferSize) {
    memset(text, 0, bufferSize);
    DWORD size = bufferSize;
    if (RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        return false;
    text[size < bufferSize ? size : bufferSize - 1] = '\0';
    return true;
}

// The same for a path, read as UTF-16 so that any folder name survives.
bool QueryWideText(HKEY key, const wchar_t* valueName, wchar_t* text, DWORD chars) {
    memset(text, 0, chars * sizeof(wchar_t));
    DWORD size = chars * sizeof(wchar_t);
    if (RegQueryValueExW(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS)
        return false;
    const DWORD read = size / sizeof(wchar_t);
    text[read < chars ? read : chars - 1] = L'\0';
    return true;
}

int LanguageFromText(const char* text) {
    if (strcmp(text, "Chinese") == 0) return 1;
    if (strcmp(text, "TradChinese") == 0) return 2;
    return 0;
}

// Only a full path names a folder: a relative one would be resolved against
// the host application's current directory, which whoever starts it chooses.
bool IsFullPath(const wchar_t* folder) {
    const bool driveLetter = (folder[0] >= L'A' && folder[0] <= L'Z') || (folder[0] >= L'a' && folder[0] <= L'z');
    const bool onDrive = driveLetter && folder[1] == L':' && (folder[2] == L'\\' || folder[2] == L'/');
    const bool onShare = folder[0] == L'\\' && folder[1] == L'\\';
    return onDrive || onShare;
}

// The folder this module was loaded from, without the trailing backslash.
bool GetModuleFolder(wchar_t* folder, DWORD chars, DWORD& error) {
    const DWORD length = GetModuleFileNameW(g_hModuleInstance, folder, chars);
    if (length == 0 || length >= chars) {
        error = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
        return false;
    }
    wchar_t* lastSeparator = wcsrchr(folder, L'\\');
    if (lastSeparator == nullptr) {
        error = ERROR_BAD_PATHNAME;
        return false;
    }
    *lastSeparator = L'\0';
    return true;
}

// The library's full path. Without a folder from the installation it is
// looked for beside this module, never in the current directory.
bool FormLibraryPath(const InstallSettings& settings, wchar_t (&path)[kLibraryPathChars], DWORD& error) {
    wchar_t moduleFolder[MAX_PATH];
    const wchar_t* folder = settings.folder;
    if (!settings.hasFolder) {
        if (!GetModuleFolder(moduleFolder, MAX_PATH, error)) {
            swprintf(path, kLibraryPathChars, L"%ls", kLibraryName + 1);
            return false;
        }
        folder = moduleFolder;
    }
    swprintf(path, kLibraryPathChars, L"%ls%ls", folder, kLibraryName);
    return true;
}

// The library loads under this module's manifest; the load's error survives
// the deactivation of the context. The libraries it imports are looked for
// in its own folder and then in the system's only: never beside the
// application or in the current directory, which whoever starts the
// application chooses.
HMODULE LoadInModuleContext(const wchar_t* path, DWORD& error) {
    HMODULE library;
    {
        ModuleActivationScope activation;
        library = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        error = library != nullptr ? ERROR_SUCCESS : GetLastError();
    }
    SetLastError(error);
    return library;
}

// Names the library does not export stay null; the callers check.
void ResolveEntries(HMODULE library) {
    g_CameraLibrary.hModule = library;
    for (int index = 0; index < kCameraEntryCount; ++index)
        g_CameraLibrary.entries[index] = GetProcAddress(library, g_CameraEntryNames[index]);
}

}  // namespace

bool ReadCompanyName(char (&company)[kCompanyBytes]) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ardentis", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool read = QueryText(key, "Company", company, sizeof company);
    RegCloseKey(key);
    return read;
}

void ReadInstallSettings(InstallSettings* settings) {
    *settings = InstallSettings{};
    char company[kCompanyBytes];
    settings->productKey = ReadCompanyName(company);
    if (!settings->productKey) return;
    snprintf(settings->keyName, sizeof settings->keyName, "Software\\%s\\Settings", company);
    HKEY key = nullptr;
    // Only opened: the source never adds keys to the machine's registry.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, settings->keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char language[kSettingBytes];
    if (QueryText(key, "Language", language, sizeof language)) settings->language = LanguageFromText(language);
    settings->hasFolder = QueryWideText(key, L"SdkPath", settings->folder, kFolderChars) && IsFullPath(settings->folder);
    if (!settings->hasFolder) settings->folder[0] = L'\0';
    QueryWideText(key, L"LogFile", settings->logFile, kFolderChars);
    RegCloseKey(key);
}

int BindCameraLibrary(BindingReport* report) {
    InstallSettings settings;
    ReadInstallSettings(&settings);
    return BindCameraLibrary(settings, report);
}

int BindCameraLibrary(const InstallSettings& settings, BindingReport* report) {
    BindingReport found = {};
    if (!settings.productKey) {
        found.result = kBindingNoProductKey;
        if (report != nullptr) *report = found;
        return found.result;
    }
    char folder[3 * kFolderChars];
    DIAG_LOG("settings key %s: language %d, SdkPath %s", settings.keyName, settings.language,
             settings.hasFolder ? DiagUtf8(settings.folder, folder, sizeof folder)
                                : "(none or not a full path: the module's folder)");
    found.language = settings.language;

    HMODULE library = nullptr;
    found.loadError = ERROR_SUCCESS;
    if (FormLibraryPath(settings, found.libraryPath, found.loadError)) {
        // Loaded and started by an earlier load of this module in this
        // process: the library stays until the process ends.
        found.startedBefore = GetModuleHandleW(found.libraryPath) != nullptr;
        library = LoadInModuleContext(found.libraryPath, found.loadError);
    }
    char path[3 * kLibraryPathChars];
    DiagUtf8(found.libraryPath, path, sizeof path);
    if (library == nullptr) {
        DIAG_LOG("camera library %s failed to load, error %lu", path, static_cast<unsigned long>(found.loadError));
        found.result = kBindingLoadFailed;
    } else {
        ResolveEntries(library);
        found.missing = FindMissingRequired(g_CameraLibrary);
        found.missingEntry = found.missing.count > 0 ? found.missing.names[0] : nullptr;
        if (found.missingEntry != nullptr) {
            char names[kMissingNamesChars];
            DIAG_LOG("camera library %s refused: it does not export %s (%s)", path,
                     JoinMissingNames(found.missing, names, sizeof names),
                     found.missing.noCameraLibrary ? "no camera can be found or opened without them"
                                                   : "no image can be transferred without them");
            g_CameraLibrary = CameraLibrary{};
            FreeLibrary(library);
            found.result = kBindingLoadFailed;
        } else {
            DIAG_LOG("camera library %s loaded", path);
            found.result = kBindingDone;
        }
    }
    if (report != nullptr) *report = found;
    return found.result;
}
