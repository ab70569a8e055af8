// The string enumerations of the registration catalogue, category by
// category in registration order; the order gives the values, except where a
// row gives its own bit value.
#include "commands/factory/StringEnumValues.h"
#include "top/catalogue/Catalogue.h"

namespace AnimationType {
// Each variable in these namespaces starts at -1 and holds that value until its row is registered.
// Its address is stored in the row that bears the same name string, so code that reads the
// variable sees the registered value. Here the value comes from the row's place in
// animationTypeRows, not from where the variable is declared. Inserting a row before "run" shifts
// the values of run and of every row after it.
int32_t breath = -1;
int32_t climb_over = -1;
int32_t close_combat = -1;
int32_t close_combat_run = -1;
int32_t death_by_bullet_run = -1;
int32_t death_by_bullet_stand = -1;
int32_t death_by_explo = -1;
int32_t death_by_fire_run = -1;
int32_t death_by_fire_stand = -1;
int32_t death_by_gas = -1;
int32_t entrench_start = -1;
int32_t entrench = -1;
int32_t entrench_end = -1;
int32_t explo_to_lie = -1;
int32_t gas_mask_on = -1;
int32_t gas_mask_off = -1;
int32_t jump_trench = -1;
int32_t rotate_minus = -1;
int32_t rotate_plus = -1;
int32_t run = -1;
int32_t run_burning = -1;
int32_t run_to_stay = -1;
int32_t run_to_walk = -1;
int32_t shellshock = -1;
int32_t shoot_start = -1;
int32_t shoot = -1;
int32_t shoot_end = -1;
int32_t stay_to_run = -1;
int32_t stay_to_walk = -1;
int32_t stay_start = -1;
int32_t stay = -1;
int32_t stay_end = -1;
int32_t throw_grenade = -1;
int32_t transportation_in = -1;
int32_t transportation_out = -1;
int32_t use_start = -1;
int32_t use = -1;
int32_t use_end = -1;
int32_t walk = -1;
int32_t walk_water = -1;
int32_t walk_to_run = -1;
int32_t walk_to_stay = -1;
int32_t stand_to_lie = -1;
int32_t lie_to_stand = -1;
int32_t stand_to_trench = -1;
int32_t trench_to_stand = -1;
int32_t explo_to_stand = -1;
int32_t binocular = -1;
int32_t binocular_start = -1;
int32_t binocular_end = -1;
int32_t reload = -1;
int32_t rotate_start = -1;
int32_t rotate_end = -1;
int32_t put_up = -1;
int32_t put_down = -1;
int32_t pointing = -1;
int32_t rotate_start_plus = -1;
int32_t rotate_start_minus = -1;
int32_t rotate_end_plus = -1;
int32_t rotate_end_minus = -1;
int32_t rotate_start_plus_walk = -1;
int32_t rotate_start_minus_walk = -1;
int32_t rotate_end_plus_walk = -1;
int32_t rotate_end_minus_walk = -1;
int32_t rotate_minus_walk = -1;
int32_t rotate_plus_walk = -1;
int32_t lie_to_run = -1;
int32_t run_to_lie = -1;
int32_t lie_to_trench = -1;
} // namespace AnimationType

namespace AnimMarkerType {
// A variable apart from AnimationType::shoot and DeniedActionType::shoot; each takes its value
// from its own category's rows, so the three need not be equal.
int32_t shoot = -1;
int32_t jump_start = -1;
int32_t jump_end = -1;
int32_t gas_mask = -1;
} // namespace AnimMarkerType

namespace UnitState {
// Like the other position-valued categories, these take their values from their order in
// unitStateRows, starting from the row "STAND".
int32_t STAND = -1;
int32_t LYING = -1;
int32_t TRENCH = -1;
int32_t HOUSE = -1;
} // namespace UnitState

namespace UnitType {
// These strings form their own enumeration and are not the unit kind rows of the tactical
// catalogue. For example, "soldier_union" appears only here, and the order of these rows differs
// from the order of the unit kind rows.
int32_t soldier_union = -1;
int32_t soldier = -1;
int32_t tank = -1;
int32_t Cannon = -1;
int32_t CannonRecoil = -1;
int32_t plane = -1;
int32_t RotateUnit = -1;
int32_t EffectUnit = -1;
int32_t ArtilleryUnit = -1;
int32_t cavalry = -1;
int32_t ballone = -1;
int32_t AAGun = -1;
int32_t animal = -1;
int32_t bird = -1;
} // namespace UnitType

