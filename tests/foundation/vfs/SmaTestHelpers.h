// Hand-made SMA archives for the reader tests, byte by byte, so that any
// field can be made to lie.
#pragma once

#include "support/ByteStrings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sma_test {

using testing_support::le16;
using testing_support::le32;

inline std::string compact(uint32_t value)
{
    std::string bytes;
    while (value >= 0x80) {
        bytes += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes += static_cast<char>(value);
    return bytes;
}

struct Entry {
    std::string name;
    std::string data; // what is stored (raw bytes or a zlib stream)
    bool compressed = false;
    uint32_t size = 0; // file size; for raw entries the data's size unless overridden
    // Overrides of what the directory states; -1 keeps the true value.
    int64_t statedSize = -1;
    int64_t statedStored = -1;
    int64_t statedOffset = -1;
};

inline Entry raw(const std::string& name, const std::string& data)
{
    Entry e;
    e.name = name;
    e.data = data;
    e.size = static_cast<uint32_t>(data.size());
    return e;
}

inline Entry zipped(const std::string& name, const std::string& content)
{
    Entry e;
    e.name = name;
    e.data = testing_support::zlibStream(content);
    e.compressed = true;
    e.size = static_cast<uint32_t>(content.size());
    return e;
}

inline uint32_t pick(int64_t stated, uint32_t real)
{
    return stated >= 0 ? static_cast<uint32_t>(stated) : real;
}

// A version 1 archive; `statedCount` overrides the entry count.
inline std::string version1(const std::vector<Entry>& entries, int64_t statedCount = -1)
{
    std::string directory;
    size_t directorySize = 0;
    for (const Entry& e : entries) {
        directorySize += 10 + e.name.size();
    }
    uint32_t offset = static_cast<uint32_t>(9 + directorySize);
    std::string data;
    for (const Entry& e : entries) {
        directory += le16(static_cast<uint16_t>(e.name.size())) + e.name;
        directory += le32(pick(e.statedSize, e.size)) + le32(pick(e.statedOffset, offset));
        data += e.data;
        offset += static_cast<uint32_t>(e.data.size());
    }
    return "SMA" + le16(1) + le32(pick(statedCount, static_cast<uint32_t>(entries.size()))) + directory
        + data;
}

// A version 2 archive; overrides for the count and the directory size.
inline std::string version2(
    const std::vector<Entry>& entries, int64_t statedCount = -1, int64_t statedDirectorySize = -1)
{
    size_t directorySize = 0;
    for (const Entry& e : entries) {
        directorySize += compact(static_cast<uint32_t>(e.name.size())).size() + e.name.size() + 12;
    }
    uint32_t offset = static_cast<uint32_t>(13 + directorySize);
    std::string directory;
    std::string data;
    for (const Entry& e : entries) {
        directory += compact(static_cast<uint32_t>(e.name.size())) + e.name;
        const uint32_t stored = e.compressed ? static_cast<uint32_t>(e.data.size()) : 0;
        directory += le32(pick(e.statedSize, e.size)) + le32(pick(e.statedStored, stored))
            + le32(pick(e.statedOffset, offset));
        data += e.data;
        offset += static_cast<uint32_t>(e.data.size());
    }
    return "SMA" + le16(2) + le32(pick(statedCount, static_cast<uint32_t>(entries.size())))
        + le32(pick(statedDirectorySize, static_cast<uint32_t>(directorySize))) + directory + data;
}

} // namespace sma_test
