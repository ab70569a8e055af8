// The file of the sea routes, "SeaPathTable.spt": N x N records in the order
// from city i (outer), to city j (inner), each int32 i, int32 j, int32 point
// count n and n points of three float32, little-endian, no header. The file
// names no cities: it is valid only for the city list it was made from, so
// a record whose pair is not the expected one, a route that does not start
// at its city's figure, or a file that ends early makes it stale. Bytes
// after the last record are ignored.
#pragma once

#include "foundation/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using SLRoute = std::vector<Vector3>;
// [from city index][to city index]: the route, or none.
using SLSeaRouteTable = std::vector<std::vector<std::unique_ptr<SLRoute>>>;

namespace SLSeaPathTable {

constexpr const char* kFileName = "data\\StrategicMap\\SeaPathTable.spt";

enum class ReadResult { Read, Stale };

// Fills `table` (N = the number of positions) from the bytes. Stale, with a
// log line naming `source` and the reason, when the bytes do not fit the
// city list; the cells read before stay filled.
ReadResult read(const uint8_t* bytes, size_t size, const std::vector<Vector3>& cityPositions,
    SLSeaRouteTable& table, const std::string& source);
// The file's bytes for the table.
std::vector<uint8_t> write(const SLSeaRouteTable& table);

} // namespace SLSeaPathTable
