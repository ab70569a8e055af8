// TextTokenizer: a read cursor over a byte buffer, through which the mesh and
// model loaders read their (often compressed) text files line by line.
//
// The buffer is either borrowed (the constructor's) or owned (from
// decompress or loadFile, allocated with Mem_Alloc and freed with the
// tokenizer). Reading never goes past `size`: after the last line the
// position lies beyond it and readLine keeps returning 0, so callers compare
// the position with the size to find the end.
#pragma once

#include <cstdint>
#include <string>

class TextTokenizer {
public:
    // Borrows `size` bytes at `buffer`; position 0.
    TextTokenizer(const void* buffer, int32_t size);
    ~TextTokenizer();
    TextTokenizer(const TextTokenizer&) = delete;
    TextTokenizer& operator=(const TextTokenizer&) = delete;

    // Replaces the buffer by the inflation of the compressed blob it holds
    // (8-byte head with both sizes, then the zlib stream), owned from then
    // on, and rewinds. False, with nothing changed, when it does not inflate.
    bool decompress();
    // Reads a compressed blob file into a new owned buffer and rewinds. False
    // for an empty path or a file that is missing or does not inflate; the
    // tokenizer then keeps what it had.
    bool loadFile(const std::string& path);
    // The bytes from the position up to the next line feed (a carriage
    // return before it stays) go into `line` when there are any; a count of
    // 0 leaves `line` as it was. The position moves past the line feed.
    // Returns the count, or -1 without a buffer or with size 0.
    int32_t readLine(std::string& line);
    // Copies min(count, bytes left) bytes to `out` and moves past them;
    // returns how many were copied (0 at the end or without a buffer).
    uint32_t read(void* out, uint32_t count);
    // Bytes between the position and the end.
    uint32_t remaining() const;

    const uint8_t* data = nullptr;
    int32_t size = 0;
    int32_t position = 0;
    uint8_t* separators = nullptr; // carriage return, blank, tab, line feed
    uint8_t separatorCount = 4;
    uint8_t ownsData = 0;

private:
    // Takes an owned buffer of Mem_Alloc, dropping the previous one.
    void adopt(uint8_t* buffer, uint32_t length);
};
