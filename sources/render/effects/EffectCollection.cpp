// Effect collections: loading ".qfx" headers, variants, compilation and
// sharing, the effect table, reloading, and the include handler.
#include "render/effects/EffectCollection.h"

#include "foundation/log/Log.h"
#include "foundation/memory/Memory.h"
#include "foundation/script/ScriptFunctions.h"
#include "foundation/text/StringUtils.h"
#include "foundation/vfs/VFSManager.h"
#include "render/device/CD3DDevice.h"
#include "render/device/ReleaseAndClear.h"

#include <algorithm>
#include <cstring>
#include <exception>

// Shared pool passed to every effect compile. It is null when it could not be made, and effects
// then compile without one.
ID3DXEffectPool* effectPool = nullptr;

namespace {

// Row-major matrix packing and no preshaders, for every compile in compileCombination.
constexpr DWORD kCompileFlags = D3DXSHADER_NO_PRESHADER | D3DXSHADER_PACKMATRIX_ROWMAJOR;
constexpr DWORD kBeginFlags
    = D3DXFX_DONOTSAVESTATE | D3DXFX_DONOTSAVESHADERSTATE | D3DXFX_DONOTSAVESAMPLERSTATE;

// The tables are never destroyed: collections and materials may still point
// into them while static objects go at exit.
std::vector<EffectTableEntry>& effectTable()
{
    static auto* table = new std::vector<EffectTableEntry>();
    return *table;
}

// slots keep their objects after a release so a later load reuses them. Loaded collections occupy
// slots 0 to count - 1. reloads counts reloadEffectCollections calls, which the draw queue
// compares against.
struct CollectionTable {
    std::array<std::unique_ptr<EffectCollection>, kMaxEffectCollections> slots;
    int32_t count = 0;
    int32_t reloads = 0;
};

CollectionTable& collections()
{
    static auto* table = new CollectionTable();
    return *table;
}

bool sameName(const std::string& a, const std::string& b)
{
    // Case-insensitive, used to match compile statements to sources already loaded.
    return toLower(a) == toLower(b);
}

// Position of a value number in an entry's list; "not_used" (-1) is searched for.
int32_t valuePositionOf(const EffectOptionEntry& entry, int32_t value)
{
    // Values 0 to kEffectOptionMaxValues - 1 use the position table filled by parseLevel; others,
    // in practice -1 for "not_used", are found by scanning the listed values.
    if (value >= 0 && value < kEffectOptionMaxValues) {
        return entry.position[value];
    }
    for (int32_t i = 0; i < entry.valueCount; ++i) {
        if (entry.values[i].value == value) {
            return i;
        }
    }
    return -1;
}

} // namespace

const char* techniqueSlotName(int32_t slot)
{
    // These names are also the technique names looked up in every compiled effect.
    static const char* const kNames[kTechniqueSlotCount] = { "Opaque", "Transparent", "Shadowcast" };
    return slot >= 0 && slot < kTechniqueSlotCount ? kNames[slot] : nullptr;
}

int32_t effectTableCount()
{
    return static_cast<int32_t>(effectTable().size());
}

EffectTableEntry* effectTableEntry(int32_t index)
{
    std::vector<EffectTableEntry>& table = effectTable();
    return index >= 0 && index < static_cast<int32_t>(table.size()) ? &table[static_cast<size_t>(index)]
                                                                    : nullptr;
}

// ---------------------------------------------------------------------------
// EffectCollection: loading

EffectCollection::EffectCollection()
{
    // release puts every table into its empty state, so a new collection and a released one look
    // alike.
    release();
}

EffectCollection::~EffectCollection()
{
    release();
}

void EffectCollection::release()
{
    // Instances are released while instanceCount still covers them, since releaseInstance also
    // removes their effect-table entries.
    for (int32_t i = 0; i < instanceCount; ++i) {
        releaseInstance(i);
    }
    instanceCount = 0;
    for (EffectInstance& instance : instances) {
        instance.reset();
        // After its reset, each instance points at its collection again.
        instance.collection = this;
    }
    descriptors.fill(EffectVariantDescriptor {});
    for (auto& scope : slotMap) {
        std::fill(std::begin(scope), std::end(scope), -1);
    }
    std::fill(std::begin(slotCount), std::end(slotCount), 0);
    compileRecordCount = 0;
    std::fill(std::begin(compileRecords), std::end(compileRecords), EffectCompileRecord {});
    variantCount = 0;
    std::fill(std::begin(optionEntryOf), std::end(optionEntryOf), -1);
    optionEntryCount = 0;
    std::fill(std::begin(optionEntries), std::end(optionEntries), EffectOptionEntry {});
    for (int32_t i = 0; i < kMaxEffectSources; ++i) {
        sources[static_cast<size_t>(i)].reset();
        sourceNames[i].clear();
    }
    sourceCount = 0;
    combinations.clear();
    // Rearms getInstance's one-time capacity warning.
    m_capacityWarned = false;
}

