// TWAIN records and constants as a 32-bit Windows data source exchanges them:
// two-byte packing, little-endian, fixed-length zero-terminated strings.
// Handle and pointer fields are pointer-sized so a 64-bit build is a recompile.
#pragma once

#include <cstdint>

using TW_INT8 = int8_t;
using TW_INT16 = int16_t;
using TW_INT32 = int32_t;
using TW_UINT8 = uint8_t;
using TW_UINT16 = uint16_t;
using TW_UINT32 = uint32_t;
using TW_BOOL = uint16_t;
using TW_HANDLE = void*;
using TW_MEMREF = void*;

using TW_STR32 = char[34];
using TW_STR64 = char[66];
using TW_STR128 = char[130];
using TW_STR255 = char[256];

#pragma pack(push, 2)

// The value is Whole + Frac / 65536. Frac is unsigned and always adds upwards, so a negative
// number rounds Whole down first: -0.25 is Whole = -1 with Frac = 49152, not Whole = 0 with a
// negative fraction.
struct TW_FIX32 {
    TW_INT16 Whole;
    TW_UINT16 Frac;
};

// Holds edges, not a size: the width is Right - Left and the height Bottom - Top, in whatever unit
// ICAP_UNITS currently selects.
struct TW_FRAME {
    TW_FIX32 Left;
    TW_FIX32 Top;
    TW_FIX32 Right;
    TW_FIX32 Bottom;
};

struct TW_VERSION {
    TW_UINT16 MajorNum;
    TW_UINT16 MinorNum;
    TW_UINT16 Language;
    TW_UINT16 Country;
    TW_STR32 Info;
};

// Two-byte packing decides this layout: Id (4), Version (42) and the two protocol numbers put
// SupportedGroups at offset 50, where natural alignment would move it to 52 and shift the three
// names after it. The whole record is 156 bytes.
struct TW_IDENTITY {
    TW_UINT32 Id;
    TW_VERSION Version;
    TW_UINT16 ProtocolMajor;
    TW_UINT16 ProtocolMinor;
    // A bit set that mixes DG_ groups with DF_ flags, so test single bits instead of comparing the
    // whole: a TWAIN 2 source for images carries DG_CONTROL | DG_IMAGE | DF_DS2 = 0x40000003.
    TW_UINT32 SupportedGroups;
    TW_STR32 Manufacturer;
    TW_STR32 ProductFamily;
    TW_STR32 ProductName;
};

struct TW_STATUS {
    TW_UINT16 ConditionCode;
    union {
        TW_UINT16 Data;
        TW_UINT16 Reserved;
    };
};

struct TW_USERINTERFACE {
    TW_BOOL ShowUI;
    TW_BOOL ModalUI;
    TW_HANDLE hParent;
};

struct TW_PENDINGXFERS {
    // Unsigned, so the protocol's -1 for "more images, number unknown" reads as 65535; a test for
    // a value below zero never succeeds.
    TW_UINT16 Count;
    union {
        TW_UINT32 EOJ;
        TW_UINT32 Reserved;
    };
};

struct TW_SETUPMEMXFER {
    TW_UINT32 MinBufSize;
    TW_UINT32 MaxBufSize;
    TW_UINT32 Preferred;
};

struct TW_SETUPFILEXFER {
    // Room for 255 characters and the terminating zero; a longer path has to be refused or cut
    // before it is copied in.
    TW_STR255 FileName;
    TW_UINT16 Format;
    TW_INT16 VRefNum;
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    TW_INT32 ImageWidth;
    TW_INT32 ImageLength;
    TW_INT16 SamplesPerPixel;
    // One entry per sample, with SamplesPerPixel telling how many count: 24-bit RGB fills the
    // first three with 8 and sets BitsPerPixel to their sum, 24.
    TW_INT16 BitsPerSample[8];
    TW_INT16 BitsPerPixel;
    TW_BOOL Planar;
    TW_INT16 PixelType;
    TW_UINT16 Compression;
};

struct TW_IMAGELAYOUT {
    TW_FRAME Frame;
    TW_UINT32 DocumentNumber;
    TW_UINT32 PageNumber;
    TW_UINT32 FrameNumber;
};

// Flags decides how TheMem is read: with TWMF_POINTER it is an address to use directly, with
// TWMF_HANDLE a memory handle that must be locked first.
struct TW_MEMORY {
    TW_UINT32 Flags;
    TW_UINT32 Length;
    TW_MEMREF TheMem;
};

