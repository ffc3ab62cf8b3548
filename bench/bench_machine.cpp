/*
 * Queries Windows for the processor count and memory, and CPUID for the processor's name, to print
 * the line that heads the results.
 */
#include "bench_machine.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include "frames/cache_size.h"

int Processors() {
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    return static_cast<int>(system.dwNumberOfProcessors);
}

void PrintMachine(int runs) {
    SYSTEM_INFO system = {};
    GetNativeSystemInfo(&system);
    MEMORYSTATUSEX memory = {};
    // GlobalMemoryStatusEx fails unless the structure's size is set first.
    memory.dwLength = sizeof memory;
    GlobalMemoryStatusEx(&memory);
    char brand[49] = "unknown processor";
#if defined(__i386__) || defined(__x86_64__)
    unsigned words[12] = {};
    // Leaf 0x80000000 returns the highest extended leaf; the name needs 0x80000002 to 0x80000004,
    // otherwise the default text stays.
    if (__get_cpuid(0x80000000u, &words[0], &words[1], &words[2], &words[3]) && words[0] >= 0x80000004u) {
        for (unsigned leaf = 0; leaf < 3; ++leaf)
            __get_cpuid(0x80000002u + leaf, &words[4 * leaf], &words[4 * leaf + 1], &words[4 * leaf + 2],
                        &words[4 * leaf + 3]);
        // Three leaves of four 4-byte registers make 48 characters; the 49th byte guarantees the
        // terminator.
        memcpy(brand, words, 48);
        brand[48] = '\0';
    }
#endif
    printf("source bench: %s, %lu processors, %.1f GiB memory, largest data cache %.1f MiB; %d run%s per figure, "
           "medians\n",
           brand, static_cast<unsigned long>(system.dwNumberOfProcessors),
           static_cast<double>(memory.ullTotalPhys) / (1024.0 * 1024.0 * 1024.0),
           static_cast<double>(LargestDataCacheBytes()) / (1024.0 * 1024.0), runs, runs == 1 ? "" : "s");
}
