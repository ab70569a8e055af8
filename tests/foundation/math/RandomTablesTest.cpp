/*
 * Checks the process-wide tables of precomputed random integers and floats, and the functions that
 * draw from them. seedRandomTables refills both tables from crtSrand and crtRand, and resets both
 * cursors to 0. frand and frandRange move the float cursor, and nextRandomTableValue moves a
 * separate integer cursor. Each draw advances its cursor before reading, so the first value after
 * seeding comes from index 1. Every test reseeds before reading because the tables and cursors are
 * shared globals.
 */
#include "foundation/math/RandomTables.h"

#include "foundation/math/CRandom.h"

#include <algorithm>
#include <gtest/gtest.h>

// Runs first in this file: nothing has reseeded the tables yet.
TEST(RandomTables, FilledBeforeMain)
{
    // Tolerates up to 100 genuine zero draws in the first 1000 entries, but fails if the table was
    // never filled at start-up.
    int nonZero = 0;
    for (int i = 0; i < 1000; ++i) {
        nonZero += g_randomIntTable[i] != 0 ? 1 : 0;
    }
    EXPECT_GT(nonZero, 900);
}

TEST(RandomTables, SeedFillsIntegerThenFloatPerIndex)
{
    seedRandomTables(1);
    // crtRand from seed 1 gives 41, 18467, 6334, 26500: index 0 takes the
    // first pair, index 1 the second.
    EXPECT_EQ(g_randomIntTable[0], 41);
    EXPECT_FLOAT_EQ(g_randomFloatTable[0], 18467.0f / 32768.0f);
    EXPECT_EQ(g_randomIntTable[1], 6334);
    EXPECT_FLOAT_EQ(g_randomFloatTable[1], 26500.0f / 32768.0f);
    EXPECT_EQ(g_randomFloatCursor, 0);
    EXPECT_EQ(g_randomIntCursor, 0);

    // The whole table follows the generator.
    crtSrand(1);
    // Each index takes two generator outputs, the integer first and then the fraction, so the
    // whole table follows from the seed alone.
    for (int i = 0; i < kRandomTableSize; ++i) {
        const int integer = crtRand();
        const int fraction = crtRand();
        ASSERT_EQ(g_randomIntTable[i], integer) << i;
        ASSERT_EQ(g_randomFloatTable[i], static_cast<float>(fraction) / 32768.0f) << i;
    }
}

TEST(RandomTables, FloatsLieInTheUnitInterval)
{
    seedRandomTables(20240601);
    float low = 1.0f;
    float high = 0.0f;
    for (int i = 0; i < kRandomTableSize; ++i) {
        low = std::min(low, g_randomFloatTable[i]);
        high = std::max(high, g_randomFloatTable[i]);
    }
    EXPECT_GE(low, 0.0f);
    // The largest generator output, 32767, divided by 32768 gives about 0.99997, so a table float
    // never reaches 1.
    EXPECT_LE(high, 32767.0f / 32768.0f);
    EXPECT_LT(high, 1.0f);
}

TEST(RandomTables, DrawIncrementsThenReadsAndWraps)
{
    seedRandomTables(7);
    // After seeding the cursor is 0, so frand steps it to 1 and returns entry 1.
    EXPECT_EQ(frand(), g_randomFloatTable[1]);
    EXPECT_EQ(g_randomFloatCursor, 1);
    // The integer cursor is separate.
    EXPECT_EQ(nextRandomTableValue(), g_randomIntTable[1]);
    EXPECT_EQ(nextRandomTableValue(), g_randomIntTable[2]);
    EXPECT_EQ(g_randomFloatCursor, 1);

    // One draw plus kRandomTableSize - 1 more makes kRandomTableSize draws, which brings the
    // cursor back to 0.
    for (int i = 0; i < kRandomTableSize - 1; ++i) {
        frand();
    }
    EXPECT_EQ(g_randomFloatCursor, 0);
    EXPECT_EQ(frand(), g_randomFloatTable[1]);

    // Checks that stepping on from the largest 16-bit cursor value lands on entry 0 rather than
    // past the table.
    g_randomIntCursor = 65535;
    EXPECT_EQ(nextRandomTableValue(), g_randomIntTable[0]);
}

TEST(RandomTables, RepeatableSequenceBySettingTheCursor)
{
    seedRandomTables(99);
    const uint16_t saved = g_randomFloatCursor;
    // Setting the cursor replays a run of draws, and the first draw after setting it to 500 reads
    // entry 501.
    g_randomFloatCursor = 500;
    const float first[3] = { frand(), frand(), frand() };
    g_randomFloatCursor = 500;
    const float second[3] = { frand(), frand(), frand() };
    // Restores the cursor so that the later draws in this process see the sequence they would
    // otherwise have seen.
    g_randomFloatCursor = saved;
    EXPECT_EQ(first[0], second[0]);
    EXPECT_EQ(first[1], second[1]);
    EXPECT_EQ(first[2], second[2]);
    EXPECT_EQ(first[0], g_randomFloatTable[501]);
}

TEST(RandomTables, FrandRange)
{
    seedRandomTables(3);
    EXPECT_EQ(frandRange(2.0f, 2.0f), 2.0f);
    for (int i = 0; i < kRandomTableSize; ++i) {
        // With the bounds reversed the result is 5 - 4 * f. Since f lies in [0, 1), every value
        // falls in (1, 5].
        const float value = frandRange(5.0f, 1.0f);
        ASSERT_GT(value, 1.0f);
        ASSERT_LE(value, 5.0f);
    }
    g_randomFloatCursor = 0;
    // The result is low + (high - low) * f. With the cursor reset to 0, f is entry 1.
    const float expected = 10.0f + 10.0f * g_randomFloatTable[1];
    EXPECT_EQ(frandRange(10.0f, 20.0f), expected);
}
