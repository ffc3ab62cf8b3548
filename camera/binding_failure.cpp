// The message box of a binding that failed: a library that did not load, one
// that is no camera library, and one that lacks what every transfer needs.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "camera_binding.h"

namespace {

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

// A camera library without some of the operations every transfer needs.
constexpr char kIncompleteTextEnglish[] =
    "The camera library [%ls] is incomplete: it lacks %ls, without which no image can be transferred. Put the "
    "camera library that came with the camera there, or re-install the platform and try again!";
// "相机库[%ls]不完整：缺少%ls，没有它们无法传输图像。请放入相机附带的相机库或者重新进行安装!"
constexpr char kIncompleteTextSimplified[] =
    "\xcf\xe0\xbb\xfa\xbf\xe2[%ls]\xb2\xbb\xcd\xea\xd5\xfb\xa3\xba\xc8\xb1\xc9\xd9%ls\xa3\xac\xc3\xbb\xd3\xd0\xcb\xfc"
    "\xc3\xc7\xce\xde\xb7\xa8\xb4\xab\xca\xe4\xcd\xbc\xcf\xf1\xa1\xa3\xc7\xeb\xb7\xc5\xc8\xeb\xcf\xe0\xbb\xfa\xb8\xbd"
    "\xb4\xf8\xb5\xc4\xcf\xe0\xbb\xfa\xbf\xe2\xbb\xf2\xd5\xdf\xd6\xd8\xd0\xc2\xbd\xf8\xd0\xd0\xb0\xb2\xd7\xb0!";
// "相機庫[%ls]不完整：缺少%ls，沒有它們無法傳輸影像。請放入相機附帶的相機庫或者重新進行安裝!"
constexpr char kIncompleteTextTraditional[] =
    "\xac\xdb\xbe\xf7\xaew[%ls]\xa4\xa3\xa7\xb9\xbe\xe3\xa1G\xaf\xca\xa4\xd6%ls\xa1" "A\xa8S\xa6\xb3\xa5\xa6\xad\xcc"
    "\xb5L\xaak\xb6\xc7\xbf\xe9\xbcv\xb9\xb3\xa1" "C\xbd\xd0\xa9\xf1\xa4J\xac\xdb\xbe\xf7\xaa\xfe\xb1" "a\xaa\xba\xac\xdb"
    "\xbe\xf7\xaew\xa9\xce\xaa\xcc\xad\xab\xb7s\xb6i\xa6\xe6\xa6w\xb8\xcb!";

struct FailureText {
    const char* format;
    const char* caption;
    UINT codePage;
};

// The load failure has no Traditional text: English stands in for it.
FailureText TextFor(const BindingReport& report) {
    const bool refused = report.missingEntry != nullptr;
    const bool incomplete = refused && !report.missing.noCameraLibrary;
    if (report.language == 1) {
        return {incomplete ? kIncompleteTextSimplified : refused ? kNotCameraLibraryTextSimplified
                                                                 : kFailureTextSimplified,
                kFailureCaptionSimplified, 936};
    }
    if (report.language == 2 && refused)
        return {incomplete ? kIncompleteTextTraditional : kNotCameraLibraryTextTraditional, kFailureCaptionTraditional,
                950};
    return {incomplete ? kIncompleteTextEnglish : refused ? kNotCameraLibraryTextEnglish : kFailureTextEnglish,
            kFailureCaptionEnglish, 1252};
}

// A text of the message table's code page as UTF-16.
void Decode(UINT codePage, const char* text, wchar_t* wide, int chars) {
    if (MultiByteToWideChar(codePage, 0, text, -1, wide, chars) == 0) wide[0] = L'\0';
}

}  // namespace

void ShowBindingFailure(const BindingReport& report) {
    if (report.result != kBindingLoadFailed) return;
    const FailureText chosen = TextFor(report);
    wchar_t wideFormat[512];
    wchar_t wideCaption[32];
    Decode(chosen.codePage, chosen.format, wideFormat, 512);
    Decode(chosen.codePage, chosen.caption, wideCaption, 32);
    // A library that is no camera library is named by the first operation it
    // lacks; an incomplete one by every operation it lacks.
    char names[kMissingNamesChars] = "";
    if (report.missingEntry != nullptr) {
        if (report.missing.noCameraLibrary)
            snprintf(names, sizeof names, "%s", report.missingEntry);
        else
            JoinMissingNames(report.missing, names, sizeof names);
    }
    wchar_t missing[kMissingNamesChars];
    Decode(CP_ACP, names, missing, kMissingNamesChars);
    wchar_t text[512 + kLibraryPathChars + kMissingNamesChars];
    if (report.missingEntry != nullptr)
        swprintf(text, sizeof text / sizeof text[0], wideFormat, report.libraryPath, missing);
    else
        swprintf(text, sizeof text / sizeof text[0], wideFormat, report.libraryPath, static_cast<int>(report.loadError));
    MessageBoxW(nullptr, text, wideCaption, MB_OK);
}
