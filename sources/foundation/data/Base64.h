// Base64 text form of binary values (standard alphabet, "=" padding, no line
// breaks), used where binary attribute values are stored in text files.
#pragma once

#include <cstdint>

// Bytes base64Encode needs for `length` source bytes: 4 characters for each
// started group of 3 bytes, plus the terminating 0.
constexpr uint32_t base64EncodedSize(uint32_t length)
{
    return (length / 3 + (length % 3 != 0 ? 1 : 0)) * 4 + 1;
}

// Writes the text of `length` bytes of `source` into `destination`, ended
// by a 0 byte. 0 on success; -1 when `capacity` is smaller than
// base64EncodedSize(length), in which case `destination` may hold a partial
// text without terminator. A capacity of 0 fails at once.
int base64Encode(uint32_t capacity, char* destination, const void* source, uint32_t length);

// Decodes the 0-terminated `text` into `destination` (not terminated).
// Characters outside the alphabet and "=" are skipped; decoding ends at the
// terminator or at an "=" where a group would start. 0 on success with the
// byte count in *decodedLength (when given); -1 on malformed text (ending
// inside a group) or when more than `capacity` bytes would be written, in
// which case *decodedLength is left unchanged.
int base64Decode(const char* text, void* destination, uint32_t capacity, uint32_t* decodedLength = nullptr);
