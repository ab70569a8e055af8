/*
 * Reads uncompressed 24- or 32-bit TGA images. load fetches the file through the virtual file
 * system and hands its bytes to loadFromBytes, which copies the whole file into bytes, parses the
 * little-endian 18-byte header into the fields, then calls decodePixels to turn the stored rows
 * into packed words.
 */
#include "scenery/landscape/TgaImage.h"

#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"

namespace {

uint16_t readLe16(const uint8_t* at)
{
    // Low byte first: stored bytes 0x34, 0x12 read as 0x1234.
    return static_cast<uint16_t>(at[0] | (at[1] << 8));
}

} // namespace

bool TgaImage::load(const std::string& path)
{
    SharedPtr<VFS::File> file = VFS::openGameFile(path);
    // A missing file and one without data both return false here, before any member is touched.
    const uint8_t* data = file ? file->getData(0, 0) : nullptr;
    if (data == nullptr) {
        logWarning("TGA: %s is missing or empty", path.c_str());
        return false;
    }
    const bool loaded = loadFromBytes(data, file->getSize(), path);
    // Safe to release now, since loadFromBytes has copied everything into bytes.
    file->releaseData();
    return loaded;
}

bool TgaImage::loadFromBytes(const uint8_t* data, size_t size, const std::string& source)
{
    // Cleared first, so every failing path leaves no pixels.
    pixels.clear();
    if (data == nullptr || size < kHeaderSize) {
        bytes.clear();
        logWarning("TGA: %s is shorter than its header", source.c_str());
        return false;
    }
    bytes.assign(data, data + size);
    idLength = bytes[0];
    colorMapType = bytes[1];
    imageType = bytes[2];
    for (size_t i = 0; i < sizeof colorMapSpec; ++i) {
        colorMapSpec[i] = bytes[3 + i];
    }
    xOrigin = readLe16(&bytes[8]);
    yOrigin = readLe16(&bytes[10]);
    width = readLe16(&bytes[12]);
    height = readLe16(&bytes[14]);
    bitsPerPixel = bytes[16];
    descriptor = bytes[17];
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        logWarning("TGA: %s has %u bits a pixel; only 24 and 32 are read", source.c_str(), bitsPerPixel);
        return false;
    }
    if (!decodePixels()) {
        logWarning("TGA: %s holds fewer pixels than its %ux%u header claims", source.c_str(), width, height);
        return false;
    }
    return true;
}

bool TgaImage::decodePixels()
{
    pixels.clear();
    if (bitsPerPixel != 24 && bitsPerPixel != 32) {
        return false;
    }
    const size_t step = bitsPerPixel / 8;
    const size_t start = kHeaderSize + idLength;
    const size_t count = static_cast<size_t>(width) * height;
    // Compared in whole pixels, and a trailing partial pixel is ignored: 4x2 at 24 bits needs 24
    // bytes after start, so 23 bytes give 7 < 8 and fail.
    if (bytes.size() < start || (bytes.size() - start) / step < count) {
        return false;
    }
    pixels.reserve(count);
    // Walks the stored rows from last to first, so pixel row 0 is the last stored row; `row-- > 0`
    // stops at zero without wrapping, and a height of 0 yields no rows.
    for (size_t row = height; row-- > 0;) {
        const uint8_t* at = bytes.data() + start + row * width * step;
        for (size_t x = 0; x < width; ++x, at += step) {
            const uint32_t a = step == 4 ? at[3] : 0u;
            // The file stores blue, green, red (and alpha); stored 0x10 0x20 0x30 becomes
            // 0x00102030, with red in the low byte.
            pixels.push_back(uint32_t(at[2]) | (uint32_t(at[1]) << 8) | (uint32_t(at[0]) << 16) | (a << 24));
        }
    }
    return true;
}
