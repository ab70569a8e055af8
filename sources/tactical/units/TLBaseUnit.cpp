// The unit base and the registry of unit kinds.
#include "tactical/units/TLBaseUnit.h"

TLBaseUnit::~TLBaseUnit() = default;

Factory<TLBaseUnit>& getUnitFactory()
{
    static Factory<TLBaseUnit> registry;
    return registry;
}
