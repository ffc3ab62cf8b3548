// What the source keeps per user in the registry, under the maker's key:
// the preview window's overlay option and the camera last chosen.
#pragma once

#include <cstddef>

// The maker's key name, as the binding reads it ("Vexelor" when it cannot
// be read), into `name`.
void GetCompanyName(char* name, size_t size);
// The stored text of `valueName` into `text`; `text` is left unchanged on any failure.
void ReadUserSetting(const char* valueName, char* text, size_t size);
// Stores `text` under `valueName` (without a terminating zero).
void WriteUserSetting(const char* valueName, const char* text);
