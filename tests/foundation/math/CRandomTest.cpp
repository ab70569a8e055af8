/*
 * Checks crtSrand and crtRand: seed 1 gives a fixed ten-value sequence, and reseeding restarts it.
 * A new thread starts from the seed-1 state whatever the main thread seeded. Outputs stay within
 * 0..kCrtRandMax while the internal state wraps modulo 2^32.
 */
#include "foundation/math/CRandom.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

// Calls crtRand count times on the calling thread, so the result depends on that thread's current
// state. A count of zero or less gives an empty vector.
std::vector<int> draw(int count)
{
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(crtRand());
    }
    return values;
}

// The first ten outputs after crtSrand(1). The tests compare prefixes of it, so the order matters.
const std::vector<int> kSeedOneSequence
    = { 41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464 };

} // namespace

TEST(CRandom, SeedOneGivesTheRuntimeSequence)
{
    crtSrand(1);
    EXPECT_EQ(draw(10), kSeedOneSequence);
    // Seeding again restarts the sequence.
    crtSrand(1);
    EXPECT_EQ(draw(3), std::vector<int>(kSeedOneSequence.begin(), kSeedOneSequence.begin() + 3));
}

TEST(CRandom, NewThreadStartsAsIfSeededWithOne)
{
    // The main thread was seeded with the time at start-up; a new thread was not.
    crtSrand(12345);
    std::vector<int> fromThread;
    // fromThread is captured by reference, so join must come before the check; otherwise the
    // worker's write may not have finished.
    std::thread worker([&fromThread] { fromThread = draw(10); });
    worker.join();
    EXPECT_EQ(fromThread, kSeedOneSequence);
}

TEST(CRandom, StateWrapsAt32BitsAndStaysIn15Bits)
{
    // 0xFFFFFFFF * 214013 + 2531011 wraps to 2316998 (mod 2^32): result 35.
    crtSrand(0xFFFFFFFFu);
    EXPECT_EQ(crtRand(), 35);
    crtSrand(987654321u);
    int maximum = 0;
    int minimum = kCrtRandMax;
    // With this seed, 200000 draws are expected to reach both 0 and kCrtRandMax. ASSERT stops at
    // the first out-of-range value rather than reporting thousands.
    for (int i = 0; i < 200000; ++i) {
        const int value = crtRand();
        ASSERT_GE(value, 0);
        ASSERT_LE(value, kCrtRandMax);
        maximum = std::max(maximum, value);
        minimum = std::min(minimum, value);
    }
    EXPECT_EQ(maximum, kCrtRandMax);
    EXPECT_EQ(minimum, 0);
}
