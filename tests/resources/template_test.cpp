// The dialog templates inside the built data source: every control of the
// preview window and of the camera selection, in each of the three languages.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "dialog_template_reader.h"
#include "resources/resource_ids.h"
#include "wine_env.h"

namespace {

// The style constants are compared bit for bit with the resource, so each must name the full set
// of bits, WS_CHILD and WS_VISIBLE included.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// BS_PUSHBUTTON is 0 and adds no bit; a default button differs from this only by BS_DEFPUSHBUTTON,
// which is 1.
constexpr DWORD kPushButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kDefPushButton = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
constexpr DWORD kCheckBox = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kGroupBox = kChild | BS_GROUPBOX;
// This is -1 as a 32-bit id. More than one control may carry it, so controls are matched by their
// place in the list and not by id.
constexpr DWORD kStaticId = 0xFFFFFFFF;

// One row serves all three languages: id, class, styles and place are shared, and only the text is
// picked by language index.
struct ExpectedControl {
    DWORD id;
    const wchar_t* className;
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    const wchar_t* text[3];  // English, Simplified, Traditional
};

// The rows stand in the order of the template's items, and a swapped pair fails the test even when
// both controls are right. The last four rows take WS_VISIBLE out of their style, as these
// controls exist but start hidden; their texts are the same in every language.
const ExpectedControl kPreviewControls[] = {
    {IDC_PREVIEW_GROUP, L"Button", kGroupBox, 0, 4, 0, 95, 42, {L"", L"", L""}},
    {IDC_CAPTURE, L"Button", kPushButton | WS_DISABLED, 0, 12, 6, 77, 20, {L"Capture", L"&捕获", L"&捕獲"}},
    {IDC_IGNORE_OVERLAY, L"Button", kCheckBox, 0, 13, 29, 79, 10, {L"Ignore overlay", L"忽略叠加内容", L"忽略疊加內容"}},
    {kStaticId, L"Button", kGroupBox, 0, 4, 45, 96, 169, {L"Settings", L"设置", L"設置"}},
    {IDC_PAGE_RESOLUTION, L"Button", kPushButton, 0, 13, 58, 76, 14, {L"Resolution", L"分辨率", L"分辨率"}},
    {IDC_PAGE_COLOR, L"Button", kPushButton, 0, 13, 75, 76, 14, {L"Color process", L"颜色调整", L"顏色調整"}},
    {IDC_PAGE_LUT, L"Button", kPushButton, 0, 13, 91, 76, 14, {L"LUT(Look up table)", L"查表变换(LUT)", L"查表變換(LUT)"}},
    {IDC_PAGE_TRANSFORM, L"Button", kPushButton, 0, 13, 108, 76, 14, {L"Graphic Transform", L"图形变换", L"圖形變換"}},
    {IDC_PAGE_EXPOSURE, L"Button", kPushButton, 0, 13, 125, 76, 14, {L"Exposure", L"曝光", L"曝光設置"}},
    {IDC_PAGE_VIDEO, L"Button", kPushButton, 0, 13, 142, 76, 14, {L"Video Parameter", L"视频参数", L"視頻參數"}},
    {IDC_PAGE_OVERLAY, L"Button", kPushButton, 0, 13, 159, 76, 14, {L"Overlay", L"叠加显示", L"十字線疊加"}},
    {IDC_TRIGGER, L"Button", kPushButton | WS_DISABLED, 0, 13, 176, 76, 14, {L"Trigger", L"触发模式", L"觸發模式"}},
    {IDC_PAGE_IO, L"Button", kPushButton | WS_DISABLED, 0, 13, 193, 76, 14, {L"IO control", L"IO控制", L"IO控制"}},
    {IDC_DISPLAY, L"Static", kChild | SS_GRAYFRAME, 0, 105, 0, 354, 243, {L"", L"", L""}},
    {IDC_RGB_BGR, L"Button", kCheckBox & ~WS_VISIBLE, 0, 256, 129, 60, 10, {L"RGB/BGR", L"RGB/BGR", L"RGB/BGR"}},
    {kStaticId, L"Button", kGroupBox & ~WS_VISIBLE, 0, 255, 142, 97, 59, {L"显示", L"显示", L"显示"}},
    {IDC_ZOOM_IN, L"Button", kPushButton & ~WS_VISIBLE, 0, 265, 159, 75, 16, {L"Zoom In", L"Zoom In", L"Zoom In"}},
    {IDC_ZOOM_OUT, L"Button", kPushButton & ~WS_VISIBLE, 0, 265, 177, 75, 16, {L"Zoom Out", L"Zoom Out", L"Zoom Out"}},
};

// The low style bits have a meaning only within a window class: LVS_REPORT has the same value, 1,
// as BS_DEFPUSHBUTTON. That is why the class name is checked along with the style.
constexpr DWORD kListStyle = kChild | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                             LVS_SORTASCENDING | LVS_SHAREIMAGELISTS | LVS_NOLABELWRAP | LVS_AUTOARRANGE |
                             LVS_ALIGNLEFT;

const ExpectedControl kSelectionControls[] = {
    {IDC_SCAN, L"Button", kDefPushButton, 0, 8, 133, 47, 15, {L"Re-Scan", L"重新扫描", L"重新掃描"}},
    {IDC_CAMERA_LIST, L"SysListView32", kListStyle, WS_EX_TRANSPARENT, 7, 8, 362, 120, {L"", L"", L""}},
    {IDCANCEL, L"Button", kPushButton, 0, 318, 134, 50, 14, {L"Cancel", L"取消", L"取消"}},
    {IDOK, L"Button", kDefPushButton, 0, 267, 134, 50, 14, {L"OK", L"确定", L"確定"}},
};

// Describes one dialog in its three translations. `templateIds` and `captions` use the same
// language index as the control texts, and `controls` points to a static table that this struct
// does not own.
struct ExpectedDialog {
    const char* name;
    int templateIds[3];
    DWORD style;
    short cx, cy;
    const wchar_t* captions[3];
    const ExpectedControl* controls;
    size_t controlCount;
};

// The control counts are computed from the tables, so a row added there raises the expected count
// by itself.
const ExpectedDialog kDialogs[] = {
    {"Preview",
     {IDD_PREVIEW_EN, IDD_PREVIEW_ZH_CN, IDD_PREVIEW_ZH_TW},
     WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | DS_CENTER | DS_SETFONT,
     465,
     255,
     {L"Vexelor Camera", L"Vexelor Camera", L"Vexelor Camera"},
     kPreviewControls,
     sizeof kPreviewControls / sizeof kPreviewControls[0]},
    {"CameraSelection",
     {IDD_CAMERA_SEL_EN, IDD_CAMERA_SEL_ZH_CN, IDD_CAMERA_SEL_ZH_TW},
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS,
     376,
     157,
     {L"Select a camera in the list", L"请在列表中选择您要访问的设备", L"請在列表中選擇您要訪問的設備"},
     kSelectionControls,
     sizeof kSelectionControls / sizeof kSelectionControls[0]},
};

// Holds a pointer into kDialogs, which lives as long as the program, and an index from 0 to 2 in
// the order English, Simplified, Traditional.
struct TemplateCase {
    const ExpectedDialog* dialog;
    int language;
};

// Test names must be unique and made of plain letters and digits, so dialog and language are
// joined without a separator: Preview with language 1 becomes "PreviewSimplified".
std::string CaseName(const testing::TestParamInfo<TemplateCase>& info) {
    static const char* const kLanguages[] = {"English", "Simplified", "Traditional"};
    return std::string(info.param.dialog->name) + kLanguages[info.param.language];
}

// Two dialogs in three languages give six cases, and each TEST_P below runs once for each of them.
std::vector<TemplateCase> AllCases() {
    std::vector<TemplateCase> cases;
    for (const ExpectedDialog& dialog : kDialogs)
        for (int language = 0; language < 3; ++language) cases.push_back({&dialog, language});
    return cases;
}

// The module is loaded once and shared by the whole suite, while the template is parsed afresh for
// each test.
class TemplateTest : public testing::TestWithParam<TemplateCase> {
protected:
    static void SetUpTestSuite() {
        // As data only: the module's start (and its camera binding) must not run.
        s_module = LoadLibraryExA(DataSourcePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    static void TearDownTestSuite() {
        if (s_module != nullptr) FreeLibrary(s_module);
        s_module = nullptr;
    }

    // A failed ASSERT here keeps the test body from running, so the tests can rely on a completely
    // read m_template. A module that did not load is reported here too, once per test.
    void SetUp() override {
        ASSERT_NE(s_module, nullptr) << "cannot load " << DataSourcePath();
        int id = GetParam().dialog->templateIds[GetParam().language];
        HRSRC resource = FindResourceA(s_module, MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5) /* RT_DIALOG */);
        ASSERT_NE(resource, nullptr) << "no dialog template " << id;
        HGLOBAL loaded = LoadResource(s_module, resource);
        ASSERT_NE(loaded, nullptr);
        // The reader copies everything it keeps, so m_template does not depend on the resource
        // memory. The resource size is the limit for its reads.
        ASSERT_TRUE(ReadDialogTemplate(LockResource(loaded), SizeofResource(s_module, resource), &m_template))
            << "template " << id << " is not a well-formed extended template";
    }

    static HMODULE s_module;
    DialogTemplate m_template;
};

HMODULE TemplateTest::s_module = nullptr;

// Converts to UTF-8 so that a mismatch prints as readable text.
std::string Narrow(const std::wstring& text) {
    // A UTF-16 unit takes at most three bytes in UTF-8, so four per unit is enough; the extra byte
    // keeps the buffer non-empty for empty text. Two Chinese characters get 9 bytes and use 6.
    std::string utf8(text.size() * 4 + 1, '\0');
    int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &utf8[0],
                                     static_cast<int>(utf8.size()), nullptr, nullptr);
    // The length was passed explicitly, so no terminator is counted. Empty text makes the
    // conversion return 0, which gives an empty string.
    utf8.resize(length > 0 ? length : 0);
    return utf8;
}

// Window classes are found without regard to case, and the resource compiler
// stores the names it does not turn into ordinals in capitals.
std::string Upper(const std::wstring& text) {
    std::string narrow = Narrow(text);
    // Bytes above 0x7F may be negative as char, which toupper does not accept, hence the cast to
    // unsigned char first.
    for (char& c : narrow) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return narrow;
}

TEST_P(TemplateTest, DialogFrameCaptionAndFont) {
    const ExpectedDialog& expected = *GetParam().dialog;
    // The exclusive or leaves just the bits that differ, so the message shows in hex which style
    // flag is missing or extra.
    EXPECT_EQ(m_template.style, expected.style) << std::hex << (m_template.style ^ expected.style);
    EXPECT_EQ(m_template.exStyle, 0u);
    EXPECT_EQ(m_template.cx, expected.cx);
    EXPECT_EQ(m_template.cy, expected.cy);
    EXPECT_EQ(Narrow(m_template.caption), Narrow(expected.captions[GetParam().language]));
    // Size and typeface are fixed for every dialog and language, and so are not part of the
    // tables.
    EXPECT_EQ(m_template.pointSize, 8);
    EXPECT_EQ(Narrow(m_template.typeface), "MS Shell Dlg");
}

TEST_P(TemplateTest, ControlsInOrderWithIdsTextsPlacesAndStyles) {
    const ExpectedDialog& expected = *GetParam().dialog;
    // Must be fatal: the loop indexes both lists up to controlCount, and a shorter template would
    // be read past its end.
    ASSERT_EQ(m_template.items.size(), expected.controlCount);
    for (size_t i = 0; i < expected.controlCount; ++i) {
        const ExpectedControl& want = expected.controls[i];
        const TemplateItem& got = m_template.items[i];
        // Names the row in every failure below; the cast makes the shared static id print as -1
        // instead of 4294967295.
        SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(static_cast<int>(want.id)) + ")");
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(Upper(got.className), Upper(want.className));
        EXPECT_EQ(Narrow(got.text), Narrow(want.text[GetParam().language]));
        EXPECT_EQ(got.style, want.style) << std::hex << "differing bits " << (got.style ^ want.style);
        EXPECT_EQ(got.exStyle, want.exStyle);
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.cx, want.cx);
        EXPECT_EQ(got.cy, want.cy);
    }
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, TemplateTest, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
