#include "capability_store.h"

#include <cstring>

#include "capability_constants.h"
#include "containers.h"

namespace {

// One capability as the source starts: its typing and its values in stored
// form. A null default means the allowed list is also the default and the
// current value (the list of supported capabilities).
struct CapabilityDefinition {
    TW_UINT16 capId;
    TW_UINT16 itemType;
    // The container for MSG_GET, which may list every allowed value; valueContainer serves the
    // replies that give just the current or default value.
    TW_UINT16 getContainer;
    TW_UINT16 valueContainer;
    TW_UINT32 supportMask;
    // For TWON_RANGE this is not a list but three items: minimum, maximum and step.
    const void* allowed;
    TW_UINT32 allowedCount;
    const void* defaultValue;
    // The size of one item as the arrays below hold it, kept so that it can be checked against
    // ItemSize(itemType) at compile time.
    TW_UINT32 storedItemBytes;
};

template <typename T, size_t N>
constexpr CapabilityDefinition Define(TW_UINT16 capId, TW_UINT16 itemType, TW_UINT16 getContainer,
                                      TW_UINT32 supportMask, const T (&allowed)[N], const T* defaultValue) {
    // The count and item size come from the array itself, so they cannot drift from the values.
    // The default is a pointer to any T and need not lie in the allowed array, which the range
    // capabilities rely on.
    return {capId, itemType, getContainer, TWON_ONEVALUE, supportMask, allowed, N, defaultValue, sizeof(T)};
}

// These are the ids applications ask for, so the list names ICAP_BITDEPTH even though its record
// is kept under kBitDepthRecordId. A capability added to kDefinitions must be added here too.
constexpr TW_UINT16 kSupportedCaps[] = {
    CAP_SUPPORTEDCAPS,   ICAP_PIXELFLAVOR,     ICAP_XFERMECH,          ICAP_PLANARCHUNKY,       ICAP_COMPRESSION,
    ICAP_PHYSICALWIDTH,  ICAP_PHYSICALHEIGHT,  ICAP_MINIMUMHEIGHT,     ICAP_MINIMUMWIDTH,       ICAP_UNITS,
    CAP_DEVICEONLINE,    CAP_AUTOFEED,         CAP_FEEDERLOADED,       ICAP_AUTOBRIGHT,         ICAP_BRIGHTNESS,
    ICAP_CONTRAST,       ICAP_HIGHLIGHT,       ICAP_ORIENTATION,       ICAP_SHADOW,             ICAP_BITDEPTH,
    ICAP_PIXELTYPE,      ICAP_BITDEPTHREDUCTION, ICAP_BITORDER,        ICAP_HALFTONES,          ICAP_THRESHOLD,
    ICAP_FRAMES,         ICAP_MAXFRAMES,       ICAP_XNATIVERESOLUTION, ICAP_YNATIVERESOLUTION,  CAP_XFERCOUNT,
    ICAP_IMAGEFILEFORMAT, ICAP_UNDEFINEDIMAGESIZE, CAP_INDICATORS,     CAP_UICONTROLLABLE,      ICAP_SUPPORTEDSIZES,
};

constexpr TW_UINT16 kPixelFlavors[] = {TWPF_CHOCOLATE, TWPF_VANILLA};
constexpr TW_UINT16 kXferMechs[] = {TWSX_NATIVE, TWSX_FILE, TWSX_MEMORY};
constexpr TW_UINT16 kPlanarChunky[] = {TWPC_CHUNKY};
constexpr TW_UINT16 kCompressions[] = {TWCP_NONE};
constexpr TW_FIX32 kOneInch[] = {{1, 0}};
constexpr TW_FIX32 kPageWidth[] = {{8, 0x8000}};  // 8.5
constexpr TW_FIX32 kPageHeight[] = {{11, 0}};
constexpr TW_UINT16 kUnits[] = {TWUN_INCHES, TWUN_CENTIMETERS, TWUN_PIXELS};
constexpr TW_BOOL kTrueFalse[] = {kTwainTrue, kTwainFalse};
constexpr TW_BOOL kFalseTrue[] = {kTwainFalse, kTwainTrue};
constexpr TW_FIX32 kSignedLevels[] = {{-1000, 0}, {1000, 0}, {1000, 0}};  // minimum, maximum, step
constexpr TW_FIX32 kByteLevels[] = {{0, 0}, {255, 0}, {1, 0}};
constexpr TW_FIX32 kLevelZero = {0, 0};
constexpr TW_FIX32 kLevelMiddle = {128, 0};
constexpr TW_UINT16 kOrientations[] = {TWOR_ROT0};
constexpr TW_UINT16 kBitDepths[] = {24};
// Listed twice: applications have always been offered two RGB entries.
constexpr TW_UINT16 kPixelTypes[] = {TWPT_RGB, TWPT_RGB};
constexpr TW_UINT16 kBitDepthReductions[] = {TWBR_THRESHOLD, TWBR_HALFTONE, TWBR_DIFFUSION};
constexpr TW_UINT16 kBitOrders[] = {TWBO_MSBFIRST, TWBO_LSBFIRST};
constexpr StoredStr32 kHalftones[] = {{"FLOYD/STEINBURG"}, {"ORDERED"}};
constexpr StoredFrame kFrames[] = {{0.0f, 0.0f, 11.0f, 11.0f}};  // top, left, right, bottom
constexpr TW_UINT16 kMaxFrames[] = {1};
constexpr TW_FIX32 kNativeResolutions[] = {{100, 0}};
// -1 comes first and is the default; in TWAIN it stands for as many transfers as the source can
// give. The positive counts stop at 25.
constexpr TW_INT16 kXferCounts[] = {-1, 1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                    13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25};
constexpr TW_UINT16 kFileFormats[] = {TWFF_BMP};
constexpr TW_UINT16 kSupportedSizes[] = {TWSS_USLETTER};

constexpr TW_UINT16 kEnum = TWON_ENUMERATION;
constexpr TW_UINT16 kOne = TWON_ONEVALUE;
constexpr TW_UINT16 kRange = TWON_RANGE;

// The order here is the order of the records and of their values in the value area. The first
// entry is written out without Define because it needs an array as its value container and a null
// default.
constexpr CapabilityDefinition kDefinitions[] = {
    {CAP_SUPPORTEDCAPS, TWTY_UINT16, TWON_ARRAY, TWON_ARRAY, kReadOnlyMask, kSupportedCaps,
     sizeof kSupportedCaps / sizeof kSupportedCaps[0], nullptr, sizeof(TW_UINT16)},
    Define(ICAP_PIXELFLAVOR, TWTY_UINT16, kEnum, kSettableMask, kPixelFlavors, &kPixelFlavors[0]),
    Define(ICAP_XFERMECH, TWTY_UINT16, kEnum, kSettableMask, kXferMechs, &kXferMechs[0]),
    Define(ICAP_PLANARCHUNKY, TWTY_UINT16, kEnum, kReadOnlyMask, kPlanarChunky, &kPlanarChunky[0]),
    Define(ICAP_COMPRESSION, TWTY_UINT16, kEnum, kSettableMask, kCompressions, &kCompressions[0]),
    Define(ICAP_MINIMUMWIDTH, TWTY_FIX32, kOne, kReadOnlyMask, kOneInch, &kOneInch[0]),
    Define(ICAP_MINIMUMHEIGHT, TWTY_FIX32, kOne, kReadOnlyMask, kOneInch, &kOneInch[0]),
    Define(ICAP_PHYSICALWIDTH, TWTY_FIX32, kOne, kReadOnlyMask, kPageWidth, &kPageWidth[0]),
    Define(ICAP_PHYSICALHEIGHT, TWTY_FIX32, kOne, kReadOnlyMask, kPageHeight, &kPageHeight[0]),
    Define(ICAP_UNITS, TWTY_UINT16, kEnum, kSettableMask, kUnits, &kUnits[0]),
    Define(CAP_DEVICEONLINE, TWTY_BOOL, kOne, kReadOnlyMask, kTrueFalse, &kTrueFalse[0]),
    Define(CAP_AUTOFEED, TWTY_BOOL, kOne, kReadOnlyMask, kTrueFalse, &kTrueFalse[1]),
    Define(CAP_FEEDERLOADED, TWTY_BOOL, kOne, kReadOnlyMask, kFalseTrue, &kFalseTrue[0]),
    Define(ICAP_AUTOBRIGHT, TWTY_BOOL, kOne, kSettableMask, kTrueFalse, &kTrueFalse[1]),
    Define(ICAP_BRIGHTNESS, TWTY_FIX32, kRange, kSettableMask, kSignedLevels, &kLevelZero),
    Define(ICAP_CONTRAST, TWTY_FIX32, kRange, kSettableMask, kSignedLevels, &kLevelZero),
    Define(ICAP_HIGHLIGHT, TWTY_FIX32, kRange, kSettableMask, kByteLevels, &kLevelMiddle),
    Define(ICAP_ORIENTATION, TWTY_UINT16, kEnum, kSettableMask, kOrientations, &kOrientations[0]),
    Define(ICAP_SHADOW, TWTY_FIX32, kRange, kSettableMask, kByteLevels, &kLevelMiddle),
    Define(kBitDepthRecordId, TWTY_UINT16, kEnum, kSettableMask, kBitDepths, &kBitDepths[0]),
    Define(ICAP_PIXELTYPE, TWTY_UINT16, kEnum, kSettableMask, kPixelTypes, &kPixelTypes[0]),
    Define(ICAP_BITDEPTHREDUCTION, TWTY_UINT16, kEnum, kSettableMask, kBitDepthReductions, &kBitDepthReductions[0]),
    Define(ICAP_BITORDER, TWTY_UINT16, kEnum, kReadOnlyMask, kBitOrders, &kBitOrders[0]),
    Define(ICAP_THRESHOLD, TWTY_FIX32, kRange, kSettableMask, kByteLevels, &kLevelMiddle),
    Define(ICAP_HALFTONES, TWTY_STR32, kEnum, kSettableMask, kHalftones, &kHalftones[0]),
    Define(ICAP_FRAMES, TWTY_FRAME, kOne, kSettableMask, kFrames, &kFrames[0]),
    Define(ICAP_MAXFRAMES, TWTY_UINT16, kOne, kReadOnlyMask, kMaxFrames, &kMaxFrames[0]),
    Define(ICAP_XNATIVERESOLUTION, TWTY_FIX32, kOne, kReadOnlyMask, kNativeResolutions, &kNativeResolutions[0]),
    Define(ICAP_YNATIVERESOLUTION, TWTY_FIX32, kOne, kReadOnlyMask, kNativeResolutions, &kNativeResolutions[0]),
    Define(CAP_XFERCOUNT, TWTY_INT16, kOne, kSettableMask, kXferCounts, &kXferCounts[0]),
    Define(ICAP_IMAGEFILEFORMAT, TWTY_UINT16, kEnum, kSettableMask, kFileFormats, &kFileFormats[0]),
    Define(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, kOne, kSettableMask, kFalseTrue, &kFalseTrue[0]),
    Define(CAP_INDICATORS, TWTY_BOOL, kOne, kSettableMask, kTrueFalse, &kTrueFalse[0]),
    Define(CAP_UICONTROLLABLE, TWTY_BOOL, kOne, kReadOnlyMask, kTrueFalse, &kTrueFalse[0]),
    Define(ICAP_SUPPORTEDSIZES, TWTY_UINT16, kEnum, kSettableMask, kSupportedSizes, &kSupportedSizes[0]),
};

constexpr size_t kDefinitionCount = sizeof kDefinitions / sizeof kDefinitions[0];
static_assert(kDefinitionCount == 35, "35 capabilities are negotiated");
static_assert(kDefinitionCount <= kCapabilityRecordCount, "every capability has a record");
// Compares the counts only; that both lists name the same capabilities has to be kept by hand.
static_assert(sizeof kSupportedCaps / sizeof kSupportedCaps[0] == kDefinitionCount,
              "every record is listed as supported");

// Values are later copied and stepped through by ItemSize, so an array declared with the wrong
// element type would be read at the wrong offsets. For example, a float must fill exactly the 4
// bytes of a TWTY_FIX32.
constexpr bool StoredFormsMatchItemTypes() {
    for (const CapabilityDefinition& d : kDefinitions)
        if (d.storedItemBytes != ItemSize(d.itemType)) return false;
    return true;
}
static_assert(StoredFormsMatchItemTypes(), "stored values have the sizes of their item types");

// Setting a ranged value compares fixed-point bounds (set_current_value.cpp).
constexpr bool RangesAreFixedPointBoundsAndStep() {
    for (const CapabilityDefinition& d : kDefinitions)
        if (d.getContainer == TWON_RANGE && (d.itemType != TWTY_FIX32 || d.allowedCount != 3)) return false;
    return true;
}
static_assert(RangesAreFixedPointBoundsAndStep(), "a range is a fixed-point minimum, maximum and step");

// Must add up exactly what InitCapabilityStore places, so the two change together.
constexpr size_t ValueAreaBytesNeeded() {
    size_t bytes = 0;
    for (const CapabilityDefinition& d : kDefinitions) {
        bytes += d.allowedCount * d.storedItemBytes;
        // Two more items, one for the default and one for the current value: the two pixel flavors
        // take 2 * 2 + 2 * 2 = 8 bytes. The supported list has neither and takes 35 * 2 = 70.
        if (d.defaultValue != nullptr) bytes += 2 * d.storedItemBytes;
    }
    return bytes;
}
static_assert(ValueAreaBytesNeeded() <= kCapabilityValueAreaBytes, "the value area holds every value");

// Copies `bytes` from `source` to the next free place of the value area.
TW_UINT8* Place(TW_UINT8*& next, const void* source, size_t bytes) {
    // No bound is checked here; the static_assert on ValueAreaBytesNeeded is what keeps `next`
    // inside the area. Items are packed without padding, so the brightness range starts 190 bytes
    // in, which is no multiple of 4, and stored values are best read with memcpy.
    TW_UINT8* placed = next;
    memcpy(placed, source, bytes);
    next += bytes;
    return placed;
}

}  // namespace

