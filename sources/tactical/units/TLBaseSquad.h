// TLBaseSquad: the base of every squad on a battlefield, and the registry of
// squad kinds. So far a squad is what the registry needs: an object made by
// kind and deleted through its base.
#pragma once

#include "commands/factory/Factory.h"

class TLBaseSquad {
public:
    TLBaseSquad() = default;
    virtual ~TLBaseSquad();

    TLBaseSquad(const TLBaseSquad&) = delete;
    TLBaseSquad& operator=(const TLBaseSquad&) = delete;
};

// Squad kinds by name ("soldier", "artillery" ...); each creator makes a squad
// with its default fields, or null without memory. Made on first call.
Factory<TLBaseSquad>& getSquadFactory();
