// BindCameraLibrary in this process: what it reads from the registry, where it
// looks for the library and what it fills in; and the message that tells of a
// library that cannot be loaded, which the binding itself never shows.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>

#include "camera/camera_binding.h"
#include "camera/camera_library.h"
#include "framework/module_instance.h"
#include "kit/vxcam_operations.h"
#include "message_box_watcher.h"
#include "test_folders.h"
#include "wine_env.h"

namespace {

// ERROR_MOD_NOT_FOUND, which Windows reports both for a missing library and for a library whose
// own dependency is missing.
constexpr DWORD kModuleNotFound = 126;

// Either side of the length limit: with the terminator these take 64 and 65 bytes. The tests
// expect the first to be used in full and the second to count as no product key.
const std::string kLongCompany63(63, 'C');
const std::string kLongCompany64(64, 'C');

const wchar_t kFailureEnglish[] =
    L"Failed to load file[%ls] ,put the file on the directory or re-install the platform and try again!  Err %d";
// "文件[%s]加载失败 ,请确认该路径存在该文件或者重新进行安装! Err %d" and "错误".
const wchar_t kFailureSimplified[] =
    L"\u6587\u4ef6[%ls]\u52a0\u8f7d\u5931\u8d25 ,\u8bf7\u786e\u8ba4\u8be5\u8def\u5f84\u5b58\u5728\u8be5\u6587\u4ef6"
    L"\u6216\u8005\u91cd\u65b0\u8fdb\u884c\u5b89\u88c5! Err %d";
const wchar_t kCaptionSimplified[] = L"\u9519\u8bef";

// Widens byte by byte, which is right only for ASCII; the Chinese texts go through AsShown
// instead.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

std::wstring Format(const wchar_t* format, const std::string& path, DWORD error) {
    wchar_t text[1024];
    swprintf(text, 1024, format, Widen(path).c_str(), static_cast<int>(error));
    return text;
}

// Windows file names ignore case, so the spelling a module reports may differ from the one the
// test built.
bool SamePath(const std::string& a, const std::string& b) { return _stricmp(a.c_str(), b.c_str()) == 0; }

class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        ClearAll();
        g_CameraLibrary = CameraLibrary{};
        g_hModuleInstance = nullptr;
        GetCurrentDirectoryA(MAX_PATH, m_savedDirectory);
        m_watcher.reset(new MessageBoxWatcher());
    }
    void TearDown() override {
        m_watcher.reset();
        SetCurrentDirectoryA(m_savedDirectory);
        g_hModuleInstance = nullptr;
        ClearAll();
    }
    static void ClearAll() {
        ClearInstallRegistry("Vexelor");
        ClearInstallRegistry(kLongCompany63.c_str());
        ClearInstallRegistry(kLongCompany64.c_str());
    }
    // Runs the binding, then shows what it found as the source would tell a
    // user, and keeps the message boxes that showed.
    int Bind() {
        const int result = BindCameraLibrary(&m_report);
        ShowBindingFailure(m_report);
        m_lastSeen = m_watcher->Seen();
        return result;
    }

    BindingReport m_report = {};
    std::unique_ptr<MessageBoxWatcher> m_watcher;
    std::vector<SeenMessageBox> m_lastSeen;
    char m_savedDirectory[MAX_PATH] = "";
};

// --- The product family's key decides whether anything happens at all.

struct NoProductKeyCase {
    const char* title;
    bool writeKey;
    const std::string* company;  // null: the key without the value
};

class BindingWithoutProductKey : public Binding, public ::testing::WithParamInterface<NoProductKeyCase> {};

