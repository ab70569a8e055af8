// Small list helpers shared by the actors, the HUD and the AI: percentages
// balanced to a total and float lists kept as one attribute.
#pragma once

#include "foundation/attr/Attribute.h"

#include <string>
#include <vector>

// Moves the sum of the values (each 0 to 100) to the total, serving the
// values with the least room in the direction of the change first, each
// kept within 0 to 100. A list holding a value outside 0 to 100, or whose
// sum is within 1e-6 of the total, is left alone.
void balancePercentages(std::vector<float>& values, float total);
// Adds a string attribute of that name holding the values ("%f", single
// blanks between).
void storeFloatList(
    const std::vector<float>& values, const Attr::AttributeHandle& parent, const std::string& name);
// Refills the list from the string attribute of that name (absent: empty
// text, and the list stays as it was). Always true.
bool restoreFloatList(
    std::vector<float>& values, const Attr::AttributeHandle& parent, const std::string& name);
