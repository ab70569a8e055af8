// libFuzzer target for the map objects of the cities ("StrategicCities.xml"):
// any text may be refused or give odd objects, none may crash or read past
// its end. Every object's name is cut and matched as the cities do.
// Seeds: small object files (make_seeds.py).
#include "FuzzReach.h"
#include "StrategicLevel/cities/SLCityMapObjects.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    SLCityMapObjects objects;
    if (!objects.parse(text.c_str(), text.size(), "fuzz.xml")) {
        return 0;
    }
    fuzz::reached();
    for (const SLCityMapObject& object : objects.objects()) {
        for (int position = 0; position < 4; ++position) {
            const auto segments = splitObjectName(object.name, position);
            if (!segments.empty()) {
                (void)objects.find(object.kind, position, segments.back());
            }
        }
    }
    (void)objects.findCity("Paris");
    (void)objects.findFortification("Paris");
    return 0;
}
