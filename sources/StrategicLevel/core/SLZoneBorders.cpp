/*
 * Loads the border mesh list into the side, shared and lone tables by parsing each name's stem,
 * then maps zone keys to cities so neighbour questions can be answered. readBorderList parses the
 * file into an attribute tree and hands each child name to addSegment. buildZoneIndex must run
 * once the cities exist, since getNeighbourCities finds neighbours only through the zone index.
 */
#include "StrategicLevel/core/SLZoneBorders.h"

#include "StrategicLevel/cities/SLCityManager.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/qip/QIPParser.h"
#include "foundation/vfs/VFSManager.h"

namespace {

// The non-empty pieces of the text between the separator.
std::vector<std::string> splitSkippingEmpty(const std::string& text, char separator)
{
    std::vector<std::string> tokens;
    std::string current;
    for (char c : text) {
        if (c == separator) {
            if (!current.empty()) {
                tokens.push_back(current);
            }
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece has no separator after it, so it is added here; "A00B" split by '0' gives "A"
    // and "B".
    if (!current.empty()) {
        tokens.push_back(current);
    }
    return tokens;
}

} // namespace

SLZoneBorders::SLZoneBorders(const Vector3& meshPosition, float scale)
    : SLZoneBorders(meshPosition, scale, kBordersFile)
{
}

SLZoneBorders::SLZoneBorders(const Vector3& meshPosition, float scale, const std::string& borderFile)
    : m_meshPosition(meshPosition)
    , m_scale(scale)
{
    readBorderList(borderFile);
}

SLZoneBorders::~SLZoneBorders() = default;

void SLZoneBorders::readBorderList(const std::string& borderFile)
{
    SharedPtr<VFS::File> file = VFS::openGameFile(borderFile);
    if (!file) {
        logWarning("zone borders: \"%s\" is missing; no zone has neighbours", borderFile.c_str());
        return;
    }
    const uint32_t size = file->getSize();
    const uint8_t* bytes = file->getData(0, size);
    QIP::AttributePool pool;
    // A null data pointer is treated like a file that holds no tree.
    const QIP::CompoundAttribute* root
        = bytes != nullptr ? QIP::parseAttributeTree(bytes, size, pool, borderFile.c_str()) : nullptr;
    file->releaseData();
    if (root == nullptr) {
        logWarning(
            "zone borders: \"%s\" holds no attribute tree; no zone has neighbours", borderFile.c_str());
        return;
    }
    for (int32_t i = 0; i < root->childCount(); ++i) {
        addSegment(root->childAt(i)->name.c_str());
    }
}

bool SLZoneBorders::addSegment(const std::string& meshFile)
{
    // The segment is stored before its stem is checked, so a stem that fits no table still keeps
    // an index.
    const size_t index = m_segments.size();
    m_segments.push_back({ meshFile, false });
    // A name without '.' is parsed whole.
    const std::string stem = meshFile.substr(0, meshFile.find('.'));
    const std::vector<std::string> byZero = splitSkippingEmpty(stem, '0');
    if (byZero.size() == 2) {
        m_sides["IDS_" + byZero[0]]["IDS_" + byZero[1]] = index;
        return true;
    }
    // More than two pieces by '0', or none at all for an empty stem, fit no table.
    if (byZero.size() != 1) {
        return false;
    }
    const std::vector<std::string> byOne = splitSkippingEmpty(stem, '1');
    // Two or more pieces by '1' make a shared line, entered both ways so either zone finds it;
    // pieces after the second are ignored.
    if (byOne.size() >= 2) {
        m_shared["IDS_" + byOne[0]]["IDS_" + byOne[1]] = index;
        m_shared["IDS_" + byOne[1]]["IDS_" + byOne[0]] = index;
        return true;
    }
    const std::vector<std::string> byTwo = splitSkippingEmpty(stem, '2');
    // Here the stem has no '1'; "C2x" lands at m_lone["IDS_C"]["C2x"], keyed by the first piece
    // before '2' and by the whole stem.
    if (byOne.size() == 1 && !byTwo.empty()) {
        m_lone["IDS_" + byTwo[0]][stem] = index;
        return true;
    }
    return false;
}

void SLZoneBorders::buildZoneIndex(const SLCityManager* cities, const Attr::AttributeHandle& gameParams)
{
    const Attr::AttributeHandle table = Attr::getChild(gameParams, "StrategicCitiesStartParams");
    // A later city with the same zone id replaces an earlier one in the index.
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        SLCity* city = cities != nullptr ? cities->getCity(it->second->name) : nullptr;
        if (city != nullptr && !city->getZoneId().empty()) {
            m_zoneIndex[city->getZoneId()] = city;
        }
    }
    // Ready is set even when no city matched.
    m_ready = true;
}

void SLZoneBorders::getNeighbourCities(const SLCity* city, std::vector<SLCity*>& out) const
{
    if (city == nullptr) {
        return;
    }
    const auto sides = m_sides.find(city->getZoneId());
    if (sides == m_sides.end()) {
        return;
    }
    // Results are appended to whatever out already holds; zones with no indexed city add nothing.
    out.reserve(sides->second.size());
    for (const auto& [key, segment] : sides->second) {
        const auto known = m_zoneIndex.find(key);
        if (known != m_zoneIndex.end()) {
            out.push_back(known->second);
        }
    }
}

bool SLZoneBorders::bordersPlayer(const SLCity* city, int32_t playerId) const
{
    std::vector<SLCity*> neighbours;
    // A null city or a zone without sides gives no neighbours, so the answer is false.
    getNeighbourCities(city, neighbours);
    for (const SLCity* neighbour : neighbours) {
        if (neighbour->getPlayerId() == playerId) {
            return true;
        }
    }
    return false;
}