bool EffectCollection::loadSource(const std::string& baseName, bool own)
{
    if (sourceCount >= kMaxEffectSources) {
        logWarning("effects: \"%s\" compiles more than %d sources", name.c_str(), kMaxEffectSources);
        return false;
    }
    std::string fileName = baseName + ".qfx";
    SharedPtr<VFS::File> file = VFS::openGameFile(fileName);
    if (!file) {
        logWarning("effects: \"%s\" not found for the collection \"%s\"", fileName.c_str(), name.c_str());
        return false;
    }
    // The size must leave room for the added terminator within the int32 range given to Mem_Alloc;
    // an empty file is refused as well.
    uint32_t size = file->getSize();
    const uint8_t* data = size > 0 ? file->getData(0, 0) : nullptr;
    if (data == nullptr || size >= 0x7FFFFFFF) {
        logWarning("effects: \"%s\" is empty or cannot be read", fileName.c_str());
        file->releaseData();
        return false;
    }
    auto chunk = std::make_unique<SDDataChunk>();
    // On every path, the file's data is released once it is no longer needed.
    chunk->buffer = static_cast<uint8_t*>(Mem_Alloc(static_cast<int32_t>(size + 1)));
    if (chunk->buffer == nullptr) {
        logWarning("effects: no memory for \"%s\" (%u bytes)", fileName.c_str(), size);
        file->releaseData();
        return false;
    }
    std::memcpy(chunk->buffer, data, size);
    chunk->buffer[size] = 0;
    chunk->size = size;
    file->releaseData();
    chunk->lexer.LoadMemory(
        reinterpret_cast<const char*>(chunk->buffer), static_cast<int32_t>(size), baseName.c_str());
    if (own) {
        // The effect source starts after the block of the header's first name.
        LexToken token;
        // Reading the first token and skipping its block leaves the lexer at the effect source,
        // where compileCombination later starts compiling. Sources loaded for other compile
        // statements keep their lexer at the start and compile whole.
        if (chunk->lexer.ReadToken(&token) == 0 || chunk->lexer.SkipBlock() == 0) {
            logWarning("effects: \"%s\": the header's braces do not balance", fileName.c_str());
            return false;
        }
    }
    // Sources are appended in load order, so the collection's own file is always source 0.
    sourceNames[sourceCount] = baseName;
    sources[static_cast<size_t>(sourceCount)] = std::move(chunk);
    ++sourceCount;
    return true;
}

bool EffectCollection::load(const std::string& fullName)
{
    // Released first so a reused object carries nothing from an earlier load.
    release();
    name = fullName;
    // Only the text before the first '+' names the file: "water+INSTANCING" reads "water.qfx", and
    // the words after '+' become macros at compile time.
    std::string base = fullName.substr(0, fullName.find('+'));
    std::string fileName = base + ".qfx";
    if (!loadSource(base, true)) {
        release();
        return false;
    }
    SDDataChunk& own = *sources[0];
    // A second lexer reads the header from the same buffer, leaving the source's own lexer where
    // loadSource put it.
    idLexer parser(
        reinterpret_cast<const char*>(own.buffer), static_cast<int32_t>(own.size), fileName.c_str());
    std::vector<std::string> compileSources;
    if (!parseHeader(parser, fileName, compileSources)) {
        release();
        return false;
    }
    // Each compile statement's source is matched case-insensitively against the loaded sources, or
    // loaded whole. Any failure releases the collection. compileSources holds one name per record,
    // since parseHeader pushes them together.
    for (int32_t r = 0; r < compileRecordCount; ++r) {
        const std::string& wanted = compileSources[static_cast<size_t>(r)];
        int32_t found = -1;
        for (int32_t s = 0; s < sourceCount && found < 0; ++s) {
            if (sameName(sourceNames[s], wanted)) {
                found = s;
            }
        }
        if (found < 0) {
            if (!loadSource(wanted, false)) {
                release();
                return false;
            }
            found = sourceCount - 1;
        }
        compileRecords[r].source = found;
    }
    // The variant count is the product of the levels' value counts: levels of 3 and 2 values give
    // 6, and no levels give 1.
    variantCount = 1;
    for (int32_t e = 0; e < optionEntryCount; ++e) {
        variantCount *= optionEntries[e].valueCount;
    }
    return true;
}

