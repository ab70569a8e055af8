// SLControlState: what the mouse does on the strategic map at the moment
// (select, order a commander, pick a target). The level owns the current
// state and at most one pending state; a handler may return the state that
// is to replace it (owned by the caller from then on), or null to stay.
// Every "point" is the map point under the mouse. SLCommonControlState, the
// plain selection, is the state a level starts in; the person states live
// in StrategicLevel/control. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <string>

class SLControlState {
public:
    virtual ~SLControlState() = default;
    // Called when the state becomes current; another state to take its place, or null.
    virtual SLControlState* activate() { return nullptr; }
    // Once per rendered frame (hover highlighting).
    virtual void update() { }
    virtual std::string getName() const = 0;
    // The mouse cursor to show.
    virtual std::string getCursorName() { return std::string(); }
    virtual SLControlState* onLButtonUp(const Vector3&) { return nullptr; }
    virtual SLControlState* onRButtonUp(const Vector3&) { return nullptr; }
    virtual SLControlState* onLButtonDown(const Vector3&) { return nullptr; }
    virtual SLControlState* onRButtonDown(const Vector3&) { return nullptr; }

    // "move" or "attack" while that order button is armed, else empty.
    std::string mode;
};

// A left click selects the person, city or fortification under the mouse.
class SLCommonControlState : public SLControlState {
public:
    void update() override;
    std::string getName() const override { return "Common"; }
    std::string getCursorName() override { return "default"; }
    SLControlState* onLButtonUp(const Vector3& point) override;
};
