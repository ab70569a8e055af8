// Values and configuration text.
//
// Text forms: strings as they are; booleans "true"/"false" (read as true from
// "1", "yes", "yeah", "yep" or "true" in any case, false from anything else);
// integers "%d"; floats and vectors "%.3f" per component, separated by
// single spaces. Numbers are read as C formatted input: white space skipped,
// the longest number taken, and a field that cannot be read ends the reading
// and keeps its value and the ones after it.
//
// Configuration text, one variable a line: the name, a tab, the value (a
// string in double quotes, a double quote inside it written twice), two
// tabs, "// " and the help text. Reading skips comments, costs an unknown
// name the rest of its line and ends at anything that is not a name where
// a name belongs.
#include "foundation/cvars/CVar.h"

#include "foundation/lexer/idLexer.h"
#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "foundation/text/NumberFormat.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// The shared buffer toString formats numbers into.
char g_formatBuffer[512];

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool equalsNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? static_cast<char>(*a + 32) : *a;
        char y = *b >= 'A' && *b <= 'Z' ? static_cast<char>(*b + 32) : *b;
        if (x != y) {
            return false;
        }
        if (x == 0) {
            return true;
        }
    }
}

bool parseBoolText(const char* text)
{
    static const char* const yes[] = { "1", "yes", "yeah", "yep", "true" };
    for (const char* word : yes) {
        if (equalsNoCase(text, word)) {
            return true;
        }
    }
    return false;
}

float narrowToFloat(double value)
{
    if (value > FLT_MAX) {
        return HUGE_VALF;
    }
    if (value < -FLT_MAX) {
        return -HUGE_VALF;
    }
    return static_cast<float>(value);
}

// Formatted input of "%f %f ...": each field skips white space and takes
// the longest number it can; the first field that has none ends the reading
// and leaves itself and the rest as they were. A number beyond the range of
// a float ends it the same way, with a warning: an infinite value would be
// saved as text that never reads back.
void parseFloats(CVar& variable, const char* text, int count)
{
    const char* p = text;
    for (int i = 0; i < count; ++i) {
        while (isSpace(*p)) {
            ++p;
        }
        size_t used = 0;
        const float number = narrowToFloat(parseDouble(p, &used));
        if (used == 0) {
            return;
        }
        if (!std::isfinite(number)) {
            logWarning("CVar %s: \"%.*s\" is beyond the range of a float, the old value stays", variable.name,
                static_cast<int>(std::min<size_t>(used, 64)), p);
            return;
        }
        variable.setComponent(i, number);
        p += used;
    }
}

int componentCount(uint32_t type)
{
    return type == CVAR_VEC3 ? 3 : 4;
}

// A string value holding a line break or a NUL would end the line or the
// file it is written into.
bool isWritableText(const std::string& text)
{
    for (char c : text) {
        if (c == '\n' || c == 0) {
            return false;
        }
    }
    return true;
}

// The help text up to its first line break, for the same reason.
size_t helpLength(const char* help)
{
    size_t length = 0;
    while (help[length] != 0 && help[length] != '\n' && help[length] != '\r') {
        ++length;
    }
    return length;
}

size_t quoteCount(const std::string& text)
{
    size_t count = 0;
    for (char c : text) {
        count += c == '"' ? 1 : 0;
    }
    return count;
}

void initRecord(
    CVar& record, const char* name, uint32_t type, const char* defaultText, uint32_t flags, const char* help)
{
    record.name = name;
    record.help = help;
    record.type = type;
    record.flags = flags;
    record.callback = nullptr;
    record.simpleCallback.function = nullptr;
    record.setFromString(defaultText);
}

