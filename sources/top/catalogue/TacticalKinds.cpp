// Tactical kinds of the registration catalogue, in registration order: units,
// squads, call functions and the areas of battle maps.
#include "tactical/battlefield/TLArrangeArea.h"
#include "tactical/battlefield/changeAreaColorPercent.h"
#include "tactical/infantry/TLAnimalUnit.h"
#include "tactical/infantry/TLCavalryUnit.h"
#include "tactical/infantry/TLManUnit.h"
#include "tactical/level/BattleEndCallFunctions.h"
#include "tactical/level/KeyAreaCallFunctions.h"
#include "tactical/units/TLBaseSquad.h"
#include "tactical/units/TLBaseUnit.h"
#include "tactical/vehicles/TLArtilleryUnit.h"
#include "tactical/vehicles/TLBalloneUnit.h"
#include "tactical/vehicles/TLCannonUnit.h"
#include "tactical/vehicles/TLEffectUnit.h"
#include "tactical/vehicles/TLPlaneUnitEx.h"
#include "tactical/vehicles/TLRotateUnit.h"
#include "tactical/vehicles/TLTankUnit.h"
#include "top/catalogue/Catalogue.h"

namespace {

// Each of these variable templates names the address of createDefault instantiated for one
// catalogue base and one concrete T. That is the creator every row of that catalogue stores. Being
// constexpr, the addresses are fixed at compile time, so the row arrays need no run-time setup.
// The four templates differ only in the base.
template <class T> constexpr TLBaseUnit* (*unit)() = &createDefault<TLBaseUnit, T>;
template <class T> constexpr TLBaseSquad* (*squad)() = &createDefault<TLBaseSquad, T>;
template <class T> constexpr GlobalFunction* (*callFunction)() = &createDefault<GlobalFunction, T>;
template <class T> constexpr TLArrangeArea* (*area)() = &createDefault<TLArrangeArea, T>;

// Each string is the key a unit kind is created under. "Dummy" creates TLBaseUnit itself, and a
// string need not match its class name: "aa_gun" creates TLAAGunTruck.
const CatalogueRow<TLBaseUnit> unitRows[] = {
    { "Dummy", unit<TLBaseUnit> },
    { "ballone", unit<TLBalloneUnit> },
    { "plane", unit<TLPlaneUnitEx> },
    { "CannonRecoil", unit<TLCannonRecoilUnit> },
    { "Cannon", unit<TLCannonUnit> },
    { "EffectUnit", unit<TLEffectUnit> },
    { "RotateUnit", unit<TLRotateUnit> },
    { "aa_gun", unit<TLAAGunTruck> },
    { "tank", unit<TLTankUnit> },
    { "soldier", unit<TLManUnit> },
    { "artillery", unit<TLArtilleryUnit> },
    { "howitzer", unit<TLHowitzerUnit> },
    { "machinegun", unit<TLMachineGunUnit> },
    { "mortar", unit<TLMortarUnit> },
    { "cavalry", unit<TLCavalryUnit> },
    { "animal", unit<TLAnimalUnit> },
    { "bird", unit<TLBirdUnit> },
};

// All crewed guns share one squad class.
const CatalogueRow<TLBaseSquad> squadRows[] = {
    { "ballone", squad<TLBalloneSquad> },
    { "plane", squad<TLPlaneSquad> },
    { "tank", squad<TLTankSquad> },
    { "soldier", squad<TLManSquad> },
    { "unknown_squad", squad<TLBaseSquad> },
    { "artillery", squad<TLArtillerySquad> },
    { "howitzer", squad<TLArtillerySquad> },
    { "machinegun", squad<TLArtillerySquad> },
    { "mortar", squad<TLArtillerySquad> },
    { "cavalry", squad<TLCavalrySquad> },
};

// Each row's string equals the name of the class it creates, and each class lives in its own
// namespace formed from that name.
const CatalogueRow<GlobalFunction> callFunctionRows[] = {
    { "AddMessageToLowerPanel",
        callFunction<AddMessageToLowerPanelCallFunctionNamespace::AddMessageToLowerPanel> },
    { "checkAndFadeOutTactic",
        callFunction<checkAndFadeOutTacticCallFunctionNamespace::checkAndFadeOutTactic> },
    { "checkPlayerAres", callFunction<checkPlayerAresCallFunctionNamespace::checkPlayerAres> },
    { "CheckKeyAreaStartCapturing",
        callFunction<CheckKeyAreaStartCapturingCallFunctionNamespace::CheckKeyAreaStartCapturing> },
    { "CheckKeyAreaEx", callFunction<CheckKeyAreaExCallFunctionNamespace::CheckKeyAreaEx> },
    { "GetAreaBack", callFunction<GetAreaBackCallFunctionNamespace::GetAreaBack> },
    { "CaptureArea", callFunction<CaptureAreaCallFunctionNamespace::CaptureArea> },
    { "DefendArea", callFunction<DefendAreaCallFunctionNamespace::DefendArea> },
    { "changeAreaColorPercent",
        callFunction<changeAreaColorPercentCallFunctionNamespace::changeAreaColorPercent> },
};

// "attack" and "defend" create the same class, TLArrangeArea, so only the key string tells them
// apart. Only "key_point" creates TLKeyArea.
const CatalogueRow<TLArrangeArea> keyAreaRows[] = {
    { "attack", area<TLArrangeArea> },
    { "defend", area<TLArrangeArea> },
    { "key_point", area<TLKeyArea> },
};

} // namespace

// Returns a span over the unit rows; the array has static storage, so the span never outlives it.
std::span<const CatalogueRow<TLBaseUnit>> unitKindCatalogue()
{
    return unitRows;
}

// Returns a span over the squad rows, several of which share TLArtillerySquad.
std::span<const CatalogueRow<TLBaseSquad>> squadKindCatalogue()
{
    return squadRows;
}

// Returns a span over the call function rows.
std::span<const CatalogueRow<GlobalFunction>> callFunctionKindCatalogue()
{
    return callFunctionRows;
}

// Returns a span over the area rows.
std::span<const CatalogueRow<TLArrangeArea>> keyAreaKindCatalogue()
{
    return keyAreaRows;
}
