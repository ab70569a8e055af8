/*
 * Keeps a nation's budget of resource 0 (industry) and resource 1 (science) as a table: row 0
 * ("All") is the total and rows 1 to 6 are the spending items. Adding to item 0 spreads the amount
 * over the items by their percentages. Spending from item 0 drains the total and takes from the
 * items, poorest first. Separate deques keep the latest weekly increases of each resource. store
 * writes the tables as text rows under "Budget"; restore also accepts an older "Resources" node,
 * whose totals it spreads by the current percentages.
 */
#include "StrategicLevel/actors/SLBudget.h"

#include "foundation/attr/AttributeTree.h"
#include "foundation/log/Log.h"
#include "foundation/script/ScriptManager.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

// The index of each name is its row in every table. Row 0 is "All".
constexpr const char* kItemNames[SLBudget::kItems]
    = { "All", "Science", "Buildings", "Squads", "Persons", "Skills", "Fort" };

// Joins the values with "_"; readIncreases splits on the same separator.
std::string joinIncreases(const std::deque<float>& values)
{
    return floatsToString(std::vector<float>(values.begin(), values.end()), "_");
}

// Missing or empty text keeps the list as it is. Any other text replaces the whole list.
void readIncreases(const Attr::AttributeHandle& parent, const std::string& name, std::deque<float>& out)
{
    const std::string text = Attr::getStringValue(Attr::findChild(parent, name), std::string());
    if (text.empty()) {
        return;
    }
    out.clear();
    for (const std::string& part : split(text, "_")) {
        out.push_back(static_cast<float>(parseDouble(part.c_str())));
    }
}

} // namespace

SLBudget::SLBudget()
{
    // Each row starts with 1 for resource 0 and 1/6 for resource 1, so six science items share
    // evenly. A threshold of -1 is the starting value.
    for (auto& row : m_percentages) {
        row = { 1.0f, 1.0f / 6.0f };
    }
    for (auto& row : m_thresholds) {
        row = { -1.0f, -1.0f };
    }
}

// An unknown name falls back to 0, the same row as "All". A misspelled name in setPercentages
// therefore writes row 0.
int32_t SLBudget::itemIndex(const std::string& name)
{
    for (int32_t i = 1; i < kItems; ++i) {
        if (name == kItemNames[i]) {
            return i;
        }
    }
    return 0;
}

bool SLBudget::valid(int32_t item, int32_t resource)
{
    return item >= 0 && item < kItems && resource >= 0 && resource < kResources;
}

float SLBudget::getResource(int32_t item, int32_t resource) const
{
    return valid(item, resource) ? m_amounts[item][resource] : 0.0f;
}

// A negative amount is passed to spendResource as a positive one. The two functions flip the sign
// between them, so the redirect happens at most once.
bool SLBudget::addResource(int32_t resource, float amount, int32_t item)
{
    if (!std::isfinite(amount)) {
        logWarning("SLBudget: an amount that is no number (%f) is refused", amount);
        return false;
    }
    if (amount < 0.0f) {
        return spendResource(resource, -amount, item);
    }
    if (!valid(item, resource)) {
        return false;
    }
    if (item != 0) {
        m_amounts[item][resource] += amount;
        m_amounts[0][resource] += amount;
        return true;
    }
    // The total grows by the sum of the shares, not by the amount itself. With science shares of
    // 1/6 each, 100 adds about 16.67 to every item and 100 to the total. If the percentages do not
    // sum to 1, the total gains more or less than the amount.
    float spread = 0.0f;
    for (int32_t i = 1; i < kItems; ++i) {
        const float share = amount * m_percentages[i][resource];
        m_amounts[i][resource] += share;
        spread += share;
    }
    m_amounts[0][resource] += spread;
    return true;
}

bool SLBudget::spendResource(int32_t resource, float amount, int32_t item)
{
    if (!std::isfinite(amount)) {
        logWarning("SLBudget: an amount that is no number (%f) is refused", amount);
        return false;
    }
    // Both zero and negative amounts are turned into an add.
    if (amount <= 0.0f) {
        return addResource(resource, -amount, item);
    }
    if (!valid(item, resource)) {
        return false;
    }
    float& total = m_amounts[0][resource];
    // The total never drops below 0. If what is left is within 0.001 of zero, every row of the
    // resource is cleared.
    total = amount < total ? total - amount : 0.0f;
    if (std::fabs(total) <= 0.001f) {
        clearResource(resource);
        return true;
    }
    // A named item takes the whole amount, even if that makes its row negative.
    if (item != 0) {
        m_amounts[item][resource] -= amount;
        return true;
    }
    // Items are drained from the poorest up, each giving at most what it holds of the remainder
    // divided by the items still to come. With 0, 0, 10, 10, 10, 10 and 30 to spend, the two empty
    // items give 0, then each of the rest gives 7.5, leaving 2.5 in each.
    std::array<int32_t, kItems - 1> order = { 1, 2, 3, 4, 5, 6 };
    std::stable_sort(order.begin(), order.end(),
        [&](int32_t a, int32_t b) { return m_amounts[a][resource] < m_amounts[b][resource]; });
    float left = amount;
    for (size_t k = 0; k < order.size(); ++k) {
        float& has = m_amounts[order[k]][resource];
        const float divisor = static_cast<float>(order.size() - k);
        const float given = std::min(left / divisor, has);
        has -= given;
        left -= given;
    }
    return true;
}

