// The machine's memory as the original platform reported it: physical
// memory, the process's address space and the page file (swap here).
#pragma once

#include <cstdint>

namespace platform {

struct MemoryStatus {
    uint64_t totalPhysical = 0;
    uint64_t availablePhysical = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
    uint64_t totalPageFile = 0;
    uint64_t availablePageFile = 0;
};

// Zeros where the system does not say.
MemoryStatus globalMemoryStatus();

} // namespace platform
