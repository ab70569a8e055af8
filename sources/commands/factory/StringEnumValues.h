// The values of the string enumerations, one variable per name, so code
// refers to a value by its variable (UnitType::soldier) and never spells the
// number. Each holds -1 until the registration catalogue has registered it,
// which happens before the main function; read-only afterwards.
#pragma once

#include <cstdint>

namespace AnimationType {
// These are not const, so the static registrations can assign them. Nothing in the type stops any
// other includer from writing one, which would change what every reader sees.
extern int32_t breath;
extern int32_t climb_over;
extern int32_t close_combat;
extern int32_t close_combat_run;
extern int32_t death_by_bullet_run;
extern int32_t death_by_bullet_stand;
extern int32_t death_by_explo;
extern int32_t death_by_fire_run;
extern int32_t death_by_fire_stand;
extern int32_t death_by_gas;
extern int32_t entrench_start;
extern int32_t entrench;
extern int32_t entrench_end;
extern int32_t explo_to_lie;
extern int32_t gas_mask_on;
extern int32_t gas_mask_off;
extern int32_t jump_trench;
extern int32_t rotate_minus;
extern int32_t rotate_plus;
extern int32_t run;
extern int32_t run_burning;
extern int32_t run_to_stay;
extern int32_t run_to_walk;
extern int32_t shellshock;
extern int32_t shoot_start;
// AnimationType::shoot, AnimMarkerType::shoot and DeniedActionType::shoot are three separate
// variables. Keep the namespace on each use: with using-directives for two of these namespaces, a
// bare shoot is ambiguous.
extern int32_t shoot;
extern int32_t shoot_end;
extern int32_t stay_to_run;
extern int32_t stay_to_walk;
extern int32_t stay_start;
extern int32_t stay;
extern int32_t stay_end;
extern int32_t throw_grenade;
extern int32_t transportation_in;
extern int32_t transportation_out;
extern int32_t use_start;
extern int32_t use;
extern int32_t use_end;
extern int32_t walk;
extern int32_t walk_water;
extern int32_t walk_to_run;
extern int32_t walk_to_stay;
extern int32_t stand_to_lie;
extern int32_t lie_to_stand;
extern int32_t stand_to_trench;
extern int32_t trench_to_stand;
extern int32_t explo_to_stand;
extern int32_t binocular;
extern int32_t binocular_start;
extern int32_t binocular_end;
extern int32_t reload;
extern int32_t rotate_start;
extern int32_t rotate_end;
extern int32_t put_up;
extern int32_t put_down;
extern int32_t pointing;
extern int32_t rotate_start_plus;
extern int32_t rotate_start_minus;
extern int32_t rotate_end_plus;
extern int32_t rotate_end_minus;
extern int32_t rotate_start_plus_walk;
extern int32_t rotate_start_minus_walk;
extern int32_t rotate_end_plus_walk;
extern int32_t rotate_end_minus_walk;
extern int32_t rotate_minus_walk;
extern int32_t rotate_plus_walk;
extern int32_t lie_to_run;
extern int32_t run_to_lie;
extern int32_t lie_to_trench;
} // namespace AnimationType

namespace AnimMarkerType {
extern int32_t shoot;
extern int32_t jump_start;
extern int32_t jump_end;
// This is a different variable from MeshType::gas_mask, so the same rule of qualifying each use
// applies.
extern int32_t gas_mask;
} // namespace AnimMarkerType

namespace UnitState {
// Every value here is a plain int32_t. The type system therefore lets a UnitState be compared
// with, or stored as, a UnitType; only the namespace keeps the families apart.
extern int32_t STAND;
extern int32_t LYING;
extern int32_t TRENCH;
extern int32_t HOUSE;
} // namespace UnitState

namespace UnitType {
// The names keep their mixed spelling (soldier, Cannon, AAGun). Each is only a C++ identifier; the
// text a data file uses is whatever its registration gave.
extern int32_t soldier_union;
extern int32_t soldier;
extern int32_t tank;
extern int32_t Cannon;
extern int32_t CannonRecoil;
extern int32_t plane;
extern int32_t RotateUnit;
extern int32_t EffectUnit;
extern int32_t ArtilleryUnit;
extern int32_t cavalry;
extern int32_t ballone;
extern int32_t AAGun;
extern int32_t animal;
extern int32_t bird;
} // namespace UnitType

namespace RotateUnitType {
extern int32_t Unknown;
extern int32_t FrontWheel;
extern int32_t BackWheel;
extern int32_t Propeller;
} // namespace RotateUnitType

namespace MeshType {
extern int32_t gun;
// A variable named main is allowed here because it lives inside a namespace; only the global name
// main is reserved for the entry function.
extern int32_t main;
extern int32_t gas_mask;
extern int32_t unknown;
} // namespace MeshType

namespace ParamType {
// These are run-time variables, not constants. They cannot serve as case labels, array bounds or
// template arguments, so dispatch on them with comparisons instead.
extern int32_t Speed;
extern int32_t WalkSpeed;
extern int32_t CrawlSpeed;
extern int32_t RunSpeed;
extern int32_t SquadSize;
extern int32_t GrenadeCombatRange;
extern int32_t FireRange;
extern int32_t FireRangeMid;
extern int32_t FireRangeMin;
extern int32_t CloseCombatRange;
extern int32_t RotateRadius;
extern int32_t RotateSpeed;
extern int32_t Precision;
extern int32_t VisibleRange;
extern int32_t Health;
extern int32_t LifeTime;
extern int32_t Width;
extern int32_t Length;
extern int32_t Armor;
extern int32_t RoundsCount;
extern int32_t ShellsCount;
} // namespace ParamType

namespace AmmoDamageType {
extern int32_t Frag;
extern int32_t ArmourPiersing;
extern int32_t Smoke;
extern int32_t Gas;
} // namespace AmmoDamageType

namespace AmmoType {
extern int32_t Bullet;
extern int32_t Shell;
extern int32_t Bomb;
} // namespace AmmoType

namespace DeniedActionType {
extern int32_t move;
extern int32_t shoot;
extern int32_t stay;
extern int32_t rotate;
extern int32_t lift;
} // namespace DeniedActionType

namespace DebugUnitFlags {
extern int32_t UF_SHOW_SPECULAR_;
extern int32_t UF_SELECTED_;
extern int32_t UF_SUB_UNIT_;
extern int32_t UF_VISIBLE_;
extern int32_t UF_DEAD_;
extern int32_t UF_HARD_WOUNDED_;
extern int32_t UF_DEAD_OR_HWOUNDED_;
extern int32_t UF_ANIMAL_;
extern int32_t UF_LAND_ALIGNED_;
extern int32_t UF_ALIGN_INTERPOLATED_;
extern int32_t UF_USER_TARGET_;
extern int32_t UF_IN_ATTACK_;
extern int32_t UF_SENDED_AI_;
extern int32_t UF_HOLD_POSITION_;
extern int32_t UF_AMBUSH_;
extern int32_t UF_ROOT_ONLY_;
extern int32_t UF_GAS_MASK_;
extern int32_t UF_IN_WATER_NOW_;
extern int32_t UF_NO_TASKS_;
} // namespace DebugUnitFlags