namespace RotateUnitType {
// Valued by place in rotateUnitTypeRows, where "Unknown" is the first row.
int32_t Unknown = -1;
int32_t FrontWheel = -1;
int32_t BackWheel = -1;
int32_t Propeller = -1;
} // namespace RotateUnitType

namespace MeshType {
// A variable apart from AnimMarkerType::gas_mask, valued by its own place in meshTypeRows.
int32_t gun = -1;
int32_t main = -1;
int32_t gas_mask = -1;
int32_t unknown = -1;
} // namespace MeshType

namespace ParamType {
// Valued by place in paramTypeRows. Adding a parameter at the end leaves every existing value
// unchanged; adding one in the middle renumbers all the rows after it.
int32_t Speed = -1;
int32_t WalkSpeed = -1;
int32_t CrawlSpeed = -1;
int32_t RunSpeed = -1;
int32_t SquadSize = -1;
int32_t GrenadeCombatRange = -1;
int32_t FireRange = -1;
int32_t FireRangeMid = -1;
int32_t FireRangeMin = -1;
int32_t CloseCombatRange = -1;
int32_t RotateRadius = -1;
int32_t RotateSpeed = -1;
int32_t Precision = -1;
int32_t VisibleRange = -1;
int32_t Health = -1;
int32_t LifeTime = -1;
int32_t Width = -1;
int32_t Length = -1;
int32_t Armor = -1;
int32_t RoundsCount = -1;
int32_t ShellsCount = -1;
} // namespace ParamType

namespace AmmoDamageType {
// Valued by place in ammoDamageTypeRows, where "Frag" is the first row.
int32_t Frag = -1;
int32_t ArmourPiersing = -1;
int32_t Smoke = -1;
int32_t Gas = -1;
} // namespace AmmoDamageType

namespace AmmoType {
// Valued by place in ammoTypeRows; this is the shortest category here, with three rows.
int32_t Bullet = -1;
int32_t Shell = -1;
int32_t Bomb = -1;
} // namespace AmmoType

namespace DeniedActionType {
// These five get explicit bit values from their rows (1, 2, 4, 8 and 16), so their order does not
// matter. Because each value is a distinct bit, values can be combined: move with rotate gives 1 |
// 8 = 9.
int32_t move = -1;
int32_t shoot = -1;
int32_t stay = -1;
int32_t rotate = -1;
int32_t lift = -1;
} // namespace DeniedActionType

namespace DebugUnitFlags {
// Every row in this category gives its own value, so its order in debugUnitFlagsRows does not
// affect it.
int32_t UF_SHOW_SPECULAR_ = -1;
int32_t UF_SELECTED_ = -1;
int32_t UF_SUB_UNIT_ = -1;
int32_t UF_VISIBLE_ = -1;
int32_t UF_DEAD_ = -1;
int32_t UF_HARD_WOUNDED_ = -1;
// Its row gives 48, which is 16 | 32: the bits of UF_DEAD_ and UF_HARD_WOUNDED_ together. A mask
// test with it is non-zero when either bit is set.
int32_t UF_DEAD_OR_HWOUNDED_ = -1;
int32_t UF_ANIMAL_ = -1;
int32_t UF_LAND_ALIGNED_ = -1;
int32_t UF_ALIGN_INTERPOLATED_ = -1;
int32_t UF_USER_TARGET_ = -1;
int32_t UF_IN_ATTACK_ = -1;
int32_t UF_SENDED_AI_ = -1;
int32_t UF_HOLD_POSITION_ = -1;
int32_t UF_AMBUSH_ = -1;
int32_t UF_ROOT_ONLY_ = -1;
// Its row gives 65536. No row in this category gives 32768, so that bit has no name here.
int32_t UF_GAS_MASK_ = -1;
int32_t UF_IN_WATER_NOW_ = -1;
int32_t UF_NO_TASKS_ = -1;
} // namespace DebugUnitFlags

