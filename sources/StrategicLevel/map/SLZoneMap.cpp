/*
 * Maps strategic-map positions to city ids through a byte grid of zone numbers and a 256-entry
 * table from zone number to city id, and keeps a per-zone list of history records. The constructor
 * fills the grid first, from the grid file or else from a TGA whose result is then saved, and then
 * fills the table from each city's "ZoneColour". Position lookups go through
 * convertStrategMapToZoneMap, which takes its cells-per-unit scale from the strategic map's extent
 * on first use and keeps it until resetScale. History records are appended at run time, turned
 * into hint text, and written to or read from a "SLZoneMap" attribute node by record number.
 */
#include "StrategicLevel/map/SLZoneMap.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/GameDate.h"
#include "app/CTorvane.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/text/StringUtils.h"
#include "gamegui/texts/CStringTable.h"
#include "scenery/landscape/TgaImage.h"

#include <cmath>

namespace {

// A missing players manager or an unknown id gives an empty nation, so the hint keys built from it
// become bare "IDS_NATION_" keys.
std::string nationOfPlayer(int32_t id)
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const SLPlayer* player = players != nullptr ? players->getPlayer(id) : nullptr;
    return player != nullptr ? player->getNation() : std::string();
}

WString tableText(const std::string& key)
{
    return CStringTable::instance().getText(key);
}

Attr::AttributeHandle applicationParams()
{
    const CTorvane* application = CTorvane::getInstance();
    return application != nullptr ? application->gameParams : Attr::nullAttribute();
}

std::string cityParamText(const std::string& cityName, const char* field)
{
    // An empty name returns at once rather than looking up a path with an empty city segment.
    if (cityName.empty()) {
        return std::string();
    }
    const Attr::AttributeHandle& node
        = Attr::findPath(applicationParams(), "StrategicCitiesStartParams." + cityName + "." + field);
    // A missing field reads as the empty default.
    return Attr::getStringValue(node, "");
}

} // namespace

SLZoneMap::SLZoneMap(const SLCityManager* cities, const Attr::AttributeHandle& gameParams)
    : m_cities(cities)
    , m_gameParams(gameParams)
{
    // Every zone answers -1 until a city claims it, including when no city manager is given.
    m_zoneTable.fill(-1);
    const std::string gridFile = cv_ai_slZoneMap->text;
    if (!load(gridFile)) {
        // Reached only when the grid file does not load; the path is recorded and saved only when
        // the TGA did load.
        if (buildFromTexture(cv_ai_slZoneMapTex->text)) {
            // Kept for the next start, in the writable layer.
            m_filePath = gridFile;
            save(m_filePath);
        }
    }
    if (cities == nullptr) {
        logWarning("zone map: there is no city manager; no zone belongs to a city");
        return;
    }
    const Attr::AttributeHandle table = Attr::getChild(gameParams, "StrategicCitiesStartParams");
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        const Attr::AttributeHandle& colour = Attr::findChild(it->second, "ZoneColour");
        const int32_t zone = colour ? Attr::getIntegerValue(colour, -1) : -1;
        const SLCity* city = cities->getCity(it->second->name);
        // The name check keeps only a city whose own name matches the parameter child. A later
        // child with the same "ZoneColour" overwrites an earlier one, and colours outside 0..255
        // are ignored.
        if (zone >= 0 && zone < kZoneCount && city != nullptr && city->getName() == it->second->name) {
            m_zoneTable[static_cast<size_t>(zone)] = city->getId();
        }
    }
}

SLZoneMap::~SLZoneMap() = default;

bool SLZoneMap::buildFromTexture(const std::string& imagePath)
{
    if (imagePath.empty()) {
        return false;
    }
    TgaImage image;
    if (!image.load(imagePath)) {
        return false;
    }
    // Each cell takes only the blue byte of its pixel, so a blue value of 7 marks zone 7 whatever
    // the other channels hold.
    resize(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            set(x, y, TgaImage::blue(image.pixel(x, y)));
        }
    }
    return true;
}

