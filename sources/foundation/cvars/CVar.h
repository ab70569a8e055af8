// Console variables: named, typed settings defined once at file scope.
//
// Rules of the registry:
// - Every variable is registered before main by a static initialiser
//   (CVarCatalogue.cpp) and keeps its record for the life of the process:
//   owners hold the pointer registerCVar returned and read the value straight
//   from it, without any look-up.
// - Names and help texts are not copied: they must outlive the variable, and
//   a callback may tell its variables apart by comparing the name pointer.
// - Values are never range-checked. Setting a value fires the variable's
//   change callback once the new value is in place.
// - The registry has 512 places. A registration past that is refused with a
//   warning: the caller still gets a working record, but it is not found by
//   name and never saved.
// - Nothing here is locked: registration, the console, the configuration
//   files and the callbacks all run on the main thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class idLexer;
struct CVar;

// Type codes of the `type` field.
enum : uint32_t {
    CVAR_STRING = 0,
    CVAR_BOOL = 1,
    CVAR_INT = 2,
    CVAR_FLOAT = 3,
    CVAR_VEC3 = 4,
    CVAR_VEC4 = 5,
};

// Group bits of the flag word; every definition carries exactly one.
// saveCVars writes the variables whose flags share a bit with its mask.
enum : uint32_t {
    CVAR_SETTING = 0x1,
    CVAR_TUNING = 0x2,
    CVAR_OPTIONS = 0x4,
    CVAR_STATS = 0x10,
    CVAR_DEBUG = 0x20,
    CVAR_DIPLOMACY = 0x100,
    CVAR_CHEAT = 0x200,
};

// Told after a variable's value was set.
class CVarCallback {
public:
    virtual void onChanged(CVar* variable) = 0;

protected:
    ~CVarCallback() = default; // never deleted through the interface
};

// The callback object CVar::setCallback fills: one plain function.
class CVarSimpleCallback : public CVarCallback {
public:
    using Function = void (*)(CVar* variable);

    void onChanged(CVar* variable) override
    {
        if (function != nullptr) {
            function(variable);
        }
    }

    Function function = nullptr;
};

struct CVar {
    const char* name = "";
    uint32_t type = CVAR_STRING;
    const char* help = "";
    uint32_t flags = 0;
    CVarCallback* callback = nullptr;
    CVarSimpleCallback simpleCallback;
    std::string text; // value of a string variable
    alignas(4) uint8_t value[16] = {}; // value of the other types

    // Longest string value a variable takes; a longer one could never be
    // written back to a configuration file and is refused with a warning.
    static constexpr size_t kMaxTextLength = 65535;

    CVar() = default;
    CVar(const CVar&) = delete; // callback points into the record itself
    CVar& operator=(const CVar&) = delete;

    // Parses the text by the type's rule (see CVar.cpp), then fires the
    // callback, whether or not anything could be read. A string longer than
    // kMaxTextLength is refused with a warning and fires nothing.
    void setFromString(const char* newText);
    // Replaces the string value with exactly `length` bytes, then fires the
    // callback. Other types, and over-long values, are refused with a warning.
    void setString(const char* bytes, size_t length);
    void setBool(bool newValue);
    void setInt(int32_t newValue);
    // The value as text. Numbers are formatted into one shared buffer that
    // the next call overwrites: copy the text before formatting another.
    const char* toString() const;
    // Hooks a change callback (null removes it). A hooked callback is called
    // at once so that its owner starts from the current value.
    void setCallback(CVarSimpleCallback::Function function);

    bool boolValue() const { return value[0] != 0; }
    int32_t intValue() const
    {
        int32_t result;
        std::memcpy(&result, value, sizeof result);
        return result;
    }
    // Component 0 is the float value; 0 to 3 the x, y, z, w of a vector.
    float floatValue(int component = 0) const
    {
        float result;
        std::memcpy(&result, value + 4 * (component & 3), sizeof result);
        return result;
    }
    void setComponent(int component, float newValue)
    {
        std::memcpy(value + 4 * (component & 3), &newValue, sizeof newValue);
    }

private:
    void fireCallback();
};

// A registry of variables: the process has one (the free functions below);
// tests make their own.
class CVarRegistry {
public:
    static constexpr int32_t kCapacity = 512;
    // Bytes of the save text, and so of one configuration file we write.
    static constexpr size_t kSaveBufferSize = 65536;

    CVarRegistry() = default;
    ~CVarRegistry();
    CVarRegistry(const CVarRegistry&) = delete;
    CVarRegistry& operator=(const CVarRegistry&) = delete;

    static CVarRegistry& instance();

    // Never null; see the rules at the top of the file for a full registry.
    CVar* registerCVar(
        const char* name, uint32_t type, const char* defaultText, uint32_t flags, const char* help);
    // Exactly that name (byte for byte), or null.
    CVar* findCVar(const char* name) const;
    // The first variable in name order whose name begins with the prefix, or null.
    CVar* findCVarByPrefix(const char* prefix) const;
    int32_t count() const { return m_count; }
    // The variable at `index` in name order; null outside 0 .. count() - 1.
    CVar* at(int32_t index) const;

    // Reads name/value entries from the lexer's text into known variables
    // (see CVar.cpp). Problems are logged under `sourceName`, or the
    // lexer's name when it is null. Always 1.
    int loadCVars(idLexer& lexer, const char* sourceName = nullptr);
    // Writes the variables whose flags share a bit with `mask` as
    // configuration text into the registry's save buffer, which the next
    // call overwrites. Both outputs stay untouched when nothing was ever
    // registered. Always 1.
    int saveCVars(uint32_t mask, const char** text, int32_t* length);

private:
    int32_t lowerBound(const char* name) const;

    CVar* m_pool = nullptr; // kCapacity records, used in registration order
    CVar** m_table = nullptr; // the first m_count entries sorted by name
    int32_t m_count = 0;
    std::vector<std::unique_ptr<CVar>> m_refused; // records handed out past the capacity
    char* m_saveBuffer = nullptr;
};

// The process's registry.
CVar* registerCVar(
    const char* name, uint32_t type, const char* defaultText, uint32_t flags, const char* help);
CVar* findCVar(const char* name);
CVar* findCVarByPrefix(const char* prefix);
int32_t cvarCount();
CVar* cvarAt(int32_t index);
int loadCVars(idLexer& lexer);
int saveCVars(uint32_t mask, const char** text, int32_t* length);
