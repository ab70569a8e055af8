// libFuzzer target for the TGA reader: any bytes may be refused, none may be
// read past. Seeds: small true-colour images (make_seeds.py).
#include "FuzzReach.h"
#include "scenery/landscape/TgaImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TgaImage image;
    if (image.loadFromBytes(data, size, "fuzz.tga")) {
        fuzz::reached();
        uint32_t mix = 0;
        for (uint32_t word : image.pixels) {
            mix ^= word;
        }
        (void)mix;
    }
    return 0;
}