struct TW_IMAGEMEMXFER {
    TW_UINT16 Compression;
    // The distance between row starts, padding included, so it can exceed the pixel bytes: 641
    // pixels of 24 bits take 1923 bytes but occupy 1924 when rows are padded to four.
    TW_UINT32 BytesPerRow;
    TW_UINT32 Columns;
    TW_UINT32 Rows;
    TW_UINT32 XOffset;
    TW_UINT32 YOffset;
    TW_UINT32 BytesWritten;
    TW_MEMORY Memory;
};

struct TW_EVENT {
    TW_MEMREF pEvent;
    TW_UINT16 TWMessage;
};

// ConType (a TWON_ code) names the container header at the start of hContainer's block. The handle
// must be locked before that header is read, and casting to the wrong header misreads every field
// after ItemType.
struct TW_CAPABILITY {
    TW_UINT16 Cap;
    TW_UINT16 ConType;
    TW_HANDLE hContainer;
};

struct TW_ELEMENT8 {
    TW_UINT8 Index;
    TW_UINT8 Channel1;
    TW_UINT8 Channel2;
    TW_UINT8 Channel3;
};

// Colors always occupies its full 256 entries, so the record stays 1028 bytes however small
// NumColors is.
struct TW_PALETTE8 {
    TW_UINT16 NumColors;
    TW_UINT16 PaletteType;
    TW_ELEMENT8 Colors[256];
};

// Container headers; the items follow the header in the same block.
struct TW_ONEVALUE {
    TW_UINT16 ItemType;
    // At offset 2, and only four bytes wide. A larger item such as a TW_FRAME or a string starts
    // here and runs past the struct, so its block must be sized from this offset: 2 + 16 = 18
    // bytes for a frame.
    TW_UINT32 Item;
};

// ItemList starts at offset 14 while sizeof is 16, because of the one-byte placeholder and tail
// padding. Size a block from the offset: three TW_UINT16 items need 14 + 3 * 2 = 20 bytes.
struct TW_ENUMERATION {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    // This and DefaultIndex are zero-based positions in ItemList, not item values.
    TW_UINT32 CurrentIndex;
    TW_UINT32 DefaultIndex;
    TW_UINT8 ItemList[1];
};

// The items begin at offset 6, with no current or default index before them; five TW_UINT16 items
// need 6 + 5 * 2 = 16 bytes.
struct TW_ARRAY {
    TW_UINT16 ItemType;
    TW_UINT32 NumItems;
    TW_UINT8 ItemList[1];
};

// The five values are raw 32-bit slots read according to ItemType. A TW_FIX32 must have its bits
// copied in, since a numeric conversion would lose the fraction.
struct TW_RANGE {
    TW_UINT16 ItemType;
    TW_UINT32 MinValue;
    TW_UINT32 MaxValue;
    TW_UINT32 StepSize;
    TW_UINT32 DefaultValue;
    TW_UINT32 CurrentValue;
};

struct TW_CALLBACK {
    TW_MEMREF CallBackProc;
    TW_MEMREF RefCon;
    TW_INT16 Message;
};

struct TW_ENTRYPOINT {
    TW_UINT32 Size;
    TW_MEMREF DSM_Entry;
    // Stored as a plain pointer, so it is cast to DSM_MEMALLOCATE before the call; when null,
    // application blocks come from GlobalAlloc.
    TW_MEMREF DSM_MemAllocate;
    TW_MEMREF DSM_MemFree;
    TW_MEMREF DSM_MemLock;
    TW_MEMREF DSM_MemUnlock;
};

#pragma pack(pop)

// Return codes.
constexpr TW_UINT16 TWRC_SUCCESS = 0x0000;
constexpr TW_UINT16 TWRC_FAILURE = 0x0001;
constexpr TW_UINT16 TWRC_CHECKSTATUS = 0x0002;
constexpr TW_UINT16 TWRC_CANCEL = 0x0003;
constexpr TW_UINT16 TWRC_DSEVENT = 0x0004;
constexpr TW_UINT16 TWRC_NOTDSEVENT = 0x0005;
// A finished image transfer answers with this, not with TWRC_SUCCESS, so a check for zero alone
// would take a good transfer for a failed one.
constexpr TW_UINT16 TWRC_XFERDONE = 0x0006;
constexpr TW_UINT16 TWRC_ENDOFLIST = 0x0007;

