// Guns mounted on other units, with and without recoil. So far the kinds the
// unit registry makes from unit tables.
#pragma once

#include "tactical/units/TLBaseUnit.h"

class TLCannonRecoilUnit : public TLBaseUnit { };
class TLCannonUnit : public TLBaseUnit { };
