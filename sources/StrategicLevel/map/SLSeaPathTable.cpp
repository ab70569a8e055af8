/*
 * Reads and writes the sea route table as a flat run of little-endian records, one per ordered
 * city pair. read walks the records in the same nested order that write emits them. It checks each
 * record's pair indices, its point count and its first point against the expected city, and stops
 * with Stale at the first mismatch. write emits a record for every cell and writes a null route as
 * a count of zero.
 */
#include "StrategicLevel/map/SLSeaPathTable.h"

#include "foundation/files/ByteOrder.h"
#include "foundation/log/Log.h"

#include <cstring>

namespace {

constexpr size_t kRecordHead = 12;
constexpr size_t kPointBytes = 12;

float floatAt(const uint8_t* p)
{
    // Reinterprets the raw bits as a float; putFloat does the reverse, so a written route reads
    // back bit for bit.
    const uint32_t bits = readU32LE(p);
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

void putFloat(std::vector<uint8_t>& out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    uint8_t bytes[4];
    writeU32LE(bytes, bits);
    out.insert(out.end(), bytes, bytes + 4);
}

void putInt(std::vector<uint8_t>& out, int32_t value)
{
    uint8_t bytes[4];
    writeU32LE(bytes, static_cast<uint32_t>(value));
    out.insert(out.end(), bytes, bytes + 4);
}

bool samePoint(const Vector3& a, const Vector3& b)
{
    // The comparison is exact, with no tolerance.
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

} // namespace

namespace SLSeaPathTable {

ReadResult read(const uint8_t* bytes, size_t size, const std::vector<Vector3>& cityPositions,
    SLSeaRouteTable& table, const std::string& source)
{
    const size_t n = cityPositions.size();
    // With no cities n is 0: nothing is read, and the result is Read whatever the bytes.
    table.resize(n);
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        table[i].resize(n);
        for (size_t j = 0; j < n; ++j) {
            // at never passes size, since every advance was checked first, so the subtraction
            // cannot wrap.
            if (bytes == nullptr || size - at < kRecordHead) {
                logMessage("sea routes: \"%s\" ends before the route from %zu to %zu; it is made again",
                    source.c_str(), i, j);
                return ReadResult::Stale;
            }
            const int32_t from = static_cast<int32_t>(readU32LE(bytes + at));
            const int32_t to = static_cast<int32_t>(readU32LE(bytes + at + 4));
            const int32_t count = static_cast<int32_t>(readU32LE(bytes + at + 8));
            at += kRecordHead;
            if (from != static_cast<int32_t>(i) || to != static_cast<int32_t>(j)) {
                logMessage("sea routes: \"%s\" holds the route from %d to %d where %zu to %zu belongs; it is "
                           "made again",
                    source.c_str(), from, to, i, j);
                return ReadResult::Stale;
            }
            // The division keeps a huge claimed count from overflowing; a route of 3 points takes
            // 12 + 36 bytes.
            if (count < 0 || static_cast<size_t>(count) > (size - at) / kPointBytes) {
                logWarning("sea routes: \"%s\" claims %d points for the route from %zu to %zu, past its end",
                    source.c_str(), count, i, j);
                return ReadResult::Stale;
            }
            // A zero count marks no route, so both write's null cells and its empty routes come
            // back as null.
            if (count == 0) {
                table[i][j].reset();
                continue;
            }
            auto route = std::make_unique<SLRoute>();
            route->reserve(static_cast<size_t>(count));
            for (int32_t k = 0; k < count; ++k, at += kPointBytes) {
                route->emplace_back(floatAt(bytes + at), floatAt(bytes + at + 4), floatAt(bytes + at + 8));
            }
            // A route begins at its city: one that does not was made for other cities.
            if (!samePoint(route->front(), cityPositions[i])) {
                logMessage(
                    "sea routes: \"%s\" has the route from %zu start away from that city; it is made again",
                    source.c_str(), i);
                return ReadResult::Stale;
            }
            table[i][j] = std::move(route);
        }
    }
    return ReadResult::Read;
}

std::vector<uint8_t> write(const SLSeaRouteTable& table)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < table.size(); ++i) {
        for (size_t j = 0; j < table[i].size(); ++j) {
            putInt(out, static_cast<int32_t>(i));
            putInt(out, static_cast<int32_t>(j));
            const SLRoute* route = table[i][j].get();
            // A null cell is written as count 0 with no points; i and j are the table indices,
            // which read expects in this same order.
            putInt(out, route != nullptr ? static_cast<int32_t>(route->size()) : 0);
            if (route == nullptr) {
                continue;
            }
            for (const Vector3& point : *route) {
                putFloat(out, point.x);
                putFloat(out, point.y);
                putFloat(out, point.z);
            }
        }
    }
    return out;
}

} // namespace SLSeaPathTable
