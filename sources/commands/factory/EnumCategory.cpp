// String enumerations and their registry.
#include "commands/factory/EnumCategory.h"

// Lookup goes through std::less<>, so a string_view key needs no temporary std::string. The -1 for
// an unknown name is the same value an unregistered enumeration variable holds, so a comparison
// with -1 cannot tell the two cases apart.
int32_t EnumCategory::indexOf(std::string_view name) const
{
    auto found = valuesByName.find(name);
    return found == valuesByName.end() ? -1 : found->second;
}

const std::string& EnumCategory::nameOf(int32_t value) const
{
    static const std::string empty;
    auto found = namesByValue.find(static_cast<uint32_t>(value));
    return found == namesByValue.end() ? empty : found->second;
}

int32_t EnumCategory::registerValue(const std::string& name)
{
    return registerValue(name, nextValue);
}

int32_t EnumCategory::registerValue(const std::string& name, int32_t value)
{
    // A repeated name or value overwrites its entry, but the other map keeps the old pairing:
    // registering "a" as 0 and then as 5 leaves nameOf(0) still "a".
    namesByValue[static_cast<uint32_t>(value)] = name;
    valuesByName[name] = value;
    // Wraps like the 32-bit counter it is, never overflowing.
    nextValue = static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
    return value;
}

EnumCategory& getStringEnum(const std::string& category)
{
    static std::map<std::string, EnumCategory, std::less<>> categories;
    // operator[] creates a missing category, and map nodes never move, so every reference handed
    // out stays valid.
    return categories[category];
}

int32_t registerStringEnumValue(const std::string& category, const std::string& name)
{
    return getStringEnum(category).registerValue(name);
}

int32_t registerStringEnumValue(const std::string& category, const std::string& name, int32_t value)
{
    return getStringEnum(category).registerValue(name, value);
}