namespace {

// Each row pairs a name string with the address of the variable that receives its value. The
// strings match the variable names exactly as written, and the rows follow the same order as the
// declarations above.
const StringEnumRow animationTypeRows[] = {
    { "breath", &AnimationType::breath },
    { "climb_over", &AnimationType::climb_over },
    { "close_combat", &AnimationType::close_combat },
    { "close_combat_run", &AnimationType::close_combat_run },
    { "death_by_bullet_run", &AnimationType::death_by_bullet_run },
    { "death_by_bullet_stand", &AnimationType::death_by_bullet_stand },
    { "death_by_explo", &AnimationType::death_by_explo },
    { "death_by_fire_run", &AnimationType::death_by_fire_run },
    { "death_by_fire_stand", &AnimationType::death_by_fire_stand },
    { "death_by_gas", &AnimationType::death_by_gas },
    { "entrench_start", &AnimationType::entrench_start },
    { "entrench", &AnimationType::entrench },
    { "entrench_end", &AnimationType::entrench_end },
    { "explo_to_lie", &AnimationType::explo_to_lie },
    { "gas_mask_on", &AnimationType::gas_mask_on },
    { "gas_mask_off", &AnimationType::gas_mask_off },
    { "jump_trench", &AnimationType::jump_trench },
    { "rotate_minus", &AnimationType::rotate_minus },
    { "rotate_plus", &AnimationType::rotate_plus },
    { "run", &AnimationType::run },
    { "run_burning", &AnimationType::run_burning },
    { "run_to_stay", &AnimationType::run_to_stay },
    { "run_to_walk", &AnimationType::run_to_walk },
    { "shellshock", &AnimationType::shellshock },
    { "shoot_start", &AnimationType::shoot_start },
    { "shoot", &AnimationType::shoot },
    { "shoot_end", &AnimationType::shoot_end },
    { "stay_to_run", &AnimationType::stay_to_run },
    { "stay_to_walk", &AnimationType::stay_to_walk },
    { "stay_start", &AnimationType::stay_start },
    { "stay", &AnimationType::stay },
    { "stay_end", &AnimationType::stay_end },
    { "throw_grenade", &AnimationType::throw_grenade },
    { "transportation_in", &AnimationType::transportation_in },
    { "transportation_out", &AnimationType::transportation_out },
    { "use_start", &AnimationType::use_start },
    { "use", &AnimationType::use },
    { "use_end", &AnimationType::use_end },
    { "walk", &AnimationType::walk },
    { "walk_water", &AnimationType::walk_water },
    { "walk_to_run", &AnimationType::walk_to_run },
    { "walk_to_stay", &AnimationType::walk_to_stay },
    { "stand_to_lie", &AnimationType::stand_to_lie },
    { "lie_to_stand", &AnimationType::lie_to_stand },
    { "stand_to_trench", &AnimationType::stand_to_trench },
    { "trench_to_stand", &AnimationType::trench_to_stand },
    { "explo_to_stand", &AnimationType::explo_to_stand },
    { "binocular", &AnimationType::binocular },
    { "binocular_start", &AnimationType::binocular_start },
    { "binocular_end", &AnimationType::binocular_end },
    { "reload", &AnimationType::reload },
    { "rotate_start", &AnimationType::rotate_start },
    { "rotate_end", &AnimationType::rotate_end },
    { "put_up", &AnimationType::put_up },
    { "put_down", &AnimationType::put_down },
    { "pointing", &AnimationType::pointing },
    { "rotate_start_plus", &AnimationType::rotate_start_plus },
    { "rotate_start_minus", &AnimationType::rotate_start_minus },
    { "rotate_end_plus", &AnimationType::rotate_end_plus },
    { "rotate_end_minus", &AnimationType::rotate_end_minus },
    { "rotate_start_plus_walk", &AnimationType::rotate_start_plus_walk },
    { "rotate_start_minus_walk", &AnimationType::rotate_start_minus_walk },
    { "rotate_end_plus_walk", &AnimationType::rotate_end_plus_walk },
    { "rotate_end_minus_walk", &AnimationType::rotate_end_minus_walk },
    { "rotate_minus_walk", &AnimationType::rotate_minus_walk },
    { "rotate_plus_walk", &AnimationType::rotate_plus_walk },
    { "lie_to_run", &AnimationType::lie_to_run },
    { "run_to_lie", &AnimationType::run_to_lie },
    { "lie_to_trench", &AnimationType::lie_to_trench },
};

// Marker names, valued by their order in this array.
const StringEnumRow animMarkerTypeRows[] = {
    { "shoot", &AnimMarkerType::shoot },
    { "jump_start", &AnimMarkerType::jump_start },
    { "jump_end", &AnimMarkerType::jump_end },
    { "gas_mask", &AnimMarkerType::gas_mask },
};

// The order of these four rows gives the UnitState values.
const StringEnumRow unitStateRows[] = {
    { "STAND", &UnitState::STAND },
    { "LYING", &UnitState::LYING },
    { "TRENCH", &UnitState::TRENCH },
    { "HOUSE", &UnitState::HOUSE },
};

// The order here gives the UnitType values and is independent of the unit kind rows.
const StringEnumRow unitTypeRows[] = {
    { "soldier_union", &UnitType::soldier_union },
    { "soldier", &UnitType::soldier },
    { "tank", &UnitType::tank },
    { "Cannon", &UnitType::Cannon },
    { "CannonRecoil", &UnitType::CannonRecoil },
    { "plane", &UnitType::plane },
    { "RotateUnit", &UnitType::RotateUnit },
    { "EffectUnit", &UnitType::EffectUnit },
    { "ArtilleryUnit", &UnitType::ArtilleryUnit },
    { "cavalry", &UnitType::cavalry },
    { "ballone", &UnitType::ballone },
    { "AAGun", &UnitType::AAGun },
    { "animal", &UnitType::animal },
    { "bird", &UnitType::bird },
};

// The order here gives the RotateUnitType values.
const StringEnumRow rotateUnitTypeRows[] = {
    { "Unknown", &RotateUnitType::Unknown },
    { "FrontWheel", &RotateUnitType::FrontWheel },
    { "BackWheel", &RotateUnitType::BackWheel },
    { "Propeller", &RotateUnitType::Propeller },
};

// The order here gives the MeshType values.
const StringEnumRow meshTypeRows[] = {
    { "gun", &MeshType::gun },
    { "main", &MeshType::main },
    { "gas_mask", &MeshType::gas_mask },
    { "unknown", &MeshType::unknown },
};

// The order here gives the ParamType values; to append a parameter, add both its variable and a
// row at the end.
const StringEnumRow paramTypeRows[] = {
    { "Speed", &ParamType::Speed },
    { "WalkSpeed", &ParamType::WalkSpeed },
    { "CrawlSpeed", &ParamType::CrawlSpeed },
    { "RunSpeed", &ParamType::RunSpeed },
    { "SquadSize", &ParamType::SquadSize },
    { "GrenadeCombatRange", &ParamType::GrenadeCombatRange },
    { "FireRange", &ParamType::FireRange },
    { "FireRangeMid", &ParamType::FireRangeMid },
    { "FireRangeMin", &ParamType::FireRangeMin },
    { "CloseCombatRange", &ParamType::CloseCombatRange },
    { "RotateRadius", &ParamType::RotateRadius },
    { "RotateSpeed", &ParamType::RotateSpeed },
    { "Precision", &ParamType::Precision },
    { "VisibleRange", &ParamType::VisibleRange },
    { "Health", &ParamType::Health },
    { "LifeTime", &ParamType::LifeTime },
    { "Width", &ParamType::Width },
    { "Length", &ParamType::Length },
    { "Armor", &ParamType::Armor },
    { "RoundsCount", &ParamType::RoundsCount },
    { "ShellsCount", &ParamType::ShellsCount },
};

// The order here gives the AmmoDamageType values.
const StringEnumRow ammoDamageTypeRows[] = {
    { "Frag", &AmmoDamageType::Frag },
    { "ArmourPiersing", &AmmoDamageType::ArmourPiersing },
    { "Smoke", &AmmoDamageType::Smoke },
    { "Gas", &AmmoDamageType::Gas },
};

// The order here gives the AmmoType values.
const StringEnumRow ammoTypeRows[] = {
    { "Bullet", &AmmoType::Bullet },
    { "Shell", &AmmoType::Shell },
    { "Bomb", &AmmoType::Bomb },
};

// The trailing true and number make a row carry its own value instead of its position.
const StringEnumRow deniedActionTypeRows[] = {
    { "move", &DeniedActionType::move, true, 1 },
    { "shoot", &DeniedActionType::shoot, true, 2 },
    { "stay", &DeniedActionType::stay, true, 4 },
    { "rotate", &DeniedActionType::rotate, true, 8 },
    { "lift", &DeniedActionType::lift, true, 16 },
};

// All of these rows carry explicit values, all powers of two except the combined 48.
const StringEnumRow debugUnitFlagsRows[] = {
    { "UF_SHOW_SPECULAR_", &DebugUnitFlags::UF_SHOW_SPECULAR_, true, 1 },
    { "UF_SELECTED_", &DebugUnitFlags::UF_SELECTED_, true, 2 },
    { "UF_SUB_UNIT_", &DebugUnitFlags::UF_SUB_UNIT_, true, 4 },
    { "UF_VISIBLE_", &DebugUnitFlags::UF_VISIBLE_, true, 8 },
    { "UF_DEAD_", &DebugUnitFlags::UF_DEAD_, true, 16 },
    { "UF_HARD_WOUNDED_", &DebugUnitFlags::UF_HARD_WOUNDED_, true, 32 },
    { "UF_DEAD_OR_HWOUNDED_", &DebugUnitFlags::UF_DEAD_OR_HWOUNDED_, true, 48 },
    { "UF_ANIMAL_", &DebugUnitFlags::UF_ANIMAL_, true, 64 },
    { "UF_LAND_ALIGNED_", &DebugUnitFlags::UF_LAND_ALIGNED_, true, 128 },
    { "UF_ALIGN_INTERPOLATED_", &DebugUnitFlags::UF_ALIGN_INTERPOLATED_, true, 256 },
    { "UF_USER_TARGET_", &DebugUnitFlags::UF_USER_TARGET_, true, 512 },
    { "UF_IN_ATTACK_", &DebugUnitFlags::UF_IN_ATTACK_, true, 1024 },
    { "UF_SENDED_AI_", &DebugUnitFlags::UF_SENDED_AI_, true, 2048 },
    { "UF_HOLD_POSITION_", &DebugUnitFlags::UF_HOLD_POSITION_, true, 4096 },
    { "UF_AMBUSH_", &DebugUnitFlags::UF_AMBUSH_, true, 8192 },
    { "UF_ROOT_ONLY_", &DebugUnitFlags::UF_ROOT_ONLY_, true, 16384 },
    { "UF_GAS_MASK_", &DebugUnitFlags::UF_GAS_MASK_, true, 65536 },
    { "UF_IN_WATER_NOW_", &DebugUnitFlags::UF_IN_WATER_NOW_, true, 131072 },
    { "UF_NO_TASKS_", &DebugUnitFlags::UF_NO_TASKS_, true, 262144 },
};

// Each entry pairs a category name, matching its namespace, with its rows array. The categories
// are registered in the order they appear in this array.
const StringEnumCatalogue categories[] = {
    { "AnimationType", animationTypeRows },
    { "AnimMarkerType", animMarkerTypeRows },
    { "UnitState", unitStateRows },
    { "UnitType", unitTypeRows },
    { "RotateUnitType", rotateUnitTypeRows },
    { "MeshType", meshTypeRows },
    { "ParamType", paramTypeRows },
    { "AmmoDamageType", ammoDamageTypeRows },
    { "AmmoType", ammoTypeRows },
    { "DeniedActionType", deniedActionTypeRows },
    { "DebugUnitFlags", debugUnitFlagsRows },
};

} // namespace

// Hands out the category table for the registration walk; the array has internal linkage and is
// reachable only through here.
std::span<const StringEnumCatalogue> stringEnumCatalogue()
{
    // The span covers every category in declaration order and stays valid for the program's
    // lifetime.
    return categories;
}
