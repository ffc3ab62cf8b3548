#include "triplet_log.h"

#include <cstdio>

#include "framework/diag_log.h"
#include "records/twain_names.h"

namespace {

// The constant's name, or its number for one the protocol's tables do not know.
const char* Named(const char* name, TW_UINT32 value, char (&number)[16]) {
    if (name != nullptr) return name;
    snprintf(number, sizeof number, "0x%04lx", static_cast<unsigned long>(value));
    return number;
}

}  // namespace

void LogTriplet(const Triplet& triplet, TW_UINT16 returnCode, TW_UINT16 conditionCode) {
    char group[16];
    char data[16];
    char message[16];
    DIAG_LOG("triplet %s %s %s: TWRC %u, TWCC %u", Named(NameOfGroup(triplet.DG), triplet.DG, group),
             Named(NameOfDataType(triplet.DAT), triplet.DAT, data),
             Named(NameOfMessage(triplet.MSG), triplet.MSG, message), static_cast<unsigned>(returnCode),
             static_cast<unsigned>(conditionCode));
}

void LogNotification(TW_UINT16 message, const char* route, int result) {
    char number[16];
    DIAG_LOG("notify %s through %s: %s", Named(NameOfMessage(message), message, number), route,
             result == 0 ? "sent" : "not sent");
}
