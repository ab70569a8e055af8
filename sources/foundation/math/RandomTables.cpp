// The shared random tables and their filling at start-up.
#include "foundation/math/RandomTables.h"

#include "foundation/math/CRandom.h"

#include <ctime>

float g_randomFloatTable[kRandomTableSize];
uint16_t g_randomIntTable[kRandomTableSize];
uint16_t g_randomFloatCursor = 0;
uint16_t g_randomIntCursor = 0;

void seedRandomTables(uint32_t seed)
{
    crtSrand(seed);
    for (int i = 0; i < kRandomTableSize; ++i) {
        g_randomIntTable[i] = static_cast<uint16_t>(crtRand());
        g_randomFloatTable[i] = static_cast<float>(crtRand()) * (1.0f / 32768.0f);
    }
    g_randomFloatCursor = 0;
    g_randomIntCursor = 0;
}

namespace {

// Every run draws a different sequence, fixed before any game code runs.
struct RandomTablesStartup {
    RandomTablesStartup() { seedRandomTables(static_cast<uint32_t>(std::time(nullptr))); }
};

const RandomTablesStartup g_randomTablesStartup;

} // namespace
