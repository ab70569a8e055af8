// The process-wide tables of precomputed random numbers: 65536 floats in
// [0, 32767/32768] and 65536 integers in 0..32767, filled from crtRand before
// the main function runs (seeded with the current time).
//
// A draw increments the table's 16-bit cursor (wrapping from 65535 to 0) and
// reads the entry at the new position, so the first draw after filling reads
// entry 1. The cursors are plain shared variables: code that needs a
// repeatable sequence saves a cursor, sets it, draws and restores it. Main
// thread only.
#pragma once

#include <cstdint>

constexpr int kRandomTableSize = 65536;

extern float g_randomFloatTable[kRandomTableSize];
extern uint16_t g_randomIntTable[kRandomTableSize];
extern uint16_t g_randomFloatCursor;
extern uint16_t g_randomIntCursor;

// crtSrand(seed), then for each index in order: the integer entry = crtRand(),
// the float entry = crtRand() * 2^-15. Both cursors go to 0.
void seedRandomTables(uint32_t seed);

// The next float of the table, in [0, 32767/32768].
inline float frand()
{
    return g_randomFloatTable[++g_randomFloatCursor];
}

// a + (b - a) * frand().
inline float frandRange(float a, float b)
{
    return a + (b - a) * frand();
}

// The next value of the integer table, 0..32767.
inline uint16_t nextRandomTableValue()
{
    return g_randomIntTable[++g_randomIntCursor];
}
