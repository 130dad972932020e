#pragma once

// Committed private pages of a process, summed over its address space: under Wine the process
// memory counters are no measure (they jump at unrelated calls and miss heap growth).

#include <cstdint>
#include <windows.h>

inline double PrivateMegabytes(HANDLE process = GetCurrentProcess()) {
    uint64_t bytes = 0;
    MEMORY_BASIC_INFORMATION region = {};
    for (uintptr_t at = 0; VirtualQueryEx(process, reinterpret_cast<void*>(at), &region,
                                          sizeof(region)) == sizeof(region);) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            bytes += region.RegionSize;
        const uintptr_t next = reinterpret_cast<uintptr_t>(region.BaseAddress) + region.RegionSize;
        if (next <= at)
            break;
        at = next;
    }
    return bytes / (1024.0 * 1024.0);
}
