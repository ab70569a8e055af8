/*
 * Reads and writes blobs made of an eight-byte size header followed by one zlib stream, either as
 * files or from memory. Writing compresses into a single buffer that has room for the header in
 * front. The header is filled in once compress2 reports the stream's length, and the whole buffer
 * goes to writeFileReplacing. Both readers check the header against the bytes actually available
 * and against plausibleSizes before allocating anything. They then share inflateBlob, which
 * unpacks into a fresh Mem_Alloc buffer that the caller frees.
 */
#include "foundation/files/CompressedFile.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/files/FileWriter.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "platform/FileOS.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace {

// Deflate never packs better than about 1032 to 1; a header claiming more
// is corrupt, and believing it would allocate whatever it says.
bool plausibleSizes(uint32_t compressed, uint32_t length)
{
    // The product is widened to 64 bits so it cannot wrap. With 10 compressed bytes, a length of
    // up to 10384 is accepted and 20000 is not.
    return static_cast<uint64_t>(length) <= static_cast<uint64_t>(compressed) * 1032 + 64;
}

// Inflates into a new buffer of `length` bytes; null on failure.
uint8_t* inflateBlob(const uint8_t* stream, uint32_t compressed, uint32_t length, uLongf& produced)
{
    uint8_t* result = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(length)));
    if (result == nullptr) {
        return nullptr;
    }
    // uncompress reads this as the room it has and leaves in it the count it wrote; a stream
    // needing more room than length makes it fail.
    produced = length;
    if (uncompress(result, &produced, stream, compressed) != Z_OK) {
        Mem_Free(result);
        return nullptr;
    }
    return result;
}

} // namespace

bool writeCompressedFile(const void* bytes, uint32_t count, const std::string& path)
{
    if (bytes == nullptr && count != 0) {
        logError("Compressed file '%s': no bytes to write", path.c_str());
        return false;
    }
    // The capacity the format always used, or zlib's own bound when that is larger.
    const uLong capacity
        = std::max<uLong>(static_cast<uLong>((static_cast<double>(count) + 12) * static_cast<double>(1.01f)),
            compressBound(count));
    // Near 4 GiB the room no longer fits what the allocator takes; cutting it
    // would let the compressor write past the block.
    if (capacity > std::numeric_limits<uint32_t>::max()) {
        logError("Compressed file '%s': %u bytes are too many to compress", path.c_str(), count);
        return false;
    }
    // The header goes in front of the stream, so the file is written in one piece.
    uint8_t* buffer
        = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(capacity + compressedBlobHeaderSize)));
    if (buffer == nullptr) {
        logError("Compressed file '%s': out of memory for %u bytes", path.c_str(), count);
        return false;
    }
    // This starts as the room and comes back as the stream's length. For 1000 input bytes the
    // format's room is 1022, unless compressBound gives more.
    uLongf compressed = capacity;
    const Bytef* source
        = bytes != nullptr ? static_cast<const Bytef*>(bytes) : reinterpret_cast<const Bytef*>("");
    // A null pointer with zero bytes is swapped for a literal's address, so compress2 always gets
    // a source. The stream lands after the eight header bytes.
    if (compress2(buffer + compressedBlobHeaderSize, &compressed, source, count, Z_DEFAULT_COMPRESSION)
        != Z_OK) {
        Mem_Free(buffer);
        logError("Compressed file '%s': compression failed", path.c_str());
        return false;
    }
    // The inner call writes C at offset 0 and returns the position of N at offset 4.
    writeU32LE(writeU32LE(buffer, static_cast<uint32_t>(compressed)), count);
    const bool written = core::writeFileReplacing(path, buffer, compressedBlobHeaderSize + compressed);
    // The buffer is freed before the result is checked, so both outcomes release it.
    Mem_Free(buffer);
    if (!written) {
        logError("Compressed file '%s': writing failed", path.c_str());
        return false;
    }
    return true;
}

uint8_t* readCompressedFile(const std::string& path, uint32_t& length)
{
    const platform::FileHandle file = platform::openFile(path, platform::FileOpenMode::read, false);
    if (file == platform::invalidFileHandle) {
        return nullptr;
    }
    uint64_t fileSize = 0;
    uint8_t header[compressedBlobHeaderSize];
    if (!platform::getFileSize(file, fileSize)
        || platform::readFile(file, header, sizeof header) != static_cast<int64_t>(sizeof header)) {
        platform::closeFile(file);
        logWarning("Compressed file '%s': shorter than its header", path.c_str());
        return nullptr;
    }
    const uint32_t compressed = readU32LE(header);
    const uint32_t expected = readU32LE(header + 4);
    // The claimed stream must fit in the bytes after the header; anything longer means a truncated
    // or corrupt file.
    if (compressed > fileSize - sizeof header || !plausibleSizes(compressed, expected)) {
        platform::closeFile(file);
        logWarning("Compressed file '%s': header sizes %u and %u do not fit the file of %llu bytes",
            path.c_str(), compressed, expected, static_cast<unsigned long long>(fileSize));
        return nullptr;
    }
    uint8_t* stream = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(compressed)));
    const bool read = stream != nullptr
        && platform::readFile(file, stream, compressed) == static_cast<int64_t>(compressed);
    // The file is closed before inflating, so no handle is held during that step.
    platform::closeFile(file);
    if (!read) {
        Mem_Free(stream);
        logWarning("Compressed file '%s': cannot read its %u stream bytes", path.c_str(), compressed);
        return nullptr;
    }
    // length is set before inflating, so after a failure it still holds the header's N.
    length = expected;
    uLongf produced = 0;
    uint8_t* result = inflateBlob(stream, compressed, expected, produced);
    Mem_Free(stream);
    // Producing fewer bytes than N also counts as failure here, unlike in decompressBlob.
    if (result == nullptr || produced != expected) {
        Mem_Free(result);
        logWarning("Compressed file '%s': the stream does not inflate to %u bytes", path.c_str(), expected);
        return nullptr;
    }
    return result;
}

uint8_t* decompressBlob(uint32_t& length, const void* blob, uint32_t available)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(blob);
    if (bytes == nullptr || available < compressedBlobHeaderSize) {
        logWarning("Compressed blob: shorter than its header");
        return nullptr;
    }
    const uint32_t compressed = readU32LE(bytes);
    const uint32_t expected = readU32LE(bytes + 4);
    // available is at least eight here, so the subtraction cannot wrap.
    if (compressed > available - compressedBlobHeaderSize || !plausibleSizes(compressed, expected)) {
        logWarning("Compressed blob: header sizes %u and %u do not fit its %u bytes", compressed, expected,
            available);
        return nullptr;
    }
    length = expected;
    uLongf produced = 0;
    uint8_t* result = inflateBlob(bytes + compressedBlobHeaderSize, compressed, expected, produced);
    if (result == nullptr) {
        logWarning("Compressed blob: the stream does not inflate");
        return nullptr;
    }
    // This reports what uncompress produced, which can be less than the header's N.
    length = static_cast<uint32_t>(produced);
    return result;
}