void InitCapabilityStore(CapabilityStore& store) {
    memset(store.valueArea, 0, sizeof store.valueArea);
    // Records past the last definition keep the id 0, which FindCapabilityRecord treats as unused.
    memset(store.records, 0, sizeof store.records);
    TW_UINT8* next = store.valueArea;
    for (size_t i = 0; i < kDefinitionCount; ++i) {
        const CapabilityDefinition& d = kDefinitions[i];
        CapabilityRecord& record = store.records[i];
        record.capId = d.capId;
        record.itemType = d.itemType;
        record.getContainer = d.getContainer;
        record.valueContainer = d.valueContainer;
        record.supportMask = d.supportMask;
        record.allowedCount = d.allowedCount;
        record.allowedValues = Place(next, d.allowed, d.allowedCount * d.storedItemBytes);
        if (d.defaultValue == nullptr) {
            record.defaultCount = record.currentCount = d.allowedCount;
            // All three pointers share one copy. This suits a read-only record only: setting a
            // current value here would overwrite the allowed list and the default as well.
            record.defaultValues = record.currentValues = record.allowedValues;
        } else {
            record.defaultCount = record.currentCount = 1;
            // The default and the current value get separate places, so that a later MSG_SET
            // changes only the current one and MSG_RESET still has the default to copy back.
            record.defaultValues = Place(next, d.defaultValue, d.storedItemBytes);
            record.currentValues = Place(next, d.defaultValue, d.storedItemBytes);
        }
    }
}

// With every id 0, each lookup fails and requests are answered as unsupported until
// InitCapabilityStore runs again. The value area keeps its bytes, but no record points to them any
// more.
void ClearCapabilityStore(CapabilityStore& store) { memset(store.records, 0, sizeof store.records); }
