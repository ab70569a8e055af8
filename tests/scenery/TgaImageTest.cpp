/*
 * Tests the TGA loader on images built in memory by makeTga: the pixel order and channel layout
 * for 24- and 32-bit data, the refusal of other depths and of truncated or oversized input, and
 * loading from a file path. Loaded pixels are packed with red in the low byte. Alpha is kept only
 * from 32-bit data.
 */
#include "scenery/landscape/TgaImage.h"

#include "support/TempDir.h"
#include "support/TgaFiles.h"

#include <gtest/gtest.h>

using testing_support::makeTga;

namespace {

// Feeds the raw bytes of a string to loadFromBytes under the name test.tga.
bool loadBytes(TgaImage& image, const std::string& bytes)
{
    return image.loadFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), "test.tga");
}

} // namespace

TEST(TgaImage, DecodesTopRowFirstWithRedInTheLowByte)
{
    // Top row: red, green; bottom row: blue, white with alpha 0x40.
    const std::vector<uint32_t> argb = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x40FFFFFFu };
    for (int bits : { 24, 32 }) {
        SCOPED_TRACE(bits);
        TgaImage image;
        ASSERT_TRUE(loadBytes(image, makeTga(2, 2, bits, argb, "an id")));
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 2);
        // The id "an id" is five bytes long.
        EXPECT_EQ(image.idLength, 5);
        ASSERT_EQ(image.pixels.size(), 4u);
        // 24-bit data has no alpha, so the high byte stays zero; 32-bit data keeps 0xFF, and 0x40
        // for the last pixel.
        const uint32_t alpha = bits == 32 ? 0xFF000000u : 0u;
        EXPECT_EQ(image.pixels[0], 0x000000FFu | alpha);
        EXPECT_EQ(image.pixels[1], 0x0000FF00u | alpha);
        EXPECT_EQ(image.pixels[2], 0x00FF0000u | alpha);
        EXPECT_EQ(image.pixels[3], 0x00FFFFFFu | (bits == 32 ? 0x40000000u : 0u));
    }
}

TEST(TgaImage, RefusesOtherDepthsAndShortData)
{
    const std::string good = makeTga(4, 3, 24, std::vector<uint32_t>(12, 0xFF808080u));
    std::string eightBit = good;
    // In the 18-byte TGA header, byte 16 is the pixel depth, bytes 12 to 15 are the width and
    // height, and byte 0 is the id length.
    eightBit[16] = 8;
    std::string sixteenBit = good;
    sixteenBit[16] = 16;
    std::string hugeHeader = good;
    // 0xFFFF by 0xFFFF claims far more pixels than the data holds.
    hugeHeader[12] = hugeHeader[13] = hugeHeader[14] = hugeHeader[15] = static_cast<char>(0xFF);
    std::string longId = good;
    // An id of 255 bytes runs past the end of this 54-byte file: 18 header bytes plus 4 x 3 x 3
    // pixel bytes.
    longId[0] = static_cast<char>(0xFF);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "8 bits", eightBit },
        { "16 bits", sixteenBit },
        { "one pixel byte missing", good.substr(0, good.size() - 1) },
        { "header only", good.substr(0, 18) },
        { "shorter than the header", good.substr(0, 17) },
        { "65535 x 65535 claimed", hugeHeader },
        { "an id past the data", longId },
        { "empty", std::string() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TgaImage image;
        EXPECT_FALSE(loadBytes(image, c.bytes));
        // A refused load leaves pixels empty rather than partly filled.
        EXPECT_TRUE(image.pixels.empty());
    }
}

TEST(TgaImage, LoadsFromAGamePathAndFailsOnAMissingOne)
{
    testing_support::TempDir dir;
    testing_support::writeFileBytes(dir.file("one.tga"), makeTga(1, 1, 32, { 0x11223344u }));
    TgaImage image;
    ASSERT_TRUE(image.load(dir.file("one.tga")));
    // ARGB 0x11223344 comes back as 0x11443322: alpha stays in the high byte, while red 0x22 and
    // blue 0x44 swap places.
    EXPECT_EQ(image.pixels, std::vector<uint32_t>({ 0x11443322u }));
    EXPECT_FALSE(image.load(dir.file("none.tga")));
}
