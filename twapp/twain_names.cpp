#include "twain_names.h"

#include <cstdio>

#include "records/twain_names.h"

namespace {

std::string Named(const char* name, TW_UINT32 value) {
    if (name != nullptr) return name;
    char hex[16];
    snprintf(hex, sizeof hex, "0x%04lX", static_cast<unsigned long>(value));
    return hex;
}

}  // namespace

std::string ReturnCodeName(TW_UINT16 code) { return Named(NameOfReturnCode(code), code); }
std::string ConditionCodeName(TW_UINT16 code) { return Named(NameOfCondition(code), code); }
std::string GroupName(TW_UINT32 group) { return Named(NameOfGroup(group), group); }
std::string DataTypeName(TW_UINT16 dat) { return Named(NameOfDataType(dat), dat); }
std::string MessageName(TW_UINT16 msg) { return Named(NameOfMessage(msg), msg); }
std::string CapabilityName(TW_UINT16 cap) { return Named(NameOfCapability(cap), cap); }
std::string ItemTypeName(TW_UINT16 itemType) { return Named(NameOfItemType(itemType), itemType); }
std::string ContainerName(TW_UINT16 container) { return Named(NameOfContainer(container), container); }