bool EffectCollection::parseHeader(
    idLexer& lexer, const std::string& fileName, std::vector<std::string>& compileSources)
{
    LexToken token;
    // The message names the line and, when a token was read, its text.
    auto fail = [&](const char* what) {
        logWarning("effects: \"%s\" line %d: %s%s%s%s", fileName.c_str(), lexer.GetTokenLine(), what,
            token.text.empty() ? "" : " (found \"", token.text.c_str(), token.text.empty() ? "" : "\")");
        return false;
    };
    auto expect = [&](const char* text) {
        token = LexToken {};
        // A quoted string never matches a keyword.
        return lexer.ReadToken(&token) != 0 && token.text == text && token.kind != LEX_STRING;
    };
    if (!expect("FxHeader") || !expect("{")) {
        return fail("\"FxHeader {\" expected");
    }
    if (!expect("Params") || !expect("{")) {
        return fail("\"Params {\" expected");
    }
    for (;;) {
        token = LexToken {};
        if (lexer.ReadToken(&token) == 0) {
            return fail("the Params block does not end");
        }
        if (token.kind == LEX_PUNCTUATION && token.subkind == PUNCT_BRACE_CLOSE) {
            break;
        }
        if (token.kind != LEX_NAME) {
            return fail("a parameter name expected in Params");
        }
        // Unknown names come back as kEffectParamCount or more; they are skipped with a warning
        // rather than failing the header.
        int32_t id = findEffectParam(token.text.c_str());
        if (id >= kEffectParamCount) {
            logWarning(
                "effects: \"%s\": unknown parameter \"%s\" skipped", fileName.c_str(), token.text.c_str());
            continue;
        }
        int32_t scope = effectParamInfo(id)->scope;
        // Each known parameter takes the next slot of its scope, so the third material parameter
        // listed gets material slot 2; the limit depends on the scope.
        int32_t limit = scope == EffectScopeMaterial ? kMaxMaterialSlots
            : scope == EffectScopeObject             ? kMaxObjectSlots
                                                     : kEffectParamCount * 4;
        if (slotCount[scope] >= limit) {
            return fail("too many parameters of one scope in Params");
        }
        slotMap[scope][id] = slotCount[scope]++;
    }
    if (!expect("Techs") || !expect("{")) {
        return fail("\"Techs {\" expected");
    }
    // Option levels, then compile statements.
    for (;;) {
        token = LexToken {};
        if (lexer.ReadToken(&token) == 0 || token.kind != LEX_NAME) {
            return fail("an option name or \"compile\" expected");
        }
        // The first "compile" ends the levels; any other name starts a level.
        if (token.text == "compile") {
            break;
        }
        if (!parseLevel(lexer, fileName, token.text)) {
            return false;
        }
    }
    for (;;) {
        if (compileRecordCount >= kMaxEffectCompileRecords) {
            return fail("more than 4 compile statements");
        }
        std::string sourceName;
        if (!parseCompile(lexer, fileName, sourceName)) {
            return false;
        }
        compileSources.push_back(sourceName);
        ++compileRecordCount;
        token = LexToken {};
        if (lexer.ReadToken(&token) == 0 || token.text != "compile" || token.kind != LEX_NAME) {
            return true; // the header ends at the first token after ";" that is not "compile"
        }
    }
}

bool EffectCollection::parseLevel(idLexer& lexer, const std::string& fileName, const std::string& optionName)
{
    auto fail = [&](const std::string& what) {
        logWarning("effects: \"%s\" line %d: %s", fileName.c_str(), lexer.GetTokenLine(), what.c_str());
        return false;
    };
    // A level is the option name, then values separated by commas, each optionally followed by a
    // parenthesised list of boolean options it depends on; the list ends at "{".
    int32_t optionId = findEffectOption(optionName.c_str());
    const EffectOption* option = effectOption(optionId);
    if (option == nullptr) {
        return fail("unknown option \"" + optionName + "\"");
    }
    // An option may form only one level; optionEntryOf maps option ids to their level.
    if (optionEntryOf[optionId] >= 0) {
        return fail("option \"" + optionName + "\" varied twice");
    }
    if (optionEntryCount >= kMaxEffectOptionEntries) {
        return fail("more than 16 option levels");
    }
    EffectOptionEntry& entry = optionEntries[optionEntryCount];
    entry = EffectOptionEntry {};
    entry.option = optionId;
    LexToken token;
    for (;;) {
        token = LexToken {};
        if (lexer.ReadToken(&token) == 0 || (token.kind != LEX_NAME && token.kind != LEX_NUMBER)) {
            return fail("a value of \"" + optionName + "\" expected");
        }
        int32_t value = -1;
        // "not_used" is stored as -1 and gives no macro to the variants that pick it.
        if (token.text != "not_used") {
            value = findEffectOptionValue(*option, token.text.c_str());
            if (value < 0) {
                return fail("\"" + token.text + "\" is not a value of \"" + optionName + "\"");
            }
            // Value numbers must index the position table, so only values below
            // kEffectOptionMaxValues can form a level.
            if (value >= kEffectOptionMaxValues) {
                return fail("option \"" + optionName + "\" has value numbers too large to be a level");
            }
        }
        if (entry.valueCount >= kEffectOptionMaxValues) {
            return fail("more than 8 values for \"" + optionName + "\"");
        }
        // Duplicates, including a repeated "not_used", fail the header.
        if (valuePositionOf(entry, value) >= 0) {
            return fail("value \"" + token.text + "\" listed twice");
        }
        EffectOptionEntryValue& v = entry.values[entry.valueCount];
        v = EffectOptionEntryValue {};
        v.value = static_cast<int16_t>(value);
        if (value >= 0) {
            entry.position[value] = entry.valueCount;
        }
        ++entry.valueCount;
        token = LexToken {};
        if (lexer.ReadToken(&token) == 0) {
            return fail("the value list of \"" + optionName + "\" does not end");
        }
        if (token.kind == LEX_PUNCTUATION && token.subkind == PUNCT_PAREN_OPEN) {
            for (;;) {
                token = LexToken {};
                if (lexer.ReadToken(&token) == 0 || token.kind != LEX_NAME) {
                    return fail("a dependency name expected");
                }
                int32_t dependency = findEffectOption(token.text.c_str());
                const EffectOption* depOption = effectOption(dependency);
                if (depOption == nullptr || !isBooleanEffectOption(*depOption)) {
                    return fail("dependency \"" + token.text + "\" is not a boolean option");
                }
                if (v.dependencyCount >= kMaxEffectValueDependencies) {
                    return fail("more than 4 dependencies of one value");
                }
                // The dependency is only recorded here. compileRecord defines it in variants whose
                // compile statement lists it while no level varies it.
                v.dependencies[v.dependencyCount++] = dependency;
                token = LexToken {};
                if (lexer.ReadToken(&token) == 0 || token.kind != LEX_PUNCTUATION) {
                    return fail("\",\" or \")\" expected in a dependency list");
                }
                if (token.subkind == PUNCT_PAREN_CLOSE) {
                    break;
                }
                if (token.subkind != PUNCT_COMMA) {
                    return fail("\",\" or \")\" expected in a dependency list");
                }
            }
            token = LexToken {};
            if (lexer.ReadToken(&token) == 0) {
                return fail("the value list of \"" + optionName + "\" does not end");
            }
        }
        if (token.kind == LEX_PUNCTUATION && token.subkind == PUNCT_COMMA) {
            continue;
        }
        if (token.kind == LEX_PUNCTUATION && token.subkind == PUNCT_BRACE_OPEN) {
            break;
        }
        return fail("\",\" or \"{\" expected after a value of \"" + optionName + "\"");
    }
    // The level counts only once fully parsed, so a failed level leaves optionEntryCount
    // unchanged.
    optionEntryOf[optionId] = optionEntryCount++;
    return true;
}

