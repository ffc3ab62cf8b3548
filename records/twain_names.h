// The protocol's names of its codes, for logs and reports: one table of
// each, shared by the data source's log and the TWAIN application tool.
// Each gives the constant's name, or null for a value it does not know.
#pragma once

#include "twain_types.h"

const char* NameOfReturnCode(TW_UINT16 code);
const char* NameOfCondition(TW_UINT16 code);
const char* NameOfGroup(TW_UINT32 group);
const char* NameOfDataType(TW_UINT16 dat);
const char* NameOfMessage(TW_UINT16 msg);
const char* NameOfCapability(TW_UINT16 cap);
const char* NameOfItemType(TW_UINT16 itemType);
const char* NameOfContainer(TW_UINT16 container);
