/*
 * Evens a list of percentages out to a total, and keeps float lists as single space-separated
 * string attributes.
 */
#include "StrategicLevel/map/SLListHelpers.h"

#include "StrategicLevel/map/ScriptValues.h"
#include "foundation/attr/AttributeTree.h"
#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <numeric>

void balancePercentages(std::vector<float>& values, float total)
{
    float d = total;
    for (const float value : values) {
        if (value < 0.0f || value > 100.0f) {
            return;
        }
        d -= value;
    }
    if (std::fabs(d) < 1e-6f) {
        return;
    }
    // The key is the room left in the direction of change, so the tightest values are served
    // first; stable_sort keeps ties in list order.
    const bool raising = d > 0.0f;
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    auto key = [&](size_t i) { return raising ? 100.0f - values[i] : values[i]; };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return key(a) < key(b); });
    size_t remaining = values.size();
    for (const size_t i : order) {
        // Each value takes an equal share of what is still missing, and any clamped excess passes
        // on to the rest. For {95, 50} toward 160, d is 15: 95 takes 7.5 but stops at 100, leaving
        // 10 for 50, which becomes 60.
        const float share = d / static_cast<float>(remaining);
        float changed = values[i] + share;
        if (changed <= 0.0f) {
            changed = 0.0f;
        } else if (changed >= 100.0f) {
            changed = 100.0f;
        }
        d -= changed - values[i];
        values[i] = changed;
        --remaining;
    }
}

void storeFloatList(
    const std::vector<float>& values, const Attr::AttributeHandle& parent, const std::string& name)
{
    Attr::AttributeHandle node = Attr::createChild(parent, Attr::TYPE_STRING, name);
    if (node) {
        node->setValueString(floatsToString(values, " "));
    }
}

bool restoreFloatList(
    std::vector<float>& values, const Attr::AttributeHandle& parent, const std::string& name)
{
    stringToFloats(Attr::getStringValue(Attr::findChild(parent, name), std::string()), " ", values);
    return true;
}
