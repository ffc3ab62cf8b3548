// The message table's texts in the three languages and the choice of texts
// and dialog templates by LanguageIndex.
#include <gtest/gtest.h>

#include <string>

#include "camera/ui_texts.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

namespace {

// Windows code page numbers. The iconv branch of ToUtf8 turns them into encoding names and takes
// every value other than kGbk as Big5.
constexpr unsigned kGbk = 936;
constexpr unsigned kBig5 = 950;

// The text of a code page's bytes, as UTF-8.
std::string ToUtf8(const char* bytes, unsigned codePage) {
#if defined(_WIN32)
    wchar_t wide[512] = L"";
    // Length -1 converts up to and including the terminating zero, so the wide text ends properly
    // for the second conversion.
    MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes, -1, wide, 512);
    char utf8[1024] = "";
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, sizeof utf8, nullptr, nullptr);
    return utf8;
#else
    iconv_t converter = iconv_open("UTF-8", codePage == kGbk ? "GBK" : "BIG5");
    char utf8[1024] = "";
    char* in = const_cast<char*>(bytes);
    size_t inLeft = strlen(bytes);
    char* out = utf8;
    // iconv writes no terminator. The zero-filled buffer with its last byte held back keeps the
    // result a valid C string.
    size_t outLeft = sizeof utf8 - 1;
    const size_t converted = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    // The marker matches none of the expected texts, so bytes that are invalid in the code page
    // fail the comparison.
    return converted == static_cast<size_t>(-1) ? std::string("<invalid>") : std::string(utf8);
#endif
}

struct ShownEntry {
    int entry;
    const char* english;
    const char* simplified;   // UTF-8
    const char* traditional;  // UTF-8
};

// Placeholders are part of the compared text. Each translation takes the same arguments in the
// same order as the English, so one formatting call can serve all three languages.
const ShownEntry kShownEntries[] = {
    {kMsgStatusLine, "| Resolution:%d*%d | Display:%4.2f FPS | Capture:%4.2f FPS | Scale:%2.2f%% |",
     "| 尺寸:%dX%d | 显示:%4.2f FPS | 采集:%4.2f FPS | 缩放:%2.2f%% |",
     "| 尺寸:%dX%d | 顯示:%4.2f FPS | 采集:%4.2f FPS | 縮放:%2.2f%% |"},
    {kMsgAlreadyOpened, "%s is already Opened!", "%s 已经打开或者被占用", "%s 已經打開或者被占用"},
    {kMsgInitFailed, "Camera %s initialize failed! Error Code:%d", "相机 %s 初始化 失败!错误码:%d",
     "相機 %s 初始化 失敗!錯誤碼:%d"},
    {kMsgInitializing, "Initialize device....", "设备初始化中....", "設備初始化中...."},
    {kMsgNoDevice, "No device was found!", "没有可用的设备", "沒有可用的設備"},
    {kMsgCameraSettings, "Camera settings", "相机配置", "相機配置"},
    {kMsgIdle, "Idle", "空闲", "空閑"},
    {kMsgOpened, "Opened", "已打开", "已打開"},
};

class MessageEntryTexts : public ::testing::TestWithParam<ShownEntry> {};

// English is compared as stored; the other two are decoded from their code page first, because the
// expectations are written in UTF-8.
TEST_P(MessageEntryTexts, HoldTheTextInEachCodePage) {
    const ShownEntry& expected = GetParam();
    const MessageEntry& stored = MessageTable[expected.entry];
    EXPECT_STREQ(stored.english, expected.english);
    EXPECT_EQ(ToUtf8(stored.simplified, kGbk), expected.simplified);
    EXPECT_EQ(ToUtf8(stored.traditional, kBig5), expected.traditional);
}

// The entry number forms the test name, so an entry may be listed once only: gtest rejects
// duplicate names.
INSTANTIATE_TEST_SUITE_P(Shown, MessageEntryTexts, ::testing::ValuesIn(kShownEntries),
                         [](const auto& info) { return "Entry" + std::to_string(info.param.entry); });

class LanguageChoice : public ::testing::Test {
protected:
    // LanguageIndex is global to the process, so it goes back to 0, English, for the tests that
    // follow.
    void TearDown() override { LanguageIndex = 0; }
};

TEST_F(LanguageChoice, TextsFollowLanguageIndex) {
    const MessageEntry& entry = MessageTable[kMsgNoDevice];
    const struct {
        int language;
        const char* text;
    } cases[] = {{0, entry.english}, {1, entry.simplified}, {2, entry.traditional}};
    for (const auto& c : cases) {
        LanguageIndex = c.language;
        // Both sides are const char*, so this compares addresses: MessageText has to return the
        // table's own pointer, not a copy.
        EXPECT_EQ(MessageText(kMsgNoDevice), c.text) << c.language;
    }
}

TEST_F(LanguageChoice, EntriesOutsideTheTableAreEmpty) {
    for (int language : {0, 1, 2}) {
        LanguageIndex = language;
        // Covers the index just below the table, the first one past it and one far beyond. The
        // result must be an empty string, not null.
        for (int entry : {-1, kMessageEntryCount, 1000}) EXPECT_STREQ(MessageText(entry), "") << entry;
    }
}

TEST_F(LanguageChoice, EveryEntryHasAllThreeTexts) {
    for (int entry = 0; entry < kMessageEntryCount; ++entry) {
        EXPECT_NE(MessageTable[entry].english, nullptr) << entry;
        EXPECT_NE(MessageTable[entry].simplified, nullptr) << entry;
        EXPECT_NE(MessageTable[entry].traditional, nullptr) << entry;
    }
}

struct TemplateCase {
    int language;
    int preview;
    int cameraSel;
};

// WithParamInterface adds the parameter without a second Test base, and the reset of LanguageIndex
// is inherited.
class TemplateChoice : public LanguageChoice, public ::testing::WithParamInterface<TemplateCase> {};

TEST_P(TemplateChoice, FollowsLanguageIndex) {
    LanguageIndex = GetParam().language;
    EXPECT_EQ(PreviewTemplateId(), GetParam().preview);
    EXPECT_EQ(CameraSelTemplateId(), GetParam().cameraSel);
}

// Only 0 and 1 have templates of their own; 2 and the out-of-range values 3 and -1 all lead to
// 1135 and 1136.
INSTANTIATE_TEST_SUITE_P(Languages, TemplateChoice,
                         ::testing::Values(TemplateCase{0, 1132, 1134}, TemplateCase{1, 1133, 146},
                                           TemplateCase{2, 1135, 1136}, TemplateCase{3, 1135, 1136},
                                           TemplateCase{-1, 1135, 1136}));

}  // namespace
