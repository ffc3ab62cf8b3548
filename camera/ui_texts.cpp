// The texts the source shows, in its three interface languages. The Chinese
// texts are stored as the bytes of their ANSI code pages (GBK for Simplified,
// Big5 for Traditional) because they go to the ANSI forms of the system's
// functions; the comment above an entry gives its text. Entries without texts
// keep their numbers free: other code names texts by number.
#include "ui_texts.h"

#include "resources/resource_ids.h"

int LanguageIndex = 0;

const MessageEntry MessageTable[kMessageEntryCount] = {
    /* 0 */ {"", "", ""},
    // 1: "| 尺寸:%dX%d | 显示:%4.2f FPS | 采集:%4.2f FPS | 缩放:%2.2f%% |" / "| 尺寸:%dX%d | 顯示:%4.2f FPS | 采集:%4.2f FPS | 縮放:%2.2f%% |"
    /* 1 */ {"| Resolution:%d*%d | Display:%4.2f FPS | Capture:%4.2f FPS | Scale:%2.2f%% |",
     "| \xb3\xdf\xb4\xe7:%dX%d | \xcf\xd4\xca\xbe:%4.2f FPS | \xb2\xc9\xbc\xaf:%4.2f FPS | \xcb\xf5\xb7\xc5:%2.2f%% |",
     "| \xa4\xd8\xa4\x6f:%dX%d | \xc5\xe3\xa5\xdc:%4.2f FPS | \xaa\xf6\xb6\xb0:%4.2f FPS | \xc1\x59\xa9\xf1:%2.2f%% |"},
    // 2: "%s 已经打开或者被占用" / "%s 已經打開或者被占用"
    /* 2 */ {"%s is already Opened!",
     "%s \xd2\xd1\xbe\xad\xb4\xf2\xbf\xaa\xbb\xf2\xd5\xdf\xb1\xbb\xd5\xbc\xd3\xc3",
     "%s \xa4\x77\xb8\x67\xa5\xb4\xb6\x7d\xa9\xce\xaa\xcc\xb3\x51\xa5\x65\xa5\xce"},
    // 3: "相机 %s 初始化 失败!错误码:%d" / "相機 %s 初始化 失敗!錯誤碼:%d"
    /* 3 */ {"Camera %s initialize failed! Error Code:%d",
     "\xcf\xe0\xbb\xfa %s \xb3\xf5\xca\xbc\xbb\xaf \xca\xa7\xb0\xdc!\xb4\xed\xce\xf3\xc2\xeb:%d",
     "\xac\xdb\xbe\xf7 %s \xaa\xec\xa9\x6c\xa4\xc6 \xa5\xa2\xb1\xd1!\xbf\xf9\xbb\x7e\xbd\x58:%d"},
    /* 4 */ {"", "", ""},
    /* 5 */ {"", "", ""},
    /* 6 */ {"", "", ""},
    /* 7 */ {"", "", ""},
    /* 8 */ {"", "", ""},
    /* 9 */ {"", "", ""},
    /* 10 */ {"", "", ""},
    /* 11 */ {"", "", ""},
    /* 12 */ {"", "", ""},
    /* 13 */ {"", "", ""},
    /* 14 */ {"", "", ""},
    /* 15 */ {"", "", ""},
    /* 16 */ {"", "", ""},
    /* 17 */ {"", "", ""},
    /* 18 */ {"", "", ""},
    /* 19 */ {"", "", ""},
    /* 20 */ {"", "", ""},
    /* 21 */ {"", "", ""},
    /* 22 */ {"", "", ""},
    /* 23 */ {"", "", ""},
    /* 24 */ {"", "", ""},
    /* 25 */ {"", "", ""},
    /* 26 */ {"", "", ""},
    /* 27 */ {"", "", ""},
    /* 28 */ {"", "", ""},
    /* 29 */ {"", "", ""},
    /* 30 */ {"", "", ""},
    /* 31 */ {"", "", ""},
    /* 32 */ {"", "", ""},
    /* 33 */ {"", "", ""},
    /* 34 */ {"", "", ""},
    /* 35 */ {"", "", ""},
    /* 36 */ {"", "", ""},
    // 37: "设备初始化中...." / "設備初始化中...."
    /* 37 */ {"Initialize device....",
     "\xc9\xe8\xb1\xb8\xb3\xf5\xca\xbc\xbb\xaf\xd6\xd0....",
     "\xb3\x5d\xb3\xc6\xaa\xec\xa9\x6c\xa4\xc6\xa4\xa4...."},
    // 38: "没有可用的设备" / "沒有可用的設備"
    /* 38 */ {"No device was found!",
     "\xc3\xbb\xd3\xd0\xbf\xc9\xd3\xc3\xb5\xc4\xc9\xe8\xb1\xb8",
     "\xa8\x53\xa6\xb3\xa5\x69\xa5\xce\xaa\xba\xb3\x5d\xb3\xc6"},
    /* 39 */ {"", "", ""},
    /* 40 */ {"", "", ""},
    /* 41 */ {"", "", ""},
    /* 42 */ {"", "", ""},
    /* 43 */ {"", "", ""},
    /* 44 */ {"", "", ""},
    /* 45 */ {"", "", ""},
    /* 46 */ {"", "", ""},
    /* 47 */ {"", "", ""},
    /* 48 */ {"", "", ""},
    /* 49 */ {"", "", ""},
    /* 50 */ {"", "", ""},
    /* 51 */ {"", "", ""},
    /* 52 */ {"", "", ""},
    /* 53 */ {"", "", ""},
    /* 54 */ {"", "", ""},
    /* 55 */ {"", "", ""},
    /* 56 */ {"", "", ""},
    /* 57 */ {"", "", ""},
    /* 58 */ {"", "", ""},
    /* 59 */ {"", "", ""},
    /* 60 */ {"", "", ""},
    /* 61 */ {"", "", ""},
    // 62: "相机配置" / "相機配置"
    /* 62 */ {"Camera settings",
     "\xcf\xe0\xbb\xfa\xc5\xe4\xd6\xc3",
     "\xac\xdb\xbe\xf7\xb0\x74\xb8\x6d"},
    /* 63 */ {"", "", ""},
    /* 64 */ {"", "", ""},
    /* 65 */ {"", "", ""},
    /* 66 */ {"", "", ""},
    /* 67 */ {"", "", ""},
    /* 68 */ {"", "", ""},
    /* 69 */ {"", "", ""},
    /* 70 */ {"", "", ""},
    /* 71 */ {"", "", ""},
    /* 72 */ {"", "", ""},
    /* 73 */ {"", "", ""},
    // 74: "空闲" / "空閑"
    /* 74 */ {"Idle",
     "\xbf\xd5\xcf\xd0",
     "\xaa\xc5\xb6\x7e"},
    // 75: "已打开" / "已打開"
    /* 75 */ {"Opened",
     "\xd2\xd1\xb4\xf2\xbf\xaa",
     "\xa4\x77\xa5\xb4\xb6\x7d"},
    /* 76 */ {"", "", ""},
    /* 77 */ {"", "", ""},
    /* 78 */ {"", "", ""},
    /* 79 */ {"", "", ""},
    /* 80 */ {"", "", ""},
    /* 81 */ {"", "", ""},
    /* 82 */ {"", "", ""},
    /* 83 */ {"", "", ""},
    /* 84 */ {"", "", ""},
    /* 85 */ {"", "", ""},
    /* 86 */ {"", "", ""},
    /* 87 */ {"", "", ""},
    /* 88 */ {"", "", ""},
    /* 89 */ {"", "", ""},
    /* 90 */ {"", "", ""},
    /* 91 */ {"", "", ""},
};

namespace {

// 0 English, 1 Simplified and any other value Traditional, as for the templates.
template <typename T>
T ForLanguage(T english, T simplified, T traditional) {
    if (LanguageIndex == 0) return english;
    if (LanguageIndex == 1) return simplified;
    return traditional;
}

}  // namespace

const char* MessageText(int entry) {
    if (entry < 0 || entry >= kMessageEntryCount) return "";
    const MessageEntry& texts = MessageTable[entry];
    return ForLanguage(texts.english, texts.simplified, texts.traditional);
}

int PreviewTemplateId() { return ForLanguage(IDD_PREVIEW_EN, IDD_PREVIEW_ZH_CN, IDD_PREVIEW_ZH_TW); }

int CameraSelTemplateId() { return ForLanguage(IDD_CAMERA_SEL_EN, IDD_CAMERA_SEL_ZH_CN, IDD_CAMERA_SEL_ZH_TW); }
