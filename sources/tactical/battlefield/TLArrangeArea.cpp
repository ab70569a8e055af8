// The area base and the registry of area kinds.
#include "tactical/battlefield/TLArrangeArea.h"

TLArrangeArea::~TLArrangeArea() = default;

Factory<TLArrangeArea>& keyAreaKindRegistry()
{
    static Factory<TLArrangeArea> registry;
    return registry;
}
