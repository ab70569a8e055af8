// The army's node "Army": in a save game with its owner (units as binary
// blobs, squads rebuilt on load) and in the battle hand-over (units as
// named floats, results read back into the same squads).
#include "StrategicLevel/actors/SLArmy.h"

#include "StrategicLevel/actors/SLSquadManager.h"
#include "StrategicLevel/cities/SLCityManager.h"
#include "StrategicLevel/cities/SLFortification.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/cvars/CVarCatalogue.h"
#include "foundation/log/Log.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

namespace {

// Pairs the child name written under "PlaneSupport" with the value that storePlaneSupport matches
// plane squads against.
struct PlaneSupportKind {
    const char* key;
    const char* slType;
};

// store writes one child for each of these three kinds, in this order. A plane whose SLType or
// table type matches none of them is not written anywhere.
constexpr std::array<PlaneSupportKind, 3> kPlaneSupportKinds = { {
    { "SupportBomber", "air_bomber" },
    { "SupportScout", "air_scout" },
    { "SupportFighter", "air_fighter" },
} };

} // namespace

// The two fields go into the "SLArmy" blob as 4 bytes each, and bindState reads them back in the
// same order. ArtSupportBonus is written as a separate named integer, outside the blob.
void SLArmy::storeState(const Attr::AttributeHandle& armyNode) const
{
    SLSaveNodes::Writer writer;
    writer.put(&MisinformationFactor, 4);
    writer.put(&SquadsLimit, 4);
    writer.store(armyNode, "SLArmy");
    SLSaveNodes::setInteger(armyNode, "ArtSupportBonus", ArtSupportBonus);
}

void SLArmy::bindState(const Attr::AttributeHandle& armyNode, bool loading)
{
    if (!loading) {
        storeState(armyNode);
        return;
    }
    // With a blob, the values come from it. Without one, they come from named children.
    const Attr::AttributeHandle& blob = Attr::findChild(armyNode, "SLArmy");
    if (blob) {
        SLSaveNodes::Reader reader;
        // A broken blob keeps the army's values: zeros would shed every squad.
        if (reader.load(blob, "SLArmy")) {
            reader.get(&MisinformationFactor, 4);
            reader.get(&SquadsLimit, 4);
        }
    } else {
        // Each named value that is missing reads as 0.
        MisinformationFactor = SLSaveNodes::getFloat(armyNode, "MisinformationFactor", 0.0f);
        SquadsLimit = SLSaveNodes::getInteger(armyNode, "SquadsLimit", 0);
    }
    // Read on both paths, because storeState writes this value outside the blob.
    ArtSupportBonus = SLSaveNodes::getInteger(armyNode, "ArtSupportBonus", 0);
}

// Counts the plane-list squads of this kind by type name and writes them as "Plane0", "Plane1" and
// so on, each holding "name|count". The map orders the names, so two "b" planes and one "a" plane
// give Plane0 "a|1" and Plane1 "b|2".
void SLArmy::storePlaneSupport(const std::string& kind, const Attr::AttributeHandle& kindNode) const
{
    std::map<std::string, int32_t> counts;
    for (const SLSquad* squad : m_squads->getList(SLArmySquads::kPlane)) {
        const SLSquadParams* type = squad->getParams();
        if (type->SLType == kind || type->getTableTypeAttribute() == kind) {
            ++counts[type->name];
        }
    }
    int32_t k = 0;
    for (const auto& [name, count] : counts) {
        SLSaveNodes::setString(kindNode, "Plane" + std::to_string(k++), name + "|" + std::to_string(count));
    }
}

void SLArmy::store(bool binaryUnits, const Attr::AttributeHandle& parent) const
{
    Attr::AttributeHandle army = SLSaveNodes::freshChild(parent, "Army", Attr::TYPE_OBJECT);
    storeState(army);
    SLSaveNodes::setInteger(army, "PlayerId", PlayerId);
    SLSaveNodes::setString(army, "SLUniq", SLUniq);
    Attr::AttributeHandle planes = SLSaveNodes::freshChild(army, "PlaneSupport", Attr::TYPE_OBJECT);
    for (const PlaneSupportKind& kind : kPlaneSupportKinds) {
        storePlaneSupport(kind.slType, SLSaveNodes::freshChild(planes, kind.key, Attr::TYPE_OBJECT));
    }
    // SupportArt is the covering fortification's ArtStrikesCount, with its fraction cut off. It is
    // written only when the fortification's BuildingTimer is 0 or its figure is shown; otherwise
    // it is 0.
    int32_t supportArt = 0;
    if (const SLFortification* fortification = getFortification()) {
        if (fortification->BuildingTimer == 0 || fortification->figureShown) {
            supportArt = static_cast<int32_t>(fortification->ArtStrikesCount);
        }
    }
    SLSaveNodes::setInteger(army, "SupportArt", supportArt);
    SLSaveNodes::setInteger(army, "CountSquads", getCount());
    m_squads->store(binaryUnits, SLSaveNodes::freshChild(army, "ArmySquads", Attr::TYPE_OBJECT));
}