void SLBudget::redistributeIfAbove(int32_t resource, int32_t item, float limit)
{
    if (!valid(item, resource)) {
        return;
    }
    // Moves the item's whole amount back to the pool and spreads it again by the percentages. If
    // spending it brings the total to within 0.001 of zero, the resource is cleared before it is
    // re-added.
    const float amount = m_amounts[item][resource];
    if (amount > limit) {
        spendResource(resource, amount, item);
        addResource(resource, amount, 0);
    }
}

void SLBudget::clear()
{
    m_amounts = {};
}

void SLBudget::clearResource(int32_t resource)
{
    if (resource < 0 || resource >= kResources) {
        return;
    }
    for (auto& row : m_amounts) {
        row[resource] = 0.0f;
    }
}

void SLBudget::setPercentages(int32_t resource, const std::string& text)
{
    if (resource < 0 || resource >= kResources) {
        return;
    }
    // Takes exactly six pairs of name and percent, separated by ", ". "Science, 50" sets 0.5. Any
    // other count of parts changes nothing.
    const std::vector<std::string> parts = split(text, ", ");
    if (parts.size() != 12) {
        return;
    }
    for (size_t i = 0; i < parts.size(); i += 2) {
        m_percentages[itemIndex(parts[i])][resource]
            = static_cast<float>(parseDouble(parts[i + 1].c_str()) * 0.01);
    }
}

float SLBudget::getPercentage(int32_t item, int32_t resource) const
{
    return valid(item, resource) ? m_percentages[item][resource] : 0.0f;
}

bool SLBudget::isPercentageValid() const
{
    // The shares of items 1 to 6 must sum to 1 within 0.0001 for every resource. Written as a
    // negated range, the check also fails when the sum is NaN.
    for (int32_t resource = 0; resource < kResources; ++resource) {
        float sum = 0.0f;
        for (int32_t i = 1; i < kItems; ++i) {
            sum += m_percentages[i][resource];
        }
        const float off = 1.0f - sum;
        if (!(off > -0.0001f && off < 0.0001f)) {
            return false;
        }
    }
    return true;
}

void SLBudget::redistributeSciencePercentage()
{
    // The science item's own science share is set to 0 and split evenly over the other items whose
    // science share is not zero. A share of 0.3 with three such items gives each 0.1. When no item
    // has a share, the 0.3 is lost.
    const float science = m_percentages[1][1];
    m_percentages[1][1] = 0.0f;
    if (std::fabs(science) <= 0.0001f) {
        return;
    }
    std::vector<int32_t> takers;
    for (int32_t i = 2; i < kItems; ++i) {
        if (std::fabs(m_percentages[i][1]) > 0.0001f) {
            takers.push_back(i);
        }
    }
    for (int32_t i : takers) {
        m_percentages[i][1] += science / static_cast<float>(takers.size());
    }
}

void SLBudget::addWeeklyIncrease(int32_t resource, float amount)
{
    if (resource < 0 || resource >= kResources) {
        return;
    }
    // Resource 0 fills the industry list and any other valid resource fills the science list. The
    // oldest entries are dropped beyond kWeeklyIncreases.
    std::deque<float>& list = resource == 0 ? m_industryIncreases : m_scienceIncreases;
    list.push_back(amount);
    while (list.size() > kWeeklyIncreases) {
        list.pop_front();
    }
}

float SLBudget::getIndustryWeeklyIncreaseSum() const
{
    return std::accumulate(m_industryIncreases.begin(), m_industryIncreases.end(), 0.0f);
}

const std::deque<float>& SLBudget::getWeeklyIncreases(int32_t resource) const
{
    // Any resource other than 0 gives the science list.
    return resource == 0 ? m_industryIncreases : m_scienceIncreases;
}

float SLBudget::getThreshold(int32_t item, int32_t resource) const
{
    return valid(item, resource) ? m_thresholds[item][resource] : 0.0f;
}

void SLBudget::setThreshold(int32_t item, int32_t resource, float value)
{
    if (valid(item, resource)) {
        m_thresholds[item][resource] = value;
    }
}

LuaPlus::LuaObject SLBudget::toScriptTable() const
{
    LuaPlus::LuaObject table = ScriptMgr::ScriptManager::getInstance()->newTable();
    // Only the two totals are exposed.
    table.setNumber("Industry", m_amounts[0][0]);
    table.setNumber("Science", m_amounts[0][1]);
    return table;
}