// Reads the token that must name a variable. False at the end of the text,
// and at anything that is not a name, which ends the reading and is logged.
bool readVariableName(idLexer& lexer, LexToken& token, const char* source)
{
    const std::string errorBefore = lexer.GetLastErrorText();
    if (!lexer.ReadToken(&token)) {
        const std::string& error = lexer.GetLastErrorText();
        const bool cleanEnd = lexer.IsAtEnd() && (error == errorBefore || error == "nested comment");
        if (!cleanEnd) {
            logWarning("%s, line %d: %s; the rest is not read", source, lexer.GetLine(), error.c_str());
        }
        return false;
    }
    if (token.kind != LEX_NAME) {
        logWarning("%s, line %d: expected a variable name but found '%s'; the rest is not read", source,
            lexer.GetLine(), token.text.c_str());
        return false;
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- CVar

void CVar::fireCallback()
{
    if (callback != nullptr) {
        callback->onChanged(this);
    }
}

void CVar::setFromString(const char* newText)
{
    if (newText == nullptr) {
        newText = "";
    }
    switch (type) {
    case CVAR_STRING: {
        size_t length = std::strlen(newText);
        if (length > kMaxTextLength) {
            logWarning("CVar %s: a value of %zu bytes is longer than %zu, the old value stays", name, length,
                kMaxTextLength);
            return;
        }
        text.assign(newText, length);
        break;
    }
    case CVAR_BOOL:
        value[0] = parseBoolText(newText) ? 1 : 0;
        break;
    case CVAR_INT: {
        size_t used = 0;
        int32_t number = parseInt32(newText, &used);
        if (used != 0) {
            std::memcpy(value, &number, sizeof number);
        }
        break;
    }
    case CVAR_FLOAT:
        parseFloats(*this, newText, 1);
        break;
    case CVAR_VEC3:
    case CVAR_VEC4:
        parseFloats(*this, newText, componentCount(type));
        break;
    default:
        break;
    }
    fireCallback();
}

void CVar::setString(const char* bytes, size_t length)
{
    if (type != CVAR_STRING) {
        logWarning("CVar %s: setString on a variable that holds no string, ignored", name);
        return;
    }
    if (length > kMaxTextLength) {
        logWarning("CVar %s: a value of %zu bytes is longer than %zu, the old value stays", name, length,
            kMaxTextLength);
        return;
    }
    if (bytes == nullptr) {
        text.clear();
    } else {
        text.assign(bytes, length);
    }
    fireCallback();
}

void CVar::setBool(bool newValue)
{
    value[0] = newValue ? 1 : 0;
    fireCallback();
}

void CVar::setInt(int32_t newValue)
{
    std::memcpy(value, &newValue, sizeof newValue);
    fireCallback();
}

const char* CVar::toString() const
{
    switch (type) {
    case CVAR_STRING:
        return text.c_str();
    case CVAR_BOOL:
        return boolValue() ? "true" : "false";
    case CVAR_INT:
        std::snprintf(g_formatBuffer, sizeof g_formatBuffer, "%d", intValue());
        return g_formatBuffer;
    case CVAR_FLOAT:
        std::snprintf(g_formatBuffer, sizeof g_formatBuffer, "%.3f", static_cast<double>(floatValue()));
        return g_formatBuffer;
    case CVAR_VEC3:
        std::snprintf(g_formatBuffer, sizeof g_formatBuffer, "%.3f %.3f %.3f",
            static_cast<double>(floatValue(0)), static_cast<double>(floatValue(1)),
            static_cast<double>(floatValue(2)));
        return g_formatBuffer;
    case CVAR_VEC4:
        std::snprintf(g_formatBuffer, sizeof g_formatBuffer, "%.3f %.3f %.3f %.3f",
            static_cast<double>(floatValue(0)), static_cast<double>(floatValue(1)),
            static_cast<double>(floatValue(2)), static_cast<double>(floatValue(3)));
        return g_formatBuffer;
    default:
        return "";
    }
}

void CVar::setCallback(CVarSimpleCallback::Function function)
{
    simpleCallback.function = function;
    callback = function != nullptr ? &simpleCallback : nullptr;
    fireCallback();
}

// ---------------------------------------------------------------- CVarRegistry

CVarRegistry::~CVarRegistry()
{
    if (m_pool != nullptr) {
        for (int32_t i = 0; i < kCapacity; ++i) {
            m_pool[i].~CVar();
        }
        Mem_Free(m_pool);
    }
    Mem_Free(m_table);
    Mem_Free(m_saveBuffer);
}

CVarRegistry& CVarRegistry::instance()
{
    static CVarRegistry registry;
    return registry;
}

int32_t CVarRegistry::lowerBound(const char* name) const
{
    int32_t low = 0;
    int32_t high = m_count;
    while (low < high) {
        int32_t middle = low + (high - low) / 2;
        if (std::strcmp(m_table[middle]->name, name) < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

CVar* CVarRegistry::registerCVar(
    const char* name, uint32_t type, const char* defaultText, uint32_t flags, const char* help)
{
    if (name == nullptr) {
        logWarning("registerCVar: a variable without a name is registered as \"\"");
        name = "";
    }
    if (help == nullptr) {
        help = "";
    }
    if (m_pool == nullptr) {
        void* pool = Mem_Alloc(static_cast<int32_t>(sizeof(CVar) * kCapacity));
        void* table = Mem_Alloc(static_cast<int32_t>(sizeof(CVar*) * kCapacity));
        if (pool != nullptr && table != nullptr) {
            m_pool = static_cast<CVar*>(pool);
            m_table = static_cast<CVar**>(table);
            for (int32_t i = 0; i < kCapacity; ++i) {
                new (&m_pool[i]) CVar();
            }
        } else {
            Mem_Free(pool);
            Mem_Free(table);
        }
    }
    if (m_pool == nullptr || m_count >= kCapacity) {
        logWarning(
            "registerCVar: the registry is full (%d variables), \"%s\" is not registered", kCapacity, name);
        m_refused.push_back(std::make_unique<CVar>());
        CVar* record = m_refused.back().get();
        initRecord(*record, name, type, defaultText, flags, help);
        return record;
    }

    const int32_t position = lowerBound(name);
    CVar* record = &m_pool[m_count];
    ++m_count;
    initRecord(*record, name, type, defaultText, flags, help);
    // A repeated name goes ahead of the older record, so look-ups find the newer one.
    std::memmove(&m_table[position + 1], &m_table[position], sizeof(CVar*) * (m_count - 1 - position));
    m_table[position] = record;
    return record;
}

CVar* CVarRegistry::findCVar(const char* name) const
{
    if (m_pool == nullptr || name == nullptr) {
        return nullptr;
    }
    const int32_t position = lowerBound(name);
    if (position < m_count && std::strcmp(m_table[position]->name, name) == 0) {
        return m_table[position];
    }
    return nullptr;
}

CVar* CVarRegistry::findCVarByPrefix(const char* prefix) const
{
    if (m_pool == nullptr || prefix == nullptr) {
        return nullptr;
    }
    const int32_t position = lowerBound(prefix);
    if (position >= m_count) {
        return nullptr;
    }
    if (std::strncmp(m_table[position]->name, prefix, std::strlen(prefix)) != 0) {
        return nullptr;
    }
    return m_table[position];
}

CVar* CVarRegistry::at(int32_t index) const
{
    if (index < 0 || index >= m_count) {
        return nullptr;
    }
    return m_table[index];
}

int CVarRegistry::loadCVars(idLexer& lexer, const char* sourceName)
{
    const char* source = sourceName != nullptr ? sourceName : lexer.GetName().c_str();
    LexToken token;
    while (!lexer.IsAtEnd()) {
        if (!readVariableName(lexer, token, source)) {
            break;
        }
        CVar* variable = findCVar(token.text.c_str());
        if (variable == nullptr) {
            logWarning("%s, line %d: unknown variable '%s', line skipped", source, lexer.GetLine(),
                token.text.c_str());
            lexer.SkipToNextLine();
            continue;
        }
        if (variable->type == CVAR_VEC3 || variable->type == CVAR_VEC4) {
            // Vectors are stored component by component, without the callback.
            const int count = componentCount(variable->type);
            for (int i = 0; i < count; ++i) {
                const float number = lexer.ReadFloatValue();
                if (!std::isfinite(number)) {
                    logWarning("%s, line %d: CVar %s: component %d is beyond the range of a float, the old "
                               "value stays",
                        source, lexer.GetLine(), variable->name, i);
                    continue;
                }
                variable->setComponent(i, number);
            }
            continue;
        }
        std::string valueText;
        LexToken valueToken;
        const std::string errorBefore = lexer.GetLastErrorText();
        if (lexer.ReadToken(&valueToken)) {
            valueText = valueToken.text;
            // Quoted pieces that touch each other stand for a value with
            // double quotes in it: each seam is one quote (see saveCVars).
            while (valueToken.kind == LEX_STRING && lexer.GetPosition() < lexer.GetEnd()
                && *lexer.GetPosition() == '"') {
                if (!lexer.ReadToken(&valueToken)) {
                    break;
                }
                valueText += '"';
                valueText += valueToken.text;
            }
        } else if (lexer.GetLastErrorText() != errorBefore) {
            logWarning("%s, line %d: %s", source, lexer.GetLine(), lexer.GetLastErrorText().c_str());
        }
        variable->setFromString(valueText.c_str());
    }
    return 1;
}

int CVarRegistry::saveCVars(uint32_t mask, const char** text, int32_t* length)
{
    if (m_pool == nullptr) {
        return 1;
    }
    if (m_saveBuffer == nullptr) {
        m_saveBuffer = static_cast<char*>(Mem_Alloc(static_cast<int32_t>(kSaveBufferSize)));
        if (m_saveBuffer == nullptr) {
            logError("saveCVars: no memory for the save text");
            if (text != nullptr) {
                *text = "";
            }
            if (length != nullptr) {
                *length = 0;
            }
            return 1;
        }
    }
    size_t used = 0;
    for (int32_t i = 0; i < m_count; ++i) {
        const CVar& variable = *m_table[i];
        if ((variable.flags & mask) == 0) {
            continue;
        }
        const bool isString = variable.type == CVAR_STRING;
        if (isString && !isWritableText(variable.text)) {
            logWarning("saveCVars: %s holds a line break or a NUL and is not written", variable.name);
            continue;
        }
        const char* valueText = variable.toString();
        const size_t nameLength = std::strlen(variable.name);
        const size_t valueLength = std::strlen(valueText);
        const size_t quotes = isString ? quoteCount(variable.text) : 0;
        const size_t help = helpLength(variable.help);
        const size_t lineLength = nameLength + 1 + (isString ? 2 : 0) + valueLength + quotes + 5 + help + 1;
        if (used + lineLength > kSaveBufferSize) {
            logWarning("saveCVars: %s does not fit into the %zu bytes of the save text and is not written",
                variable.name, kSaveBufferSize);
            continue;
        }
        char* out = m_saveBuffer + used;
        std::memcpy(out, variable.name, nameLength);
        out += nameLength;
        *out++ = '\t';
        if (isString) {
            // A quote inside the value is doubled, so the file reads back to
            // the same text; values without quotes are written as they are.
            *out++ = '"';
            for (size_t k = 0; k < valueLength; ++k) {
                *out++ = valueText[k];
                if (valueText[k] == '"') {
                    *out++ = '"';
                }
            }
            *out++ = '"';
        } else {
            std::memcpy(out, valueText, valueLength);
            out += valueLength;
        }
        std::memcpy(out, "\t\t// ", 5);
        out += 5;
        std::memcpy(out, variable.help, help);
        out += help;
        *out++ = '\n';
        used += lineLength;
    }
    if (text != nullptr) {
        *text = m_saveBuffer;
    }
    if (length != nullptr) {
        *length = static_cast<int32_t>(used);
    }
    return 1;
}

// ---------------------------------------------------------------- the process's registry

CVar* registerCVar(const char* name, uint32_t type, const char* defaultText, uint32_t flags, const char* help)
{
    return CVarRegistry::instance().registerCVar(name, type, defaultText, flags, help);
}

CVar* findCVar(const char* name)
{
    return CVarRegistry::instance().findCVar(name);
}

CVar* findCVarByPrefix(const char* prefix)
{
    return CVarRegistry::instance().findCVarByPrefix(prefix);
}

int32_t cvarCount()
{
    return CVarRegistry::instance().count();
}

CVar* cvarAt(int32_t index)
{
    return CVarRegistry::instance().at(index);
}

int loadCVars(idLexer& lexer)
{
    return CVarRegistry::instance().loadCVars(lexer);
}

int saveCVars(uint32_t mask, const char** text, int32_t* length)
{
    return CVarRegistry::instance().saveCVars(mask, text, length);
}
