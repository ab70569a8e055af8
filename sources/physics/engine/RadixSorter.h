// RadixSorter: ranks of 32-bit float keys in ascending order, by a radix
// sort of their bit patterns, least significant byte first. It keeps the
// last order: keys that barely moved since the last call are already in it,
// and a single checking pass returns them.
#pragma once

#include <cstdint>
#include <vector>

namespace Phisics {

class RadixSorter {
public:
    explicit RadixSorter(int32_t initialCapacity = 5000);

    // The indices of the keys in ascending order; null keys or n 0 change nothing.
    const uint32_t* sort(const float* keys, uint32_t n);
    const uint32_t* getRanks() const { return ranks.data(); }

    // The highest bit flags the stored ranks as not valid.
    uint32_t currentSize;
    int32_t capacity;
    std::vector<uint32_t> ranks;
    std::vector<uint32_t> spareRanks;
    int32_t totalCalls = 0;
    int32_t earlyExits = 0;

private:
    static constexpr uint32_t kRanksNotValid = 0x80000000u;
    bool ranksValid() const { return (currentSize & kRanksNotValid) == 0; }
};

} // namespace Phisics
