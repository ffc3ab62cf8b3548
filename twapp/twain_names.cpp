/*
 * Turns numeric TWAIN codes into the spelling of their constants. Every public function passes its
 * code to one shared search, together with the table for that kind of code, and gets back either
 * the constant's name or the number in hex. The kinds need separate tables because their numbers
 * overlap: 1 is TWRC_FAILURE as a return code but TWCC_BUMMER as a condition code. The tables are
 * constant and nothing else is shared, so calls may come in any order.
 */
#include "twain_names.h"

#include <cstdio>

namespace {

// `text` points at a string literal, so an entry owns nothing and copying it is cheap.
struct Name {
    TW_UINT32 value;
    const char* text;
};

// `#constant` takes the argument as it is spelled, before macro expansion, while the value beside
// it does expand. Passing a constant through a second macro would put its number in the text
// instead of its name.
#define NAME(constant) {constant, #constant}

// N is deduced from the table, so a new row needs no count kept in step.
template <size_t N>
std::string Lookup(const Name (&table)[N], TW_UINT32 value) {
    // The first match wins: of two rows with equal values, the later one would not be reported.
    for (const Name& entry : table)
        if (entry.value == value) return entry.text;
    // The longest result is "0x", eight digits and the terminator: 11 bytes.
    char hex[16];
    // The cast matches %lX whatever type lies behind TW_UINT32. Four digits are a minimum: 5 gives
    // "0x0005", 0x12345 gives "0x12345".
    snprintf(hex, sizeof hex, "0x%04lX", static_cast<unsigned long>(value));
    return hex;
}

const Name kReturnCodes[] = {
    NAME(TWRC_SUCCESS), NAME(TWRC_FAILURE), NAME(TWRC_CHECKSTATUS), NAME(TWRC_CANCEL),
    NAME(TWRC_DSEVENT), NAME(TWRC_NOTDSEVENT), NAME(TWRC_XFERDONE), NAME(TWRC_ENDOFLIST),
};

const Name kConditionCodes[] = {
    NAME(TWCC_SUCCESS),     NAME(TWCC_BUMMER),         NAME(TWCC_LOWMEMORY),      NAME(TWCC_NODS),
    NAME(TWCC_MAXCONNECTIONS), NAME(TWCC_OPERATIONERROR), NAME(TWCC_BADCAP),      NAME(TWCC_BADPROTOCOL),
    NAME(TWCC_BADVALUE),    NAME(TWCC_SEQERROR),       NAME(TWCC_BADDEST),        NAME(TWCC_CAPUNSUPPORTED),
    NAME(TWCC_CAPBADOPERATION), NAME(TWCC_CAPSEQERROR),
};

const Name kGroups[] = {NAME(DG_CONTROL), NAME(DG_IMAGE), NAME(DG_AUDIO)};

const Name kDataTypes[] = {
    NAME(DAT_NULL),          NAME(DAT_CAPABILITY),      NAME(DAT_EVENT),          NAME(DAT_IDENTITY),
    NAME(DAT_PARENT),        NAME(DAT_PENDINGXFERS),    NAME(DAT_SETUPMEMXFER),   NAME(DAT_SETUPFILEXFER),
    NAME(DAT_STATUS),        NAME(DAT_USERINTERFACE),   NAME(DAT_XFERGROUP),      NAME(DAT_IMAGEINFO),
    NAME(DAT_IMAGELAYOUT),   NAME(DAT_IMAGEMEMXFER),    NAME(DAT_IMAGENATIVEXFER), NAME(DAT_IMAGEFILEXFER),
    NAME(DAT_CIECOLOR),      NAME(DAT_GRAYRESPONSE),    NAME(DAT_RGBRESPONSE),    NAME(DAT_JPEGCOMPRESSION),
    NAME(DAT_PALETTE8),      NAME(DAT_CALLBACK),        NAME(DAT_ENTRYPOINT),
};

const Name kMessages[] = {
    NAME(MSG_NULL),       NAME(MSG_GET),        NAME(MSG_GETCURRENT),  NAME(MSG_GETDEFAULT),
    NAME(MSG_GETFIRST),   NAME(MSG_GETNEXT),    NAME(MSG_SET),         NAME(MSG_RESET),
    NAME(MSG_QUERYSUPPORT), NAME(MSG_XFERREADY), NAME(MSG_CLOSEDSREQ), NAME(MSG_OPENDSM),
    NAME(MSG_CLOSEDSM),   NAME(MSG_OPENDS),     NAME(MSG_CLOSEDS),     NAME(MSG_USERSELECT),
    NAME(MSG_DISABLEDS),  NAME(MSG_ENABLEDS),   NAME(MSG_ENABLEDSUIONLY), NAME(MSG_PROCESSEVENT),
    NAME(MSG_ENDXFER),    NAME(MSG_CLOSEDSOK),  NAME(MSG_REGISTER_CALLBACK),
};

// A capability without a row is still reported, in hex; adding its NAME row is all it takes to
// name it.
const Name kCapabilities[] = {
    NAME(CAP_XFERCOUNT),          NAME(ICAP_COMPRESSION),      NAME(ICAP_PIXELTYPE),
    NAME(ICAP_UNITS),             NAME(ICAP_XFERMECH),         NAME(CAP_FEEDERLOADED),
    NAME(CAP_SUPPORTEDCAPS),      NAME(CAP_AUTOFEED),          NAME(CAP_INDICATORS),
    NAME(CAP_UICONTROLLABLE),     NAME(CAP_DEVICEONLINE),      NAME(ICAP_AUTOBRIGHT),
    NAME(ICAP_BRIGHTNESS),        NAME(ICAP_CONTRAST),         NAME(ICAP_HALFTONES),
    NAME(ICAP_HIGHLIGHT),         NAME(ICAP_IMAGEFILEFORMAT),  NAME(ICAP_ORIENTATION),
    NAME(ICAP_PHYSICALWIDTH),     NAME(ICAP_PHYSICALHEIGHT),   NAME(ICAP_SHADOW),
    NAME(ICAP_FRAMES),            NAME(ICAP_XNATIVERESOLUTION), NAME(ICAP_YNATIVERESOLUTION),
    NAME(ICAP_XRESOLUTION),       NAME(ICAP_YRESOLUTION),      NAME(ICAP_MAXFRAMES),
    NAME(ICAP_BITORDER),          NAME(ICAP_PIXELFLAVOR),      NAME(ICAP_PLANARCHUNKY),
    NAME(ICAP_SUPPORTEDSIZES),    NAME(ICAP_THRESHOLD),        NAME(ICAP_BITDEPTH),
    NAME(ICAP_BITDEPTHREDUCTION), NAME(ICAP_UNDEFINEDIMAGESIZE), NAME(ICAP_MINIMUMHEIGHT),
    NAME(ICAP_MINIMUMWIDTH),
};

const Name kItemTypes[] = {
    NAME(TWTY_INT8),   NAME(TWTY_INT16),  NAME(TWTY_INT32),  NAME(TWTY_UINT8),  NAME(TWTY_UINT16),
    NAME(TWTY_UINT32), NAME(TWTY_BOOL),   NAME(TWTY_FIX32),  NAME(TWTY_FRAME),  NAME(TWTY_STR32),
    NAME(TWTY_STR64),  NAME(TWTY_STR128), NAME(TWTY_STR255),
};

const Name kContainers[] = {NAME(TWON_ARRAY), NAME(TWON_ENUMERATION), NAME(TWON_ONEVALUE), NAME(TWON_RANGE)};

#undef NAME

}  // namespace

std::string ReturnCodeName(TW_UINT16 code) { return Lookup(kReturnCodes, code); }
std::string ConditionCodeName(TW_UINT16 code) { return Lookup(kConditionCodes, code); }
// Groups are bit flags but are compared whole, so DG_CONTROL and DG_IMAGE combined (1 | 2) come
// out as "0x0003".
std::string GroupName(TW_UINT32 group) { return Lookup(kGroups, group); }
std::string DataTypeName(TW_UINT16 dat) { return Lookup(kDataTypes, dat); }
std::string MessageName(TW_UINT16 msg) { return Lookup(kMessages, msg); }
std::string CapabilityName(TW_UINT16 cap) { return Lookup(kCapabilities, cap); }
std::string ItemTypeName(TW_UINT16 itemType) { return Lookup(kItemTypes, itemType); }
std::string ContainerName(TW_UINT16 container) { return Lookup(kContainers, container); }