// Condition codes.
constexpr TW_UINT16 TWCC_SUCCESS = 0x0000;
constexpr TW_UINT16 TWCC_BUMMER = 0x0001;
constexpr TW_UINT16 TWCC_LOWMEMORY = 0x0002;
constexpr TW_UINT16 TWCC_NODS = 0x0003;
constexpr TW_UINT16 TWCC_MAXCONNECTIONS = 0x0004;
constexpr TW_UINT16 TWCC_OPERATIONERROR = 0x0005;
constexpr TW_UINT16 TWCC_BADCAP = 0x0006;
constexpr TW_UINT16 TWCC_BADPROTOCOL = 0x0009;
constexpr TW_UINT16 TWCC_BADVALUE = 0x000A;
constexpr TW_UINT16 TWCC_SEQERROR = 0x000B;
constexpr TW_UINT16 TWCC_BADDEST = 0x000C;
constexpr TW_UINT16 TWCC_CAPUNSUPPORTED = 0x000D;
constexpr TW_UINT16 TWCC_CAPBADOPERATION = 0x000E;
constexpr TW_UINT16 TWCC_CAPSEQERROR = 0x000F;
constexpr TW_UINT16 TWCC_DENIED = 0x0010;
constexpr TW_UINT16 TWCC_CHECKDEVICEONLINE = 0x0017;

// Data groups.
constexpr TW_UINT32 DG_CONTROL = 0x0001;
constexpr TW_UINT32 DG_IMAGE = 0x0002;
constexpr TW_UINT32 DG_AUDIO = 0x0004;

// Flags of SupportedGroups beside the data groups: who speaks TWAIN 2.
constexpr TW_UINT32 DF_DSM2 = 0x10000000;
constexpr TW_UINT32 DF_APP2 = 0x20000000;
constexpr TW_UINT32 DF_DS2 = 0x40000000;

// Data argument types.
constexpr TW_UINT16 DAT_NULL = 0x0000;
constexpr TW_UINT16 DAT_CAPABILITY = 0x0001;
constexpr TW_UINT16 DAT_EVENT = 0x0002;
constexpr TW_UINT16 DAT_IDENTITY = 0x0003;
constexpr TW_UINT16 DAT_PARENT = 0x0004;
constexpr TW_UINT16 DAT_PENDINGXFERS = 0x0005;
constexpr TW_UINT16 DAT_SETUPMEMXFER = 0x0006;
constexpr TW_UINT16 DAT_SETUPFILEXFER = 0x0007;
constexpr TW_UINT16 DAT_STATUS = 0x0008;
constexpr TW_UINT16 DAT_USERINTERFACE = 0x0009;
constexpr TW_UINT16 DAT_XFERGROUP = 0x000A;
constexpr TW_UINT16 DAT_CALLBACK = 0x0010;
constexpr TW_UINT16 DAT_ENTRYPOINT = 0x0403;
constexpr TW_UINT16 DAT_IMAGEINFO = 0x0101;
constexpr TW_UINT16 DAT_IMAGELAYOUT = 0x0102;
constexpr TW_UINT16 DAT_IMAGEMEMXFER = 0x0103;
constexpr TW_UINT16 DAT_IMAGENATIVEXFER = 0x0104;
constexpr TW_UINT16 DAT_IMAGEFILEXFER = 0x0105;
constexpr TW_UINT16 DAT_CIECOLOR = 0x0106;
constexpr TW_UINT16 DAT_GRAYRESPONSE = 0x0107;
constexpr TW_UINT16 DAT_RGBRESPONSE = 0x0108;
constexpr TW_UINT16 DAT_JPEGCOMPRESSION = 0x0109;
constexpr TW_UINT16 DAT_PALETTE8 = 0x010A;

