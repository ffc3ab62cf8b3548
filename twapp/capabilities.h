// Capability negotiation from the application's side: containers are movable
// global-memory blocks; those the source hands back belong to the application.
#pragma once

#include <string>
#include <vector>

#include "dsm_session.h"

// A capability reply, its items already in readable form.
struct CapabilityReply {
    TW_UINT16 container = 0;
    TW_UINT16 itemType = 0;
    std::vector<std::string> items;  // a range: minimum, maximum, step, default, current
    TW_UINT32 currentIndex = 0;      // enumerations only
    TW_UINT32 defaultIndex = 0;
};

// DG_CONTROL / DAT_CAPABILITY / MSG_SET with a one-value container; `value`
// is the item's bit pattern (a FIX32 as Whole | Frac << 16).
bool SetOneValue(DsmSession& session, TW_UINT16 cap, TW_UINT16 itemType, TW_UINT32 value);
// MSG_GET, MSG_GETCURRENT or MSG_GETDEFAULT; false when the source refused or
// the reply cannot be read (a failure the session records).
bool GetCapability(DsmSession& session, TW_UINT16 cap, TW_UINT16 msg, CapabilityReply& reply);
// Reads a container block; false for a kind or size that does not add up.
bool DecodeContainer(TW_UINT16 conType, const void* block, size_t blockSize, CapabilityReply& reply);
// The current item of a one-value or enumeration reply as a number.
bool CurrentNumber(const CapabilityReply& reply, long& value);
// "TWON_ENUMERATION TWTY_UINT16 current 0 default 0 of [0, 1, 2]".
std::string FormatReply(const CapabilityReply& reply);
