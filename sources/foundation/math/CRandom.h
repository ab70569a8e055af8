// The C runtime's rand/srand as the Windows C runtime has them: a
// linear congruential generator whose results are 15-bit (0..32767). The
// host C library's rand has another range and sequence and must not be used
// wherever data or tables depend on these values.
//
// Like that runtime, each thread has its own state, starting as if seeded
// with 1, so the sequence of one thread never depends on another.
#pragma once

#include <cstdint>

// Largest value crtRand returns.
constexpr int kCrtRandMax = 0x7FFF;

// state = seed.
void crtSrand(uint32_t seed);
// state = state * 214013 + 2531011 (mod 2^32); returns (state >> 16) & 0x7FFF.
int crtRand();
