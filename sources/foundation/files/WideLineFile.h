// Files of wide text lines, as the console keeps its output and its commands:
// each line's UTF-16 little-endian code units followed by one newline code
// unit (0x000A), then four zero bytes at the end; no byte-order prefix.
//
// Reading stops at the first zero code unit (the end mark) and drops a last
// odd byte, so a truncated or damaged file still gives the lines it holds
// whole. Writing goes through a temporary file renamed into place: a failed
// write leaves the older file as it was.
#pragma once

#include "platform/CodePage.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

// The non-empty lines of the file's bytes, in order.
std::vector<WString> decodeWideLines(const uint8_t* bytes, size_t size);
// The file's bytes for the lines.
std::string encodeWideLines(const std::vector<WString>& lines);

enum class LineFileRead {
    missing,
    read,
    // There is a file, but its bytes could not be had (the reason is logged):
    // it must not be written over with fewer lines than it holds.
    unreadable,
};

// The lines of the file at the game path, looked up through the virtual file
// system (else on disk); no lines unless it was read.
LineFileRead readWideLineFile(const std::string& path, std::vector<WString>& lines);
// Writes the lines to the game path; false when it could not (the caller
// decides whether to tell anyone).
bool writeWideLineFile(const std::string& path, const std::vector<WString>& lines);

} // namespace core
