// SLBudget: a nation's two resources, industry (0) and science (1), over
// seven items: item 0 the total, items 1 to 6 the shares reserved for
// science, buildings, squads, persons, skills and fortifications. Income to
// item 0 is spread over items 1 to 6 by percentage and the total grows by the
// shares; income to one item grows it and the total. Spending from item 0
// takes from the smallest items first; spending for one item takes from it
// and from the total. Nothing keeps items 1 to 6 summing to the total.
// Owned by its nation; main thread only.
#pragma once

#include "foundation/attr/Attribute.h"
#include "platform/lua/LuaObject.h"

#include <array>
#include <cstdint>
#include <deque>
#include <string>

class SLBudget {
public:
    static constexpr int32_t kItems = 7;
    static constexpr int32_t kResources = 2;
    // How many daily incomes the weekly lists keep.
    static constexpr size_t kWeeklyIncreases = 7;

    SLBudget();

    // "All" 0, "Science" 1, "Buildings" 2, "Squads" 3, "Persons" 4, "Skills"
    // 5, "Fort" 6; every other name 0.
    static int32_t itemIndex(const std::string& name);

    // 0 for an item above 6 or a resource above 1 (or negative).
    float getResource(int32_t item, int32_t resource) const;
    // A negative amount is spent. False, nothing changed, for an item or
    // resource out of range or an amount that is no finite number.
    bool addResource(int32_t resource, float amount, int32_t item);
    // An amount of 0 or less is added. Spending at least the total empties
    // the whole resource. False as addResource.
    bool spendResource(int32_t resource, float amount, int32_t item);
    // When the item holds more than the limit, all of it goes back to item 0
    // (and is spread again).
    void redistributeIfAbove(int32_t resource, int32_t item, float limit);
    void clear();
    void clearResource(int32_t resource);

    // Six pairs of item name and percentage separated by commas or blanks
    // ("Science 10, Buildings 30, ..."); any other number of parts changes
    // nothing.
    void setPercentages(int32_t resource, const std::string& text);
    float getPercentage(int32_t item, int32_t resource) const;
    // Items 1 to 6 sum to 1 within 0.0001 for both resources.
    bool isPercentageValid() const;
    // The science share of item 1 goes evenly to the items 2 to 6 that have one.
    void redistributeSciencePercentage();

    // Appends a daily income to the resource's weekly list, dropping the
    // oldest past seven.
    void addWeeklyIncrease(int32_t resource, float amount);
    float getIndustryWeeklyIncreaseSum() const;
    const std::deque<float>& getWeeklyIncreases(int32_t resource) const;

    float getThreshold(int32_t item, int32_t resource) const;
    void setThreshold(int32_t item, int32_t resource, float value);

    // A new table {Industry =, Science =} of the totals.
    LuaPlus::LuaObject toScriptTable() const;
    // Adds the table's numeric "Industry" and "Science" to item 0; false
    // for a value that is no table.
    bool addFromScriptTable(const LuaPlus::LuaObject& table);

    // The object "Budget" under the nation's node.
    void store(const Attr::AttributeHandle& nationNode) const;
    // False, with a log line naming the part, when the node is null, the
    // "Items" or "Percentage" rows are missing or a row is empty (rows read
    // so far stay); saves of the older form read "Resources".
    bool restore(const Attr::AttributeHandle& nationNode);

private:
    using Table = std::array<std::array<float, kResources>, kItems>;

    static bool valid(int32_t item, int32_t resource);
    static void storeTable(const Table& table, const Attr::AttributeHandle& parent, const std::string& name);
    static bool restoreTable(Table& table, const Attr::AttributeHandle& parent, const std::string& name);

    Table m_amounts {};
    Table m_percentages {};
    std::deque<float> m_industryIncreases;
    std::deque<float> m_scienceIncreases;
    Table m_thresholds {};
};