TEST_P(BindingWithoutProductKey, FailsSilentlyAndLoadsNothing) {
    const NoProductKeyCase& c = GetParam();
    if (c.writeKey)
        WriteInstallRegistry(c.company != nullptr ? c.company->c_str() : nullptr, "Chinese",
                             PartialLibraryDir().c_str());
    EXPECT_EQ(Bind(), kBindingNoProductKey);
    EXPECT_TRUE(m_lastSeen.empty());
    EXPECT_EQ(g_CameraLibrary.hModule, nullptr);
    EXPECT_EQ(g_CameraLibrary.entries[kCameraEntry_CameraSdkInit], nullptr);
    EXPECT_EQ(m_report.language, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BindingWithoutProductKey,
                         ::testing::Values(NoProductKeyCase{"NoKey", false, nullptr},
                                           NoProductKeyCase{"KeyWithoutCompany", true, nullptr},
                                           NoProductKeyCase{"CompanyOf64Bytes", true, &kLongCompany64}),
                         [](const auto& info) { return std::string(info.param.title); });

// The folder is stored only under the 63-character company, so loading the library from it shows
// that the name was not cut.
TEST_F(Binding, CompanyOf63CharactersNamesTheSettingsKey) {
    WriteInstallRegistry(kLongCompany63.c_str(), nullptr, PartialLibraryDir().c_str());
    EXPECT_EQ(Bind(), kBindingDone);
    EXPECT_TRUE(SamePath(ModulePath(g_CameraLibrary.hModule), PartialLibraryFile()));
}

// --- Reading the installation's settings adds nothing to the machine's registry.

bool MachineKeyExists(const std::string& name) {
    // RegOpenKeyExA never creates a key, so the probe cannot cause what it is looking for.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, name.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Writes the company name and nothing under the company's own key, so a Settings key found
// afterwards was made by the binding. A failed ASSERT in here leaves only this helper, not the
// calling test.
void WriteCompanyValue(const char* company) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ardentis", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The size of a REG_SZ value counts the terminator, hence the + 1.
    RegSetValueExA(key, "Company", 0, REG_SZ, reinterpret_cast<const BYTE*>(company),
                   static_cast<DWORD>(strlen(company) + 1));
    RegCloseKey(key);
}

struct UnknownCompanyCase {
    const char* title;
    const char* company;
    const char* existingKey;  // a key that exists before, without "Settings" under it
};

class BindingUnknownCompany : public Binding, public ::testing::WithParamInterface<UnknownCompanyCase> {};

TEST_P(BindingUnknownCompany, CreatesNoSettingsKey) {
    const UnknownCompanyCase& c = GetParam();
    const std::string settings = std::string("Software\\") + c.company + "\\Settings";
    ASSERT_FALSE(MachineKeyExists(settings)) << "left by an earlier run";
    WriteCompanyValue(c.company);
    // The result does not matter here; only what the call leaves in the registry is checked.
    Bind();
    EXPECT_FALSE(MachineKeyExists(settings));
    if (c.existingKey == nullptr) {
        EXPECT_FALSE(MachineKeyExists(std::string("Software\\") + c.company));
        // ClearAll does not know this company, so the test tidies up itself in case the binding
        // did create a key.
        ClearInstallRegistry(c.company);
    } else {
        EXPECT_TRUE(MachineKeyExists(c.existingKey));
        // Only the Settings subkey is deleted here, because the key above it belongs to Windows
        // and must survive the test.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, settings.c_str());
    }
}

// A company value may contain backslashes and then reads as a path. The second case leads to
// Software\Microsoft\Windows NT\CurrentVersion\Settings, whose parent exists, so creating the last
// key would be enough to leave a trace there.
INSTANTIATE_TEST_SUITE_P(
    Companies, BindingUnknownCompany,
    ::testing::Values(UnknownCompanyCase{"Unknown", "VexelorNotInstalled", nullptr},
                      UnknownCompanyCase{"PathIntoTheSystemsKey", "Microsoft\\Windows NT\\CurrentVersion",
                                         "Software\\Microsoft\\Windows NT\\CurrentVersion"}),
    [](const auto& info) { return std::string(info.param.title); });

// --- The language is compared byte by byte.

struct LanguageCase {
    const char* text;  // null: no value
    int language;
};

class BindingLanguage : public Binding, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(BindingLanguage, FollowsTheExactText) {
    WriteInstallRegistry("Vexelor", GetParam().text, PartialLibraryDir().c_str());
    EXPECT_EQ(Bind(), kBindingDone);
    EXPECT_EQ(m_report.language, GetParam().language);
    EXPECT_TRUE(m_lastSeen.empty());
}

// Another case or a trailing space gives 0, the same as English, an empty text or no value. There
// is no name generator, so the tests are numbered; an empty or null text could not serve as a
// name.
INSTANTIATE_TEST_SUITE_P(Texts, BindingLanguage,
                         ::testing::Values(LanguageCase{"Chinese", 1}, LanguageCase{"TradChinese", 2},
                                           LanguageCase{"chinese", 0}, LanguageCase{"Chinese ", 0},
                                           LanguageCase{"TRADCHINESE", 0}, LanguageCase{"English", 0},
                                           LanguageCase{"", 0}, LanguageCase{nullptr, 0}));

// --- A library that cannot be loaded is reported in the binding's language.

struct FailureCase {
    // The expected text is kept apart from the expected language number, because language 2 still
    // shows the English text for this failure.
    const char* title;
    const char* language;
    int bindingLanguage;
    bool simplified;
};

class BindingLoadFailure : public Binding, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(BindingLoadFailure, ShowsTheFullPathAndTheSystemsError) {
    const FailureCase& c = GetParam();
    TempFolder empty("nolib");
    WriteInstallRegistry("Vexelor", c.language, empty.path().c_str());

    EXPECT_EQ(Bind(), kBindingLoadFailed);
    EXPECT_EQ(m_report.language, c.bindingLanguage);
    EXPECT_EQ(g_CameraLibrary.hModule, nullptr);
    ASSERT_EQ(m_lastSeen.size(), 1u);
    const SeenMessageBox& box = m_lastSeen[0];
    const std::string path = empty.File("VXCAMSDK.dll");
    if (c.simplified) {
        EXPECT_EQ(box.text, Format(kFailureSimplified, path, kModuleNotFound));
        EXPECT_EQ(box.caption, kCaptionSimplified);
    } else {
        EXPECT_EQ(box.text, Format(kFailureEnglish, path, kModuleNotFound));
        EXPECT_EQ(box.caption, L"Error");
    }
    EXPECT_FALSE(box.hasOwner);
    EXPECT_TRUE(box.okButtonOnly);
}

// TradChinese sets language 2 but gets the English message here. The message for a foreign
// library, tested further down, does have a Traditional Chinese text.
INSTANTIATE_TEST_SUITE_P(Languages, BindingLoadFailure,
                         ::testing::Values(FailureCase{"English", nullptr, 0, false},
                                           FailureCase{"Simplified", "Chinese", 1, true},
                                           FailureCase{"TraditionalIsEnglish", "TradChinese", 2, false}),
                         [](const auto& info) { return std::string(info.param.title); });

// The message names the path that was tried, however long: nothing shortened
// is ever loaded.
TEST_F(Binding, OverlongFolderIsNotShortened) {
    // "C:\" and 252 letters make 255 characters, which fit in MAX_PATH (260). With the 13 of
    // "\VXCAMSDK.dll" the full path has 268 and no longer fits, so a fixed buffer of that size
    // would cut it.
    const std::string folder = "C:\\" + std::string(252, 'f');
    WriteInstallRegistry("Vexelor", nullptr, folder.c_str());
    EXPECT_EQ(Bind(), kBindingLoadFailed);
    ASSERT_EQ(m_lastSeen.size(), 1u);
    // Only the start is compared, up to the end of the path, so the test does not depend on the
    // error number reported for an overlong path.
    const std::wstring expectedStart = Widen("Failed to load file[" + folder + "\\VXCAMSDK.dll] ,");
    EXPECT_EQ(m_lastSeen[0].text.substr(0, expectedStart.size()), expectedStart);
    EXPECT_EQ(g_CameraLibrary.hModule, nullptr);
}

// --- Without a usable folder from the installation the library is looked for
// beside the module, never in the current directory.

struct FolderCase {
    const char* title;
    bool settingsKey;
    const char* sdkPath;  // null: no value
};

class BindingModuleFolder : public Binding, public ::testing::WithParamInterface<FolderCase> {
protected:
    // The module (stood in for by a copy of any library) in one folder, the
    // application's current directory with a library of the same name in another.
    void Arrange(bool libraryBesideModule) {
        m_moduleFolder.reset(new TempFolder("module"));
        m_currentFolder.reset(new TempFolder("current"));
        // The anchor stands for the module: g_hModuleInstance gets its handle, so the module's
        // folder is m_moduleFolder and not the test program's.
        const std::string anchor = m_moduleFolder->Copy(PartialLibraryFile(), "anchor.dll");
        if (libraryBesideModule) m_moduleFolder->Copy(PartialLibraryFile(), "VXCAMSDK.dll");
        // This copy is there in both tests. A search of the current directory would succeed and be
        // noticed, not just fail quietly.
        m_currentFolder->Copy(PartialLibraryFile(), "VXCAMSDK.dll");
        m_anchor = LoadLibraryA(anchor.c_str());
        ASSERT_NE(m_anchor, nullptr);
        g_hModuleInstance = m_anchor;
        ASSERT_TRUE(SetCurrentDirectoryA(m_currentFolder->path().c_str()));

        const FolderCase& c = GetParam();
        if (c.settingsKey)
            WriteInstallRegistry("Vexelor", nullptr, c.sdkPath);
        else
            WriteCompanyOnly();
    }
    static void WriteCompanyOnly() {
        HKEY key = nullptr;
        RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Ardentis", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr);
        // Eight bytes: the seven letters of the name and the terminator.
        RegSetValueExA(key, "Company", 0, REG_SZ, reinterpret_cast<const BYTE*>("Vexelor"), 8);
        RegCloseKey(key);
    }
    // The base class first clears g_hModuleInstance, so the global never names a freed module. The
    // anchor is freed before the fixture's members are destroyed, because a loaded file cannot be
    // deleted with its folder.
    void TearDown() override {
        Binding::TearDown();
        if (m_anchor != nullptr) FreeLibrary(m_anchor);
    }

    std::unique_ptr<TempFolder> m_moduleFolder;
    std::unique_ptr<TempFolder> m_currentFolder;
    HMODULE m_anchor = nullptr;
};

TEST_P(BindingModuleFolder, LoadsTheLibraryBesideTheModule) {
    Arrange(true);
    EXPECT_EQ(Bind(), kBindingDone);
    EXPECT_TRUE(SamePath(ModulePath(g_CameraLibrary.hModule), m_moduleFolder->File("VXCAMSDK.dll")))
        << ModulePath(g_CameraLibrary.hModule);
    // Both copies have the same file name, so the full path is needed to tell which one is loaded.
    EXPECT_EQ(GetModuleHandleA(m_currentFolder->File("VXCAMSDK.dll").c_str()), nullptr);
}

TEST_P(BindingModuleFolder, NeverFallsBackToTheCurrentDirectory) {
    Arrange(false);
    EXPECT_EQ(Bind(), kBindingLoadFailed);
    EXPECT_EQ(g_CameraLibrary.hModule, nullptr);
    EXPECT_EQ(GetModuleHandleA(m_currentFolder->File("VXCAMSDK.dll").c_str()), nullptr);
    ASSERT_EQ(m_lastSeen.size(), 1u);
    EXPECT_EQ(m_lastSeen[0].text, Format(kFailureEnglish, m_moduleFolder->File("VXCAMSDK.dll"), kModuleNotFound));
}

// The last three paths depend on the current directory or drive: "." directly, "C:sdk" on the
// current directory of drive C, and "\sdk" on the current drive. They are expected to count as no
// folder at all.
INSTANTIATE_TEST_SUITE_P(Installations, BindingModuleFolder,
                         ::testing::Values(FolderCase{"NoSettingsKey", false, nullptr},
                                           FolderCase{"NoSdkPath", true, nullptr},
                                           FolderCase{"EmptySdkPath", true, ""},
                                           FolderCase{"RelativeSdkPath", true, "."},
                                           FolderCase{"DriveRelativeSdkPath", true, "C:sdk"},
                                           FolderCase{"RootRelativeSdkPath", true, "\\sdk"}),
                         [](const auto& info) { return std::string(info.param.title); });

// --- The library's own dependencies come from its folder or the system's,
// never from beside the application or the current directory.

struct DependencyCase {
    const char* title;
    bool helperBesideLibrary;
    bool plantedBesideApplication;  // a copy is always planted in the current directory
};

// A helper that gets loaded is expected to leave a marker file beside itself, so the place of the
// marker tells which copy Windows picked. The marker outlasts the load, so it also reveals a
// helper that was loaded and released again before Bind returned.
class BindingDependencies : public Binding, public ::testing::WithParamInterface<DependencyCase> {
protected:
    static constexpr const char* kHelper = "vxcamhelper.dll";
    static constexpr const char* kMarker = "vxcamhelper.loaded";

    void SetUp() override {
        Binding::SetUp();
        char exe[MAX_PATH] = "";
        GetModuleFileNameA(nullptr, exe, MAX_PATH);
        // Takes the characters before the last backslash: "C:\t\a.exe" gives "C:\t".
        m_applicationFolder.assign(exe, strrchr(exe, '\\'));
        m_sdk.reset(new TempFolder("sdk"));
        m_current.reset(new TempFolder("current"));
        m_sdk->Copy(DependentLibraryFile(), "VXCAMSDK.dll");
        if (GetParam().helperBesideLibrary) m_sdk->Copy(CameraHelperFile(), kHelper);
        // The planted copies.
        m_current->Copy(CameraHelperFile(), kHelper);
        if (GetParam().plantedBesideApplication) {
            ASSERT_TRUE(CopyFileA(CameraHelperFile().c_str(), ApplicationFile(kHelper).c_str(), FALSE));
        }
        ASSERT_TRUE(SetCurrentDirectoryA(m_current->path().c_str()));
        WriteInstallRegistry("Vexelor", nullptr, m_sdk->path().c_str());
    }
    void TearDown() override {
        // Freeing the library also lets go of its helper. Otherwise the files could not be
        // deleted, and the next case could find the helper already loaded.
        if (g_CameraLibrary.hModule != nullptr) FreeLibrary(g_CameraLibrary.hModule);
        Binding::TearDown();
        DeleteFileA(ApplicationFile(kHelper).c_str());
        // TempFolder knows only the files it copied, so the markers must be deleted before the
        // folders are reset or the folders would not be empty. Deleting a marker that is not there
        // simply fails.
        for (const std::string& marker : {ApplicationFile(kMarker), m_current->File(kMarker), m_sdk->File(kMarker)})
            DeleteFileA(marker.c_str());
        m_sdk.reset();
        m_current.reset();
    }
    std::string ApplicationFile(const char* name) const { return m_applicationFolder + "\\" + name; }
    static bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

    std::string m_applicationFolder;
    std::unique_ptr<TempFolder> m_sdk;
    std::unique_ptr<TempFolder> m_current;
};

TEST_P(BindingDependencies, AreFoundBesideTheLibraryOnly) {
    const bool besideLibrary = GetParam().helperBesideLibrary;
    const int result = Bind();
    EXPECT_FALSE(Exists(ApplicationFile(kMarker))) << "the copy beside the application was loaded";
    EXPECT_FALSE(Exists(m_current->File(kMarker))) << "the copy in the current directory was loaded";
    EXPECT_EQ(Exists(m_sdk->File(kMarker)), besideLibrary);
    if (besideLibrary) {
        ASSERT_EQ(result, kBindingDone);
        EXPECT_TRUE(SamePath(ModulePath(GetModuleHandleA(kHelper)), m_sdk->File(kHelper)))
            << ModulePath(GetModuleHandleA(kHelper));
        EXPECT_TRUE(m_lastSeen.empty());
    } else {
        EXPECT_EQ(result, kBindingLoadFailed);
        EXPECT_EQ(g_CameraLibrary.hModule, nullptr);
        EXPECT_EQ(GetModuleHandleA(kHelper), nullptr);
        ASSERT_EQ(m_lastSeen.size(), 1u);
        EXPECT_EQ(m_lastSeen[0].text, Format(kFailureEnglish, m_sdk->File("VXCAMSDK.dll"), kModuleNotFound));
    }
}

// The first case has a helper in all three places, so only the search order can make the right one
// win. In the other two, failing to load is the correct outcome.
INSTANTIATE_TEST_SUITE_P(Copies, BindingDependencies,
                         ::testing::Values(DependencyCase{"HelperBesideTheLibrary", true, true},
                                           DependencyCase{"HelperOnlyBesideTheApplicationAndInTheCurrentDirectory",
                                                          false, true},
                                           DependencyCase{"HelperOnlyInTheCurrentDirectory", false, false}),
                         [](const auto& info) { return std::string(info.param.title); });
// --- A file of the library's name without the camera operations is refused
// with a message, in the binding's language, that names it.

struct ForeignCase {
    const char* title;
    const char* language;
    const wchar_t* format;
    const wchar_t* caption;
};

class BindingForeignLibrary : public Binding, public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(BindingForeignLibrary, IsRefusedWithAMessageNamingTheFile) {
    const ForeignCase& c = GetParam();
    TempFolder folder("foreign");
    const std::string path = folder.Copy(ForeignLibraryFile(), "VXCAMSDK.dll");
    WriteInstallRegistry("Vexelor", c.language, folder.path().c_str());

    EXPECT_EQ(Bind(), kBindingLoadFailed);
    EXPECT_EQ(g_CameraLibrary.hModule, nullptr);
    for (int index = 0; index < kCameraEntryCount; ++index)
        EXPECT_EQ(g_CameraLibrary.entries[index], nullptr) << g_CameraEntryNames[index];
    EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "the refused library stays loaded";
    ASSERT_EQ(m_lastSeen.size(), 1u);
    wchar_t expected[1024];
    swprintf(expected, 1024, c.format, Widen(path).c_str(), L"CameraEnumerateDevice");
    EXPECT_EQ(m_lastSeen[0].text, std::wstring(expected));
    EXPECT_EQ(m_lastSeen[0].caption, std::wstring(c.caption));
    EXPECT_TRUE(m_lastSeen[0].okButtonOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, BindingForeignLibrary,
    ::testing::Values(
        ForeignCase{"English", nullptr,
                    L"The file [%ls] is not a camera library (it lacks %ls). Put the camera library that came with "
                    L"the camera there, or re-install the platform and try again!",
                    L"Error"},
        ForeignCase{"Simplified", "Chinese",
                    L"\u6587\u4ef6[%ls]\u4e0d\u662f\u76f8\u673a\u5e93(\u7f3a\u5c11%ls)\u3002\u8bf7\u653e\u5165"
                    L"\u76f8\u673a\u9644\u5e26\u7684\u76f8\u673a\u5e93\u6216\u8005\u91cd\u65b0\u8fdb\u884c"
                    L"\u5b89\u88c5!",
                    L"\u9519\u8bef"},
        ForeignCase{"Traditional", "TradChinese",
                    L"\u6a94\u6848[%ls]\u4e0d\u662f\u76f8\u6a5f\u5eab(\u7f3a\u5c11%ls)\u3002\u8acb\u653e\u5165"
                    L"\u76f8\u6a5f\u9644\u5e36\u7684\u76f8\u6a5f\u5eab\u6216\u8005\u91cd\u65b0\u9032\u884c"
                    L"\u5b89\u88dd!",
                    L"\u932f\u8aa4"}),
    [](const auto& info) { return std::string(info.param.title); });

// --- The operations of the kit's list, each left out in turn: without one of
// those every transfer needs the library is refused, the message and the
// report naming it; without any other it is bound, with that entry null.

struct KitOperationCase {
    const char* name;
    unsigned features;
};

void PrintTo(const KitOperationCase& c, std::ostream* out) { *out << c.name; }

const KitOperationCase kKitListOperations[] = {
#define KIT_LIST_OPERATION(name, features) {#name, features},
    VXCAM_OPERATIONS(KIT_LIST_OPERATION)
#undef KIT_LIST_OPERATION
};

const wchar_t kNotCameraLibraryEnglish[] =
    L"The file [%ls] is not a camera library (it lacks %ls). Put the camera library that came with the camera "
    L"there, or re-install the platform and try again!";
const wchar_t kIncompleteEnglish[] =
    L"The camera library [%ls] is incomplete: it lacks %ls, without which no image can be transferred. Put the "
    L"camera library that came with the camera there, or re-install the platform and try again!";

int EntryNamed(const char* name) {
    for (int index = 0; index < kCameraEntryCount; ++index)
        if (strcmp(g_CameraEntryNames[index], name) == 0) return index;
    return -1;
}

std::wstring Message(const wchar_t* format, const std::string& path, const wchar_t* names) {
    wchar_t text[1024];
    swprintf(text, 1024, format, Widen(path).c_str(), names);
    return text;
}

class BindingWithoutOneOperation : public Binding, public ::testing::WithParamInterface<KitOperationCase> {};

TEST_P(BindingWithoutOneOperation, RefusesTheLibraryOnlyWhenEveryTransferNeedsTheOperation) {
    const KitOperationCase& c = GetParam();
    const std::string folder = LibraryWithoutDir(c.name);
    const std::string path = folder + "\\VXCAMSDK.dll";
    WriteInstallRegistry("Vexelor", nullptr, folder.c_str());
    const bool required = (c.features & VXCAM_FEATURES_REQUIRED) != 0;
    const int result = Bind();
    const int leftOut = EntryNamed(c.name);
    ASSERT_GE(leftOut, 0) << c.name << " is not among the names the source binds";

    if (required) {
        EXPECT_EQ(result, kBindingLoadFailed);
        EXPECT_EQ(g_CameraLibrary.hModule, nullptr);
        EXPECT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "the refused library stays loaded";
        ASSERT_EQ(m_report.missing.count, 1);
        EXPECT_STREQ(m_report.missing.names[0], c.name);
        ASSERT_NE(m_report.missingEntry, nullptr);
        EXPECT_STREQ(m_report.missingEntry, c.name);
        // Without these two no camera can be found or opened: no camera library at all.
        const bool noCameraLibrary = strcmp(c.name, "CameraEnumerateDevice") == 0 || strcmp(c.name, "CameraInit") == 0;
        EXPECT_EQ(m_report.missing.noCameraLibrary, noCameraLibrary);
        ASSERT_EQ(m_lastSeen.size(), 1u);
        EXPECT_EQ(m_lastSeen[0].text, Message(noCameraLibrary ? kNotCameraLibraryEnglish : kIncompleteEnglish, path,
                                              Widen(c.name).c_str()));
        EXPECT_TRUE(m_lastSeen[0].okButtonOnly);
    } else {
        EXPECT_EQ(result, kBindingDone);
        EXPECT_EQ(m_report.missingEntry, nullptr);
        EXPECT_EQ(m_report.missing.count, 0);
        EXPECT_TRUE(m_lastSeen.empty());
        EXPECT_TRUE(SamePath(ModulePath(g_CameraLibrary.hModule), path)) << ModulePath(g_CameraLibrary.hModule);
        for (const KitOperationCase& operation : kKitListOperations) {
            const int entry = EntryNamed(operation.name);
            ASSERT_GE(entry, 0) << operation.name;
            EXPECT_EQ(g_CameraLibrary.entries[entry] == nullptr, entry == leftOut) << operation.name;
        }
        if (g_CameraLibrary.hModule != nullptr) FreeLibrary(g_CameraLibrary.hModule);
    }
}

INSTANTIATE_TEST_SUITE_P(KitList, BindingWithoutOneOperation, ::testing::ValuesIn(kKitListOperations),
                         [](const auto& info) { return std::string(info.param.name); });

// A library without every operation of every transfer is named by all of
// them, in the list's order, in the binding's language.
struct IncompleteCase {
    const char* title;
    const char* language;
    const wchar_t* format;
    const wchar_t* caption;
};

class BindingIncompleteLibrary : public Binding, public ::testing::WithParamInterface<IncompleteCase> {};

TEST_P(BindingIncompleteLibrary, NamesEveryOperationItLacks) {
    const IncompleteCase& c = GetParam();
    const std::string folder = LibraryWithoutDir("every_transfer");
    WriteInstallRegistry("Vexelor", c.language, folder.c_str());
    EXPECT_EQ(Bind(), kBindingLoadFailed);
    std::wstring lacked;
    for (const KitOperationCase& operation : kKitListOperations) {
        if ((operation.features & VXCAM_FEATURE_TRANSFER) == 0) continue;
        if (!lacked.empty()) lacked += L", ";
        lacked += Widen(operation.name);
    }
    EXPECT_FALSE(m_report.missing.noCameraLibrary);
    ASSERT_EQ(m_lastSeen.size(), 1u);
    EXPECT_EQ(m_lastSeen[0].text, Message(c.format, folder + "\\VXCAMSDK.dll", lacked.c_str()));
    EXPECT_EQ(m_lastSeen[0].caption, std::wstring(c.caption));
}

INSTANTIATE_TEST_SUITE_P(
    Languages, BindingIncompleteLibrary,
    ::testing::Values(
        IncompleteCase{"English", nullptr, kIncompleteEnglish, L"Error"},
        // "相机库[%ls]不完整：缺少%ls，没有它们无法传输图像。请放入相机附带的相机库或者重新进行安装!"
        IncompleteCase{"Simplified", "Chinese",
                       L"\u76f8\u673a\u5e93[%ls]\u4e0d\u5b8c\u6574\uff1a\u7f3a\u5c11%ls\uff0c\u6ca1\u6709\u5b83"
                       L"\u4eec\u65e0\u6cd5\u4f20\u8f93\u56fe\u50cf\u3002\u8bf7\u653e\u5165\u76f8\u673a\u9644"
                       L"\u5e26\u7684\u76f8\u673a\u5e93\u6216\u8005\u91cd\u65b0\u8fdb\u884c\u5b89\u88c5!",
                       L"\u9519\u8bef"},
        // "相機庫[%ls]不完整：缺少%ls，沒有它們無法傳輸影像。請放入相機附帶的相機庫或者重新進行安裝!"
        IncompleteCase{"Traditional", "TradChinese",
                       L"\u76f8\u6a5f\u5eab[%ls]\u4e0d\u5b8c\u6574\uff1a\u7f3a\u5c11%ls\uff0c\u6c92\u6709\u5b83"
                       L"\u5011\u7121\u6cd5\u50b3\u8f38\u5f71\u50cf\u3002\u8acb\u653e\u5165\u76f8\u6a5f\u9644"
                       L"\u5e36\u7684\u76f8\u6a5f\u5eab\u6216\u8005\u91cd\u65b0\u9032\u884c\u5b89\u88dd!",
                       L"\u932f\u8aa4"}),
    [](const auto& info) { return std::string(info.param.title); });

// --- The folder as the installation wrote it: any name, in the system's
// code page or not, and a library started once in the process.

std::wstring WideModulePath(HMODULE module) {
    wchar_t path[MAX_PATH] = L"";
    GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

void WriteWideSdkPath(const std::wstring& folder) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Vexelor\\Settings", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"SdkPath", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                   static_cast<DWORD>((folder.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

TEST_F(Binding, LoadsFromAFolderOutsideTheSystemsCodePage) {
    wchar_t temp[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temp);
    // "Vexelor 测试 камера": no single ANSI code page holds both scripts.
    const std::wstring folder = std::wstring(temp) + L"Vexelor \u6d4b\u8bd5 \u043a\u0430\u043c\u0435\u0440\u0430-" +
                                std::to_wstring(GetCurrentProcessId());
    const std::wstring library = folder + L"\\VXCAMSDK.dll";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(CopyFileW(Widen(PartialLibraryFile()).c_str(), library.c_str(), FALSE));
    WriteInstallRegistry("Vexelor", nullptr, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteWideSdkPath(folder));

    EXPECT_EQ(Bind(), kBindingDone);
    EXPECT_EQ(_wcsicmp(WideModulePath(g_CameraLibrary.hModule).c_str(), library.c_str()), 0)
        << "bound " << ModulePath(g_CameraLibrary.hModule);
    EXPECT_EQ(std::wstring(m_report.libraryPath), library);
    EXPECT_FALSE(m_report.startedBefore);
    EXPECT_TRUE(m_lastSeen.empty());

    // A later load of the source in this process finds the library loaded and started.
    HMODULE first = g_CameraLibrary.hModule;
    EXPECT_EQ(Bind(), kBindingDone);
    EXPECT_TRUE(m_report.startedBefore);
    FreeLibrary(first);
    FreeLibrary(first);
    DeleteFileW(library.c_str());
    RemoveDirectoryW(folder.c_str());
}

// --- The entry table.

TEST_F(Binding, NamesTheLibraryLacksStayNull) {
    WriteInstallRegistry("Vexelor", nullptr, PartialLibraryDir().c_str());
    ASSERT_EQ(Bind(), kBindingDone);
    HMODULE library = GetModuleHandleA(PartialLibraryFile().c_str());
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(g_CameraLibrary.hModule, library);

    const struct {
        CameraEntryIndex index;
        const char* exportedAs;
    } present[] = {
        {kCameraEntry_CameraSdkInit, "CameraSdkInit"},
        {kCameraEntry_CameraEnumerateDevice, "CameraEnumerateDevice"},
        {kCameraEntry_CameraInit, "CameraInit"},
        {kCameraEntry_CameraUnInit, "CameraUnInit"},
        {kCameraEntry_CameraGetCapability, "CameraGetCapability"},
        {kCameraEntry_CameraGetImageResolution, "CameraGetImageResolution"},
        {kCameraEntry_CameraPlay, "CameraPlay"},
        {kCameraEntry_CameraGetImageBuffer, "CameraGetImageBuffer"},
        {kCameraEntry_CameraImageProcess, "CameraImageProcess"},
        {kCameraEntry_CameraReleaseImageBuffer, "CameraReleaseImageBuffer"},
        {kCameraEntry_CameraSetBayerDecAlgorithm, "_CameraSetBayerDecAlgorithm@12"},
        {kCameraEntry_CameraZoomTool_Draw, "CameraZoomTool_Draw"},
    };
    int presentCount = 0;
    for (const auto& entry : present) {
        EXPECT_NE(g_CameraLibrary.entries[entry.index], nullptr) << entry.exportedAs;
        EXPECT_EQ(g_CameraLibrary.entries[entry.index], GetProcAddress(library, entry.exportedAs)) << entry.exportedAs;
    }
    for (int index = 0; index < kCameraEntryCount; ++index)
        if (g_CameraLibrary.entries[index] != nullptr) ++presentCount;
    EXPECT_EQ(presentCount, 12);
}

}  // namespace
