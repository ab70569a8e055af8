// The squad base and the registry of squad kinds.
#include "tactical/units/TLBaseSquad.h"

TLBaseSquad::~TLBaseSquad() = default;

Factory<TLBaseSquad>& getSquadFactory()
{
    static Factory<TLBaseSquad> registry;
    return registry;
}