bool SLZoneMap::convertStrategMapToZoneMap(const Vector3& position, int32_t& x, int32_t& y)
{
    PROFILE_SCOPE("SLZoneMap::convertStrategMapToZoneMap");
    x = -1;
    y = -1;
    if (!m_scaleReady) {
        CStrategicMap* map = CStrategicMap::getInstance();
        const float width = map != nullptr ? map->getWidth() : 0.0f;
        const float height = map != nullptr ? map->getHeight() : 0.0f;
        // The negated comparisons also reject NaN extents. The scale stays unset, so the next call
        // tries again.
        if (!(width > 0.0f) || !(height > 0.0f) || !std::isfinite(width) || !std::isfinite(height)) {
            return false;
        }
        // Cells per map unit: a grid 512 cells wide over a map 2048 units wide gives 0.25, so x =
        // 1000 lands in column 250.
        m_xScale = static_cast<float>(m_width) / width;
        m_zScale = static_cast<float>(m_height) / height;
        m_scaleReady = true;
    }
    const float column = position.x * m_xScale;
    // Rows grow toward negative z: with the same scale, z = -400 gives row 100.
    const float row = -position.z * m_zScale;
    // Far outside the grid: no cell (and no overflowing conversion).
    if (!(std::fabs(column) < 1.0e9f) || !(std::fabs(row) < 1.0e9f)) {
        return false;
    }
    x = static_cast<int32_t>(column);
    y = static_cast<int32_t>(row);
    return true;
}

int32_t SLZoneMap::getCityId(const Vector3& position)
{
    PROFILE_SCOPE("SLZoneMap::getCityId");
    int32_t x = 0;
    int32_t y = 0;
    unsigned char zone = 0;
    // A position with no scale yet, or a cell that get cannot read, answers -1.
    if (!convertStrategMapToZoneMap(position, x, y) || !get(x, y, zone)) {
        return -1;
    }
    // The zone is an unsigned char, so it always indexes within the 256 entries.
    return m_zoneTable[zone];
}

std::string SLZoneMap::getCityName(const Vector3& position)
{
    PROFILE_SCOPE("SLZoneMap::getCityName");
    const SLCity* city = m_cities != nullptr ? m_cities->getCityByIndex(getCityId(position)) : nullptr;
    return city != nullptr ? city->getName() : std::string();
}

int32_t SLZoneMap::getZoneCity(int32_t zone) const
{
    // Unlike getCityId, this takes any integer, so it checks the range itself.
    return zone >= 0 && zone < kZoneCount ? m_zoneTable[static_cast<size_t>(zone)] : -1;
}

void SLZoneMap::addZoneHistoryRecord(const std::string& zoneKey, const SLZoneHistoryRecord& record)
{
    if (zoneKey.empty()) {
        return;
    }
    // operator[] creates the list on the first record for a key; later records keep their order.
    m_history[zoneKey].push_back(record);
}

const std::vector<SLZoneHistoryRecord>* SLZoneMap::getZoneHistory(const std::string& zoneKey) const
{
    const auto it = m_history.find(zoneKey);
    return it != m_history.end() ? &it->second : nullptr;
}

void SLZoneMap::appendZoneHistoryHint(const std::string& zoneKey, WString& text) const
{
    const std::vector<SLZoneHistoryRecord>* history = getZoneHistory(zoneKey);
    if (history == nullptr) {
        return;
    }
    // The blank separator is added once, and only when the key has any history at all.
    text += u"\n \n";
    for (const SLZoneHistoryRecord& record : *history) {
        const std::string winner = nationOfPlayer(record.winnerPlayerId);
        const std::string loser = nationOfPlayer(record.loserPlayerId);
        const WString date = convertDateToWString(record.date, true);
        WString hint;
        // A record type outside the five known ones hits "continue", which skips to the next
        // record and adds no line for it.
        switch (record.type) {
        case SLZoneHistoryRecord::RebelToNeutral:
            hint = CStringTable::formatSpecString(
                "IDS_HINT_ZoneInfoRebelToNeutral", date, WString(), WString());
            break;
        case SLZoneHistoryRecord::Battle:
            // A "Rebel" or "Neutral" winner selects the second battle form; any other winner
            // selects the first. Both get the winner's nation text and the loser's "_VP" text.
            hint = CStringTable::formatSpecString(winner == "Rebel" || winner == "Neutral"
                    ? "IDS_HINT_ZoneInfoBattle2"
                    : "IDS_HINT_ZoneInfoBattle1",
                date, tableText("IDS_NATION_" + winner), tableText("IDS_NATION_" + loser + "_VP"));
            break;
        case SLZoneHistoryRecord::Capture:
            hint = CStringTable::formatSpecString(
                "IDS_HINT_ZoneInfoCapture", date, tableText("IDS_NATION_" + winner + "_RP"), WString());
            break;
        case SLZoneHistoryRecord::RebelCapture:
            hint
                = CStringTable::formatSpecString("IDS_HINT_ZoneInfoRebelCapture", date, WString(), WString());
            break;
        case SLZoneHistoryRecord::Annexation:
            hint = CStringTable::formatSpecString(
                "IDS_HINT_ZoneInfoAnnex", date, tableText("IDS_NATION_" + winner + "_RP"), WString());
            break;
        default:
            continue;
        }
        text += u"\n";
        text += hint;
    }
}

