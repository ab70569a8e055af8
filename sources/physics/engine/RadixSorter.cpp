/*
 * Sorts float keys into an index order by a radix sort over their bit patterns, least significant
 * byte first, and reuses the previous call's order. One pass over the keys fills all four byte
 * histograms and checks whether the keys are already ascending in the stored order; if so, it
 * returns at once. Otherwise up to three low-byte passes scatter indices between ranks and
 * spareRanks, skipping any byte that every key shares. A last pass on the top byte places negative
 * keys first, in reversed order. The high bit of currentSize marks ranks as not matching the
 * current keys.
 */
#include "physics/engine/RadixSorter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>

namespace Phisics {

namespace {

// The raw bit pattern is copied out with memcpy rather than read through a pointer of another
// type.
uint32_t keyBits(float key)
{
    uint32_t bits;
    std::memcpy(&bits, &key, sizeof bits);
    return bits;
}

uint32_t byteOf(uint32_t bits, int pass)
{
    return (bits >> (8 * pass)) & 0xFFu;
}

} // namespace

RadixSorter::RadixSorter(int32_t initialCapacity)
    : currentSize(kRanksNotValid)
    , capacity(std::max(initialCapacity, 1))
    , ranks(static_cast<size_t>(capacity))
    , spareRanks(static_cast<size_t>(capacity))
{
}

const uint32_t* RadixSorter::sort(const float* keys, uint32_t n)
{
    if (keys == nullptr || n == 0) {
        return ranks.data();
    }
    ++totalCalls;
    // A different count makes the stored order invalid. Storage grows to at least double its size,
    // so capacity 5000 and n 6000 give 10000, and both arrays are zeroed.
    if (n != (currentSize & ~kRanksNotValid)) {
        if (n > static_cast<uint32_t>(capacity)) {
            capacity = static_cast<int32_t>(std::max<uint64_t>(n, 2ull * static_cast<uint64_t>(capacity)));
            ranks.assign(static_cast<size_t>(capacity), 0);
            spareRanks.assign(static_cast<size_t>(capacity), 0);
        }
        currentSize = n | kRanksNotValid;
    }

    // Four byte histograms, and on the way whether the keys are in order
    // already (in index order, or in the stored order).
    std::array<std::array<uint32_t, 256>, 4> counts {};
    bool sorted = true;
    const bool valid = ranksValid();
    // With valid ranks, keys are read in the stored order, so an order that still holds from the
    // last call exits after this single pass; otherwise index order is checked.
    float previous = keys[valid ? ranks[0] : 0];
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t bits = keyBits(keys[i]);
        for (int pass = 0; pass < 4; ++pass) {
            ++counts[static_cast<size_t>(pass)][byteOf(bits, pass)];
        }
        const float key = keys[valid ? ranks[i] : i];
        if (key < previous) {
            sorted = false;
        }
        previous = key;
    }
    if (sorted) {
        ++earlyExits;
        if (!valid) {
            std::iota(ranks.begin(), ranks.begin() + n, 0u);
            currentSize &= ~kRanksNotValid;
        }
        return ranks.data();
    }

    const uint32_t firstBits = keyBits(keys[0]);
    for (int pass = 0; pass < 3; ++pass) {
        const auto& count = counts[static_cast<size_t>(pass)];
        // When every key has the same byte in this pass (the first key's bucket holds all n), the
        // pass would not change the order and is skipped.
        if (count[byteOf(firstBits, pass)] == n) {
            continue;
        }
        std::array<uint32_t, 256> offset;
        offset[0] = 0;
        for (size_t b = 1; b < 256; ++b) {
            offset[b] = offset[b - 1] + count[b - 1];
        }
        for (uint32_t i = 0; i < n; ++i) {
            // The first pass that runs reads indices in index order or in the previous call's
            // order. After it, ranks is valid and holds the order so far, which each stable pass
            // refines.
            const uint32_t index = ranksValid() ? ranks[i] : i;
            spareRanks[offset[byteOf(keyBits(keys[index]), pass)]++] = index;
        }
        std::swap(ranks, spareRanks);
        currentSize &= ~kRanksNotValid;
    }

    // Sign and high exponent: negative keys first, their buckets in
    // descending order and each filled from its end, which turns the
    // ascending bit patterns of negative numbers into ascending values.
    const auto& count = counts[3];
    uint32_t negatives = 0;
    for (size_t b = 128; b < 256; ++b) {
        negatives += count[b];
    }
    const uint32_t firstByte = byteOf(firstBits, 3);
    // All keys share the top byte. If that byte is negative, the lower passes sorted bit patterns
    // ascending, which means descending values, so the order is reversed.
    if (count[firstByte] == n) {
        if (firstByte >= 128) {
            if (!ranksValid()) {
                std::iota(ranks.begin(), ranks.begin() + n, 0u);
                currentSize &= ~kRanksNotValid;
            }
            std::reverse(ranks.begin(), ranks.begin() + n);
        }
        return ranks.data();
    }
    std::array<uint32_t, 256> offset;
    // Non-negative buckets 0..127 follow all the negatives in ascending order. Negative buckets
    // are laid out from 255 down, so the most negative block comes first: count[255] 2 and
    // count[254] 3 give end offsets 2 and 5.
    offset[0] = negatives;
    for (size_t b = 1; b < 128; ++b) {
        offset[b] = offset[b - 1] + count[b - 1];
    }
    offset[255] = count[255];
    for (size_t b = 254; b >= 128; --b) {
        offset[b] = offset[b + 1] + count[b];
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t index = ranksValid() ? ranks[i] : i;
        const uint32_t b = byteOf(keyBits(keys[index]), 3);
        if (b < 128) {
            spareRanks[offset[b]++] = index;
        } else {
            spareRanks[--offset[b]] = index;
        }
    }
    std::swap(ranks, spareRanks);
    currentSize &= ~kRanksNotValid;
    return ranks.data();
}

} // namespace Phisics
