// The preview window's option kept per user in the registry.
#pragma once

#include <cstddef>

// The maker's key name ("Vexelor" when it cannot be read) into `name`.
void GetCompanyName(char* name, size_t size);
// The stored text of `valueName` into `text`; `text` is left unchanged on any failure.
void ReadPreviewSetting(const char* valueName, char* text, size_t size);
// Stores `text` under `valueName` (without a terminating zero).
void WritePreviewSetting(const char* valueName, const char* text);
