// Colour packing.
#include "foundation/math/Color.h"

#include <cmath>

namespace {

// channel * 255 rounded to float, then to the nearest integer (ties to even,
// the FPU's default). Out of the 32-bit range (or NaN) the conversion gives
// the "integer indefinite" 0x80000000, as the hardware conversion does.
uint32_t channelBits(float channel)
{
    const float scaled = channel * 255.0f;
    if (!(scaled >= -2147483648.0f && scaled < 2147483648.0f)) {
        return 0x80000000u;
    }
    return static_cast<uint32_t>(static_cast<int32_t>(std::nearbyint(scaled)));
}

} // namespace

uint32_t colorToRGBA(const Color& colour)
{
    return (channelBits(colour.r) << 24) | (channelBits(colour.g) << 16) | (channelBits(colour.b) << 8)
        | channelBits(colour.a);
}

uint32_t colorToARGB(const Color& colour)
{
    return (channelBits(colour.a) << 24) | (channelBits(colour.r) << 16) | (channelBits(colour.g) << 8)
        | channelBits(colour.b);
}

Color colorFromARGB(uint32_t word)
{
    constexpr float kInverse255 = 1.0f / 255.0f;
    return Color(static_cast<float>((word >> 16) & 0xFFu) * kInverse255,
        static_cast<float>((word >> 8) & 0xFFu) * kInverse255, static_cast<float>(word & 0xFFu) * kInverse255,
        static_cast<float>((word >> 24) & 0xFFu) * kInverse255);
}
