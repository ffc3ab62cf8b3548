#include "cache_size.h"

#ifdef _WIN32
#include <windows.h>

#include <vector>
#else
#include <unistd.h>

#include <initializer_list>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif
#endif

namespace {

#ifdef _WIN32

// The cache of one instance at each level, as the system lists it per group of processors.
size_t ReportedCacheBytes() {
    DWORD length = 0;
    if (GetLogicalProcessorInformation(nullptr, &length) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return 0;
    std::vector<SYSTEM_LOGICAL_PROCESSOR_INFORMATION> entries(length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION) + 1);
    length = static_cast<DWORD>(entries.size() * sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION));
    if (!GetLogicalProcessorInformation(entries.data(), &length)) return 0;
    size_t largest = 0;
    for (size_t i = 0; i < length / sizeof(SYSTEM_LOGICAL_PROCESSOR_INFORMATION); ++i) {
        const SYSTEM_LOGICAL_PROCESSOR_INFORMATION& entry = entries[i];
        if (entry.Relationship != RelationCache || entry.Cache.Type == CacheInstruction) continue;
        if (entry.Cache.Size > largest) largest = entry.Cache.Size;
    }
    return largest;
}

#else

#if defined(__i386__) || defined(__x86_64__)
// The deterministic cache parameters (leaf 4, or 0x8000001D on AMD): the
// legacy AMD leaf 0x80000006, which sysconf reads there, can report the
// cache of a whole package many times over on a virtual machine.
size_t CpuidCacheBytes() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &eax, &ebx, &ecx, &edx)) return 0;
    const bool amd = ebx == signature_AMD_ebx && edx == signature_AMD_edx && ecx == signature_AMD_ecx;
    unsigned leaf = 4;
    if (amd) {
        if (unsigned(__get_cpuid_max(0x80000000u, nullptr)) < 0x8000001Du) return 0;
        leaf = 0x8000001Du;
    } else if (eax < 4) {
        return 0;
    }
    size_t largest = 0;
    for (unsigned index = 0; index < 16; ++index) {
        if (!__get_cpuid_count(leaf, index, &eax, &ebx, &ecx, &edx)) break;
        const unsigned type = eax & 31u;  // 0 ends the list, 2 is an instruction cache
        if (type == 0) break;
        if (type == 2) continue;
        const size_t bytes = size_t((ebx >> 22) + 1) * (((ebx >> 12) & 0x3FFu) + 1) * ((ebx & 0xFFFu) + 1) * (size_t(ecx) + 1);
        if (bytes > largest) largest = bytes;
    }
    return largest;
}
#endif

size_t ReportedCacheBytes() {
#if defined(__i386__) || defined(__x86_64__)
    if (const size_t bytes = CpuidCacheBytes()) return bytes;
#endif
    for (const int name : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        const long bytes = sysconf(name);
        if (bytes > 0) return static_cast<size_t>(bytes);
    }
    return 0;
}

#endif

}  // namespace

size_t LargestDataCacheBytes() {
    static const size_t bytes = ReportedCacheBytes();
    return bytes;
}
