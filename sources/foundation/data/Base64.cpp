/*
 * Converts bytes to and from base64 text with the standard alphabet and "=" padding. A 256-entry
 * table built at compile time maps each character to its six-bit value, to a padding mark, or to a
 * skip mark. The decoder uses this table to ignore stray characters and to find padding. The
 * encoder indexes the alphabet directly, four characters per three bytes.
 */
#include "foundation/data/Base64.h"

#include <array>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int8_t kSkip = -1;
constexpr int8_t kPad = -2;

// Value of each byte in the alphabet, kPad for "=", kSkip for all others.
constexpr std::array<int8_t, 256> makeDecodeTable()
{
    std::array<int8_t, 256> table {};
    for (auto& entry : table) {
        entry = kSkip;
    }
    for (int i = 0; i < 64; ++i) {
        // The cast keeps the index in 0..255 whether char is signed or not.
        table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    }
    table[static_cast<uint8_t>('=')] = kPad;
    return table;
}

constexpr std::array<int8_t, 256> kDecode = makeDecodeTable();

int8_t classify(char c)
{
    return kDecode[static_cast<uint8_t>(c)];
}

// Moves past characters that are neither in the alphabet nor "=".
const char* skipInsignificant(const char* p)
{
    // Stops at the terminator too, so the decoder can tell when text ends inside a group.
    while (*p != 0 && classify(*p) == kSkip) {
        ++p;
    }
    return p;
}

} // namespace

int base64Encode(uint32_t capacity, char* destination, const void* source, uint32_t length)
{
    if (capacity == 0 || destination == nullptr || (source == nullptr && length != 0)) {
        return -1;
    }
    const auto* in = static_cast<const uint8_t*>(source);
    uint64_t room = capacity;
    uint32_t done = 0;
    while (done < length) {
        if (room < 4) {
            return -1;
        }
        const uint32_t left = length - done;
        const uint32_t b0 = in[done];
        // Places past the end count as zero bytes. For one byte 0x4D the group is 0x4D0000, which
        // gives 'T' (19) and 'Q' (16) followed by "==", so the text is "TQ==".
        const uint32_t b1 = left > 1 ? in[done + 1] : 0;
        const uint32_t b2 = left > 2 ? in[done + 2] : 0;
        const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        destination[0] = kAlphabet[(group >> 18) & 63];
        destination[1] = kAlphabet[(group >> 12) & 63];
        destination[2] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        destination[3] = left > 2 ? kAlphabet[group & 63] : '=';
        destination += 4;
        room -= 4;
        // A short last group advances by its remainder, so done lands exactly on length and the
        // loop ends.
        done += left > 3 ? 3 : left;
    }
    // The terminator needs one more byte: three source bytes need a capacity of 5.
    if (room < 1) {
        return -1;
    }
    *destination = 0;
    return 0;
}

int base64Decode(const char* text, void* destination, uint32_t capacity, uint32_t* decodedLength)
{
    if (text == nullptr) {
        return -1;
    }
    auto* out = static_cast<uint8_t*>(destination);
    uint32_t written = 0;
    const char* p = text;
    for (;;) {
        // A group may not begin with padding: "=" here ends the text.
        if (*p == 0 || *p == '=') {
            break;
        }
        int8_t values[4] = { 0, 0, 0, 0 };
        int count = 0; // significant characters of the group
        int bytes = 3;
        while (count < 4) {
            p = skipInsignificant(p);
            if (*p == 0) {
                return -1;
            }
            const int8_t v = classify(*p++);
            if (v == kPad) {
                // Padding in the first or second place leaves too few bits for a byte, so the text
                // is malformed.
                if (count < 2) {
                    return -1;
                }
                // A lone "=" in the third place pads both places.
                bytes = count == 2 ? 1 : 2;
                break;
            }
            values[count++] = v;
        }
        // Checked before writing anything, and summed in 64 bits so it cannot wrap. A null
        // destination fails only once a group is decoded; empty text succeeds.
        if (static_cast<uint64_t>(written) + static_cast<uint64_t>(bytes) > capacity || out == nullptr) {
            return -1;
        }
        // Places that were not read keep 0, so padding adds only zero bits.
        const uint32_t group = (static_cast<uint32_t>(values[0]) << 18)
            | (static_cast<uint32_t>(values[1]) << 12) | (static_cast<uint32_t>(values[2]) << 6)
            | static_cast<uint32_t>(values[3]);
        out[written++] = static_cast<uint8_t>(group >> 16);
        if (bytes > 1) {
            out[written++] = static_cast<uint8_t>(group >> 8);
        }
        if (bytes > 2) {
            out[written++] = static_cast<uint8_t>(group);
        }
    }
    if (decodedLength != nullptr) {
        *decodedLength = written;
    }
    return 0;
}