bool EffectCollection::parseCompile(idLexer& lexer, const std::string& fileName, std::string& sourceName)
{
    auto fail = [&](const std::string& what) {
        logWarning("effects: \"%s\" line %d: %s", fileName.c_str(), lexer.GetTokenLine(), what.c_str());
        return false;
    };
    // Expects a source name, "(", options separated by commas, ")" and ";".
    LexToken token;
    if (lexer.ReadToken(&token) == 0 || token.kind != LEX_NAME) {
        return fail("a source name expected after \"compile\"");
    }
    sourceName = token.text;
    if (lexer.RequireTokenKind(&token, LEX_PUNCTUATION, PUNCT_PAREN_OPEN) == 0) {
        return fail("\"(\" expected after the source name");
    }
    EffectCompileRecord& record = compileRecords[compileRecordCount];
    record = EffectCompileRecord {};
    bool first = true;
    for (;;) {
        token = LexToken {};
        if (lexer.ReadToken(&token) == 0) {
            return fail("the option list of a compile statement does not end");
        }
        // Empty parentheses are accepted only directly after "(", so a trailing comma fails.
        if (token.kind == LEX_PUNCTUATION && token.subkind == PUNCT_PAREN_CLOSE && first) {
            break;
        }
        if (token.kind != LEX_NAME) {
            return fail("an option name expected in a compile statement");
        }
        // Any known option may be listed, varied by a level or not; compileRecord decides which
        // get macros.
        int32_t option = findEffectOption(token.text.c_str());
        if (option < 0) {
            return fail("unknown option \"" + token.text + "\" in a compile statement");
        }
        if (record.optionCount >= kMaxEffectCompileOptions) {
            return fail("more than 16 options in a compile statement");
        }
        record.options[record.optionCount++] = option;
        first = false;
        token = LexToken {};
        if (lexer.ReadToken(&token) == 0 || token.kind != LEX_PUNCTUATION) {
            return fail("\",\" or \")\" expected in a compile statement");
        }
        if (token.subkind == PUNCT_PAREN_CLOSE) {
            break;
        }
        if (token.subkind != PUNCT_COMMA) {
            return fail("\",\" or \")\" expected in a compile statement");
        }
    }
    if (lexer.RequireTokenKind(&token, LEX_PUNCTUATION, PUNCT_SEMICOLON) == 0) {
        return fail("\";\" expected after a compile statement");
    }
    return true;
}

// ---------------------------------------------------------------------------
// Variants

int32_t EffectCollection::variantCode(const int32_t* digits) const
{
    // A mixed-radix number with the first level most significant: for levels of 3 and 2 values,
    // digits (2, 1) give 2 × 2 + 1 = 5.
    int32_t code = 0;
    for (int32_t e = 0; e < optionEntryCount; ++e) {
        code = code * optionEntries[e].valueCount + digits[e];
    }
    return code;
}

void EffectCollection::digitsFromCode(int32_t code, int32_t* digits) const
{
    int32_t rest = code;
    // The inverse of variantCode, from the last level: code 5 gives 5 % 2 = 1 with 2 left, then 2
    // % 3 = 2, so digits (2, 1). The max with 1 keeps a zero count from dividing.
    for (int32_t e = optionEntryCount - 1; e >= 0; --e) {
        int32_t count = std::max(optionEntries[e].valueCount, 1);
        digits[e] = rest % count;
        rest /= count;
    }
}

int32_t EffectCollection::valuePosition(int32_t entry, int32_t value) const
{
    if (entry < 0 || entry >= optionEntryCount) {
        return -1;
    }
    return valuePositionOf(optionEntries[entry], value);
}

int32_t EffectCollection::findInstance(int32_t code) const
{
    // A linear search; codes are unique among instances because getInstance searches before it
    // creates.
    for (int32_t i = 0; i < instanceCount; ++i) {
        if (descriptors[static_cast<size_t>(i)].code == code) {
            return i;
        }
    }
    return -1;
}

