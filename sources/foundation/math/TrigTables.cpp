/*
 * Fills one sine and one cosine entry per whole degree, computed in double and stored as float;
 * until initMathTables runs, both arrays read as zero.
 */
#include "foundation/math/TrigTables.h"

#include <cmath>
#include <numbers>

float g_sinTable[kTrigTableSize];
float g_cosTable[kTrigTableSize];

void initMathTables()
{
    for (int degree = 0; degree < kTrigTableSize; ++degree) {
        const double radians = degree * std::numbers::pi / 180.0;
        g_sinTable[degree] = static_cast<float>(std::sin(radians));
        g_cosTable[degree] = static_cast<float>(std::cos(radians));
    }
}
