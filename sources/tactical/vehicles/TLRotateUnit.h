// Turning parts of vehicles (wheels, propellers). So far the kind the unit
// registry makes from unit tables.
#pragma once

#include "tactical/units/TLBaseUnit.h"

class TLRotateUnit : public TLBaseUnit { };
