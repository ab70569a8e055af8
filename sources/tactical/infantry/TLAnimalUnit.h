// Animals and birds of the battlefield. So far the kinds the unit registry
// makes from unit tables.
#pragma once

#include "tactical/units/TLBaseUnit.h"

class TLAnimalUnit : public TLBaseUnit { };
class TLBirdUnit : public TLAnimalUnit { };
