// libFuzzer target for the sea route table: any bytes may be stale or
// refused, none may be read past. The first byte picks how many cities the
// table is read for. Seeds: small tables (make_seeds.py).
#include "FuzzReach.h"
#include "StrategicLevel/map/SLSeaPathTable.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    const size_t cities = data[0] % 5;
    std::vector<Vector3> positions;
    for (size_t i = 0; i < cities; ++i) {
        positions.emplace_back(static_cast<float>(i), 0.0f, -static_cast<float>(i));
    }
    SLSeaRouteTable table;
    if (SLSeaPathTable::read(data + 1, size - 1, positions, table, "fuzz.spt")
        == SLSeaPathTable::ReadResult::Read) {
        fuzz::reached();
        const std::vector<uint8_t> again = SLSeaPathTable::write(table);
        (void)again;
    }
    return 0;
}
