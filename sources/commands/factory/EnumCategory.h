// String enumerations: a category gives a family of names (animation kinds,
// unit kinds, parameters, flags) stable integer values and converts both
// ways, so data files can name them as text.
//
// Values are registered by static initialisers: 0, 1, 2 ... in registration
// order unless a registration gives its own value (bit masks), after which
// numbering goes on from that value + 1. Each registered value is also kept
// in a static variable of its own, so code never spells the number.
// Categories live in one function-local map, made on first use.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class EnumCategory {
public:
    // The value registered for the name, or -1.
    int32_t indexOf(std::string_view name) const;
    // The name registered for the value, or a shared empty text.
    const std::string& nameOf(int32_t value) const;

    // Registers the name with the next value; returns the value.
    int32_t registerValue(const std::string& name);
    // Registers the name with a value of its own; numbering goes on from it.
    int32_t registerValue(const std::string& name, int32_t value);

    int32_t getNextValue() const { return nextValue; }
    size_t size() const { return valuesByName.size(); }

private:
    int32_t nextValue = 0;
    // Values ordered as unsigned numbers.
    std::map<uint32_t, std::string> namesByValue;
    std::map<std::string, int32_t, std::less<>> valuesByName;
};

// The category of that name; a name not seen before gives a new, empty category.
EnumCategory& getStringEnum(const std::string& category);

// For the static registrations: the value given to the name in the category.
int32_t registerStringEnumValue(const std::string& category, const std::string& name);
int32_t registerStringEnumValue(const std::string& category, const std::string& name, int32_t value);
