/*
 * Decodes the bytes of an extended dialog template into plain structures. A bounds-checked cursor
 * walks the data once from front to back, and the fields must be read in exactly their stored
 * order, since each position follows from the sizes before it. A read past the end marks the
 * cursor as failed, and that mark decides the final result.
 */
#include "dialog_template_reader.h"

#include <cstring>

namespace {

class Cursor {
public:
    Cursor(const BYTE* data, size_t size) : m_data(data), m_size(size) {}

    bool ok() const { return m_ok; }

    template <typename T>
    T Read() {
        T value{};
        // A failed read returns zero and does not move, but m_ok stays false for good, so callers
        // may read several fields and check once.
        if (m_pos + sizeof(T) > m_size) {
            m_ok = false;
            return value;
        }
        memcpy(&value, m_data + m_pos, sizeof(T));
        m_pos += sizeof(T);
        return value;
    }

    std::wstring ReadString() {
        std::wstring text;
        for (;;) {
            WCHAR c = Read<WCHAR>();
            if (!m_ok || c == 0) return text;
            text.push_back(c);
        }
    }

    // A name that is either an ordinal (0xFFFF, value) or a string.
    std::wstring ReadNameOrOrdinal(WORD* ordinal) {
        *ordinal = 0;
        // Only peeks, so that a string's first character is still there for ReadString.
        if (m_pos + 2 <= m_size && m_data[m_pos] == 0xFF && m_data[m_pos + 1] == 0xFF) {
            Read<WORD>();
            *ordinal = Read<WORD>();
            return std::wstring();
        }
        return ReadString();
    }

    void Skip(size_t count) {
        if (m_pos + count > m_size) m_ok = false;
        m_pos += count;
    }

    // Rounds the offset from the start of the data up to a multiple of four: 50 becomes 52, and 52
    // stays.
    void AlignTo4() { m_pos = (m_pos + 3) & ~static_cast<size_t>(3); }

private:
    const BYTE* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_ok = true;
};

std::wstring PredefinedClassName(WORD ordinal) {
    switch (ordinal) {
    case 0x80: return L"Button";
    case 0x81: return L"Edit";
    case 0x82: return L"Static";
    case 0x83: return L"ListBox";
    case 0x84: return L"ScrollBar";
    case 0x85: return L"ComboBox";
    default: return L"#" + std::to_wstring(ordinal);
    }
}

}  // namespace

// On false, `out` may already be partly filled.
bool ReadDialogTemplate(const void* data, size_t size, DialogTemplate* out) {
    Cursor cursor(static_cast<const BYTE*>(data), size);
    if (cursor.Read<WORD>() != 1 || cursor.Read<WORD>() != 0xFFFF) return false;
    cursor.Read<DWORD>();  // help id
    out->exStyle = cursor.Read<DWORD>();
    out->style = cursor.Read<DWORD>();
    WORD itemCount = cursor.Read<WORD>();
    out->x = cursor.Read<short>();
    out->y = cursor.Read<short>();
    out->cx = cursor.Read<short>();
    out->cy = cursor.Read<short>();
    WORD ordinal = 0;
    cursor.ReadNameOrOrdinal(&ordinal);  // menu
    cursor.ReadNameOrOrdinal(&ordinal);  // window class
    out->caption = cursor.ReadString();
    // The font fields are stored only when the style asks for them; reading them regardless would
    // swallow the start of the first item.
    if (out->style & (DS_SETFONT | DS_SHELLFONT)) {
        out->pointSize = cursor.Read<WORD>();
        cursor.Read<WORD>();  // weight
        cursor.Read<BYTE>();  // italic
        cursor.Read<BYTE>();  // character set
        out->typeface = cursor.ReadString();
    }

    out->items.clear();
    for (WORD i = 0; i < itemCount && cursor.ok(); ++i) {
        cursor.AlignTo4();
        TemplateItem item;
        cursor.Read<DWORD>();  // help id
        item.exStyle = cursor.Read<DWORD>();
        item.style = cursor.Read<DWORD>();
        item.x = cursor.Read<short>();
        item.y = cursor.Read<short>();
        item.cx = cursor.Read<short>();
        item.cy = cursor.Read<short>();
        item.id = cursor.Read<DWORD>();
        WORD classOrdinal = 0;
        item.className = cursor.ReadNameOrOrdinal(&classOrdinal);
        if (classOrdinal != 0) item.className = PredefinedClassName(classOrdinal);
        WORD textOrdinal = 0;
        item.text = cursor.ReadNameOrOrdinal(&textOrdinal);
        // The count gives the bytes that follow it, so 0 skips nothing.
        cursor.Skip(cursor.Read<WORD>());  // creation data
        out->items.push_back(item);
    }
    return cursor.ok();
}
