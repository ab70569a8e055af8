/*
 * Draws the borders between map zones as mesh segments, and decides which segments show and with
 * what texture as cities change owner. The constructor reads a list of mesh names. addSegment
 * creates each segment hidden and files its index under a zone pair in one of three tables: sides
 * and lone under first then second, and shared under both orders. buildZoneIndex must map zone ids
 * to cities and set m_ready before updateZoneBorders does anything. refreshHighlight later swaps
 * the effect of the segments of zones held by the human player's opponents.
 */
#include "StrategicLevel/map/SLZoneBorders.h"

#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/diplomacy/CRelationsManager.h"
#include "StrategicLevel/map/SLBorderStems.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/profiler/Profiler.h"
#include "foundation/vfs/VFSManager.h"
#include "render/objects/CObjFileRenderObject.h"
#include "render/scene/CSceneManager.h"

SLZoneBorders::SLZoneBorders(const Vector3& meshPosition, float scale, CSceneManager* scene)
    : SLZoneBorders(meshPosition, scale, kBordersFile, scene)
{
}

SLZoneBorders::SLZoneBorders(
    const Vector3& meshPosition, float scale, const std::string& borderFile, CSceneManager* scene)
    : m_meshPosition(meshPosition)
    , m_scale(scale)
    , m_scene(scene)
{
    readBorderList(borderFile);
}

SLZoneBorders::~SLZoneBorders()
{
    // Left in the scene they would go on drawing a map that is gone.
    for (Segment& segment : m_segments) {
        // Without a scene no render objects were created, so there is nothing to remove.
        if (segment.render != nullptr && m_scene != nullptr) {
            m_scene->removeRenderable(segment.render, true);
        }
        segment.render = nullptr;
    }
}

void SLZoneBorders::readBorderList(const std::string& borderFile)
{
    SharedPtr<VFS::File> file = VFS::openGameFile(borderFile);
    if (!file) {
        logWarning("zone borders: \"%s\" is missing; no borders are drawn and no zone has neighbours",
            borderFile.c_str());
        return;
    }
    const uint32_t size = file->getSize();
    std::vector<std::string> names;
    const bool read = readBorderNames(file->getData(0, size), size, borderFile, names);
    // The names are copied out of the file data, so the data can be released before the segments
    // are built.
    file->releaseData();
    if (!read) {
        return;
    }
    for (const std::string& name : names) {
        addSegment(name);
    }
}

bool SLZoneBorders::addSegment(const std::string& meshFile)
{
    // The index is taken before the push, so it is the position the new segment gets in
    // m_segments.
    const size_t index = m_segments.size();
    Segment segment;
    segment.file = meshFile;
    // Without a scene the segment only records state; every setter below checks render for null.
    if (m_scene != nullptr) {
        segment.render = new CObjFileRenderObject(m_scene, meshFile, "", "", 0, m_scale);
        segment.render->setEffect(kEffect);
        m_scene->addRenderable(kRenderLayer, segment.render);
        segment.render->setPosition(m_meshPosition);
        segment.render->setEnabled(false);
        segment.render->setAuxFlag(true);
    }
    m_segments.push_back(segment);
    // A name classified as None still gets a segment, but no table holds its index, so it stays
    // disabled for good.
    const SLBorderStem stem = classifyBorderStem(meshFile);
    switch (stem.kind) {
    case SLBorderStem::Side:
        m_sides[stem.first][stem.second] = index;
        return true;
    case SLBorderStem::Shared:
        // Filed under both orders so that a lookup from either zone finds the same segment.
        m_shared[stem.first][stem.second] = index;
        m_shared[stem.second][stem.first] = index;
        return true;
    case SLBorderStem::Lone:
        m_lone[stem.first][stem.second] = index;
        return true;
    case SLBorderStem::None:
        break;
    }
    logWarning("zone borders: \"%s\" names no border of a zone; it is never shown", meshFile.c_str());
    return false;
}

void SLZoneBorders::buildZoneIndex(const SLCityManager* cities, const Attr::AttributeHandle& gameParams)
{
    const Attr::AttributeHandle table = Attr::getChild(gameParams, "StrategicCitiesStartParams");
    for (auto it = Attr::childrenBegin(table); it != Attr::childrenEnd(table); ++it) {
        // Only cities named in StrategicCitiesStartParams that have a zone id are indexed; a later
        // city with the same zone id replaces the earlier one.
        SLCity* city = cities != nullptr ? cities->getCity(it->second->name) : nullptr;
        if (city != nullptr && !city->getZoneId().empty()) {
            m_zoneIndex[city->getZoneId()] = city;
        }
    }
    // m_ready is set even if no city was indexed.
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
    out.reserve(sides->second.size());
    // Neighbours are the side-table keys found in the zone index; results are appended to out
    // without clearing it.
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
    getNeighbourCities(city, neighbours);
    for (const SLCity* neighbour : neighbours) {
        if (neighbour->getPlayerId() == playerId) {
            return true;
        }
    }
    return false;
}

const SLCity* SLZoneBorders::zoneCity(const std::string& key) const
{
    const auto found = m_zoneIndex.find(key);
    return found != m_zoneIndex.end() ? found->second : nullptr;
}

void SLZoneBorders::showSegment(size_t index, bool on)
{
    Segment& segment = m_segments[index];
    segment.visible = on;
    if (segment.render != nullptr) {
        segment.render->setEnabled(on);
    }
}

