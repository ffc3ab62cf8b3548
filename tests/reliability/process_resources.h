// What a process holds of the system: handles, GDI and user objects,
// threads and private memory, as a long run compares them. Where the
// platform reports a count as 0 (wine does for handles, user objects and
// private memory), it is found another way; wine's GDI count stays 0.
#pragma once

#include <string>

struct ProcessResources {
    unsigned long handles = 0;
    unsigned long gdiObjects = 0;
    unsigned long userObjects = 0;
    unsigned long threads = 0;
    unsigned long long privateBytes = 0;
};

ProcessResources CurrentProcessResources();
// "handles 120, GDI 14, user 31, threads 5, private 20480 KB".
std::string Describe(const ProcessResources& resources);
