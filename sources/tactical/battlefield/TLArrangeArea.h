// Arrange areas (where a side sets up before a battle) and key areas (the
// points the sides fight over), and the registry of their kinds that battle
// maps name. So far an area is what the registry needs: an object made by kind
// and deleted through its base.
#pragma once

#include "commands/factory/Factory.h"

class TLArrangeArea {
public:
    TLArrangeArea() = default;
    virtual ~TLArrangeArea();

    TLArrangeArea(const TLArrangeArea&) = delete;
    TLArrangeArea& operator=(const TLArrangeArea&) = delete;
};

class TLKeyArea : public TLArrangeArea { };

// Area kinds by name ("attack", "defend", "key_point"); each creator makes an
// area with its default fields, or null without memory. Made on first call.
Factory<TLArrangeArea>& keyAreaKindRegistry();
