// The size of the largest data cache the processor reports, which decides
// whether a large copy should keep its destination in the caches or write
// around them.
#pragma once

#include <cstddef>

// In bytes, read once; 0 where the processor or system reports none.
size_t LargestDataCacheBytes();
