/*
 * Fills a MemoryStatus from sysinfo for physical memory and swap, and from the address-space limit
 * and the process's peak resident size for the virtual figures. A failed sysinfo returns all
 * zeros, and a failed getrusage counts nothing as used.
 */
#include "platform/MemoryStatus.h"

#include <sys/resource.h>
#include <sys/sysinfo.h>

namespace platform {

namespace {

// The process's address space: its limit when it has one, else what a
// 64-bit user space can address.
constexpr uint64_t kUserAddressSpace = uint64_t(1) << 47;

uint64_t addressSpaceLimit()
{
    rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        return static_cast<uint64_t>(limit.rlim_cur);
    }
    return kUserAddressSpace;
}

} // namespace

MemoryStatus globalMemoryStatus()
{
    MemoryStatus status;
    struct sysinfo info { };
    if (sysinfo(&info) != 0) {
        return status;
    }
    // sysinfo counts in units of mem_unit bytes; a zero unit is taken as 1 so the products stay
    // meaningful.
    const uint64_t unit = info.mem_unit != 0 ? info.mem_unit : 1;
    status.totalPhysical = info.totalram * unit;
    status.availablePhysical = (info.freeram + info.bufferram) * unit;
    status.totalPageFile = info.totalswap * unit;
    status.availablePageFile = info.freeswap * unit;
    status.totalVirtual = addressSpaceLimit();
    rusage usage {};
    // ru_maxrss is the peak resident size in kilobytes, so "used" is a high-water mark rather than
    // the current figure.
    const uint64_t used
        = getrusage(RUSAGE_SELF, &usage) == 0 ? static_cast<uint64_t>(usage.ru_maxrss) * 1024 : 0;
    // Clamped at zero instead of wrapping when the peak exceeds the limit.
    status.availableVirtual = status.totalVirtual > used ? status.totalVirtual - used : 0;
    return status;
}

} // namespace platform
