// libFuzzer target for the zone borders' list ("StrategicBorders.dat", an
// attribute tree in its binary or XML form): any bytes may be refused or
// name odd meshes, none may crash or read past their end. Every name is
// sorted by its stem as the borders do.
// Seeds: small border lists (make_seeds.py).
#include "FuzzReach.h"
#include "StrategicLevel/map/SLBorderStems.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    if (!readBorderNames(data, size, "fuzz.dat", names)) {
        return 0;
    }
    fuzz::reached();
    for (const std::string& name : names) {
        const SLBorderStem stem = classifyBorderStem(name);
        if (stem.kind != SLBorderStem::None && (stem.first.size() < 4 || stem.second.empty())) {
            __builtin_trap();
        }
    }
    return 0;
}
