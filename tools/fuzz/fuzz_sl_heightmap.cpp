// libFuzzer target for the strategic height map: any bytes may be refused,
// none may be read past, and a map that loads answers lookups inside and
// outside its grid. Seeds: small height maps (make_seeds.py).
#include "FuzzReach.h"
#include "StrategicLevel/map/SLHeightMap.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SLHeightMap map;
    if (map.loadFromBytes(data, size, 1.5f, "fuzz.hmap")) {
        fuzz::reached();
        float out = 0.0f;
        const float probes[] = { -1.0f, 0.0f, 0.5f, 3.0f, 1.0e6f };
        for (float dx : probes) {
            for (float dz : probes) {
                map.getHeight(dx * map.cellWidth, dz * map.cellDepth, out);
            }
        }
        map.getHeightAt(map.maxCorner, out);
    }
    return 0;
}
