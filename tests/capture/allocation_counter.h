// Counts the heap allocations that a loaded module makes itself, by routing
// the allocation functions it imports through counting forwarders. Calls the
// system makes on the module's behalf (inside GDI, inside the C runtime) are
// not the module's and are not counted.
#pragma once

#include <windows.h>

#include <string>

class AllocationCounter {
public:
    AllocationCounter();
    // Puts the imports of every hooked module back.
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    // Routes the module's malloc, calloc, realloc, _strdup, _aligned_malloc,
    // GlobalAlloc, GlobalReAlloc, LocalAlloc and HeapAlloc imports through the
    // counter; false when the module imports none of them.
    bool Hook(HMODULE module);

    // Allocations counted since the last Reset.
    long Count() const;
    // How many of them came from another thread than the one that made the counter.
    long CountOffThread() const;
    // The imports the first few counted calls went through, for a failure message.
    std::string FirstCalls() const;
    void Reset();
};
