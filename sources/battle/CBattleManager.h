// CBattleManager: the hand-over between the strategic map and a tactical
// battle. So far it keeps the hand-over state the application reads (0 idle,
// 1 requested, 2 running, 3 over, 4 result applied, 5 as the hand-over
// defines it) and resolves an attack on a city at once (attackCity with the
// automatic flag); the battle dialog and tactical battles come with the
// battle hand-over. Main thread only.
#pragma once

#include "StrategicLevel/game/SLBattles.h"

#include <cstdint>
#include <vector>

class SLCity;
class SLPerson;
class SLSquad;

class CBattleManager : public SLBattles {
public:
    CBattleManager() = default;

    // The person's army against the city's garrison (and its built
    // fortification's). Resolved at once; the city passes to the attacker
    // when it wins (a rebel city's rebellion ends). True when the attacker
    // won. Without the automatic flag the battle would go to the dialog,
    // which does not exist yet: it is resolved all the same.
    bool attackCity(SLCity* city, SLPerson* attacker, uint32_t flags) override;

    // The attacker's army against the target person's, resolved at once
    // (the dialog comes with the battle hand-over): the losing army loses
    // its squads. Nothing against an unarmed target (its message comes with
    // the hand-over). True when the attacker won.
    bool attackSquad(SLPerson* attacker, SLPerson* target) override;

    // The game's battle manager, or one that resolves at once.
    static CBattleManager* current() { return static_cast<CBattleManager*>(SLBattles::current()); }

    // A side's strength: per living unit (1 + experience) x morale x the
    // squad type's "DCombatProbability" (1 when it has none).
    static float sideStrength(const std::vector<SLSquad*>& squads);
};
