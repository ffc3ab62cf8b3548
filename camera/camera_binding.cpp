// Binding of the camera library: where the installation put it, which
// language it chose, and the library's entry points by name.
#include "camera_binding.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "camera_library.h"
#include "framework/activation_context.h"
#include "framework/diag_log.h"
#include "framework/module_instance.h"

namespace {

constexpr DWORD kCompanyBytes = 64;
constexpr DWORD kSettingBytes = 260;
constexpr DWORD kFolderChars = kSettingChars;
constexpr wchar_t kLibraryName[] = L"\\VXCAMSDK.dll";
static_assert(kFolderChars + sizeof kLibraryName / sizeof(wchar_t) - 1 <= kLibraryPathChars, "room for the path");

// The texts are kept in the code page of their language and shown as UTF-16,
// so that the path in them reads right whatever the system's code page.
constexpr char kFailureTextEnglish[] =
    "Failed to load file[%ls] ,put the file on the directory or re-install the platform and try again!  Err %d";
constexpr char kFailureCaptionEnglish[] = "Error";
// "文件[%ls]加载失败 ,请确认该路径存在该文件或者重新进行安装! Err %d", "错误"
constexpr char kFailureTextSimplified[] =
    "\xce\xc4\xbc\xfe[%ls]\xbc\xd3\xd4\xd8\xca\xa7\xb0\xdc ,\xc7\xeb\xc8\xb7\xc8\xcf\xb8\xc3\xc2\xb7\xbe\xb6\xb4\xe6"
    "\xd4\xda\xb8\xc3\xce\xc4\xbc\xfe\xbb\xf2\xd5\xdf\xd6\xd8\xd0\xc2\xbd\xf8\xd0\xd0\xb0\xb2\xd7\xb0! Err %d";
constexpr char kFailureCaptionSimplified[] = "\xb4\xed\xce\xf3";

// A file of the library's name that lacks the operations without which no
// camera can be found or opened.
constexpr char kNotCameraLibraryTextEnglish[] =
    "The file [%ls] is not a camera library (it lacks %ls). Put the camera library that came with the camera there, "
    "or re-install the platform and try again!";
// "文件[%ls]不是相机库(缺少%ls)。请放入相机附带的相机库或者重新进行安装!"
constexpr char kNotCameraLibraryTextSimplified[] =
    "\xce\xc4\xbc\xfe[%ls]\xb2\xbb\xca\xc7\xcf\xe0\xbb\xfa\xbf\xe2(\xc8\xb1\xc9\xd9%ls)\xa1\xa3\xc7\xeb\xb7\xc5\xc8\xeb\xcf\xe0\xbb\xfa\xb8\xbd\xb4\xf8\xb5\xc4\xcf\xe0\xbb\xfa\xbf\xe2\xbb\xf2\xd5\xdf\xd6\xd8\xd0\xc2\xbd\xf8\xd0\xd0\xb0\xb2\xd7\xb0!";
// "檔案[%ls]不是相機庫(缺少%ls)。請放入相機附帶的相機庫或者重新進行安裝!", "錯誤"
constexpr char kNotCameraLibraryTextTraditional[] =
    "\xc0\xc9\xae\xd7[%ls]\xa4\xa3\xacO\xac\xdb\xbe\xf7\xaew(\xaf\xca\xa4\xd6%ls)\xa1" "C\xbd\xd0\xa9\xf1\xa4J\xac\xdb\xbe\xf7\xaa\xfe\xb1" "a\xaa\xba\xac\xdb\xbe\xf7\xaew\xa9\xce\xaa\xcc\xad\xab\xb7s\xb6i\xa6\xe6\xa6w\xb8\xcb!";
constexpr char kFailureCaptionTraditional[] = "\xbf\xf9\xbb~";

constexpr CameraEntryIndex kRequiredEntries[] = {kCameraEntry_CameraEnumerateDevice, kCameraEntry_CameraInit};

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

// The first operation the source cannot do without that the library lacks.
const char* MissingRequiredEntry() {
    for (CameraEntryIndex index : kRequiredEntries)
        if (g_CameraLibrary.entries[index] == nullptr) return g_CameraEntryNames[index];
    return nullptr;
}

// A text of the message table's code page as UTF-16.
void Decode(UINT codePage, const char* text, wchar_t* wide, int chars) {
    if (MultiByteToWideChar(codePage, 0, text, -1, wide, chars) == 0) wide[0] = L'\0';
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
        found.missingEntry = MissingRequiredEntry();
        if (found.missingEntry != nullptr) {
            DIAG_LOG("camera library %s refused: it does not export %s", path, found.missingEntry);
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

void ShowBindingFailure(const BindingReport& report) {
    if (report.result != kBindingLoadFailed) return;
    const char* format = kFailureTextEnglish;
    const char* caption = kFailureCaptionEnglish;
    UINT codePage = 1252;
    if (report.missingEntry != nullptr) {
        format = kNotCameraLibraryTextEnglish;
        if (report.language == 1) {
            format = kNotCameraLibraryTextSimplified;
            caption = kFailureCaptionSimplified;
            codePage = 936;
        } else if (report.language == 2) {
            format = kNotCameraLibraryTextTraditional;
            caption = kFailureCaptionTraditional;
            codePage = 950;
        }
    } else if (report.language == 1) {
        // The load failure has no Traditional text: English stands in for it.
        format = kFailureTextSimplified;
        caption = kFailureCaptionSimplified;
        codePage = 936;
    }
    wchar_t wideFormat[512];
    wchar_t wideCaption[32];
    Decode(codePage, format, wideFormat, 512);
    Decode(codePage, caption, wideCaption, 32);
    wchar_t missing[64] = L"";
    if (report.missingEntry != nullptr) Decode(CP_ACP, report.missingEntry, missing, 64);
    wchar_t text[512 + kLibraryPathChars + 64];
    if (report.missingEntry != nullptr)
        swprintf(text, sizeof text / sizeof text[0], wideFormat, report.libraryPath, missing);
    else
        swprintf(text, sizeof text / sizeof text[0], wideFormat, report.libraryPath, static_cast<int>(report.loadError));
    MessageBoxW(nullptr, text, wideCaption, MB_OK);
}
