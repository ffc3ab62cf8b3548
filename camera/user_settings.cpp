// What the source keeps per user, under the maker's key.
#include "user_settings.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "camera_binding.h"

namespace {

constexpr char kDefaultCompany[] = "Vexelor";
constexpr DWORD kCompanyBytes = 64;
constexpr DWORD kSettingBytes = 256;

void CopyText(char* dest, size_t size, const char* source, size_t length) {
    if (size == 0) return;
    if (length > size - 1) length = size - 1;
    memcpy(dest, source, length);
    dest[length] = '\0';
}

// Created when missing (the user's own branch); a read asks for no more
// than reading. Null when it can be neither opened nor created.
HKEY OpenSettingsKey(REGSAM access) {
    char company[kCompanyBytes];
    GetCompanyName(company, sizeof company);
    char keyName[kCompanyBytes + 32];
    snprintf(keyName, sizeof keyName, "Software\\%s\\Pelmora\\Settings", company);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, keyName, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

}  // namespace

void GetCompanyName(char* name, size_t size) {
    char company[64];
    const char* chosen = ReadCompanyName(company) ? company : kDefaultCompany;
    CopyText(name, size, chosen, strlen(chosen));
}

void ReadUserSetting(const char* valueName, char* text, size_t size) {
    HKEY key = OpenSettingsKey(KEY_QUERY_VALUE);
    if (key == nullptr) return;
    char data[kSettingBytes];
    DWORD type = REG_NONE;
    DWORD bytes = sizeof data;
    const bool read = RegQueryValueExA(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes) ==
                          ERROR_SUCCESS &&
                      type == REG_SZ;
    RegCloseKey(key);
    // Data stored without a terminating zero ends at its size.
    if (read) CopyText(text, size, data, strnlen(data, bytes));
}

void WriteUserSetting(const char* valueName, const char* text) {
    HKEY key = OpenSettingsKey(KEY_SET_VALUE);
    if (key == nullptr) return;
    RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(strlen(text)));
    RegCloseKey(key);
}
