/*
 * Reads the city map-object file into a flat list and ties its objects to cities and
 * fortifications by the segments of their names. load fetches the file through the game's file
 * system, copies its bytes into a string and hands that to parse, which rebuilds the list from
 * each "Object" under "All" in file order. Both clear the list and the loaded flag first, so any
 * failure leaves no objects. find and countCities scan the list and test each name with
 * objectNameMatches.
 */
#include "StrategicLevel/cities/SLCityMapObjects.h"

#include "foundation/log/Log.h"
#include "foundation/vfs/VFSManager.h"
#include "foundation/xml/XmlValues.h"

namespace {

// "value", or "number" when "value" is empty; -1 when both are; the leading
// decimal number otherwise (none gives 0).
int32_t readObjectKind(const TiXmlElement* object)
{
    const TiXmlElement* type = xmlFindChild(object, "ObjectType");
    if (type == nullptr) {
        return -1;
    }
    return xmlReadInt(type, -1);
}

// Missing children leave the defaults: empty name and model file, zero translate and rotate, unit
// scale.
SLCityMapObject readObject(const TiXmlElement& element)
{
    SLCityMapObject object;
    object.kind = readObjectKind(&element);
    object.name = xmlGetAttribute(xmlFindChild(&element, "Name"), "value", "");
    object.modelFile = xmlGetAttribute(xmlFindChild(&element, "ObjectFileName"), "value", "");
    object.translate = xmlReadVector3(Vector3(), xmlFindChild(&element, "Translate"));
    object.scale = xmlReadVector3(Vector3(1.0f, 1.0f, 1.0f), xmlFindChild(&element, "Scale"));
    object.rotate = xmlReadVector3(Vector3(), xmlFindChild(&element, "Rotate"));
    return object;
}

} // namespace

std::vector<std::string_view> splitObjectName(std::string_view name, int maxBoundaries)
{
    std::vector<std::string_view> segments;
    size_t at = 0;
    int boundaries = 0;
    // Example with maxBoundaries 1: "A_B__C" gives "A", then the count reaches 1 and "B__C" is
    // kept whole; "_X_Y" gives only "X_Y", since the leading run uses up the one boundary without
    // giving a segment.
    while (at < name.size()) {
        if (boundaries >= maxBoundaries) {
            segments.push_back(name.substr(at));
            break;
        }
        const size_t run = name.find('_', at);
        if (run == std::string_view::npos) {
            segments.push_back(name.substr(at));
            break;
        }
        if (run > at) {
            segments.push_back(name.substr(at, run - at));
        }
        // find_first_not_of skips the whole run, so "A__B" gives "A" and "B" with no empty segment
        // between them.
        at = name.find_first_not_of('_', run);
        ++boundaries;
        if (at == std::string_view::npos) {
            break;
        }
    }
    return segments;
}

bool objectNameMatches(std::string_view name, int position, std::string_view key)
{
    const std::vector<std::string_view> segments = splitObjectName(name, position);
    // The size test comes first and guards the index; with position 1, "a_b" matches key "b",
    // "a_b_c" fails because its second segment is "b_c", and "a" fails with one segment.
    return static_cast<int>(segments.size()) == position + 1
        && segments[static_cast<size_t>(position)] == key;
}

bool SLCityMapObjects::load(const std::string& fileName)
{
    m_objects.clear();
    m_loaded = false;
    SharedPtr<VFS::File> file = VFS::openGameFile(fileName);
    if (!file) {
        logWarning("cities: \"%s\" is missing; the cities have no figures", fileName.c_str());
        return false;
    }
    const uint32_t size = file->getSize();
    const uint8_t* bytes = file->getData(0, size);
    bool parsed = false;
    if (bytes == nullptr && size > 0) {
        logWarning("cities: \"%s\" cannot be read; the cities have no figures", fileName.c_str());
    } else {
        const std::string text(reinterpret_cast<const char*>(bytes), size);
        parsed = parse(text.c_str(), text.size(), fileName);
    }
    // The parsed text is a copy, so the file's data is released on both paths once parsing is
    // done.
    file->releaseData();
    return parsed;
}

bool SLCityMapObjects::parse(const char* text, size_t length, const std::string& source)
{
    m_objects.clear();
    m_loaded = false;
    // The description logs why a text does not parse or lacks "All".
    XmlDescription document;
    const TiXmlElement* all = document.parse(text, length, source);
    if (all == nullptr) {
        logWarning("cities: the cities of \"%s\" have no figures", source.c_str());
        return false;
    }
    for (const TiXmlElement* object = xmlFindChild(all, "Object"); object != nullptr;
         object = xmlNextSibling(object, "Object")) {
        m_objects.push_back(readObject(*object));
    }
    // An "All" without "Object" children still counts as loaded, with an empty list.
    m_loaded = true;
    return true;
}

const SLCityMapObject* SLCityMapObjects::find(int32_t kind, int position, std::string_view key) const
{
    for (const SLCityMapObject& object : m_objects) {
        // Each call splits every object's name anew; the first match in file order wins.
        if (object.kind == kind && objectNameMatches(object.name, position, key)) {
            return &object;
        }
    }
    return nullptr;
}

size_t SLCityMapObjects::countCities(std::string_view cityId) const
{
    size_t count = 0;
    for (const SLCityMapObject& object : m_objects) {
        if (object.kind == kCity && objectNameMatches(object.name, 1, cityId)) {
            ++count;
        }
    }
    return count;
}