EffectInstance* EffectCollection::instanceAt(int32_t index)
{
    return index >= 0 && index < instanceCount ? &instances[static_cast<size_t>(index)] : nullptr;
}

std::string EffectCollection::variantText(int32_t instance) const
{
    const EffectVariantDescriptor& d = descriptors[static_cast<size_t>(instance)];
    // The code, then option=value pairs, with "not_used" for -1.
    std::string text = std::to_string(d.code) + " (";
    for (int32_t e = 0; e < optionEntryCount; ++e) {
        const EffectOptionEntry& entry = optionEntries[e];
        int16_t value = entry.values[d.digits[e]].value;
        const EffectOption* option = effectOption(entry.option);
        const char* valueText = value < 0 ? "not_used" : effectOptionValueText(*option, value);
        text += std::string(e > 0 ? " " : "") + option->name + "=" + (valueText != nullptr ? valueText : "?");
    }
    return text + ")";
}

bool EffectCollection::getInstance(int32_t& reference, bool compile)
{
    // reference is in and out: code 5 is passed as ~5, that is -6, and on success it becomes the
    // instance index.
    if (reference >= 0) {
        // Callers pass complements; an index is taken as it is.
        return reference < instanceCount && (!compile || compileInstance(reference));
    }
    int32_t code = ~reference;
    if (variantCount == 0) {
        return false; // a released collection; its load failure was logged
    }
    if (code >= variantCount) {
        logWarning("effects: \"%s\" has no variant %d (it has %d)", name.c_str(), code, variantCount);
        return false;
    }
    int32_t found = findInstance(code);
    // An instance that already exists is returned without compiling, even when compile is asked;
    // resolve compiles it separately.
    if (found >= 0) {
        reference = found;
        return true;
    }
    // Each instance takes an effect-table entry, so both limits apply. The warning is logged once
    // per load, since release clears m_capacityWarned.
    if (instanceCount >= kMaxEffectInstances || effectTableCount() >= kMaxEffectTableEntries) {
        if (!m_capacityWarned) {
            logWarning("effects: \"%s\": no room for variant %d (%d instances, %d table entries)",
                name.c_str(), code, instanceCount, effectTableCount());
            m_capacityWarned = true;
        }
        return false;
    }
    // The new instance is appended and its table entry pushed at the table's end; the stored table
    // index lets releaseInstance find it.
    int32_t index = instanceCount++;
    EffectVariantDescriptor& descriptor = descriptors[static_cast<size_t>(index)];
    descriptor = EffectVariantDescriptor {};
    descriptor.code = code;
    descriptor.optionCount = optionEntryCount;
    digitsFromCode(code, descriptor.digits);
    EffectInstance& instance = instances[static_cast<size_t>(index)];
    instance.reset();
    instance.collection = this;
    instance.name = name;
    EffectTableEntry entry;
    entry.owner = &instance;
    effectTable().push_back(entry);
    instance.effectTableIndex = effectTableCount() - 1;
    reference = index;
    if (!compile) {
        return true;
    }
    if (!compileInstance(index)) {
        // The reference goes back to the complemented code. The instance remains, marked as
        // attempted, so a later call finds it by code and returns its index without compiling
        // again.
        reference = ~code;
        return false;
    }
    return true;
}

bool EffectCollection::compileInstance(int32_t instance)
{
    EffectInstance* target = instanceAt(instance);
    if (target == nullptr) {
        return false;
    }
    if (target->compiled) {
        return true;
    }
    // Attempted once: a failure is not retried until the next reload.
    target->compiled = true;
    // Records compile in order and stop at the first failure; techniques added by earlier records
    // stay.
    for (int32_t r = 0; r < compileRecordCount; ++r) {
        if (!compileRecord(instance, r)) {
            return false;
        }
    }
    return true;
}

bool EffectCollection::compileRecord(int32_t instance, int32_t recordIndex)
{
    const EffectCompileRecord& record = compileRecords[recordIndex];
    const int32_t* digits = descriptors[static_cast<size_t>(instance)].digits;
    EffectCombination combination;
    combination.instance = instance;
    combination.source = record.source;
    // unvaried collects the options that the statement lists but no level varies; they get no
    // macro of their own.
    std::vector<int32_t> unvaried;
    for (int32_t i = 0; i < record.optionCount; ++i) {
        int32_t option = record.options[i];
        int32_t entry = optionEntryOf[option];
        if (entry < 0) {
            unvaried.push_back(option);
            continue;
        }
        // A varied option contributes the variant's value, unless the variant picks not_used.
        int16_t value = optionEntries[entry].values[digits[entry]].value;
        if (value != -1) {
            combination.macros.push_back({ option, value });
        }
    }
    // Each dependency of a chosen value is defined with its option's first value, but only when
    // this statement lists it and no level varies it.
    for (int32_t e = 0; e < optionEntryCount; ++e) {
        const EffectOptionEntryValue& chosen = optionEntries[e].values[digits[e]];
        for (int32_t d = 0; d < chosen.dependencyCount; ++d) {
            int32_t dependency = chosen.dependencies[d];
            if (std::find(unvaried.begin(), unvaried.end(), dependency) != unvaried.end()) {
                combination.macros.push_back({ dependency, effectOption(dependency)->values[0].value });
            }
        }
    }
    if (combination.macros.size() > static_cast<size_t>(kMaxEffectCompileOptions)) {
        logWarning("effects: \"%s\" variant %s needs more than 16 macros", name.c_str(),
            variantText(instance).c_str());
        return false;
    }
    // Variants with the same source and the same macro list, in order, share the earlier compile.
    // The order follows the statement and the levels, so equal choices give equal lists.
    for (const EffectCombination& existing : combinations) {
        if (existing.source == combination.source && existing.macros == combination.macros) {
            shareCombination(instance, existing);
            return true;
        }
    }
    if (combinations.size() >= static_cast<size_t>(kMaxEffectCombinations)) {
        logWarning(
            "effects: \"%s\": more than %d compiled combinations", name.c_str(), kMaxEffectCombinations);
        return false;
    }
    if (!compileCombination(instance, recordIndex, combination)) {
        return false;
    }
    // A combination is remembered only after a successful compile, so a failed one is tried again
    // by the next variant that needs it.
    combinations.push_back(std::move(combination));
    return true;
}

