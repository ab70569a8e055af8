// SLControlState: what the mouse and keys do on the strategic map at the
// moment (select, move a commander, pick a target). The level owns the
// current state and at most one pending state. The states themselves come
// with the map control states; SLCommonControlState, the plain selection,
// is the state a level starts in.
#pragma once

class SLControlState {
public:
    virtual ~SLControlState() = default;
    // Called when the state becomes current; another state to take its place
    // (owned by the caller from then on), or null to stay.
    virtual SLControlState* activate() { return nullptr; }
};

class SLCommonControlState : public SLControlState { };
