// A city's save and load: its own block "SLCity", then its parts in a fixed
// order. Cities are never made by a load; it overwrites their state.
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/construction/SLCityBuildings.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/map/CStrategicMap.h"
#include "StrategicLevel/map/SLZoneBorders.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <cstdlib>

namespace {

// Fields go in the order bindAttributes reads them back: owner, former owner, changing day, state,
// nation, epidemic flag as a byte of 1 or 0, epidemic start, auto-building flag as a byte, AI
// building name; each write returns the position for the next.
void writeCityBlock(const SLCity& city, int32_t playerId, const Attr::AttributeHandle& node)
{
    NetDataChunk chunk;
    uint8_t* at = writeChunkValue(chunk, chunk.payload, playerId);
    at = writeChunkValue(chunk, at, city.OldPlayerId);
    at = writeChunkValue(chunk, at, city.PlayerChangingDay);
    at = writeChunkValue(chunk, at, city.GameState);
    at = writeStringToChunk(city.Nation, at, chunk);
    const uint8_t epidemic = city.IsEpidemic ? 1 : 0;
    at = writeChunkValue(chunk, at, epidemic);
    at = writeChunkValue(chunk, at, city.EpidemicStartTime);
    const uint8_t autoBuilding = city.IsAutoBuilding ? 1 : 0;
    at = writeChunkValue(chunk, at, autoBuilding);
    writeStringToChunk(city.mBuildingForAIBuilding, at, chunk);
    SLConstructionSave::storeChunk(node, "SLCity", chunk);
}

} // namespace

void SLCity::bindAttributes(bool loading, const Attr::AttributeHandle& node)
{
    // Saving always writes the single block; loading prefers it and binds named fields only when
    // the node has no block at all.
    if (!loading) {
        writeCityBlock(*this, m_playerId, node);
        return;
    }
    NetDataChunk chunk;
    if (SLConstructionSave::restoreChunk(node, "SLCity", chunk, m_id)) {
        // Each field is taken only when it is whole: a short block leaves the
        // fields after the cut as they were.
        SLChunkReader reader(chunk);
        int32_t value = 0;
        std::string text;
        bool flag = false;
        // With a block cut inside the third field, the owner and former owner are taken, the
        // changing day and later fields keep their values, and the log names the byte where
        // reading stopped.
        if (reader.readInt(value)) {
            m_playerId = value;
        }
        if (reader.readInt(value)) {
            OldPlayerId = value;
        }
        if (reader.readInt(value)) {
            PlayerChangingDay = value;
        }
        if (reader.readInt(value)) {
            GameState = value;
        }
        if (reader.readString(text)) {
            Nation = text;
        }
        if (reader.readBool(flag)) {
            IsEpidemic = flag;
        }
        if (reader.readInt(value)) {
            EpidemicStartTime = value;
        }
        if (reader.readBool(flag)) {
            IsAutoBuilding = flag;
        }
        if (reader.readString(text)) {
            mBuildingForAIBuilding = text;
        }
        if (!reader.ok()) {
            logWarning(
                "SLCity: the block \"SLCity\" of \"%s\" ends inside a field (byte %u of %u); the fields "
                "after it stay as they were",
                m_id.c_str(), reader.offset(), static_cast<uint32_t>(chunk.length));
        }
        return;
    }
    // A block that is present but does not restore leaves every field as it was instead of falling
    // back to the named fields.
    if (SLConstructionSave::has(node, "SLCity")) {
        return;
    }
    // Without a block each field is read from a child of its own name.
    SLConstructionSave::bind(node, "PlayerId", m_playerId, true);
    SLConstructionSave::bind(node, "OldPlayerId", OldPlayerId, true);
    SLConstructionSave::bind(node, "PlayerChangingDay", PlayerChangingDay, true);
    SLConstructionSave::bind(node, "GameState", GameState, true);
    SLConstructionSave::bind(node, "Nation", Nation, true);
    SLConstructionSave::bind(node, "IsEpidemic", IsEpidemic, true);
    SLConstructionSave::bind(node, "EpidemicStartTime", EpidemicStartTime, true);
    SLConstructionSave::bind(node, "IsAutoBuilding", IsAutoBuilding, true);
    SLConstructionSave::bind(node, "mBuildingForAIBuilding", mBuildingForAIBuilding, true);
}

void SLCity::store(const Attr::AttributeHandle& node)
{
    // A null node stores nothing; the parts follow the order restore reads them in: own block,
    // influences, factors, army when present, construction stack, politics, buildings,
    // fortification when present, flags, daily queue.
    if (!node) {
        return;
    }
    bindAttributes(false, node);
    m_influences->store(node);
    m_factors->bindAttributes(node, false);
    if (army) {
        army->store(true, node);
    }
    m_constructionStack->store(node);
    m_politics->save(node);
    m_buildings->store(node);
    if (m_fortification) {
        m_fortification->store(node);
    }
    // The flags are kept as decimal text.
    SLConstructionSave::setText(node, "Flags", std::to_string(getFlags()));
    m_dailyQueue->save(node);
}

bool SLCity::restore(const Attr::AttributeHandle& node)
{
    if (!node) {
        // A null or non-object node returns false before any field is touched.
        return false;
    }
    if (node->getType() != Attr::TYPE_OBJECT) {
        logWarning("SLCity: the save of \"%s\" is a %s, not an object; the city stays as it is", m_id.c_str(),
            node->getTypeName().c_str());
        return false;
    }
    // Selection is not part of the save, so a loaded city starts unselected.
    m_selected = false;
    bindAttributes(true, node);
    m_influences->restore(node);
    m_factors->bindAttributes(node, true);
    if (army) {
        army->restore(node, true);
        // The army gets the owner just read from the city's own block, after its own restore.
        army->setPlayer(m_playerId);
    }
    m_constructionStack->restore(node);
    m_politics->load(node);
    m_buildings->restore(node);
    if (m_fortification) {
        m_fortification->restore(node);
    }
    const std::string flags = SLConstructionSave::text(node, "Flags");
    if (!flags.empty()) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(flags.c_str(), &end, 10);
        // Only text that is a decimal number to its end is taken: "12" sets the flags to 12, "12x"
        // is logged and the flags stay; an empty "Flags" keeps them without a log line.
        if (end != nullptr && *end == '\0') {
            m_flags = static_cast<uint32_t>(value);
        } else {
            logWarning("SLCity: \"Flags\" of \"%s\" is \"%s\", no number; the flags stay", m_id.c_str(),
                flags.c_str());
        }
    }
    m_dailyQueue->load(node);
    // The zones take the loaded owners' colours.
    if (CStrategicMap* map = CStrategicMap::getInstance()) {
        map->setFlag(SLMAP_POLITIC_CHANGED, true);
    }
    if (SLZoneBorders* borders = SLZoneBorders::getInstance()) {
        borders->highlightDirty = true;
    }
    // Loaded cities count as started: refreshes and building notices that
    // wait for a started city would stay off for the rest of the game.
    m_started = true;
    return true;
}
