// Units that only carry an effect. So far the kind the unit registry makes
// from unit tables.
#pragma once

#include "tactical/units/TLBaseUnit.h"

class TLEffectUnit : public TLBaseUnit { };
