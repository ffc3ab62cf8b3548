// Readable names of TWAIN codes for reports; unknown values come out in hex.
#pragma once

#include <string>

#include "records/twain_types.h"

std::string ReturnCodeName(TW_UINT16 code);
std::string ConditionCodeName(TW_UINT16 code);
std::string GroupName(TW_UINT32 group);
std::string DataTypeName(TW_UINT16 dat);
std::string MessageName(TW_UINT16 msg);
std::string CapabilityName(TW_UINT16 cap);
std::string ItemTypeName(TW_UINT16 itemType);
std::string ContainerName(TW_UINT16 container);
