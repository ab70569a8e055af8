/*
 * Saves and loads construction queries on attribute nodes. The base fields go into one
 * NetDataChunk child, "BaseConstrQuery". Loading prefers that chunk and falls back to separate
 * named children only when no child of that name exists. Each subclass's bindAttributes runs the
 * base first and then binds its own fields; squad queries keep theirs in a second chunk,
 * "SquadQuery". store and restore also record the city name and the owning stack. restore looks
 * these up by name and id, so it needs the cities and players to exist already.
 */
#include "StrategicLevel/construction/SLConstructionQuery.h"

#include "StrategicLevel/actors/SLPlayer.h"
#include "StrategicLevel/actors/SLPlayersManager.h"
#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCity.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/construction/SLChunkFields.h"
#include "StrategicLevel/construction/SLConstructionStacks.h"
#include "StrategicLevel/construction/SLLocalConstructionStack.h"
#include "StrategicLevel/construction/SLScience.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"

#include <limits>

namespace SaveField = SLConstructionSave;

namespace {

// The layout is float industry, float education, a one-byte flag, the icon string and the wide
// name, in that order. The read order in bindAttributes has to match it exactly. This function
// always returns true, because writes past the payload are dropped and not reported.
bool storeBaseChunk(const CSLBaseConstructionQuery& query, const Attr::AttributeHandle& node)
{
    NetDataChunk chunk;
    uint8_t* at = chunk.payload;
    at = writeChunkValue(chunk, at, query.costIndustrial);
    at = writeChunkValue(chunk, at, query.costEducation);
    const uint8_t flag = query.notEnoughtRes ? 1 : 0;
    at = writeChunkValue(chunk, at, flag);
    at = writeStringToChunk(query.visibleIcon, at, chunk);
    writeWideStringToChunk(query.visibleName, at, chunk);
    SaveField::storeChunk(node, "BaseConstrQuery", chunk);
    return true;
}

} // namespace

bool CSLBaseConstructionQuery::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    if (!node) {
        return false;
    }
    // QueryType stays a separate child in both directions; only the other base fields go into the
    // chunk.
    SaveField::bind(node, "QueryType", QueryType, loading);
    if (!loading) {
        return storeBaseChunk(*this, node);
    }
    // The fields are read into locals, so a cut chunk leaves every member unchanged; members are
    // assigned only after all five reads succeed.
    NetDataChunk chunk;
    if (SaveField::restoreChunk(node, "BaseConstrQuery", chunk, node->name)) {
        SLChunkReader reader(chunk);
        float industrial = 0.0f;
        float education = 0.0f;
        bool notEnough = false;
        std::string icon;
        WString name;
        if (!reader.readFloat(industrial) || !reader.readFloat(education) || !reader.readBool(notEnough)
            || !reader.readString(icon) || !reader.readWideString(name)) {
            logWarning("construction: \"BaseConstrQuery\" of \"%s\" ends inside a field (byte %u of %u)",
                node->name.c_str(), reader.offset(), static_cast<uint32_t>(chunk.length));
            return false;
        }
        costIndustrial = industrial;
        costEducation = education;
        notEnoughtRes = notEnough;
        visibleIcon = std::move(icon);
        visibleName = std::move(name);
        return true;
    }
    // A child exists but is not a whole chunk; restoreChunk has already logged it. The separate
    // children are not read as a fallback.
    if (SaveField::has(node, "BaseConstrQuery")) {
        return false;
    }
    // The separate named children are read only when no "BaseConstrQuery" child exists.
    SaveField::bind(node, "costIndustrial", costIndustrial, true);
    SaveField::bind(node, "costEducation", costEducation, true);
    SaveField::bind(node, "notEnoughtRes", notEnoughtRes, true);
    SaveField::bind(node, "visibleIcon", visibleIcon, true);
    SaveField::bind(node, "visibleName", visibleName, true);
    return true;
}

void CSLBaseConstructionQuery::store(const Attr::AttributeHandle& node)
{
    bindAttributes(node, false);
    if (city != nullptr) {
        SaveField::setText(node, "City", city->getName());
    }
    // "PlayerLocalStack" is written only for a nation's stack. A city's local stack is found again
    // through "City" on restore. The id is copied because bind takes a non-const reference even
    // when storing.
    if (const auto* playerStack = dynamic_cast<const SLPlayerConstructionStack*>(stack)) {
        int32_t playerId = playerStack->playerId;
        SaveField::bind(node, "PlayerLocalStack", playerId, false);
    }
}

bool CSLBaseConstructionQuery::restore(const Attr::AttributeHandle& node)
{
    if (!node) {
        return false;
    }
    const bool read = bindAttributes(node, true);
    const SLCityManager* cities = SLCityManager::getInstance();
    // A missing "City" child looks up an empty name.
    city = cities != nullptr ? cities->getCity(SaveField::text(node, "City")) : nullptr;
    stack = nullptr;
    const int32_t playerId = SaveField::has(node, "PlayerLocalStack")
        ? Attr::getIntegerValue(Attr::findChild(node, "PlayerLocalStack"), -1)
        : -1;
    // A stored negative id counts as no player stack, so the city's local stack is used. Without a
    // city either, the stack stays null.
    if (playerId >= 0) {
        const SLPlayersManager* players = SLPlayersManager::getInstance();
        SLPlayer* player = players != nullptr ? players->getPlayer(playerId) : nullptr;
        stack = player != nullptr ? player->getPlayerConstructionStack() : nullptr;
    } else if (city != nullptr) {
        stack = city->getConstructionStack();
    }
    // Only bindAttributes decides the result; a city or stack that cannot be found still returns
    // true.
    return read;
}

