/*
 * Turns GUI material scripts, read line by line, into materials registered in the MaterialManager.
 * parseScript skips blank and comment lines and expects a lone "{" after every line whose parser
 * returned true. parseLine looks the first word up in the keyword table of the current section and
 * passes the rest of the line to that keyword's parser. closeSection steps one level back on "}".
 * A MaterialScriptContext carries the state between lines: the current material, technique, pass
 * and unit, their indices and the section. Bad attribute values are warned about and skipped,
 * while brace and nesting errors make parseScript return false.
 */
#include "gui_elements/materials/MaterialSerializer.h"

#include "foundation/log/Log.h"
#include "foundation/text/NumberFormat.h"
#include "foundation/text/ScriptLine.h"
#include "foundation/text/StringUtils.h"
#include "foundation/text/ValueConversions.h"
#include "gui_elements/materials/Material.h"
#include "gui_elements/materials/MaterialManager.h"

#include <cmath>
#include <cstdarg>
#include <map>
#include <optional>
#include <vector>

namespace gui_elements {

namespace {

using Context = MaterialScriptContext;
// Returns whether the keyword opened a section.
using AttributeParser = bool (*)(const std::string& value, Context& context);
using WordTable = std::map<std::string, int32_t>;

// Blend factor words mapped to the numbers the pass setters take; shared by scene_blend and
// colour_op_multipass_fallback.
const WordTable& blendFactors()
{
    static const WordTable table { { "zero", 1 }, { "one", 2 }, { "src_colour", 3 },
        { "one_minus_src_colour", 4 }, { "src_alpha", 5 }, { "one_minus_src_alpha", 6 }, { "dest_alpha", 7 },
        { "one_minus_dest_alpha", 8 }, { "dest_colour", 9 }, { "one_minus_dest_colour", 10 } };
    return table;
}

// Compare function words, shared by depth_func and alpha_rejection.
const WordTable& compareFunctions()
{
    static const WordTable table { { "always_fail", 1 }, { "less", 2 }, { "equal", 3 }, { "less_equal", 4 },
        { "greater", 5 }, { "not_equal", 6 }, { "greater_equal", 7 }, { "always_pass", 8 } };
    return table;
}

// Operation words for colour_op_ex and alpha_op_ex. The numbers are not consecutive, and a word
// missing here becomes kDisabledOperation through operationOf.
const WordTable& operations()
{
    static const WordTable table { { "source1", 2 }, { "source2", 3 }, { "modulate", 4 },
        { "modulate_x2", 5 }, { "modulate_x4", 6 }, { "add", 7 }, { "add_signed", 8 }, { "subtract", 10 },
        { "add_smooth", 11 }, { "blend_diffuse_alpha", 12 }, { "blend_texture_alpha", 13 },
        { "blend_manual", 14 }, { "blend_current_alpha", 16 }, { "dotproduct", 24 } };
    return table;
}

// Operand source words; src_manual maps to 3, which kManualSource must keep matching.
const WordTable& sources()
{
    static const WordTable table { { "src_diffuse", 0 }, { "src_current", 1 }, { "src_texture", 2 },
        { "src_manual", 3 }, { "src_specular", 4 } };
    return table;
}

constexpr int32_t kDisabledOperation = 1;
constexpr int32_t kManualSource = 3;

// An empty optional when the word is absent, so callers can tell a missing word from a mapped
// value, including 0.
std::optional<int32_t> lookUp(const WordTable& table, const std::string& word)
{
    auto it = table.find(word);
    return it != table.end() ? std::optional<int32_t>(it->second) : std::nullopt;
}

// An unknown operation word disables the stage.
int32_t operationOf(const std::string& word)
{
    return lookUp(operations(), word).value_or(kDisabledOperation);
}

std::vector<std::string> words(const std::string& value)
{
    std::vector<std::string> parts = split(value, " \t");
    // A single empty part is dropped so that an empty value counts as zero words in the size
    // checks of the parsers.
    if (parts.size() == 1 && parts[0].empty()) {
        parts.clear();
    }
    return parts;
}

float number(const std::string& text)
{
    return stringToFloat(text);
}

// "r g b" or "r g b a".
bool parseColour(const std::string& value, Context& context, Color& colour)
{
    std::vector<std::string> v = words(value);
    if (v.size() != 3 && v.size() != 4) {
        context.warn("a colour needs 3 or 4 numbers, not %zu", v.size());
        return false;
    }
    // Alpha defaults to 1 with three numbers; e.g. "1 0.5 0" gives (1, 0.5, 0, 1).
    colour = Color(number(v[0]), number(v[1]), number(v[2]), v.size() == 4 ? number(v[3]) : 1.0f);
    return true;
}

// "on" or "off"; anything else is reported and changes nothing.
std::optional<bool> onOff(const std::string& value, Context& context)
{
    if (value == "on") {
        return true;
    }
    if (value == "off") {
        return false;
    }
    context.warn("\"%s\" is neither on nor off", value.c_str());
    return std::nullopt;
}

bool parseMaterial(const std::string& value, Context& context)
{
    MaterialManager* manager = MaterialManager::getInstance();
    if (manager == nullptr) {
        context.warn("no material manager to hold material \"%s\"", value.c_str());
        return false;
    }
    if (value.empty()) {
        context.warn("a material without a name cannot be used by name");
    }
    // create returns the registered material of this name or a fresh copy of the template, so a
    // reused name reaches the same object.
    context.material = manager->create(value);
    // A second definition of a name replaces the first.
    context.material->removeAllTechniques();
    // Indices count the sections opened inside the current parent and restart whenever a new
    // parent opens.
    context.techniqueIndex = 0;
    context.section = Context::MaterialSection;
    return true;
}

bool parseTechnique(const std::string&, Context& context)
{
    // Relies on the enclosing material section having set context.material; "technique" is only
    // offered in that section's table.
    context.technique = context.material->createTechnique();
    ++context.techniqueIndex;
    context.passIndex = 0;
    context.section = Context::TechniqueSection;
    return true;
}

bool parsePass(const std::string&, Context& context)
{
    // Relies on context.technique from the enclosing technique section; "pass" is only looked up
    // there.
    context.pass = context.technique->createPass();
    ++context.passIndex;
    context.unitIndex = 0;
    context.section = Context::PassSection;
    return true;
}

bool parseTextureUnit(const std::string&, Context& context)
{
    // Relies on context.pass from the enclosing pass section.
    context.unit = context.pass->createTextureUnit();
    ++context.unitIndex;
    context.section = Context::UnitSection;
    return true;
}

// Opens a section whose lines parseLine skips until its "}"; nothing from it is stored.
bool parseTextureSource(const std::string&, Context& context)
{
    context.section = Context::SourceSection;
    return true;
}

bool parseAmbient(const std::string& value, Context& context)
{
    Color colour;
    if (parseColour(value, context, colour)) {
        context.pass->setAmbient(colour);
    }
    // Attribute parsers return false because they open no section, so no "{" is expected after
    // them.
    return false;
}

bool parseDiffuse(const std::string& value, Context& context)
{
    Color colour;
    if (parseColour(value, context, colour)) {
        context.pass->setDiffuse(colour);
    }
    return false;
}

bool parseEmissive(const std::string& value, Context& context)
{
    Color colour;
    if (parseColour(value, context, colour)) {
        context.pass->setEmissive(colour);
    }
    return false;
}

// "r g b shininess" or "r g b a shininess"; the specular alpha stays.
bool parseSpecular(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    if (v.size() != 4 && v.size() != 5) {
        context.warn("specular needs 4 or 5 numbers, not %zu", v.size());
        return false;
    }
    // Starts from the pass's current specular so that its alpha is kept. With five values the
    // fourth is read by nothing, and the last value is always the shininess. E.g. "1 1 1 0.5 20"
    // gives rgb (1, 1, 1), the old alpha and shininess 20.
    Color specular = context.pass->getSpecular();
    specular.r = number(v[0]);
    specular.g = number(v[1]);
    specular.b = number(v[2]);
    context.pass->setSpecular(specular);
    context.pass->setShininess(number(v.back()));
    return false;
}

bool parseSceneBlend(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    if (v.size() == 1) {
        // Shorthands expand to a source and destination factor numbered as in blendFactors: add is
        // one/one, modulate is src_colour/one_minus_src_colour, and alpha_blend is
        // src_alpha/one_minus_src_alpha.
        static const std::map<std::string, std::pair<int32_t, int32_t>> simple { { "add", { 2, 2 } },
            { "modulate", { 3, 4 } }, { "alpha_blend", { 5, 6 } } };
        auto it = simple.find(v[0]);
        if (it == simple.end()) {
            context.warn("unknown scene blend \"%s\"", v[0].c_str());
            return false;
        }
        context.pass->setSceneBlending(it->second.first, it->second.second);
        return false;
    }
    if (v.size() != 2) {
        context.warn("scene_blend needs one word or two blend factors");
        return false;
    }
    std::optional<int32_t> source = lookUp(blendFactors(), v[0]);
    std::optional<int32_t> dest = lookUp(blendFactors(), v[1]);
    // Both factors must be known; one bad word leaves the pass's blending unchanged.
    if (!source || !dest) {
        context.warn("unknown blend factor in \"%s\"", value.c_str());
        return false;
    }
    context.pass->setSceneBlending(*source, *dest);
    return false;
}

bool parseDepthCheck(const std::string& value, Context& context)
{
    if (std::optional<bool> on = onOff(value, context)) {
        context.pass->setDepthCheck(*on);
    }
    return false;
}

bool parseDepthWrite(const std::string& value, Context& context)
{
    if (std::optional<bool> on = onOff(value, context)) {
        context.pass->setDepthWrite(*on);
    }
    return false;
}

bool parseColourWrite(const std::string& value, Context& context)
{
    if (std::optional<bool> on = onOff(value, context)) {
        context.pass->setColourWrite(*on);
    }
    return false;
}

bool parseDepthFunc(const std::string& value, Context& context)
{
    if (std::optional<int32_t> function = lookUp(compareFunctions(), value)) {
        context.pass->setDepthFunction(*function);
    } else {
        context.warn("unknown compare function \"%s\"", value.c_str());
    }
    return false;
}

bool parseCullHardware(const std::string& value, Context& context)
{
    static const WordTable modes { { "none", 1 }, { "clockwise", 2 }, { "anticlockwise", 3 } };
    if (std::optional<int32_t> mode = lookUp(modes, value)) {
        context.pass->setCullMode(*mode);
    } else {
        context.warn("unknown cull mode \"%s\"", value.c_str());
    }
    return false;
}

bool parseDepthBias(const std::string& value, Context& context)
{
    // Truncated toward zero, then wrapped into 16 bits. fmod keeps the value within ±65535 so the
    // int32_t cast cannot overflow, and a non-finite value becomes 0. E.g. 70000 wraps to 4464; -1
    // masks to 65535, which is -1 again as int16_t.
    const double bias = std::trunc(parseDouble(value.c_str()));
    // Kept in 16 bits, as the pass stores it.
    const double wrapped = std::isfinite(bias) ? std::fmod(bias, 65536.0) : 0.0;
    context.pass->setDepthBias(static_cast<int16_t>(static_cast<int32_t>(wrapped) & 0xFFFF));
    return false;
}

bool parseTexture(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    if (v.empty()) {
        context.warn("texture without a name");
        return false;
    }
    // Only the first word is used; further words are ignored.
    context.unit->setTextureName(v[0]);
    return false;
}

bool parseAnimTexture(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    if (v.size() < 3) {
        context.warn("anim_texture needs at least three values");
        return false;
    }
    const int32_t count = stringToInt(v[1]);
    // Two forms. "base count duration" with a nonzero count gives a base name and a frame count,
    // e.g. "fire.png 4 0.5". Otherwise every word but the last is a frame name and the last is the
    // duration, e.g. "a.png b.png c.png 1" gives three names and duration 1.
    if (v.size() == 3 && count != 0) {
        context.unit->setAnimatedTextureName(v[0], count, number(v[2]));
        return false;
    }
    const std::vector<std::string> names(v.begin(), v.end() - 1);
    context.unit->setAnimatedTextureNames(names, static_cast<int32_t>(names.size()), number(v.back()));
    return false;
}

bool parseTexCoordSet(const std::string& value, Context& context)
{
    context.unit->setTexCoordSet(stringToInt(value));
    return false;
}

bool parseTexAddressMode(const std::string& value, Context& context)
{
    static const WordTable modes { { "wrap", 1 }, { "mirror", 2 }, { "clamp", 3 } };
    if (std::optional<int32_t> mode = lookUp(modes, value)) {
        context.unit->setTextureAddressingMode(*mode);
    } else {
        context.warn("unknown address mode \"%s\"", value.c_str());
    }
    return false;
}

bool parseColourOp(const std::string& value, Context& context)
{
    // colour_op uses its own small numbering, not the operations() table.
    static const WordTable simple { { "replace", 0 }, { "add", 1 }, { "modulate", 2 }, { "alpha_blend", 3 } };
    if (std::optional<int32_t> operation = lookUp(simple, value)) {
        context.unit->setColourOperation(*operation);
    } else {
        context.warn("unknown colour operation \"%s\"", value.c_str());
    }
    return false;
}

// operation source1 source2 [factor] [r g b] [r g b]
bool parseColourOpEx(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    // At most 10 values: an operation, two sources, a blend_manual factor and two manual colours
    // of three numbers each.
    if (v.size() < 3 || v.size() > 10) {
        context.warn("colour_op_ex needs 3 to 10 values, not %zu", v.size());
        return false;
    }
    // An unknown operation word does not stop parsing, since it becomes kDisabledOperation; an
    // unknown source does stop it.
    const int32_t operation = operationOf(v[0]);
    std::optional<int32_t> source1 = lookUp(sources(), v[1]);
    std::optional<int32_t> source2 = lookUp(sources(), v[2]);
    if (!source1 || !source2) {
        context.warn("unknown source in \"%s\"", value.c_str());
        return false;
    }
    // Index of the next optional value. The factor is consumed first, then each manual colour in
    // operand order. E.g. "blend_manual src_manual src_texture 0.3 1 0 0" reads factor 0.3 from
    // index 3 and colour1 (1, 0, 0) from indexes 4 to 6.
    size_t next = 3;
    float factor = 0.0f;
    if (v[0] == "blend_manual") {
        if (v.size() <= next) {
            context.warn("blend_manual needs its factor");
            return false;
        }
        factor = number(v[next++]);
    }
    // Operands that are not src_manual keep opaque white.
    Color colours[2] = { Color(1.0f, 1.0f, 1.0f, 1.0f), Color(1.0f, 1.0f, 1.0f, 1.0f) };
    const int32_t sourceOf[2] = { *source1, *source2 };
    for (int i = 0; i < 2; ++i) {
        if (sourceOf[i] != kManualSource) {
            continue;
        }
        // Three words must remain from next; words left over after both operands are ignored.
        if (v.size() < next + 3) {
            context.warn("src_manual needs a colour of three numbers");
            return false;
        }
        colours[i] = Color(number(v[next]), number(v[next + 1]), number(v[next + 2]), 1.0f);
        next += 3;
    }
    context.unit->setColourOperationEx(colours[0], colours[1], operation, *source1, *source2, factor);
    return false;
}

bool parseColourOpFallback(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    // Anything but exactly two known blend factors is refused.
    std::optional<int32_t> source = v.size() == 2 ? lookUp(blendFactors(), v[0]) : std::nullopt;
    std::optional<int32_t> dest = v.size() == 2 ? lookUp(blendFactors(), v[1]) : std::nullopt;
    if (!source || !dest) {
        context.warn("colour_op_multipass_fallback needs two blend factors");
        return false;
    }
    context.unit->setColourOpMultipassFallback(*source, *dest);
    return false;
}

// operation source1 source2 [factor] [alpha1] [alpha2]
bool parseAlphaOpEx(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    if (v.size() < 3 || v.size() > 6) {
        context.warn("alpha_op_ex needs 3 to 6 values, not %zu", v.size());
        return false;
    }
    std::optional<int32_t> source1 = lookUp(sources(), v[1]);
    std::optional<int32_t> source2 = lookUp(sources(), v[2]);
    if (!source1 || !source2) {
        // With an unknown source, an unknown operation word also disables the alpha stage with
        // fixed values, while a known operation is only warned about.
        if (!lookUp(operations(), v[0])) {
            context.unit->setAlphaOperation(kDisabledOperation, 2, 1, 1.0f, 1.0f, 0.0f);
        } else {
            context.warn("unknown source in \"%s\"", value.c_str());
        }
        return false;
    }
    size_t next = 3;
    float factor = 0.0f;
    if (v[0] == "blend_manual") {
        // blend_manual accepts exactly four values here, so no manual alpha can follow the factor;
        // a src_manual operand then makes the loop below warn and stop.
        if (v.size() != 4) {
            context.warn("alpha_op_ex blend_manual needs exactly four values");
            return false;
        }
        factor = number(v[next++]);
    }
    // Operands that are not src_manual keep alpha 1.
    float alphas[2] = { 1.0f, 1.0f };
    const int32_t sourceOf[2] = { *source1, *source2 };
    for (int i = 0; i < 2; ++i) {
        if (sourceOf[i] != kManualSource) {
            continue;
        }
        if (v.size() <= next) {
            context.warn("src_manual needs an alpha value");
            return false;
        }
        alphas[i] = number(v[next++]);
    }
    // Once both sources are known, an unknown operation word still gets through here as
    // kDisabledOperation.
    context.unit->setAlphaOperation(operationOf(v[0]), *source1, *source2, alphas[0], alphas[1], factor);
    return false;
}

bool parseAlphaRejection(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    // Needs exactly a known compare function and a value, which is converted with stringToInt.
    std::optional<int32_t> function = v.size() == 2 ? lookUp(compareFunctions(), v[0]) : std::nullopt;
    if (!function) {
        context.warn("alpha_rejection needs a compare function and a value");
        return false;
    }
    context.unit->setAlphaRejection(*function, stringToInt(v[1]));
    return false;
}

bool parseAlphaEnable(const std::string& value, Context& context)
{
    // Only "on" or "1" enable it, in any case since the value is lower-cased; any other word
    // disables it without a warning.
    context.unit->setAlphaEnable(value == "on" || value == "1");
    return false;
}

bool parseTexValSize(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    if (v.size() != 4) {
        context.warn("tex_val_size needs four numbers, not %zu", v.size());
        return false;
    }
    context.unit->setTextureRect(TextureRect { number(v[0]), number(v[1]), number(v[2]), number(v[3]) });
    return false;
}

bool parseVideoFile(const std::string& value, Context& context)
{
    std::vector<std::string> v = words(value);
    if (v.empty()) {
        context.warn("video_file without a name");
        return false;
    }
    // A second word "true" or "1" sets the flag; the third word, when present, is an integer that
    // otherwise defaults to 0.
    const bool flag = v.size() > 1 && (v[1] == "true" || v[1] == "1");
    context.unit->setVideo(v[0], flag, v.size() > 2 ? stringToInt(v[2]) : 0);
    return false;
}

// A keyword's parser, and whether its value is lower-cased first: word choices are lower-cased,
// while names, numbers and colours pass unchanged.
struct Keyword {
    AttributeParser parser;
    bool lowerCaseValue;
};
using KeywordTable = std::map<std::string, Keyword>;

// Each section accepts only its own keywords. The source section gets an empty table, though
// parseLine skips that section before calling this.
const KeywordTable& keywordsOf(Context::Section section)
{
    static const KeywordTable top { { "material", { parseMaterial, false } } };
    static const KeywordTable material { { "technique", { parseTechnique, false } } };
    static const KeywordTable technique { { "pass", { parsePass, false } } };
    static const KeywordTable pass { { "ambient", { parseAmbient, false } },
        { "diffuse", { parseDiffuse, false } }, { "specular", { parseSpecular, false } },
        { "emissive", { parseEmissive, false } }, { "scene_blend", { parseSceneBlend, true } },
        { "depth_check", { parseDepthCheck, true } }, { "depth_write", { parseDepthWrite, true } },
        { "depth_func", { parseDepthFunc, true } }, { "colour_write", { parseColourWrite, true } },
        { "cull_hardware", { parseCullHardware, true } }, { "depth_bias", { parseDepthBias, false } },
        { "texture_unit", { parseTextureUnit, false } } };
    static const KeywordTable unit { { "texture", { parseTexture, false } },
        { "anim_texture", { parseAnimTexture, false } }, { "tex_coord_set", { parseTexCoordSet, false } },
        { "tex_address_mode", { parseTexAddressMode, true } }, { "colour_op", { parseColourOp, true } },
        { "colour_op_ex", { parseColourOpEx, true } },
        { "colour_op_multipass_fallback", { parseColourOpFallback, true } },
        { "alpha_op_ex", { parseAlphaOpEx, true } }, { "alpha_rejection", { parseAlphaRejection, true } },
        { "alpha_enable", { parseAlphaEnable, true } }, { "tex_val_size", { parseTexValSize, false } },
        { "video_file", { parseVideoFile, false } }, { "texture_source", { parseTextureSource, false } } };
    static const KeywordTable none;
    switch (section) {
    case Context::Top:
        return top;
    case Context::MaterialSection:
        return material;
    case Context::TechniqueSection:
        return technique;
    case Context::PassSection:
        return pass;
    case Context::UnitSection:
        return unit;
    case Context::SourceSection:
        break;
    }
    return none;
}

} // namespace

// Formats like printf and prefixes the file name and the line that parseScript stored in the
// context.
void MaterialScriptContext::warn(const char* format, ...) const
{
    va_list args;
    va_start(args, format);
    const std::string text = crtFormatV(format, args);
    va_end(args);
    logWarning("GUI material script %s, line %d: %s", fileName.c_str(), line, text.c_str());
}

bool MaterialSerializer::parseScript(const void* data, size_t size, const std::string& fileName)
{
    MaterialScriptContext context;
    context.fileName = fileName;
    ScriptTextCursor cursor(data, size);
    bool ok = true;
    // Set when the previous parsed line opened a section; opener keeps that line for the error
    // message.
    bool braceExpected = false;
    std::string opener;
    while (!cursor.atEnd()) {
        // Taken before reading, so warnings name the line being parsed.
        context.line = cursor.line;
        bool cut = false;
        const std::string line = readScriptLine(cursor, &cut);
        if (cut) {
            context.warn("the line is longer than %zu characters; the rest is read as the next line",
                kScriptLineMaxLength);
        }
        // Only lines that start with "//" are comments; a "//" after a keyword is part of its
        // value.
        if (line.empty() || line.compare(0, 2, "//") == 0) {
            continue;
        }
        if (braceExpected) {
            braceExpected = false;
            if (line == "{") {
                continue;
            }
            // The missing brace is an error, but this line is still parsed below as the first line
            // of the section, as if the brace had been there.
            logError("GUI material script %s, line %d: \"{\" expected after \"%s\"; the section is taken as "
                     "opened",
                fileName.c_str(), context.line, opener.c_str());
            ok = false;
        }
        // The parser has already entered the section; the brace only confirms it.
        braceExpected = parseLine(line, context);
        if (braceExpected) {
            opener = line;
        }
    }
    // An unclosed section or a final opener without its brace make the result false; materials
    // parsed so far stay registered in the manager.
    if (braceExpected || context.section != MaterialScriptContext::Top) {
        logError("GUI material script %s: a section is still open at the end of the file", fileName.c_str());
        ok = false;
    }
    return ok;
}

bool MaterialSerializer::parseLine(const std::string& line, MaterialScriptContext& context)
{
    // A closing brace is checked first, so it also ends a texture_source section whose other lines
    // are skipped.
    if (line == "}") {
        closeSection(context);
        return false;
    }
    if (context.section == MaterialScriptContext::SourceSection) {
        return false;
    }
    // Split with a limit of 1, so the value keeps its inner spaces for the attribute parser to
    // split again.
    std::vector<std::string> parts = split(line, " \t", 1);
    const std::string& keyword = parts[0];
    const std::string value = parts.size() > 1 ? parts[1] : std::string();
    const KeywordTable& keywords = keywordsOf(context.section);
    auto it = keywords.find(keyword);
    if (it == keywords.end()) {
        context.warn("unknown keyword \"%s\"", keyword.c_str());
        return false;
    }
    // Keywords match case-sensitively as written; only the value may be lower-cased.
    return it->second.parser(it->second.lowerCaseValue ? toLower(value) : value, context);
}

// Steps one level up and clears the pointer of the section being left, so later keywords are
// looked up in the parent's table; a "}" at top level is only warned about.
void MaterialSerializer::closeSection(MaterialScriptContext& context)
{
    switch (context.section) {
    case MaterialScriptContext::Top:
        context.warn("\"}\" outside any section is ignored");
        break;
    case MaterialScriptContext::MaterialSection:
        context.material = nullptr;
        context.section = MaterialScriptContext::Top;
        break;
    case MaterialScriptContext::TechniqueSection:
        context.technique = nullptr;
        context.section = MaterialScriptContext::MaterialSection;
        break;
    case MaterialScriptContext::PassSection:
        context.pass = nullptr;
        context.section = MaterialScriptContext::TechniqueSection;
        break;
    case MaterialScriptContext::UnitSection:
        context.unit = nullptr;
        context.section = MaterialScriptContext::PassSection;
        break;
    case MaterialScriptContext::SourceSection:
        context.section = MaterialScriptContext::UnitSection;
        break;
    }
}

} // namespace gui_elements
