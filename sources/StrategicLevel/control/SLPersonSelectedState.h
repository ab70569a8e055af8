// The map control states that act for one selected person of the player:
// SLPersonSelectedState turns clicks into move, attack and exchange orders,
// and the skill states (SLSkillTargetStates.h) wait for the target of
// one of the person's skills.
// Destroying such a state unselects its person. Main thread only.
#pragma once

#include "StrategicLevel/control/SLControlState.h"

#include <cstdint>
#include <string>
#include <vector>

class SLPerson;

class SLBasePersonSelectedState : public SLControlState {
public:
    explicit SLBasePersonSelectedState(SLPerson* person);
    ~SLBasePersonSelectedState() override;

    // False, with the refusal shown, while the person holds a fortification.
    bool checkFortMode();
    // False, with the refusal shown, unless the person's army has land squads.
    bool hasLandSquadsForAttack();
    // The order for a click at the point (move, attack, exchange or a question).
    void issueOrder(const Vector3& point);
    bool clickOnPerson(const Vector3& point);
    bool clickOnCity(const Vector3& point);
    bool clickOnFort(const Vector3& point);
    // A click on open ground; nothing here.
    virtual void onPointClick(const Vector3&) { }

    SLPerson* person;
    // Orders are planned as with Shift held (not across foreign land).
    bool restrictTerritory = false;
};

class SLPersonSelectedState : public SLBasePersonSelectedState {
public:
    explicit SLPersonSelectedState(SLPerson* person);

    // Selects the person.
    SLControlState* activate() override;
    void update() override;
    std::string getName() const override { return "PersonSelected"; }
    std::string getCursorName() override;
    SLControlState* onLButtonUp(const Vector3& point) override;
    SLControlState* onRButtonUp(const Vector3& point) override;
    // Walks to the point, planning across what the person may cross.
    void onPointClick(const Vector3& point) override;
};

// Makes a new person state (no mode) for the person the current state, at once.
void setSelectedPersonState(SLPerson* person);
// The modifier word of the mouse event being handled (1 Shift).
void setControlModifiers(uint32_t modifiers);
// Shift in the event being handled, or either Shift key down.
bool isControlShiftHeld();
