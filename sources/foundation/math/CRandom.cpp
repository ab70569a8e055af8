// The runtime-compatible random generator.
#include "foundation/math/CRandom.h"

namespace {

thread_local uint32_t t_randState = 1;

} // namespace

void crtSrand(uint32_t seed)
{
    t_randState = seed;
}

int crtRand()
{
    t_randState = t_randState * 214013u + 2531011u;
    // The high half of the state is kept and its top bit masked off, so results stay within
    // 0..kCrtRandMax.
    return static_cast<int>((t_randState >> 16) & 0x7FFFu);
}
