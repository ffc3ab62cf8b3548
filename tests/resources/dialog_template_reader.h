// Reads an extended dialog template (DLGTEMPLATEEX and its items) as the
// dialog manager would, so tests can check what a resource really holds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct TemplateItem {
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    std::wstring className;  // predefined classes by name ("Button", "Static", ...)
    std::wstring text;
};

struct DialogTemplate {
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring caption;
    WORD pointSize = 0;
    std::wstring typeface;
    std::vector<TemplateItem> items;
};

// False when the bytes are not a well-formed extended template.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out);
