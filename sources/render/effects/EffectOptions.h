// The compile-time options of effect collections and the process-wide
// option settings every later compilation takes.
//
// An option has up to 8 values, each a number and the text used for it in
// ".qfx" files and as the macro's definition; the first value is the
// default. An option whose only value is "true" is a boolean option. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

constexpr int32_t kEffectOptionCount = 23;
constexpr int32_t kEffectOptionMaxValues = 8;

struct EffectOptionValue {
    int16_t value;
    const char* text;
};

struct EffectOption {
    int32_t id;
    const char* name;
    int32_t group; // 0 global, 1 material, 2 object, 3 instancing
    int32_t valueCount;
    EffectOptionValue values[kEffectOptionMaxValues];
};

// The option of an id 0 to 22; null otherwise.
const EffectOption* effectOption(int32_t id);
// The id of the option of that name (exact), or -1.
int32_t findEffectOption(const char* name);
// The value number whose text is `text` (exact), or -1.
int32_t findEffectOptionValue(const EffectOption& option, const char* text);
// The text of a value number, or null when the option has no such value.
const char* effectOptionValueText(const EffectOption& option, int32_t value);
bool isBooleanEffectOption(const EffectOption& option);

struct GlobalEffectOption {
    int32_t option;
    int32_t value; // -1: the option is not defined
};

// Replaces the setting of that option or appends one.
void setGlobalEffectOption(int32_t id, int32_t value);
const std::vector<GlobalEffectOption>& globalEffectOptions();
// Forgets every setting (start-up of tests).
void clearGlobalEffectOptions();
