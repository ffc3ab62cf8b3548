// Conversions between TW_FIX32 and floats (the store's frames) and the one
// number a TW_FIX32 stands for.
#pragma once

#include "records/twain_types.h"

// Rounds to the nearest 1/65536 for positive values; negative values land up
// to one unit above (-1000.0 gives Whole -1000, Frac 1), which is what
// applications of this source have always received.
TW_FIX32 FloatToFix32(float value);
float Fix32ToFloat(TW_FIX32 value);

// The TW_FIX32 as the one little-endian 32-bit word a range field holds.
TW_UINT32 Fix32Word(TW_FIX32 value);

// The value in units of 1/65536, so that two TW_FIX32 compare exactly.
TW_INT32 Fix32Units(TW_FIX32 value);