void EffectCollection::shareCombination(int32_t instance, const EffectCombination& combination)
{
    EffectInstance& target = instances[static_cast<size_t>(instance)];
    const EffectInstance& owner = instances[static_cast<size_t>(combination.instance)];
    const EffectTableEntry* from = effectTableEntry(owner.effectTableIndex);
    EffectTableEntry* to = effectTableEntry(target.effectTableIndex);
    if (from == nullptr || to == nullptr) {
        return;
    }
    for (int32_t i = 0; i < combination.techniqueCount; ++i) {
        int32_t slot = combination.slots[i];
        // Slots this instance already has, or that are empty in the owner, are passed over.
        if (target.hasTechnique(slot) || from->effect[slot] == nullptr) {
            continue;
        }
        to->effect[slot] = from->effect[slot];
        // Each table entry holds its own reference on the shared effect and constant tables, so
        // releasing one instance leaves the others intact.
        to->effect[slot]->AddRef();
        to->technique[slot] = from->technique[slot];
        for (int32_t pass = 0; pass < kMaxEffectPasses; ++pass) {
            for (int32_t shader = 0; shader < 2; ++shader) {
                to->constants[slot][pass][shader] = from->constants[slot][pass][shader];
                if (to->constants[slot][pass][shader] != nullptr) {
                    to->constants[slot][pass][shader]->AddRef();
                }
            }
        }
        // localTechnique numbers the techniques in the order they were added to this instance.
        target.localTechnique[slot] = target.techniqueCount++;
        target.bindTechnique(slot);
    }
}

bool EffectCollection::addTechnique(int32_t instance, int32_t slot, ID3DXEffect* effect, D3DXHANDLE technique)
{
    EffectInstance& target = instances[static_cast<size_t>(instance)];
    EffectTableEntry* entry = effectTableEntry(target.effectTableIndex);
    D3DXTECHNIQUE_DESC desc {};
    if (entry == nullptr || FAILED(effect->GetTechniqueDesc(technique, &desc))) {
        return false;
    }
    if (desc.Passes > static_cast<UINT>(kMaxEffectPasses) || target.techniqueCount >= kMaxLocalTechniques) {
        logWarning("effects: \"%s\": technique \"%s\" has %u passes (at most %d); the slot stays empty",
            name.c_str(), techniqueSlotName(slot), desc.Passes, kMaxEffectPasses);
        return false;
    }
    entry->effect[slot] = effect;
    // The slot takes its own reference, and compileCombination drops the creation reference
    // afterwards, so the effect is held only by the slots that use it.
    effect->AddRef();
    entry->technique[slot] = technique;
    target.localTechnique[slot] = target.techniqueCount++;
    target.bindTechnique(slot);
    return true;
}

