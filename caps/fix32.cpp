#include "fix32.h"

#include <cstdint>

TW_FIX32 FloatToFix32(float value) {
    // Only values within +-32768 have a TW_FIX32; anything beyond saturates
    // rather than overflowing the integer conversion.
    const double scaled = static_cast<double>(value) * 65536.0 + 0.5;
    TW_INT32 units;
    if (!(scaled > -2147483649.0))
        units = INT32_MIN;
    else if (!(scaled < 2147483648.0))
        units = INT32_MAX;
    else
        units = static_cast<TW_INT32>(scaled);
    TW_FIX32 fix;
    fix.Whole = static_cast<TW_INT16>(units >> 16);
    fix.Frac = static_cast<TW_UINT16>(units & 0xFFFF);
    return fix;
}

float Fix32ToFloat(TW_FIX32 value) {
    const float fraction = static_cast<float>(value.Frac / 65536.0);
    // The sum is exact in double, so it is rounded to a float only once.
    return static_cast<float>(static_cast<double>(value.Whole) + static_cast<double>(fraction));
}

TW_UINT32 Fix32Word(TW_FIX32 value) {
    return static_cast<TW_UINT16>(value.Whole) | (static_cast<TW_UINT32>(value.Frac) << 16);
}

TW_INT32 Fix32Units(TW_FIX32 value) {
    // Whole * 65536 + Frac spans exactly the 32-bit integers, so nothing overflows.
    return static_cast<TW_INT32>(value.Whole) * 65536 + static_cast<TW_INT32>(value.Frac);
}
