// Binding of the camera library at module start: where the installation put
// it, which language it chose, and the library's entry points by name.
#include "camera_binding.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "camera_library.h"
#include "framework/module_instance.h"
#include "framework/activation_context.h"
#include "framework/diag_log.h"

int g_BindingLanguage = 0;

namespace {

constexpr DWORD kCompanyBytes = 64;
constexpr DWORD kSettingBytes = 260;
constexpr char kLibraryName[] = "\\VXCAMSDK.dll";
// Room for the longest folder either source gives (259 characters) and the name.
constexpr size_t kPathBytes = kSettingBytes + sizeof kLibraryName;

constexpr char kFailureTextEnglish[] =
    "Failed to load file[%s] ,put the file on the directory or re-install the platform and try again!  Err %d";
constexpr char kFailureCaptionEnglish[] = "Error";
// "文件[%s]加载失败 ,请确认该路径存在该文件或者重新进行安装! Err %d", "错误"
constexpr char kFailureTextSimplified[] =
    "\xce\xc4\xbc\xfe[%s]\xbc\xd3\xd4\xd8\xca\xa7\xb0\xdc ,\xc7\xeb\xc8\xb7\xc8\xcf\xb8\xc3\xc2\xb7\xbe\xb6\xb4\xe6"
    "\xd4\xda\xb8\xc3\xce\xc4\xbc\xfe\xbb\xf2\xd5\xdf\xd6\xd8\xd0\xc2\xbd\xf8\xd0\xd0\xb0\xb2\xd7\xb0! Err %d";
constexpr char kFailureCaptionSimplified[] = "\xb4\xed\xce\xf3";

// A file of the library's name that lacks the operations without which no
// camera can be found or opened.
constexpr char kNotCameraLibraryTextEnglish[] =
    "The file [%s] is not a camera library (it lacks %s). Put the camera library that came with the camera there, "
    "or re-install the platform and try again!";
// "文件[%s]不是相机库(缺少%s)。请放入相机附带的相机库或者重新进行安装!"
constexpr char kNotCameraLibraryTextSimplified[] =
    "\xce\xc4\xbc\xfe[%s]\xb2\xbb\xca\xc7\xcf\xe0\xbb\xfa\xbf\xe2(\xc8\xb1\xc9\xd9%s)\xa1\xa3\xc7\xeb\xb7\xc5\xc8\xeb\xcf\xe0\xbb\xfa\xb8\xbd\xb4\xf8\xb5\xc4\xcf\xe0\xbb\xfa\xbf\xe2\xbb\xf2\xd5\xdf\xd6\xd8\xd0\xc2\xbd\xf8\xd0\xd0\xb0\xb2\xd7\xb0!";
// "檔案[%s]不是相機庫(缺少%s)。請放入相機附帶的相機庫或者重新進行安裝!", "錯誤"
constexpr char kNotCameraLibraryTextTraditional[] =
    "\xc0\xc9\xae\xd7[%s]\xa4\xa3\xacO\xac\xdb\xbe\xf7\xaew(\xaf\xca\xa4\xd6%s)\xa1" "C\xbd\xd0\xa9\xf1\xa4J\xac\xdb\xbe\xf7\xaa\xfe\xb1" "a\xaa\xba\xac\xdb\xbe\xf7\xaew\xa9\xce\xaa\xcc\xad\xab\xb7s\xb6i\xa6\xe6\xa6w\xb8\xcb!";
constexpr char kFailureCaptionTraditional[] = "\xbf\xf9\xbb~";

constexpr CameraEntryIndex kRequiredEntries[] = {kCameraEntry_CameraEnumerateDevice, kCameraEntry_CameraInit};

struct InstallSettings {
    int language;
    bool hasFolder;
    char folder[kSettingBytes];
};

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

// The maker's key name, from the product family's key.
bool ReadCompany(char (&company)[kCompanyBytes]) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ardentis", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const bool read = QueryText(key, "Company", company, sizeof company);
    RegCloseKey(key);
    return read;
}

int LanguageFromText(const char* text) {
    if (strcmp(text, "Chinese") == 0) return 1;
    if (strcmp(text, "TradChinese") == 0) return 2;
    return 0;
}

// Only a full path names a folder: a relative one would be resolved against
// the host application's current directory, which whoever starts it chooses.
bool IsFullPath(const char* folder) {
    const bool driveLetter = (folder[0] >= 'A' && folder[0] <= 'Z') || (folder[0] >= 'a' && folder[0] <= 'z');
    const bool onDrive = driveLetter && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
    const bool onShare = folder[0] == '\\' && folder[1] == '\\';
    return onDrive || onShare;
}

void ReadInstallSettings(const char* company, InstallSettings& settings) {
    settings.language = 0;
    settings.hasFolder = false;
    settings.folder[0] = '\0';
    char keyName[kSettingBytes];
    snprintf(keyName, sizeof keyName, "Software\\%s\\Settings", company);
    HKEY key = nullptr;
    // Only opened: loading the source never adds keys to the machine's registry.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char language[kSettingBytes];
    if (QueryText(key, "Language", language, sizeof language)) settings.language = LanguageFromText(language);
    settings.hasFolder = QueryText(key, "SdkPath", settings.folder, sizeof settings.folder) && IsFullPath(settings.folder);
    DIAG_LOG("settings key %s: language %d, SdkPath %s", keyName, settings.language,
             settings.hasFolder ? settings.folder : "(none or not a full path: the module's folder)");
    RegCloseKey(key);
}