void SLZoneBorders::setSegmentTexture(size_t index, const std::string& texture)
{
    Segment& segment = m_segments[index];
    segment.texture = texture;
    if (segment.render != nullptr) {
        segment.render->setTextureName(texture, static_cast<D3DFORMAT>(0), 1);
    }
}

void SLZoneBorders::setSegmentEffect(size_t index, const char* effect)
{
    Segment& segment = m_segments[index];
    segment.effect = effect;
    if (segment.render != nullptr) {
        segment.render->setEffect(effect);
    }
}

void SLZoneBorders::setBorderSegment(const std::string& a, const std::string& b, const std::string& nation)
{
    // A city with no owner yet (the map is built before the nations take
    // their cities) has no border texture: its owner's arrival draws it.
    if (nation.empty()) {
        return;
    }
    // The side table takes priority: when a side exists for a toward b, the lone table is never
    // consulted, even if one of the cities is missing.
    const auto sides = m_sides.find(a);
    if (sides != m_sides.end()) {
        const auto side = sides->second.find(b);
        if (side != sides->second.end()) {
            const SLCity* cityA = zoneCity(a);
            const SLCity* cityB = zoneCity(b);
            if (cityA == nullptr || cityB == nullptr) {
                return;
            }
            const auto shared = m_shared.find(a);
            const size_t* sharedIndex = nullptr;
            if (shared != m_shared.end()) {
                const auto line = shared->second.find(b);
                sharedIndex = line != shared->second.end() ? &line->second : nullptr;
            }
            // With the same owner, this side hides and the shared segment shows with
            // Border<nation>_Single.dds. With different owners, this side shows with
            // Border<nation>.dds and the shared segment hides.
            if (cityA->getPlayerId() == cityB->getPlayerId()) {
                showSegment(side->second, false);
                if (sharedIndex != nullptr) {
                    setSegmentTexture(*sharedIndex, "Border" + nation + "_Single.dds");
                    showSegment(*sharedIndex, true);
                }
            } else {
                setSegmentTexture(side->second, "Border" + nation + ".dds");
                showSegment(side->second, true);
                if (sharedIndex != nullptr) {
                    showSegment(*sharedIndex, false);
                }
            }
            return;
        }
    }
    const auto lone = m_lone.find(a);
    if (lone != m_lone.end()) {
        const auto segment = lone->second.find(b);
        if (segment != lone->second.end()) {
            setSegmentTexture(segment->second, "Border" + nation + ".dds");
            showSegment(segment->second, true);
        }
    }
}

void SLZoneBorders::updateZoneBorders(const SLCity* city)
{
    PROFILE_SCOPE("SLZoneBorders::updateZoneBorders");
    if (!m_ready || city == nullptr || city->getZoneId().empty()) {
        return;
    }
    const std::string& key = city->getZoneId();
    const std::string& nation = city->getNation();
    const auto sides = m_sides.find(key);
    if (sides != m_sides.end()) {
        // Each neighbour is redone in both directions, because the neighbour's side also depends
        // on whether the owners now match. If A passes to the owner of B, B's side toward A must
        // hide as well.
        for (const auto& [neighbour, segment] : sides->second) {
            setBorderSegment(key, neighbour, nation);
            if (const SLCity* other = zoneCity(neighbour)) {
                setBorderSegment(neighbour, key, other->getNation());
            }
        }
    }
    // Lone entries have no indexed city on the other end, so only this zone's direction is set.
    const auto lone = m_lone.find(key);
    if (lone != m_lone.end()) {
        for (const auto& [name, segment] : lone->second) {
            setBorderSegment(key, name, nation);
        }
    }
}

void SLZoneBorders::setVisible(bool on)
{
    if (on == visible) {
        return;
    }
    visible = on;
    // Every indexed segment is switched, shared ones twice since they sit under both zones;
    // unindexed segments are left alone.
    for (const auto* table : { &m_sides, &m_lone, &m_shared }) {
        for (const auto& [zone, segments] : *table) {
            for (const auto& [other, index] : segments) {
                showSegment(index, on);
            }
        }
    }
}

void SLZoneBorders::refreshHighlight()
{
    if (!highlightDirty) {
        return;
    }
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    const int32_t human = players != nullptr ? players->getMyPlayerId() : -1;
    // With no human player the flag stays set, so the work is retried on the next call.
    if (human == -1) {
        return;
    }
    const CRelationsManager* relations = CRelationsManager::getInstance();
    for (const auto& [key, city] : m_zoneIndex) {
        const int32_t owner = city->getPlayerId();
        // Cities with no owner, or owned by the human player, get the normal effect; so do all
        // cities when no relations manager exists.
        const SLRelation* relation = relations != nullptr && owner >= 0 && owner != human
            ? relations->getRelation(owner, human)
            : nullptr;
        const char* effect = relation != nullptr && relation->type == rtOpponents ? kWarEffect : kEffect;
        // Shared segments are left out, so they keep whatever effect they already have.
        for (const auto* table : { &m_sides, &m_lone }) {
            const auto segments = table->find(key);
            if (segments == table->end()) {
                continue;
            }
            for (const auto& [other, index] : segments->second) {
                setSegmentEffect(index, effect);
            }
        }
    }
    highlightDirty = false;
}
