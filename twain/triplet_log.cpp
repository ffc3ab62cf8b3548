/*
 * Turns triplets and notifications into lines of the diagnostic log. Both log functions look the
 * codes up in constant tables and fall back to hexadecimal text for a value without an entry. That
 * text goes into a buffer the caller supplies, so the lookups allocate nothing and keep no state.
 */
#include "triplet_log.h"

#include <cstdio>

#include "framework/diag_log.h"

namespace {

struct Name {
    TW_UINT16 value;
    const char* text;
};

// The # operator takes the argument as written, so NAME(MSG_GET) becomes {MSG_GET, "MSG_GET"} and
// the text cannot drift from the constant.
#define NAME(constant) {constant, #constant}
constexpr Name kDataNames[] = {
    NAME(DAT_NULL),          NAME(DAT_CAPABILITY),     NAME(DAT_EVENT),          NAME(DAT_IDENTITY),
    NAME(DAT_PARENT),        NAME(DAT_PENDINGXFERS),   NAME(DAT_SETUPMEMXFER),   NAME(DAT_SETUPFILEXFER),
    NAME(DAT_STATUS),        NAME(DAT_USERINTERFACE),  NAME(DAT_XFERGROUP),      NAME(DAT_CALLBACK),
    NAME(DAT_ENTRYPOINT),    NAME(DAT_IMAGEINFO),      NAME(DAT_IMAGELAYOUT),    NAME(DAT_IMAGEMEMXFER),
    NAME(DAT_IMAGENATIVEXFER), NAME(DAT_IMAGEFILEXFER), NAME(DAT_CIECOLOR),      NAME(DAT_GRAYRESPONSE),
    NAME(DAT_RGBRESPONSE),   NAME(DAT_JPEGCOMPRESSION), NAME(DAT_PALETTE8),
};
// Kept apart from the data names because the values overlap: 0x0002 is DAT_EVENT there and
// MSG_GETCURRENT here.
constexpr Name kMessageNames[] = {
    NAME(MSG_NULL),        NAME(MSG_GET),         NAME(MSG_GETCURRENT),   NAME(MSG_GETDEFAULT),
    NAME(MSG_GETFIRST),    NAME(MSG_GETNEXT),     NAME(MSG_SET),          NAME(MSG_RESET),
    NAME(MSG_QUERYSUPPORT), NAME(MSG_XFERREADY),  NAME(MSG_CLOSEDSREQ),   NAME(MSG_CLOSEDSOK),
    NAME(MSG_OPENDSM),     NAME(MSG_CLOSEDSM),    NAME(MSG_OPENDS),       NAME(MSG_CLOSEDS),
    NAME(MSG_USERSELECT),  NAME(MSG_DISABLEDS),   NAME(MSG_ENABLEDS),     NAME(MSG_ENABLEDSUIONLY),
    NAME(MSG_PROCESSEVENT), NAME(MSG_ENDXFER),    NAME(MSG_REGISTER_CALLBACK),
};
#undef NAME

// The constant's name, or its number for one the source does not know.
template <size_t N>
const char* NameOf(const Name (&names)[N], TW_UINT16 value, char (&number)[8]) {
    for (const Name& name : names)
        if (name.value == value) return name.text;
    // A 16-bit value needs at most six characters and the terminator, as in "0x0405", so eight
    // bytes hold it. The result may point into this buffer, which must outlive its use.
    snprintf(number, sizeof number, "0x%04x", value);
    return number;
}

const char* GroupName(TW_UINT32 group, char (&number)[16]) {
    // Compares whole values, not bits: DG_CONTROL and DG_IMAGE together print as "0x3".
    if (group == DG_CONTROL) return "DG_CONTROL";
    if (group == DG_IMAGE) return "DG_IMAGE";
    snprintf(number, sizeof number, "0x%lx", static_cast<unsigned long>(group));
    return number;
}

}  // namespace

void LogTriplet(const Triplet& triplet, TW_UINT16 returnCode, TW_UINT16 conditionCode) {
    char group[16];
    // Each name gets its own buffer because all are formatted before the line is written; a shared
    // one would show the last number twice.
    char data[8];
    char message[8];
    DIAG_LOG("triplet %s %s %s: TWRC %u, TWCC %u", GroupName(triplet.DG, group),
             NameOf(kDataNames, triplet.DAT, data), NameOf(kMessageNames, triplet.MSG, message),
             static_cast<unsigned>(returnCode), static_cast<unsigned>(conditionCode));
}

void LogNotification(TW_UINT16 message, const char* route, int result) {
    char number[8];
    DIAG_LOG("notify %s through %s: %s", NameOf(kMessageNames, message, number), route,
             result == 0 ? "sent" : "not sent");
}