// Messages.
constexpr TW_UINT16 MSG_NULL = 0x0000;
constexpr TW_UINT16 MSG_GET = 0x0001;
constexpr TW_UINT16 MSG_GETCURRENT = 0x0002;
constexpr TW_UINT16 MSG_GETDEFAULT = 0x0003;
constexpr TW_UINT16 MSG_GETFIRST = 0x0004;
constexpr TW_UINT16 MSG_GETNEXT = 0x0005;
constexpr TW_UINT16 MSG_SET = 0x0006;
constexpr TW_UINT16 MSG_RESET = 0x0007;
constexpr TW_UINT16 MSG_QUERYSUPPORT = 0x0008;
// Numbers repeat between the code families: 0x0101 is also DAT_IMAGEINFO and ICAP_PIXELTYPE. All
// are TW_UINT16, so the compiler accepts swapped DAT and MSG arguments.
constexpr TW_UINT16 MSG_XFERREADY = 0x0101;
// The preview window's close sequence sends this once per window, however often that sequence
// runs.
constexpr TW_UINT16 MSG_CLOSEDSREQ = 0x0102;
constexpr TW_UINT16 MSG_CLOSEDSOK = 0x0103;
constexpr TW_UINT16 MSG_OPENDSM = 0x0301;
constexpr TW_UINT16 MSG_CLOSEDSM = 0x0302;
constexpr TW_UINT16 MSG_OPENDS = 0x0401;
constexpr TW_UINT16 MSG_CLOSEDS = 0x0402;
constexpr TW_UINT16 MSG_USERSELECT = 0x0403;
constexpr TW_UINT16 MSG_DISABLEDS = 0x0501;
constexpr TW_UINT16 MSG_ENABLEDS = 0x0502;
constexpr TW_UINT16 MSG_ENABLEDSUIONLY = 0x0503;
constexpr TW_UINT16 MSG_PROCESSEVENT = 0x0601;
constexpr TW_UINT16 MSG_ENDXFER = 0x0701;
constexpr TW_UINT16 MSG_REGISTER_CALLBACK = 0x0902;

// Capability query-support bits.
constexpr TW_UINT32 TWQC_GET = 0x0001;
// The bits combine: a capability that can be read but not changed reports GET | GETDEFAULT |
// GETCURRENT = 0x000D.
constexpr TW_UINT32 TWQC_SET = 0x0002;
constexpr TW_UINT32 TWQC_GETDEFAULT = 0x0004;
constexpr TW_UINT32 TWQC_GETCURRENT = 0x0008;
constexpr TW_UINT32 TWQC_RESET = 0x0010;

// Container kinds.
constexpr TW_UINT16 TWON_ARRAY = 0x0003;
constexpr TW_UINT16 TWON_ENUMERATION = 0x0004;
constexpr TW_UINT16 TWON_ONEVALUE = 0x0005;
constexpr TW_UINT16 TWON_RANGE = 0x0006;

// Item types.
constexpr TW_UINT16 TWTY_INT8 = 0x0000;
constexpr TW_UINT16 TWTY_INT16 = 0x0001;
constexpr TW_UINT16 TWTY_INT32 = 0x0002;
constexpr TW_UINT16 TWTY_UINT8 = 0x0003;
constexpr TW_UINT16 TWTY_UINT16 = 0x0004;
constexpr TW_UINT16 TWTY_UINT32 = 0x0005;
// Two bytes wide like TW_BOOL, not the four of a Windows BOOL; item offsets in a container depend
// on it.
constexpr TW_UINT16 TWTY_BOOL = 0x0006;
constexpr TW_UINT16 TWTY_FIX32 = 0x0007;
constexpr TW_UINT16 TWTY_FRAME = 0x0008;
// An item of this type takes 34 bytes, the full TW_STR32, whatever the text's length.
constexpr TW_UINT16 TWTY_STR32 = 0x0009;
constexpr TW_UINT16 TWTY_STR64 = 0x000A;
constexpr TW_UINT16 TWTY_STR128 = 0x000B;
constexpr TW_UINT16 TWTY_STR255 = 0x000C;

// Memory flags, file formats, palette types and other constants.
constexpr TW_UINT32 TWMF_APPOWNS = 0x0001;
constexpr TW_UINT32 TWMF_POINTER = 0x0008;
constexpr TW_UINT32 TWMF_HANDLE = 0x0010;
constexpr TW_UINT16 TWFF_TIFF = 0x0000;
constexpr TW_UINT16 TWFF_BMP = 0x0002;
constexpr TW_UINT16 TWPA_CMY = 0x0002;
constexpr TW_UINT16 TWSX_NATIVE = 0x0000;
constexpr TW_UINT16 TWSX_FILE = 0x0001;
constexpr TW_UINT16 TWSX_MEMORY = 0x0002;
constexpr TW_UINT16 TWPT_RGB = 0x0002;
constexpr TW_UINT16 TWCY_CHINA = 0x0056;

