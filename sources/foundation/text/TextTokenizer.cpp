/*
 * Implements a read cursor over one byte buffer, either borrowed from the constructor's caller or
 * owned once decompress or loadFile hands a new Mem_Alloc buffer to adopt. readLine, read and
 * remaining all work from the single position field checked against size. readLine can move the
 * position past size, and remaining then counts no bytes left. The separators array is allocated
 * in the constructor and freed with the tokenizer.
 */
#include "foundation/text/TextTokenizer.h"

#include "foundation/files/CompressedFile.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"

#include <cstring>
#include <limits>

TextTokenizer::TextTokenizer(const void* buffer, int32_t bufferSize)
    : data(static_cast<const uint8_t*>(buffer))
    , size(buffer != nullptr && bufferSize > 0 ? bufferSize : 0)
{
    // If this allocation fails, separators stays null and the destructor's Mem_Free gets null.
    separators = static_cast<uint8_t*>(Mem_Alloc(4));
    if (separators != nullptr) {
        separators[0] = '\r';
        separators[1] = ' ';
        separators[2] = '\t';
        separators[3] = '\n';
    }
}

TextTokenizer::~TextTokenizer()
{
    Mem_Free(separators);
    // Only an owned buffer is freed; a borrowed one belongs to the caller.
    if (ownsData != 0) {
        Mem_Free(const_cast<uint8_t*>(data));
    }
    size = 0;
    position = 0;
    ownsData = 0;
}

void TextTokenizer::adopt(uint8_t* buffer, uint32_t length)
{
    // Frees the previous buffer only when it was owned, so a borrowed buffer replaced here is left
    // to its caller.
    if (ownsData != 0) {
        Mem_Free(const_cast<uint8_t*>(data));
    }
    data = buffer;
    size = static_cast<int32_t>(length);
    position = 0;
    ownsData = 1;
}

bool TextTokenizer::decompress()
{
    if (data == nullptr || size <= 0) {
        return false;
    }
    uint32_t length = 0;
    uint8_t* inflated = decompressBlob(length, data, static_cast<uint32_t>(size));
    if (inflated == nullptr) {
        return false;
    }
    // size is an int32_t, so a longer inflation could not be stored without turning negative.
    if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        logError("TextTokenizer: a block of %u bytes is too large", length);
        Mem_Free(inflated);
        return false;
    }
    adopt(inflated, length);
    return true;
}

bool TextTokenizer::loadFile(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    uint32_t length = 0;
    uint8_t* bytes = readCompressedFile(path, length);
    if (bytes == nullptr) {
        return false;
    }
    if (length > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        logError("TextTokenizer: %s holds %u bytes, too many", path.c_str(), length);
        Mem_Free(bytes);
        return false;
    }
    adopt(bytes, length);
    return true;
}

int32_t TextTokenizer::readLine(std::string& line)
{
    if (data == nullptr || size == 0) {
        return -1;
    }
    int32_t count = 0;
    // Once past the end, count stays 0 and the position still moves by one per call. For "ab\ncd"
    // (size 5): the first call finds the line feed at 2, returns 2 and moves to 3; the second call
    // returns 2 and moves to 6.
    if (position >= 0 && position < size) {
        const uint8_t* start = data + position;
        const void* lineFeed = std::memchr(start, '\n', static_cast<size_t>(size - position));
        count = lineFeed != nullptr ? static_cast<int32_t>(static_cast<const uint8_t*>(lineFeed) - start)
                                    : size - position;
        if (count > 0) {
            line.assign(reinterpret_cast<const char*>(start), static_cast<size_t>(count));
        }
    }
    // Past the end the position keeps growing by one per call; stop it short of overflowing.
    if (position < std::numeric_limits<int32_t>::max() - count) {
        position += count + 1;
    }
    return count;
}

uint32_t TextTokenizer::read(void* out, uint32_t count)
{
    const uint32_t available = remaining();
    // Takes the smaller of the request and what is left, so asking for 100 bytes with 30 left
    // copies 30.
    const uint32_t copied = count < available ? count : available;
    if (copied > 0) {
        std::memcpy(out, data + position, copied);
        position += static_cast<int32_t>(copied);
    }
    return copied;
}

uint32_t TextTokenizer::remaining() const
{
    if (data == nullptr || position >= size || position < 0) {
        return 0;
    }
    return static_cast<uint32_t>(size - position);
}
