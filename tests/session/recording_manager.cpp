/*
 * Stores the notifications sent to DSM_Entry in a fixed array and answers each with success, so
 * that a test can copy them out through RecordedNotifications and start again with
 * ClearNotifications.
 */
#include "recording_manager.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr int kCapacity = 256;
ManagerNotification g_calls[kCapacity];
volatile LONG g_count = 0;

}  // namespace

extern "C" TW_UINT16 __stdcall DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 dg, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF data) {
    // The atomic increment gives each caller its own slot. The counter keeps rising past
    // kCapacity, so the 257th call gets slot 256 and is answered without being stored.
    const LONG slot = InterlockedIncrement(&g_count) - 1;
    if (slot >= kCapacity) return TWRC_SUCCESS;
    ManagerNotification& call = g_calls[slot];
    memset(&call, 0, sizeof call);
    if (origin != nullptr) {
        call.originId = origin->Id;
        // Copies 33 of the 34 bytes; the memset above leaves the last one as terminator.
        memcpy(call.originProduct, origin->ProductName, sizeof call.originProduct - 1);
    }
    if (destination != nullptr) {
        call.destinationId = destination->Id;
        memcpy(call.destinationProduct, destination->ProductName, sizeof call.destinationProduct - 1);
    }
    call.dg = dg;
    call.dat = dat;
    call.msg = msg;
    call.dataIsNull = data == nullptr;
    return TWRC_SUCCESS;
}

extern "C" int __stdcall RecordedNotifications(ManagerNotification* calls, int capacity) {
    // g_count may exceed the array, so it is capped before it is used or returned.
    int count = static_cast<int>(g_count);
    if (count > kCapacity) count = kCapacity;
    for (int i = 0; i < count && i < capacity; ++i) calls[i] = g_calls[i];
    return count;
}

extern "C" void __stdcall ClearNotifications() { InterlockedExchange(&g_count, 0); }