// Capability identifiers.
constexpr TW_UINT16 CAP_XFERCOUNT = 0x0001;
constexpr TW_UINT16 ICAP_COMPRESSION = 0x0100;
constexpr TW_UINT16 ICAP_PIXELTYPE = 0x0101;
constexpr TW_UINT16 ICAP_UNITS = 0x0102;
constexpr TW_UINT16 ICAP_XFERMECH = 0x0103;
constexpr TW_UINT16 CAP_FEEDERLOADED = 0x1003;
constexpr TW_UINT16 CAP_SUPPORTEDCAPS = 0x1005;
constexpr TW_UINT16 CAP_AUTOFEED = 0x1007;
constexpr TW_UINT16 CAP_INDICATORS = 0x100B;
constexpr TW_UINT16 CAP_UICONTROLLABLE = 0x100E;
constexpr TW_UINT16 CAP_DEVICEONLINE = 0x100F;
constexpr TW_UINT16 ICAP_AUTOBRIGHT = 0x1100;
constexpr TW_UINT16 ICAP_BRIGHTNESS = 0x1101;
constexpr TW_UINT16 ICAP_CONTRAST = 0x1103;
constexpr TW_UINT16 ICAP_HALFTONES = 0x1109;
constexpr TW_UINT16 ICAP_HIGHLIGHT = 0x110A;
constexpr TW_UINT16 ICAP_IMAGEFILEFORMAT = 0x110C;
constexpr TW_UINT16 ICAP_ORIENTATION = 0x1110;
constexpr TW_UINT16 ICAP_PHYSICALWIDTH = 0x1111;
constexpr TW_UINT16 ICAP_PHYSICALHEIGHT = 0x1112;
constexpr TW_UINT16 ICAP_SHADOW = 0x1113;
constexpr TW_UINT16 ICAP_FRAMES = 0x1114;
constexpr TW_UINT16 ICAP_XNATIVERESOLUTION = 0x1116;
constexpr TW_UINT16 ICAP_YNATIVERESOLUTION = 0x1117;
constexpr TW_UINT16 ICAP_XRESOLUTION = 0x1118;
constexpr TW_UINT16 ICAP_YRESOLUTION = 0x1119;
constexpr TW_UINT16 ICAP_MAXFRAMES = 0x111A;
constexpr TW_UINT16 ICAP_BITORDER = 0x111C;
constexpr TW_UINT16 ICAP_PIXELFLAVOR = 0x111F;
constexpr TW_UINT16 ICAP_PLANARCHUNKY = 0x1120;
constexpr TW_UINT16 ICAP_SUPPORTEDSIZES = 0x1122;
constexpr TW_UINT16 ICAP_THRESHOLD = 0x1123;
constexpr TW_UINT16 ICAP_BITDEPTH = 0x112B;
constexpr TW_UINT16 ICAP_BITDEPTHREDUCTION = 0x112C;
constexpr TW_UINT16 ICAP_UNDEFINEDIMAGESIZE = 0x112D;
constexpr TW_UINT16 ICAP_MINIMUMHEIGHT = 0x1130;
constexpr TW_UINT16 ICAP_MINIMUMWIDTH = 0x1131;

// The entry point every TWAIN data source exports, and the manager's.
#if defined(_WIN32)
#define TW_CALLINGSTYLE __stdcall
#else
#define TW_CALLINGSTYLE
#endif

using DSMENTRYPROC = TW_UINT16(TW_CALLINGSTYLE*)(TW_IDENTITY* pOrigin, TW_IDENTITY* pDest, TW_UINT32 DG,
                                                 TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF pData);
// The memory functions a TWAIN 2 manager hands over in TW_ENTRYPOINT.
using DSM_MEMALLOCATE = TW_HANDLE(TW_CALLINGSTYLE*)(TW_UINT32 bytes);
using DSM_MEMFREE = void(TW_CALLINGSTYLE*)(TW_HANDLE handle);
using DSM_MEMLOCK = TW_MEMREF(TW_CALLINGSTYLE*)(TW_HANDLE handle);
using DSM_MEMUNLOCK = void(TW_CALLINGSTYLE*)(TW_HANDLE handle);

#include "twain_layout_asserts.h"
#include "twain_constant_asserts.h"
