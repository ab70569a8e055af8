// Houses of a battle map as the editor shows them, and the selector that
// keeps the houses the editor's user has selected. Main thread only.
#pragma once

#include "foundation/math/Vector3.h"

#include <vector>

class CHouse {
public:
    Vector3 position;
    Vector3 eulerAngles;
};

class HouseSelector {
public:
    // Not owned; the houses outlive their selection.
    std::vector<CHouse*> selected;
};
