// The capability table with its allowed, default and current values.
#pragma once

struct CapabilityStore {
    int placeholder;
};

void InitCapabilityStore(CapabilityStore& store);
void ClearCapabilityStore(CapabilityStore& store);