bool CSLTimedConstructionQuery::dailyUpdate()
{
    // The guard stops the decrement from going below the smallest int32.
    if (Remained > std::numeric_limits<int32_t>::min()) {
        --Remained;
    }
    // Each call counts one day down. Reaching 0 or below sets Complete to 100, and true means the
    // query is finished.
    if (Remained < 1) {
        Complete = 100;
        return true;
    }
    // A save may hold "Remained" without "BuildTime" (read as -1), or more
    // days to go than the whole: nothing counts as done yet.
    if (BuildTime < Remained) {
        Complete = 0;
        return false;
    }
    // Example: BuildTime 10 and Remained 4 after the decrement give (10 - 4) / 10 * 100 = 60. The
    // value is truncated, so 66.7 becomes 66.
    Complete = static_cast<int32_t>(
        static_cast<double>(BuildTime - Remained) / static_cast<double>(BuildTime) * 100.0);
    return false;
}

std::unique_ptr<CSLBaseConstructionQuery> CSLBuildingQuery::createInstance() const
{
    return std::make_unique<CSLBuildingQuery>();
}

bool CSLBuildingQuery::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    // The base result is what gets returned; the building's own four fields are bound in both
    // directions and do not affect it.
    const bool read = CSLBaseConstructionQuery::bindAttributes(node, loading);
    if (!node) {
        return false;
    }
    SaveField::bind(node, "BuildingId", BuildingId, loading);
    SaveField::bind(node, "BuildTime", BuildTime, loading);
    SaveField::bind(node, "Remained", Remained, loading);
    SaveField::bind(node, "Complete", Complete, loading);
    return read;
}

std::unique_ptr<CSLBaseConstructionQuery> CSLSquadQuery::createInstance() const
{
    return std::make_unique<CSLSquadQuery>();
}

bool CSLSquadQuery::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    bool read = CSLBaseConstructionQuery::bindAttributes(node, loading);
    if (!node) {
        return false;
    }
    if (!loading) {
        NetDataChunk chunk;
        // The layout is the type string followed by three int32 values: BuildTime, Remained and
        // Complete. The read order below must match it.
        uint8_t* at = writeStringToChunk(Type, chunk.payload, chunk);
        at = writeChunkValue(chunk, at, BuildTime);
        at = writeChunkValue(chunk, at, Remained);
        writeChunkValue(chunk, at, Complete);
        SaveField::storeChunk(node, "SquadQuery", chunk);
        return read;
    }
    NetDataChunk chunk;
    if (SaveField::restoreChunk(node, "SquadQuery", chunk, node->name)) {
        SLChunkReader reader(chunk);
        std::string type;
        // A cut chunk leaves Type and the three counters unchanged and sets read to false.
        int32_t values[3] = { -1, -1, -1 };
        if (reader.readString(type) && reader.readInt(values[0]) && reader.readInt(values[1])
            && reader.readInt(values[2])) {
            Type = std::move(type);
            BuildTime = values[0];
            Remained = values[1];
            Complete = values[2];
        } else {
            logWarning("construction: \"SquadQuery\" of \"%s\" ends inside a field", node->name.c_str());
            read = false;
        }
    } else if (SaveField::has(node, "SquadQuery")) {
        read = false;
    } else {
        SaveField::bind(node, "Type", Type, true);
        SaveField::bind(node, "BuildTime", BuildTime, true);
        SaveField::bind(node, "Remained", Remained, true);
        SaveField::bind(node, "Complete", Complete, true);
    }
    SLSquadManager* squads = SLSquadManager::getInstance();
    // params is looked up again only when loading, by the Type just restored. An unknown type or a
    // missing squad manager gives null.
    params = squads != nullptr ? squads->getSquadParams(Type) : nullptr;
    return read;
}

std::unique_ptr<CSLBaseConstructionQuery> CSLPersonQuery::createInstance() const
{
    return std::make_unique<CSLPersonQuery>();
}

bool CSLPersonQuery::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    // Binds PersonId in both directions after the base fields.
    const bool read = CSLBaseConstructionQuery::bindAttributes(node, loading);
    SaveField::bind(node, "PersonId", PersonId, loading);
    return read;
}

std::unique_ptr<CSLBaseConstructionQuery> CSLScienceQuery::createInstance() const
{
    return std::make_unique<CSLScienceQuery>();
}

bool CSLScienceQuery::bindAttributes(const Attr::AttributeHandle& node, bool loading)
{
    const bool read = CSLBaseConstructionQuery::bindAttributes(node, loading);
    SaveField::bind(node, "PlayerId", PlayerId, loading);
    SaveField::bind(node, "TechId", TechId, loading);
    return read;
}

void CSLScienceQuery::onCancel()
{
    const SLPlayersManager* players = SLPlayersManager::getInstance();
    // Returns early for an id outside the players' range or a missing players manager.
    if (players == nullptr || PlayerId < 0 || PlayerId >= players->getPlayersCount()) {
        return;
    }
    SLPlayer* player = players->getPlayer(PlayerId);
    TechDesc* tech = player != nullptr && player->getScience() != nullptr
        ? player->getScience()->getTech(TechId)
        : nullptr;
    // Only a tech with Status 3 is set back to 0; any other status is left as it is.
    if (tech != nullptr && tech->Status == 3) {
        tech->Status = 0;
    }
}