bool EffectCollection::compileCombination(
    int32_t instance, int32_t recordIndex, EffectCombination& combination)
{
    const EffectCompileRecord& record = compileRecords[recordIndex];
    SDDataChunk* source = sources[static_cast<size_t>(record.source)].get();
    // A missing source or a missing device logs and fails the combination.
    if (source == nullptr || renderDevice == nullptr) {
        logWarning("effects: \"%s\": nothing to compile %s", name.c_str(),
            renderDevice == nullptr ? "on (no device)" : "from");
        return false;
    }
    // The macro texts first, then the array that points into them.
    std::vector<std::pair<std::string, std::string>> texts;
    for (const EffectMacro& m : combination.macros) {
        const EffectOption* option = effectOption(m.option);
        const char* text = effectOptionValueText(*option, m.value);
        texts.emplace_back(option->name, text != nullptr ? text : "");
    }
    // Global settings are appended after the variant's macros.
    for (const GlobalEffectOption& setting : globalEffectOptions()) {
        const EffectOption* option = effectOption(setting.option);
        const char* text = option != nullptr ? effectOptionValueText(*option, setting.value) : nullptr;
        if (text != nullptr) {
            texts.emplace_back(option->name, text);
        }
    }
    // Each non-empty word after a '+' in the name is defined as "true", so "water+INSTANCING"
    // defines INSTANCING.
    size_t plus = name.find('+');
    while (plus != std::string::npos) {
        size_t next = name.find('+', plus + 1);
        std::string word
            = name.substr(plus + 1, next == std::string::npos ? std::string::npos : next - plus - 1);
        if (!word.empty()) {
            texts.emplace_back(word, "true");
        }
        plus = next;
    }
    // texts no longer changes from here on, so the c_str pointers stay valid through
    // D3DXCreateEffect.
    std::vector<D3DXMACRO> macros;
    for (const auto& [macroName, value] : texts) {
        macros.push_back({ macroName.c_str(), value.c_str() });
    }
    // The null entry ends the macro list for D3DX.
    macros.push_back({ nullptr, nullptr });

    // For the collection's own file, the lexer sits after the header, so only the effect source is
    // compiled; other sources start at their beginning.
    const char* start = source->lexer.GetPosition();
    const char* end = reinterpret_cast<const char*>(source->buffer) + source->size;
    if (start == nullptr || start > end) {
        start = end;
    }
    EffectInclude include;
    ID3DXEffect* effect = nullptr;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCreateEffect(renderDevice, start, static_cast<UINT>(end - start), macros.data(),
        &include, kCompileFlags, effectPool, &effect, &errors);
    if (FAILED(hr) || effect == nullptr) {
        // Trailing newlines are cut from the compiler's message so it fits one log line.
        std::string message = errors != nullptr && errors->GetBufferPointer() != nullptr
            ? static_cast<const char*>(errors->GetBufferPointer())
            : "no message";
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        logError("effects: \"%s.qfx\" of \"%s\", variant %s, does not compile: %s",
            sourceNames[record.source].c_str(), name.c_str(), variantText(instance).c_str(), message.c_str());
        releaseAndClear(errors);
        return false;
    }
    releaseAndClear(errors);
    // Slots filled by an earlier record keep their technique; each remaining slot takes this
    // effect's technique of the same name, if it has one.
    for (int32_t slot = 0; slot < kTechniqueSlotCount; ++slot) {
        if (instances[static_cast<size_t>(instance)].hasTechnique(slot)) {
            continue;
        }
        D3DXHANDLE technique = effect->GetTechniqueByName(techniqueSlotName(slot));
        if (technique != nullptr && addTechnique(instance, slot, effect, technique)) {
            combination.slots[combination.techniqueCount++] = slot;
        }
    }
    // Drops the creation reference; the slots that took the effect hold their own.
    effect->Release();
    return true;
}

void EffectCollection::releaseInstance(int32_t instance)
{
    EffectInstance& target = instances[static_cast<size_t>(instance)];
    std::vector<EffectTableEntry>& table = effectTable();
    int32_t index = target.effectTableIndex;
    // With an index outside the table there is no entry to release, and only the instance is
    // reset.
    if (index >= 0 && index < static_cast<int32_t>(table.size())) {
        EffectTableEntry& entry = table[static_cast<size_t>(index)];
        for (int32_t slot = 0; slot < kTechniqueSlotCount; ++slot) {
            releaseAndClear(entry.effect[slot]);
            for (auto& pass : entry.constants[slot]) {
                releaseAndClear(pass[0]);
                releaseAndClear(pass[1]);
            }
        }
        // Kept dense: the last entry moves into the hole.
        if (index != static_cast<int32_t>(table.size()) - 1) {
            // With five entries, releasing entry 1 moves entry 4 to position 1 and gives its owner
            // the new index.
            entry = table.back();
            if (entry.owner != nullptr) {
                entry.owner->effectTableIndex = index;
            }
        }
        table.pop_back();
    }
    target.reset();
    target.collection = this;
}

// ---------------------------------------------------------------------------
// The table of collections

EffectCollection* findOrLoadEffectCollection(const std::string& name)
{
    CollectionTable& table = collections();
    for (int32_t i = 0; i < table.count; ++i) {
        // Collection names match exactly here, unlike source names.
        if (table.slots[static_cast<size_t>(i)]->name == name) {
            return table.slots[static_cast<size_t>(i)].get();
        }
    }
    if (table.count >= kMaxEffectCollections) {
        logWarning("effects: no room for the collection \"%s\" (%d loaded)", name.c_str(), table.count);
        return nullptr;
    }
    std::unique_ptr<EffectCollection>& slot = table.slots[static_cast<size_t>(table.count)];
    // A slot's object survives a release or a failed load and is reused.
    if (!slot) {
        slot = std::make_unique<EffectCollection>();
    }
    bool loaded = false;
    // Exceptions from loading are logged and treated as a failed load.
    try {
        loaded = slot->load(name);
    } catch (const std::exception& e) {
        logError("effects: loading \"%s\" failed: %s", name.c_str(), e.what());
    }
    if (!loaded) {
        // A failed load leaves the slot unnamed, with index -1 and count unchanged, so the next
        // load reuses it.
        slot->release();
        slot->name.clear();
        slot->index = -1;
        return nullptr;
    }
    // The index equals the slot position; count only grows until releaseAllEffectCollections.
    slot->index = table.count++;
    return slot.get();
}

void releaseAllEffectCollections()
{
    CollectionTable& table = collections();
    for (int32_t i = 0; i < table.count; ++i) {
        // Objects stay allocated for reuse; only their contents, names and indices go.
        table.slots[static_cast<size_t>(i)]->release();
        table.slots[static_cast<size_t>(i)]->name.clear();
        table.slots[static_cast<size_t>(i)]->index = -1;
    }
    table.count = 0;
}