// The folder this module was loaded from, without the trailing backslash.
bool GetModuleFolder(char* folder, DWORD size, DWORD& error) {
    const DWORD length = GetModuleFileNameA(g_hModuleInstance, folder, size);
    if (length == 0 || length >= size) {
        error = length == 0 ? GetLastError() : ERROR_INSUFFICIENT_BUFFER;
        return false;
    }
    char* lastSeparator = strrchr(folder, '\\');
    if (lastSeparator == nullptr) {
        error = ERROR_BAD_PATHNAME;
        return false;
    }
    *lastSeparator = '\0';
    return true;
}

// The library's full path. Without a folder from the installation it is
// looked for beside this module, never in the current directory.
bool FormLibraryPath(const InstallSettings& settings, char (&path)[kPathBytes], DWORD& error) {
    char moduleFolder[MAX_PATH];
    const char* folder = settings.folder;
    if (!settings.hasFolder) {
        if (!GetModuleFolder(moduleFolder, sizeof moduleFolder, error)) {
            snprintf(path, sizeof path, "%s", kLibraryName + 1);
            return false;
        }
        folder = moduleFolder;
    }
    snprintf(path, sizeof path, "%s%s", folder, kLibraryName);
    return true;
}

// The library loads under this module's manifest; the load's error survives
// the deactivation of the context. The libraries it imports are looked for
// in its own folder and then in the system's only: never beside the
// application or in the current directory, which whoever starts the
// application chooses.
HMODULE LoadInModuleContext(const char* path, DWORD& error) {
    HMODULE library;
    {
        ModuleActivationScope activation;
        library = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        error = library != nullptr ? ERROR_SUCCESS : GetLastError();
    }
    SetLastError(error);
    return library;
}

void ShowLoadFailure(const char* path, DWORD error, int language) {
    const bool simplified = language == 1;
    char text[sizeof kFailureTextEnglish + kPathBytes + 16];
    snprintf(text, sizeof text, simplified ? kFailureTextSimplified : kFailureTextEnglish, path,
             static_cast<int>(error));
    MessageBoxA(nullptr, text, simplified ? kFailureCaptionSimplified : kFailureCaptionEnglish, MB_OK);
}

// Names the library does not export stay null; the callers check.
void ResolveEntries(HMODULE library) {
    g_CameraLibrary.hModule = library;
    for (int index = 0; index < kCameraEntryCount; ++index)
        g_CameraLibrary.entries[index] = GetProcAddress(library, g_CameraEntryNames[index]);
}

// The first operation the source cannot do without that the library lacks.
const char* MissingRequiredEntry() {
    for (CameraEntryIndex index : kRequiredEntries)
        if (g_CameraLibrary.entries[index] == nullptr) return g_CameraEntryNames[index];
    return nullptr;
}

void ShowNotCameraLibrary(const char* path, const char* missing, int language) {
    const char* format = kNotCameraLibraryTextEnglish;
    const char* caption = kFailureCaptionEnglish;
    if (language == 1) {
        format = kNotCameraLibraryTextSimplified;
        caption = kFailureCaptionSimplified;
    } else if (language == 2) {
        format = kNotCameraLibraryTextTraditional;
        caption = kFailureCaptionTraditional;
    }
    char text[sizeof kNotCameraLibraryTextEnglish + kPathBytes + 64];
    snprintf(text, sizeof text, format, path, missing);
    MessageBoxA(nullptr, text, caption, MB_OK);
}

}  // namespace

void OpenLogFromInstallSettings() {
    char company[kCompanyBytes];
    if (!ReadCompany(company)) return;
    char keyName[kSettingBytes];
    snprintf(keyName, sizeof keyName, "Software\\%s\\Settings", company);
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    char logFile[kSettingBytes];
    if (QueryText(key, "LogFile", logFile, sizeof logFile)) DiagLogOpen(logFile);
    RegCloseKey(key);
}

int BindCameraLibrary() {
    g_BindingLanguage = 0;
    char company[kCompanyBytes];
    if (!ReadCompany(company)) return kBindingNoProductKey;
    InstallSettings settings;
    ReadInstallSettings(company, settings);
    g_BindingLanguage = settings.language;

    char path[kPathBytes];
    DWORD error = ERROR_SUCCESS;
    HMODULE library = nullptr;
    if (FormLibraryPath(settings, path, error)) library = LoadInModuleContext(path, error);
    if (library == nullptr) {
        DIAG_LOG("camera library %s failed to load, error %lu", path, static_cast<unsigned long>(error));
        ShowLoadFailure(path, error, g_BindingLanguage);
        return kBindingLoadFailed;
    }
    ResolveEntries(library);
    if (const char* missing = MissingRequiredEntry()) {
        DIAG_LOG("camera library %s refused: it does not export %s", path, missing);
        ShowNotCameraLibrary(path, missing, g_BindingLanguage);
        g_CameraLibrary = CameraLibrary{};
        FreeLibrary(library);
        return kBindingLoadFailed;
    }
    DIAG_LOG("camera library %s loaded", path);
    return kBindingDone;
}