void SLZoneMap::storeHistory(const Attr::AttributeHandle& parent) const
{
    if (!parent) {
        return;
    }
    // Record nodes are named by position, so restoreHistory can find them again as "0".."n-1".
    const Attr::AttributeHandle root = Attr::createChild(parent, Attr::TYPE_OBJECT, "SLZoneMap");
    for (const auto& [key, records] : m_history) {
        const Attr::AttributeHandle zone = Attr::createChild(root, Attr::TYPE_OBJECT, key);
        for (size_t i = 0; i < records.size(); ++i) {
            const Attr::AttributeHandle node = Attr::createChild(zone, Attr::TYPE_OBJECT, std::to_string(i));
            storeDate(records[i].date, Attr::createChild(node, Attr::TYPE_STRING, "Date"));
            // Numbers are stored through their decimal text on integer-typed nodes.
            Attr::createChild(node, Attr::TYPE_INTEGER, "Type")
                ->setValueString(std::to_string(records[i].type));
            Attr::createChild(node, Attr::TYPE_INTEGER, "WonPlayerId")
                ->setValueString(std::to_string(records[i].winnerPlayerId));
            Attr::createChild(node, Attr::TYPE_INTEGER, "LosPlayerId")
                ->setValueString(std::to_string(records[i].loserPlayerId));
        }
    }
}

bool SLZoneMap::restoreHistory(const Attr::AttributeHandle& parent)
{
    const Attr::AttributeHandle& root = Attr::findChild(parent, "SLZoneMap");
    if (!root) {
        return false;
    }
    // The old history is dropped only after the root node has been found.
    m_history.clear();
    for (auto it = Attr::childrenBegin(root); it != Attr::childrenEnd(root); ++it) {
        const Attr::AttributeHandle& zone = it->second;
        // The record count comes from the zone node's child count, and each record is then looked
        // up by that number.
        std::vector<SLZoneHistoryRecord> records(Attr::childCount(zone));
        for (size_t i = 0; i < records.size(); ++i) {
            const Attr::AttributeHandle& node = Attr::findChild(zone, std::to_string(i));
            restoreDate(records[i].date, Attr::findChild(node, "Date"));
            records[i].type = Attr::getIntegerValue(Attr::findChild(node, "Type"), 0);
            records[i].winnerPlayerId = Attr::getIntegerValue(Attr::findChild(node, "WonPlayerId"), 0);
            records[i].loserPlayerId = Attr::getIntegerValue(Attr::findChild(node, "LosPlayerId"), 0);
        }
        m_history[it->first] = std::move(records);
    }
    return true;
}

std::string getPickedZoneId()
{
    SLZoneMap* zones = SLZoneMap::getInstance();
    // Goes from the last picked map point to the city name, then to that city's "ZoneId"
    // parameter; no zone map gives an empty id.
    const std::string name = zones != nullptr ? zones->getCityName(g_lastPickedMapPoint) : std::string();
    return cityParamText(name, "ZoneId");
}

std::string getCityTacticMapName(const std::string& cityName)
{
    return cityParamText(cityName, "TacticMap");
}
