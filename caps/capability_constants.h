// Values of the capabilities this source negotiates that the TWAIN records
// header does not carry.
#pragma once

#include "records/twain_types.h"

constexpr TW_UINT16 TWPF_CHOCOLATE = 0;
constexpr TW_UINT16 TWPF_VANILLA = 1;
constexpr TW_UINT16 TWPC_CHUNKY = 0;
constexpr TW_UINT16 TWCP_NONE = 0;
constexpr TW_UINT16 TWUN_INCHES = 0;
constexpr TW_UINT16 TWUN_CENTIMETERS = 1;
constexpr TW_UINT16 TWUN_PIXELS = 5;
constexpr TW_UINT16 TWOR_ROT0 = 0;
constexpr TW_UINT16 TWBR_THRESHOLD = 0;
constexpr TW_UINT16 TWBR_HALFTONE = 1;
constexpr TW_UINT16 TWBR_DIFFUSION = 3;
constexpr TW_UINT16 TWBO_LSBFIRST = 0;
constexpr TW_UINT16 TWBO_MSBFIRST = 1;
constexpr TW_UINT16 TWSS_USLETTER = 3;
constexpr TW_BOOL kTwainTrue = 1;
constexpr TW_BOOL kTwainFalse = 0;

// ICAP_BITDEPTH is kept under this private identifier; requests for
// ICAP_BITDEPTH are answered from it.
constexpr TW_UINT16 kBitDepthRecordId = 0x9002;

// What a record accepts: read-only or fully negotiable.
constexpr TW_UINT32 kReadOnlyMask = TWQC_GET | TWQC_GETDEFAULT | TWQC_GETCURRENT;
constexpr TW_UINT32 kSettableMask = kReadOnlyMask | TWQC_SET | TWQC_RESET;