// Reads only a "Army" child of object type. The state is read first, then the nation, then the
// fortification's strikes, then the squads.
bool SLArmy::restore(const Attr::AttributeHandle& parent, bool recreate)
{
    const Attr::AttributeHandle& army = Attr::findChild(parent, "Army");
    if (!army || army->getType() != Attr::TYPE_OBJECT) {
        return false;
    }
    bindState(army, true);
    // A missing or negative PlayerId keeps the current nation, unless a city owns the army; then
    // the army takes the city's nation.
    const int32_t playerId = SLSaveNodes::getInteger(army, "PlayerId", -1);
    if (playerId >= 0) {
        PlayerId = playerId;
    } else if (m_ownerCity != nullptr) {
        PlayerId = m_ownerCity->getPlayerId();
    }
    // The saved strike count is written into the covering fortification, clamped to between 0 and
    // cv_ai_slFortStrikeMax. With a maximum of 3, a saved 5 becomes 3 and a saved -2 becomes 0.
    const int32_t supportArt = SLSaveNodes::getInteger(army, "SupportArt", 0);
    if (SLFortification* fortification = getFortification()) {
        const float most = cv_ai_slFortStrikeMax->floatValue();
        fortification->ArtStrikesCount = std::max(std::min(static_cast<float>(supportArt), most), 0.0f);
    }
    // Without "ArmySquads", the army's squads are left as they are.
    const Attr::AttributeHandle& squads = Attr::findChild(army, "ArmySquads");
    if (squads) {
        m_squads->restore(squads, recreate);
    }
    return true;
}

// List 0 is written in its order as "Squad0" to "SquadN-1". Restoring without recreation relies on
// these indices.
void SLArmySquads::store(bool binaryUnits, const Attr::AttributeHandle& armySquadsNode) const
{
    const std::vector<SLSquad*>& squads = m_lists[kAll];
    for (size_t i = 0; i < squads.size(); ++i) {
        squads[i]->store(binaryUnits,
            SLSaveNodes::freshChild(armySquadsNode, "Squad" + std::to_string(i), Attr::TYPE_OBJECT));
    }
}

void SLArmySquads::restore(const Attr::AttributeHandle& armySquadsNode, bool recreate)
{
    // Matches children to the existing squads by index. A missing child leaves its squad
    // unchanged, and children beyond the list's size are ignored.
    if (!recreate) {
        const std::vector<SLSquad*>& squads = m_lists[kAll];
        for (size_t i = 0; i < squads.size(); ++i) {
            const Attr::AttributeHandle& child = Attr::findChild(armySquadsNode, "Squad" + std::to_string(i));
            if (child) {
                squads[i]->restore(child, false);
            }
        }
        return;
    }
    if (m_owner == nullptr) {
        // A bare side owns none of its squads: it has nothing to rebuild into.
        logWarning("SLArmy: squads cannot be rebuilt into lists without an army");
        return;
    }
    // The old squads are removed first, so the rebuilt ones do not join them.
    m_owner->removeAllSquads();
    SLSquadManager* manager = SLSquadManager::getInstance();
    // Every present child in index order, gaps or not: a gap loses nothing.
    const std::vector<int32_t> present = SLSaveNodes::indexedChildren(armySquadsNode, "Squad", INT32_MAX);
    // The children are gap-free only when the last index equals the count minus one. Squad0,
    // Squad1 and Squad3 give the indices {0,1,3}; the last index is 3, not 2, so the warning is
    // logged and all three are read.
    if (!present.empty() && present.back() != static_cast<int32_t>(present.size()) - 1) {
        logWarning("SLArmy: the squads of the army are numbered with gaps; the %d present are read in order",
            static_cast<int32_t>(present.size()));
    }
    for (int32_t i : present) {
        const std::string childName = "Squad" + std::to_string(i);
        const Attr::AttributeHandle& child = Attr::findChild(armySquadsNode, childName);
        const std::string type = SLSaveNodes::getString(child, "Type");
        if (type.empty()) {
            logWarning("SLArmy: \"%s\" names no squad type; it is skipped", childName.c_str());
            continue;
        }
        SLSquad* squad = manager != nullptr ? manager->createSquad(type) : nullptr;
        if (squad == nullptr) {
            logWarning("SLArmy: \"%s\" is of the unknown type \"%s\"; it is skipped", childName.c_str(),
                type.c_str());
            continue;
        }
        squad->restore(child, true);
        // add does not set the army pointer, so it is set here. add also makes no room check, so a
        // save can bring back more squads than the army's limit.
        squad->setArmy(m_owner);
        add(squad);
    }
}