int32_t effectCollectionCount()
{
    return collections().count;
}

EffectCollection* effectCollectionAt(int32_t index)
{
    CollectionTable& table = collections();
    return index >= 0 && index < table.count ? table.slots[static_cast<size_t>(index)].get() : nullptr;
}

int reloadEffectCollections()
{
    CollectionTable& table = collections();
    // The count grows before reloading, so flushDrawQueue forgets capacities whatever the outcome.
    ++table.reloads;
    bool allGood = true;
    for (int32_t i = 0; i < table.count; ++i) {
        EffectCollection& collection = *table.slots[static_cast<size_t>(i)];
        std::vector<std::pair<int32_t, bool>> remembered;
        // Each variant's code and whether it was compiled are remembered before the release. They
        // are re-created in the same order, and so at the same indices as long as each creation
        // succeeds.
        for (int32_t k = 0; k < collection.instanceCount; ++k) {
            remembered.emplace_back(collection.descriptors[static_cast<size_t>(k)].code,
                collection.instances[static_cast<size_t>(k)].compiled);
        }
        std::string name = collection.name;
        collection.release();
        bool loaded = false;
        try {
            loaded = collection.load(name);
        } catch (const std::exception& e) {
            logError("effects: reloading \"%s\" failed: %s", name.c_str(), e.what());
        }
        // Name and index are kept even after a failed load, so the slot stays findable and a later
        // reload tries it again.
        collection.name = name;
        collection.index = i;
        if (!loaded) {
            collection.release();
            collection.name = name;
            allGood = false;
            continue;
        }
        for (const auto& [code, compiled] : remembered) {
            int32_t reference = ~code;
            // Every variant is restored even after a failure; the result is 1 only when all loads
            // and variants succeed.
            allGood = collection.getInstance(reference, compiled) && allGood;
        }
    }
    logMessage("effects: %d collections reloaded%s", table.count, allGood ? "" : ", with failures");
    return allGood ? 1 : 0;
}

int32_t effectReloadCount()
{
    return collections().reloads;
}

void onLostDeviceEffects()
{
    // Each table entry is visited, so an effect shared by several instances is notified once for
    // every entry and slot holding it.
    for (EffectTableEntry& entry : effectTable()) {
        for (ID3DXEffect* effect : entry.effect) {
            if (effect != nullptr) {
                effect->OnLostDevice();
            }
        }
    }
}

void onResetDeviceEffects()
{
    for (EffectTableEntry& entry : effectTable()) {
        for (ID3DXEffect* effect : entry.effect) {
            if (effect != nullptr) {
                effect->OnResetDevice();
            }
        }
    }
}

void createEffectPool()
{
    // Any previous pool is released first, so repeated creation does not keep two.
    releaseAndClear(effectPool);
    if (FAILED(D3DXCreateEffectPool(&effectPool))) {
        logWarning("effects: no shared effect pool; effects compile without one");
        // After a failure the pool stays null, and compileCombination passes no pool.
        effectPool = nullptr;
    }
}

void releaseEffectPool()
{
    releaseAndClear(effectPool);
}

// ---------------------------------------------------------------------------
// EffectInclude

struct EffectInclude::Kept {
    // The file opened last, kept so that its data stays valid until Close or destruction.
    SharedPtr<VFS::File> file;
};

EffectInclude::EffectInclude()
    : m_kept(std::make_unique<Kept>())
{
}

EffectInclude::~EffectInclude()
{
    // Releases the data of a file still held when the include object goes.
    if (m_kept->file) {
        m_kept->file->releaseData();
    }
}

HRESULT EffectInclude::Open(D3DXINCLUDE_TYPE, LPCSTR fileName, LPCVOID, LPCVOID* data, UINT* bytes)
{
    if (fileName == nullptr || data == nullptr || bytes == nullptr) {
        return E_FAIL;
    }
    SharedPtr<VFS::File> file = VFS::openGameFile(fileName);
    if (!file) {
        return E_FAIL; // the compiler reports the missing file with its line
    }
    // The previous file's data is released before a new one is kept.
    if (m_kept->file) {
        m_kept->file->releaseData();
    }
    m_kept->file = file;
    uint32_t size = file->getSize();
    const uint8_t* bytesRead = size > 0 ? file->getData(0, 0) : nullptr;
    // An empty file is returned as null data with 0 bytes.
    if (size > 0 && bytesRead == nullptr) {
        return E_FAIL;
    }
    *data = bytesRead;
    *bytes = size;
    return S_OK;
}

HRESULT EffectInclude::Close(LPCVOID)
{
    // Releases the kept file's data, whichever buffer is passed.
    if (m_kept->file) {
        m_kept->file->releaseData();
    }
    return S_OK;
}

// ---------------------------------------------------------------------------
// The script function

namespace {

class EffectScriptFunctions {
public:
    // Returns 1 when every collection and variant reloaded, else 0.
    int reloadShaders() { return reloadEffectCollections(); }
};

} // namespace

void registerEffectScriptFunctions(ScriptMgr::ScriptFunctionSet& functions)
{
    // A static target, so it outlives the registration.
    static EffectScriptFunctions target;
    functions.registerFunction("reloadShaders", &target, &EffectScriptFunctions::reloadShaders);
}