// Each number is added through item 0 and spread, so a negative number is spent. A missing field
// is skipped, and any table returns true.
bool SLBudget::addFromScriptTable(const LuaPlus::LuaObject& table)
{
    if (!table.isTable()) {
        return false;
    }
    const LuaPlus::LuaObject industry = table["Industry"];
    if (industry.isNumber()) {
        addResource(0, static_cast<float>(industry.getNumber()), 0);
    }
    const LuaPlus::LuaObject science = table["Science"];
    if (science.isNumber()) {
        addResource(1, static_cast<float>(science.getNumber()), 0);
    }
    return true;
}

void SLBudget::storeTable(const Table& table, const Attr::AttributeHandle& parent, const std::string& name)
{
    // Each row is written as a child named by its index, "0" to "6", holding resource 0 and
    // resource 1 separated by a space.
    Attr::AttributeHandle node = Attr::getOrCreateChild(parent, name, Attr::TYPE_OBJECT);
    for (int32_t i = 0; i < kItems; ++i) {
        Attr::getOrCreateChild(node, std::to_string(i), Attr::TYPE_STRING)
            ->setValueString(floatToString(table[i][0]) + " " + floatToString(table[i][1]));
    }
}

bool SLBudget::restoreTable(Table& table, const Attr::AttributeHandle& parent, const std::string& name)
{
    const Attr::AttributeHandle& node = Attr::findChild(parent, name);
    if (!node) {
        logWarning("SLBudget: the budget has no \"%s\"", name.c_str());
        return false;
    }
    for (int32_t i = 0; i < kItems; ++i) {
        const std::string text
            = Attr::getStringValue(Attr::findChild(node, std::to_string(i)), std::string());
        const std::vector<std::string> numbers = split(text, " ");
        // An empty row stops the load with false. The rows before it are already set, and the rows
        // after it keep their earlier values.
        if (text.empty() || numbers.empty() || numbers[0].empty()) {
            logWarning(
                "SLBudget: row \"%d\" of \"%s\" is empty; the budget's load stops there", i, name.c_str());
            return false;
        }
        for (int32_t resource = 0; resource < kResources; ++resource) {
            size_t used = 0;
            const char* number
                = static_cast<size_t>(resource) < numbers.size() ? numbers[resource].c_str() : "";
            // A number that fails to parse, or is not finite, is logged and set to 0; the row
            // still loads.
            const double value = parseDouble(number, &used);
            if (used == 0 || !std::isfinite(value)) {
                logWarning("SLBudget: row \"%d\" of \"%s\" (\"%s\") lacks number %d; 0 taken", i,
                    name.c_str(), text.c_str(), resource + 1);
            }
            table[i][resource] = std::isfinite(value) ? static_cast<float>(value) : 0.0f;
        }
    }
    return true;
}

void SLBudget::store(const Attr::AttributeHandle& nationNode) const
{
    Attr::AttributeHandle budget = Attr::getOrCreateChild(nationNode, "Budget", Attr::TYPE_OBJECT);
    storeTable(m_amounts, budget, "Items");
    storeTable(m_percentages, budget, "Percentage");
    Attr::getOrCreateChild(budget, "IndustryWeeklyIncrease", Attr::TYPE_STRING)
        ->setValueString(joinIncreases(m_industryIncreases));
    Attr::getOrCreateChild(budget, "ScienceWeeklyIncrease", Attr::TYPE_STRING)
        ->setValueString(joinIncreases(m_scienceIncreases));
    storeTable(m_thresholds, budget, "RThreshold");
}

bool SLBudget::restore(const Attr::AttributeHandle& nationNode)
{
    if (!nationNode) {
        return false;
    }
    // Only the amounts are zeroed. Percentages and thresholds keep their earlier values unless the
    // save holds them.
    clear();
    Attr::AttributeHandle from = Attr::getChild(nationNode, "Budget");
    if (from) {
        if (!restoreTable(m_amounts, from, "Items") || !restoreTable(m_percentages, from, "Percentage")) {
            return false;
        }
    } else {
        from = Attr::getChild(nationNode, "Resources");
        if (!from) {
            logWarning(
                "SLBudget: \"%s\" holds neither \"Budget\" nor \"Resources\"", nationNode->name.c_str());
            return false;
        }
        // Older saves hold only the totals. These are spread by the percentages already in place.
        addResource(0, static_cast<float>(Attr::getFloatValue(Attr::findChild(from, "Industry"), 0.0)), 0);
        addResource(1, static_cast<float>(Attr::getFloatValue(Attr::findChild(from, "Science"), 0.0)), 0);
    }
    readIncreases(from, "IndustryWeeklyIncrease", m_industryIncreases);
    readIncreases(from, "ScienceWeeklyIncrease", m_scienceIncreases);
    // Thresholds are optional. Without them, the load succeeds with the earlier values.
    if (!Attr::findChild(from, "RThreshold")) {
        return true;
    }
    return restoreTable(m_thresholds, from, "RThreshold");
}
