#include "capability_store.h"

void InitCapabilityStore(CapabilityStore& store) { store.placeholder = 0; }
void ClearCapabilityStore(CapabilityStore& store) { store.placeholder = 0; }
