// The user's own settings in the registry (the preview window's overlay
// option among them), under the maker's key named by the machine's
// product-family key.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "camera/user_settings.h"
#include "wine_env.h"

namespace {

const char kValue[] = "IgnoreOverlayOnSnap";
// The case tables below keep c_str() pointers into these strings. Objects at namespace scope are
// initialised in the order of their definition, so the strings have to stay above the tables.
const std::string kCompany63(63, 'M');
const std::string kCompany64(64, 'M');
const std::string kText256(256, 'T');

std::string SettingsKey(const std::string& company) { return "Software\\" + company + "\\Pelmora\\Settings"; }

// Stores exactly `data` as another program might. Text types go through the
// wide form with a character after the data, because the system adds a
// terminator to text whose next character is zero.
void SetValueExactly(HKEY root, const std::string& keyName, const char* valueName, DWORD type,
                     const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(root, keyName.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    if (type == REG_SZ || type == REG_EXPAND_SZ) {
        // Widens byte by byte without a code page, which is exact for the ASCII texts used here.
        std::wstring wide(data.begin(), data.end());
        wide += L'#';
        const std::wstring name(valueName, valueName + strlen(valueName));
        // The size leaves the extra character out: FALSE without a terminator is passed as 10
        // bytes, and with one as 12.
        RegSetValueExW(key, name.c_str(), 0, type, reinterpret_cast<const BYTE*>(wide.data()),
                       static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    } else {
        RegSetValueExA(key, valueName, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                       static_cast<DWORD>(data.size()));
    }
    RegCloseKey(key);
}

void WriteCompany(DWORD type, const std::string& data) {
    SetValueExactly(HKEY_LOCAL_MACHINE, "Software\\Ardentis", "Company", type, data);
}

// Stores the terminator as part of the data, so "Acme" goes in as five characters.
void WriteCompanyText(const std::string& company) { WriteCompany(REG_SZ, company + '\0'); }

// Opens the key rather than creating it, so that asking does not itself bring the key into being.
bool KeyExists(const std::string& company) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey(company).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// The stored value as the registry holds it: type and UTF-16 size.
struct StoredValue {
    LONG status;
    DWORD type;
    DWORD bytes;
    std::wstring text;
};

StoredValue ReadStored(const std::string& company) {
    // A missing key is reported like a missing value, so a test that expects ERROR_SUCCESS fails
    // instead of reading an empty text as stored.
    StoredValue stored{ERROR_FILE_NOT_FOUND, REG_NONE, 0, L""};
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey(company).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return stored;
    wchar_t data[512] = L"";
    stored.bytes = sizeof data - sizeof(wchar_t);
    stored.status = RegQueryValueExW(key, L"IgnoreOverlayOnSnap", nullptr, &stored.type,
                                     reinterpret_cast<BYTE*>(data), &stored.bytes);
    RegCloseKey(key);
    // The size counts bytes: 10 give the five characters of FALSE, 12 give a sixth that is zero.
    // Comparing through c_str() treats both alike.
    stored.text.assign(data, stored.bytes / sizeof(wchar_t));
    return stored;
}

class UserSettings : public ::testing::Test {
protected:
    // Clears before the test as well as after it, since keys left by an interrupted run would
    // change which maker's name is found and whether a value exists.
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\Ardentis");
        // These are company names under which tests may leave settings. A test that stores under
        // another name has to add it here, or its key outlasts the test.
        for (const std::string& company : {std::string("Vexelor"), std::string("Acme"), kCompany63})
            RegDeleteTreeA(HKEY_CURRENT_USER, ("Software\\" + company + "\\Pelmora").c_str());
    }
    std::string Read(const char* initial = "unchanged") {
        // Larger than 256 characters and a terminator, so when a 257-character value is refused
        // the cause is the limit on stored data, not this buffer. The initial text shows whether
        // the call wrote anything.
        char text[300];
        strcpy(text, initial);
        ReadUserSetting(kValue, text, sizeof text);
        return text;
    }
};

// --- The maker's key name.

struct CompanyCase {
    const char* title;
    DWORD type;
    std::string data;  // written with exactly these bytes
    const char* expected;
};

class CompanyName : public UserSettings, public ::testing::WithParamInterface<CompanyCase> {};

// The buffer holds 64 characters with ease, so the fallback to Vexelor in that case comes from the
// name's length. An empty value is a name of its own and does not fall back.
TEST_P(CompanyName, ComesFromTheProductFamilysKey) {
    const CompanyCase& c = GetParam();
    WriteCompany(c.type, c.data);
    char name[200] = "";
    GetCompanyName(name, sizeof name);
    EXPECT_EQ(std::string(name), c.expected);
}

// The explicit lengths decide whether a terminator is stored: "Acme" with 5 includes it, with 4
// does not. The number 1 is stored as the bytes 01 00 00 00, so its text ends after the first
// byte.
INSTANTIATE_TEST_SUITE_P(
    Values, CompanyName,
    ::testing::Values(CompanyCase{"Text", REG_SZ, std::string("Acme", 5), "Acme"},
                      CompanyCase{"ExpandableTextNotExpanded", REG_EXPAND_SZ, std::string("%TEMP%", 7), "%TEMP%"},
                      CompanyCase{"Empty", REG_SZ, std::string(), ""},
                      CompanyCase{"Of63Characters", REG_SZ, kCompany63 + '\0', kCompany63.c_str()},
                      CompanyCase{"Of64CharactersIsTooLong", REG_SZ, kCompany64 + '\0', "Vexelor"},
                      // As the binding takes the value: the text ends at the data's end, whatever its type.
                      CompanyCase{"WithoutTerminator", REG_SZ, std::string("Acme", 4), "Acme"},
                      CompanyCase{"Number", REG_DWORD, std::string("\x01\x00\x00\x00", 4), "\x01"},
                      CompanyCase{"Binary", REG_BINARY, std::string("Acme", 5), "Acme"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(UserSettings, CompanyWithoutProductFamilyKeyIsVexelor) {
    char name[200] = "";
    GetCompanyName(name, sizeof name);
    EXPECT_STREQ(name, "Vexelor");
}

TEST_F(UserSettings, CompanyNameIsShortenedToTheCallersBuffer) {
    WriteCompanyText("Acme");
    // Three bytes leave room for two characters and the terminator.
    char name[3] = "";
    GetCompanyName(name, sizeof name);
    EXPECT_STREQ(name, "Ac");
}

// --- Writing and reading the option.

TEST_F(UserSettings, WritesTheTextWithoutTerminatorUnderTheMakersKey) {
    WriteCompanyText("Acme");
    WriteUserSetting(kValue, "FALSE");
    const StoredValue stored = ReadStored("Acme");
    ASSERT_EQ(stored.status, ERROR_SUCCESS);
    EXPECT_EQ(stored.type, static_cast<DWORD>(REG_SZ));
    // The system may add the terminator the call leaves out.
    EXPECT_STREQ(stored.text.c_str(), L"FALSE");
    // The fallback name must stay untouched when the product-family key names a maker.
    EXPECT_FALSE(KeyExists("Vexelor"));
}

TEST_F(UserSettings, WithoutProductFamilyKeyTheOptionLivesUnderVexelor) {
    WriteUserSetting(kValue, "TRUE");
    EXPECT_STREQ(ReadStored("Vexelor").text.c_str(), L"TRUE");
    EXPECT_EQ(Read(), "TRUE");
}

// Reading is not free of side effects: the missing key is created although there is no value to
// return.
TEST_F(UserSettings, FirstReadCreatesTheKeyAndLeavesTheText) {
    ASSERT_FALSE(KeyExists("Vexelor"));
    EXPECT_EQ(Read(""), "");
    EXPECT_TRUE(KeyExists("Vexelor"));
}

class RoundTrip : public UserSettings, public ::testing::WithParamInterface<const char*> {};

// Interpreting the text is the window's business: the functions keep it exactly.
TEST_P(RoundTrip, ReadsBackWhatWasWritten) {
    // No product-family key exists after SetUp, so both calls work under Vexelor.
    WriteUserSetting(kValue, GetParam());
    EXPECT_EQ(Read(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Texts, RoundTrip, ::testing::Values("TRUE", "FALSE", "false", "False", "x"));

struct StoredForm {
    const char* title;
    DWORD type;
    std::string data;
    const char* expected;  // "unchanged": the caller's text stays
};

class ReadStoredForm : public UserSettings, public ::testing::WithParamInterface<StoredForm> {};

// Writes the value directly, because WriteUserSetting could not produce the other types or a
// stored terminator. 256 characters without a terminator are still taken and one more is refused.
// A refused value leaves the caller's text whole instead of cutting or emptying it.
TEST_P(ReadStoredForm, AcceptsOnlyTextThatFits) {
    const StoredForm& form = GetParam();
    SetValueExactly(HKEY_CURRENT_USER, SettingsKey("Vexelor"), kValue, form.type, form.data);
    EXPECT_EQ(Read(), form.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ReadStoredForm,
    ::testing::Values(StoredForm{"WithoutTerminator", REG_SZ, "FALSE", "FALSE"},
                      StoredForm{"WithTerminator", REG_SZ, std::string("FALSE", 6), "FALSE"},
                      StoredForm{"Of256Characters", REG_SZ, kText256, kText256.c_str()},
                      StoredForm{"Over256Bytes", REG_SZ, std::string(257, 'T'), "unchanged"},
                      StoredForm{"ExpandableText", REG_EXPAND_SZ, std::string("FALSE", 6), "unchanged"},
                      StoredForm{"Binary", REG_BINARY, std::string("FALSE", 5), "unchanged"}),
    [](const auto& info) { return std::string(info.param.title); });

TEST_F(UserSettings, MissingValueLeavesTheText) { EXPECT_EQ(Read(), "unchanged"); }

TEST_F(UserSettings, LongTextIsShortenedToTheCallersBuffer) {
    WriteUserSetting(kValue, "FALSE");
    // Four bytes hold FAL and the terminator, so shortening to the buffer still gives a terminated
    // text, unlike a stored value over the limit, which is ignored.
    char text[4] = "";
    ReadUserSetting(kValue, text, sizeof text);
    EXPECT_STREQ(text, "FAL");
}

}  // namespace
