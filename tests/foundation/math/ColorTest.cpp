#include "foundation/math/Color.h"

#include <gtest/gtest.h>
#include <limits>

struct PackCase {
    Color colour;
    uint32_t rgba;
    uint32_t argb;
};

TEST(Color, PackingTable)
{
    const PackCase cases[] = {
        { Color(1, 0, 0, 1), 0xFF0000FFu, 0xFFFF0000u },
        { Color(0, 0, 0, 0), 0x00000000u, 0x00000000u },
        { Color(1, 1, 1, 1), 0xFFFFFFFFu, 0xFFFFFFFFu },
        { Color(0, 0.5f, 0, 0.2f), 0x00800033u, 0x33008000u },
        // 0.3f * 255 rounds to exactly 76.5 in float, and halves go to the even neighbour.
        { Color(0.1f, 0.2f, 0.3f, 0.4f), 0x1A334C66u, 0x661A334Cu },
        // No clamping: 2 * 255 = 510 = 0x1FE spills into the next byte up.
        { Color(0, 0, 2, 0), 0x0001FE00u, 0x000001FEu },
        // A negative channel is a negative integer ORed in: it covers everything above it.
        { Color(0, 0, -1.0f / 255, 0), 0xFFFFFF00u, 0xFFFFFFFFu },
    };
    for (const PackCase& c : cases) {
        EXPECT_EQ(colorToRGBA(c.colour), c.rgba) << std::hex << c.rgba;
        EXPECT_EQ(colorToARGB(c.colour), c.argb) << std::hex << c.argb;
    }
}

TEST(Color, UnpackingDividesBy255)
{
    const Color c = colorFromARGB(0x80FF0000u);
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.b, 0.0f);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255.0f);

    const Color d = colorFromARGB(0x01020304u);
    EXPECT_FLOAT_EQ(d.a, 1.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.r, 2.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.g, 3.0f / 255.0f);
    EXPECT_FLOAT_EQ(d.b, 4.0f / 255.0f);

    // Every byte value survives the round trip.
    for (uint32_t byte = 0; byte < 256; ++byte) {
        const uint32_t word = (byte << 24) | ((255 - byte) << 16) | (byte << 8) | (byte ^ 0x5Au);
        ASSERT_EQ(colorToARGB(colorFromARGB(word)), word) << byte;
    }
}

TEST(Color, NonFiniteChannelsDoNotTrap)
{
    const float inf = std::numeric_limits<float>::infinity();
    // The hardware conversion's "integer indefinite" for out-of-range values.
    EXPECT_EQ(colorToARGB(Color(0, 0, 0, inf)), 0x00000000u);
    EXPECT_EQ(colorToARGB(Color(0, 0, inf, 0)), 0x80000000u);
    EXPECT_EQ(colorToRGBA(Color(std::numeric_limits<float>::quiet_NaN(), 0, 0, 0)), 0x00000000u);
}
