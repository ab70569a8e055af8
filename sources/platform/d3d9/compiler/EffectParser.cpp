// The parser of the effect language and the names of its states and values.
#include "platform/d3d9/compiler/EffectParser.h"

#include <charconv>
#include <iterator>
#include <system_error>

namespace d3dxfx::detail {

// A lowercase keyword of the effect language and the D3D value it stands for.
struct NamedValue {
    const char* name;
    DWORD value;
};

// Decides how stateValue reads the right side of a state. Blend through Filter each pick one
// keyword table below. Bool, Number and Float accept only numbers or true/false.
enum class StateValue {
    Bool,
    Number,
    Float,
    Blend,
    Compare,
    Cull,
    Fill,
    BlendOp,
    StencilOp,
    Address,
    Filter
};

struct StateName {
    const char* name;
    DWORD state;
    StateValue kind;
};

// Names are lowercase because pass() lowercases the key before lookup, so "ZEnable" and "zenable"
// both match.
const StateName kRenderStates[] = {
    { "zenable", D3DRS_ZENABLE, StateValue::Bool },
    { "zwriteenable", D3DRS_ZWRITEENABLE, StateValue::Bool },
    { "zfunc", D3DRS_ZFUNC, StateValue::Compare },
    { "cullmode", D3DRS_CULLMODE, StateValue::Cull },
    { "fillmode", D3DRS_FILLMODE, StateValue::Fill },
    { "alphablendenable", D3DRS_ALPHABLENDENABLE, StateValue::Bool },
    { "srcblend", D3DRS_SRCBLEND, StateValue::Blend },
    { "destblend", D3DRS_DESTBLEND, StateValue::Blend },
    { "blendop", D3DRS_BLENDOP, StateValue::BlendOp },
    { "separatealphablendenable", D3DRS_SEPARATEALPHABLENDENABLE, StateValue::Bool },
    { "srcblendalpha", D3DRS_SRCBLENDALPHA, StateValue::Blend },
    { "destblendalpha", D3DRS_DESTBLENDALPHA, StateValue::Blend },
    { "blendopalpha", D3DRS_BLENDOPALPHA, StateValue::BlendOp },
    { "alphatestenable", D3DRS_ALPHATESTENABLE, StateValue::Bool },
    { "alpharef", D3DRS_ALPHAREF, StateValue::Number },
    { "alphafunc", D3DRS_ALPHAFUNC, StateValue::Compare },
    { "colorwriteenable", D3DRS_COLORWRITEENABLE, StateValue::Number },
    { "stencilenable", D3DRS_STENCILENABLE, StateValue::Bool },
    { "stencilfunc", D3DRS_STENCILFUNC, StateValue::Compare },
    { "stencilref", D3DRS_STENCILREF, StateValue::Number },
    { "stencilmask", D3DRS_STENCILMASK, StateValue::Number },
    { "stencilwritemask", D3DRS_STENCILWRITEMASK, StateValue::Number },
    { "stencilfail", D3DRS_STENCILFAIL, StateValue::StencilOp },
    { "stencilzfail", D3DRS_STENCILZFAIL, StateValue::StencilOp },
    { "stencilpass", D3DRS_STENCILPASS, StateValue::StencilOp },
    { "depthbias", D3DRS_DEPTHBIAS, StateValue::Float },
    { "slopescaledepthbias", D3DRS_SLOPESCALEDEPTHBIAS, StateValue::Float },
    { "scissortestenable", D3DRS_SCISSORTESTENABLE, StateValue::Bool },
    { "blendfactor", D3DRS_BLENDFACTOR, StateValue::Number },
    { "srgbwriteenable", D3DRS_SRGBWRITEENABLE, StateValue::Bool },
};

// Looked up with a lowercased key, as for render states. The "texture" key is handled in sampler()
// before this table is searched.
const StateName kSamplerStates[] = {
    { "addressu", D3DSAMP_ADDRESSU, StateValue::Address },
    { "addressv", D3DSAMP_ADDRESSV, StateValue::Address },
    { "addressw", D3DSAMP_ADDRESSW, StateValue::Address },
    { "bordercolor", D3DSAMP_BORDERCOLOR, StateValue::Number },
    { "magfilter", D3DSAMP_MAGFILTER, StateValue::Filter },
    { "minfilter", D3DSAMP_MINFILTER, StateValue::Filter },
    { "mipfilter", D3DSAMP_MIPFILTER, StateValue::Filter },
    { "mipmaplodbias", D3DSAMP_MIPMAPLODBIAS, StateValue::Float },
    { "maxmiplevel", D3DSAMP_MAXMIPLEVEL, StateValue::Number },
    { "maxanisotropy", D3DSAMP_MAXANISOTROPY, StateValue::Number },
    { "srgbtexture", D3DSAMP_SRGBTEXTURE, StateValue::Bool },
};

const NamedValue kBlendValues[]
    = { { "zero", D3DBLEND_ZERO }, { "one", D3DBLEND_ONE }, { "srccolor", D3DBLEND_SRCCOLOR },
          { "invsrccolor", D3DBLEND_INVSRCCOLOR }, { "srcalpha", D3DBLEND_SRCALPHA },
          { "invsrcalpha", D3DBLEND_INVSRCALPHA }, { "destalpha", D3DBLEND_DESTALPHA },
          { "invdestalpha", D3DBLEND_INVDESTALPHA }, { "destcolor", D3DBLEND_DESTCOLOR },
          { "invdestcolor", D3DBLEND_INVDESTCOLOR }, { "srcalphasat", D3DBLEND_SRCALPHASAT },
          { "blendfactor", D3DBLEND_BLENDFACTOR }, { "invblendfactor", D3DBLEND_INVBLENDFACTOR } };
const NamedValue kCompareValues[] = { { "never", D3DCMP_NEVER }, { "less", D3DCMP_LESS },
    { "equal", D3DCMP_EQUAL }, { "lessequal", D3DCMP_LESSEQUAL }, { "greater", D3DCMP_GREATER },
    { "notequal", D3DCMP_NOTEQUAL }, { "greaterequal", D3DCMP_GREATEREQUAL }, { "always", D3DCMP_ALWAYS } };
const NamedValue kCullValues[] = { { "none", D3DCULL_NONE }, { "cw", D3DCULL_CW }, { "ccw", D3DCULL_CCW } };
const NamedValue kFillValues[]
    = { { "point", D3DFILL_POINT }, { "wireframe", D3DFILL_WIREFRAME }, { "solid", D3DFILL_SOLID } };
const NamedValue kBlendOpValues[] = { { "add", D3DBLENDOP_ADD }, { "subtract", D3DBLENDOP_SUBTRACT },
    { "revsubtract", D3DBLENDOP_REVSUBTRACT }, { "min", D3DBLENDOP_MIN }, { "max", D3DBLENDOP_MAX } };
const NamedValue kStencilOpValues[] = { { "keep", 1 }, { "zero", 2 }, { "replace", 3 }, { "incrsat", 4 },
    { "decrsat", 5 }, { "invert", 6 }, { "incr", 7 }, { "decr", 8 } };
const NamedValue kAddressValues[]
    = { { "wrap", D3DTADDRESS_WRAP }, { "mirror", D3DTADDRESS_MIRROR }, { "clamp", D3DTADDRESS_CLAMP },
          { "border", D3DTADDRESS_BORDER }, { "mirroronce", D3DTADDRESS_MIRRORONCE } };
const NamedValue kFilterValues[] = { { "none", D3DTEXF_NONE }, { "point", D3DTEXF_POINT },
    { "linear", D3DTEXF_LINEAR }, { "anisotropic", D3DTEXF_ANISOTROPIC } };

namespace {

// Linear search with exact, case-sensitive comparison, so callers lowercase the name first.
// Returns null when nothing matches.
template <size_t N> const NamedValue* findNamed(const NamedValue (&table)[N], const std::string& name)
{
    for (const NamedValue& v : table) {
        if (name == v.name) {
            return &v;
        }
    }
    return nullptr;
}

template <size_t N> const StateName* findState(const StateName (&table)[N], const std::string& name)
{
    for (const StateName& s : table) {
        if (name == s.name) {
            return &s;
        }
    }
    return nullptr;
}

// Names a parameter or sampler may not take. The comparison is case-sensitive, so "POSITION" is
// refused but "position" is not.
const char* kReservedNames[] = { "vsC", "psC", "effectMain", "main", "s0", "s1", "s2", "s3", "s4", "s5", "s6",
    "s7", "cube0", "cube1", "cube2", "cube3", "cube4", "cube5", "cube6", "cube7", "POSITION", "NORMAL",
    "COLOR0", "COLOR1", "TEXCOORD0", "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TEXCOORD4", "TEXCOORD5",
    "TEXCOORD6", "TEXCOORD7", "TANGENT", "BINORMAL", "BLENDWEIGHT", "BLENDINDICES" };

bool isReserved(const std::string& name)
{
    return std::any_of(std::begin(kReservedNames), std::end(kReservedNames),
        [&](const char* reserved) { return name == reserved; });
}

} // namespace

// Case-sensitive. "texture", "texture2D" and "textureCUBE" all map to the same Texture type, so
// the texture's kind is not kept.
bool typeFromName(const std::string& name, ValueType& type)
{
    static const std::pair<const char*, ValueType> kTypes[] = { { "bool", ValueType::Bool },
        { "int", ValueType::Int }, { "float", ValueType::Float }, { "float2", ValueType::Float2 },
        { "float3", ValueType::Float3 }, { "float4", ValueType::Float4 }, { "float4x4", ValueType::Float4x4 },
        { "texture", ValueType::Texture }, { "texture2D", ValueType::Texture },
        { "textureCUBE", ValueType::Texture } };
    for (const auto& [text, value] : kTypes) {
        if (name == text) {
            type = value;
            return true;
        }
    }
    return false;
}

// Samplers are pushed into the same parameter list, so one name cannot serve both a parameter and
// a sampler.
bool Parser::nameTaken(const std::string& name) const
{
    for (const Parameter& p : m_program.parameters) {
        if (p.name == name) {
            return true;
        }
    }
    return false;
}

// Reads an optional sign, then a number token or true/false. Sets integer when the text was hex,
// true/false, or a decimal with no point or exponent.
bool Parser::number(double& value, bool& integer)
{
    Token token = m_lexer.next();
    bool negative = false;
    if (token.kind == Token::Punct && (token.text == "-" || token.text == "+")) {
        negative = token.text == "-";
        token = m_lexer.next();
    }
    // true and false give 1 and 0 and return before the sign is applied.
    if (token.kind == Token::Ident && (token.text == "true" || token.text == "false")) {
        value = token.text == "true" ? 1.0 : 0.0;
        integer = true;
        return true;
    }
    if (token.kind != Token::Number) {
        error(token, "a number expected, found \"%s\"",
            token.kind == Token::End ? "end of text" : token.text.c_str());
        return false;
    }
    std::string text = token.text;
    // Strips a float suffix, so "1.5f" becomes "1.5". Text starting with "0x" keeps its final "F",
    // since there it is a hex digit.
    if (!text.empty() && (text.back() == 'f' || text.back() == 'F') && text.compare(0, 2, "0x") != 0) {
        text.pop_back();
    }
    const char* end = nullptr;
    if (text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0) {
        char* stop = nullptr;
        // strtoull in base 16 accepts the "0x" prefix itself. For example, "0x1F" gives 31.
        value = static_cast<double>(std::strtoull(text.c_str(), &stop, 16));
        end = stop;
        integer = true;
    } else {
        // Always a point, whatever the locale; a number beyond the range of
        // a double is refused rather than taken as infinity.
        auto [stop, status] = std::from_chars(text.data(), text.data() + text.size(), value);
        end = status == std::errc() ? stop : nullptr;
        // "3" is integer, while "3.0" and "1e2" are not. This matters for array sizes, which must
        // be integer.
        integer = text.find_first_of(".eE") == std::string::npos;
    }
    // The parse must reach the end of the text. "1.5.2" stops at the second dot and is refused, as
    // is an out-of-range decimal, which set end to null.
    if (end == nullptr || *end != '\0' || text.empty()) {
        error(token, "\"%s\" is not a number", token.text.c_str());
        return false;
    }
    if (negative) {
        value = -value;
    }
    return true;
}

// Values of one type into words: one value, or "{" values "}".
bool Parser::readWords(ValueType type, std::vector<uint32_t>& words, uint32_t capacity)
{
    // Braced form reads values until "}"; the commas between them are optional. Unbraced form
    // reads exactly one value. words must already hold at least capacity entries. Values beyond
    // those read are left as they were, so for a four-float type, "{1, 2}" fills the first two
    // words and leaves the callers' zeros in the last two.
    bool braced = m_lexer.peek().text == "{";
    if (braced) {
        m_lexer.next();
    }
    std::vector<uint32_t> read;
    for (;;) {
        if (braced && m_lexer.peek().text == "}") {
            break;
        }
        // The token is copied before number() consumes it, so a too-many-values error points at
        // the extra value.
        Token at = m_lexer.peek();
        double value = 0.0;
        bool integer = false;
        if (!number(value, integer)) {
            return false;
        }
        // The check comes after the value is parsed: the value that would be number capacity + 1
        // is refused.
        if (read.size() >= capacity) {
            error(at, "too many values: the type holds %u", capacity);
            return false;
        }
        if (type == ValueType::Bool) {
            read.push_back(value != 0.0 ? 1u : 0u);
        } else if (type == ValueType::Int) {
            // Int goes through wholeNumber, then keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
            // Floats are narrowed to float and stored as their bit pattern.
            read.push_back(static_cast<uint32_t>(wholeNumber(value)));
        } else {
            read.push_back(floatBits(static_cast<float>(value)));
        }
        if (!braced) {
            break;
        }
        if (m_lexer.peek().text == ",") {
            m_lexer.next();
        }
    }
    if (braced && !expect("}")) {
        return false;
    }
    // Words are written only on success, so a failed read leaves the target unchanged.
    std::copy(read.begin(), read.end(), words.begin());
    return true;
}

// An optional "<" list ">" of "type name = value;" entries. With no "<" this succeeds and adds
// nothing. string is allowed only here, and texture is refused.
bool Parser::annotations(std::vector<Annotation>& list)
{
    if (m_lexer.peek().text != "<") {
        return true;
    }
    m_lexer.next();
    while (m_lexer.peek().text != ">") {
        Token typeToken;
        if (!expectIdent(typeToken, "an annotation type")) {
            return false;
        }
        Annotation annotation;
        if (typeToken.text == "string") {
            annotation.type = ValueType::String;
        } else if (!typeFromName(typeToken.text, annotation.type) || annotation.type == ValueType::Texture) {
            error(typeToken, "\"%s\" is not an annotation type", typeToken.text.c_str());
            return false;
        }
        Token name;
        if (!expectIdent(name, "an annotation name") || !expect("=")) {
            return false;
        }
        annotation.name = name.text;
        if (annotation.type == ValueType::String) {
            Token value = m_lexer.next();
            if (value.kind != Token::String) {
                error(value, "a string in quotes expected for \"%s\"", name.text.c_str());
                return false;
            }
            annotation.text = value.text;
        } else {
            // Annotations hold exactly one element, so an annotation is never an array.
            annotation.words.assign(wordsPerElement(annotation.type), 0);
            if (!readWords(annotation.type, annotation.words, wordsPerElement(annotation.type))) {
                return false;
            }
        }
        if (!expect(";")) {
            return false;
        }
        list.push_back(std::move(annotation));
    }
    m_lexer.next();
    return true;
}

// Reads "type name", an optional "[n]", an optional ": semantic", optional annotations, an
// optional "= values", then ";". Any failure returns before the push at the end, so a faulty
// parameter is never recorded.
void Parser::parameter(bool shared)
{
    Token typeToken;
    if (!expectIdent(typeToken, "a type")) {
        return;
    }
    Parameter p;
    p.shared = shared;
    if (!typeFromName(typeToken.text, p.type)) {
        error(typeToken, "unknown type \"%s\"", typeToken.text.c_str());
        return;
    }
    Token name;
    if (!expectIdent(name, "a parameter name")) {
        return;
    }
    if (isReserved(name.text)) {
        error(name, "\"%s\" is a reserved name", name.text.c_str());
        return;
    }
    if (nameTaken(name.text)) {
        error(name, "\"%s\" is declared twice", name.text.c_str());
        return;
    }
    p.name = name.text;
    if (m_lexer.peek().text == "[") {
        m_lexer.next();
        Token at = m_lexer.peek();
        double count = 0;
        bool integer = false;
        if (!number(count, integer)) {
            return;
        }
        // "4" is accepted. "4.0" is refused because it is not integer, and "0" or "1025" are
        // refused by range. "true" counts as integer 1.
        if (!integer || count < 1 || count > kMaxArrayElements) {
            error(at, "array size of \"%s\" must be 1 to %u", p.name.c_str(), kMaxArrayElements);
            return;
        }
        if (p.type == ValueType::Texture) {
            error(at, "texture arrays are not supported");
            return;
        }
        p.elements = static_cast<uint32_t>(count);
        if (!expect("]")) {
            return;
        }
    }
    if (m_lexer.peek().text == ":") {
        m_lexer.next();
        Token semantic;
        if (!expectIdent(semantic, "a semantic")) {
            return;
        }
        p.semantic = semantic.text;
    }
    if (!annotations(p.annotations)) {
        return;
    }
    // elements stays 0 for a non-array, and max turns that into 1. A three-element array of a type
    // with N words per element therefore holds 3N words, all zero until the initial value fills
    // them.
    uint32_t capacity = wordsPerElement(p.type) * std::max<uint32_t>(1, p.elements);
    p.initial.assign(capacity, 0);
    if (m_lexer.peek().text == "=") {
        // The "=" token is kept to place the texture error.
        Token at = m_lexer.next();
        if (p.type == ValueType::Texture) {
            error(at, "a texture parameter takes no initial value");
            return;
        }
        if (!readWords(p.type, p.initial, capacity)) {
            return;
        }
    }
    if (!expect(";")) {
        return;
    }
    m_program.parameters.push_back(std::move(p));
}

// An identifier other than true/false is lowercased and looked up in the table for the state's
// kind. For Bool, Number and Float kinds the switch finds no table, so any such identifier is
// refused. A number is accepted for every kind, so "cullmode = 1" stores a raw 1.
bool Parser::stateValue(const StateName& state, DWORD& value)
{
    const Token at = m_lexer.peek();
    if (at.kind == Token::Ident && at.text != "true" && at.text != "false") {
        m_lexer.next();
        std::string name = lowerCase(at.text);
        const NamedValue* found = nullptr;
        switch (state.kind) {
        case StateValue::Blend:
            found = findNamed(kBlendValues, name);
            break;
        case StateValue::Compare:
            found = findNamed(kCompareValues, name);
            break;
        case StateValue::Cull:
            found = findNamed(kCullValues, name);
            break;
        case StateValue::Fill:
            found = findNamed(kFillValues, name);
            break;
        case StateValue::BlendOp:
            found = findNamed(kBlendOpValues, name);
            break;
        case StateValue::StencilOp:
            found = findNamed(kStencilOpValues, name);
            break;
        case StateValue::Address:
            found = findNamed(kAddressValues, name);
            break;
        case StateValue::Filter:
            found = findNamed(kFilterValues, name);
            break;
        default:
            break;
        }
        if (found == nullptr) {
            error(at, "\"%s\" is not a value of %s", at.text.c_str(), state.name);
            return false;
        }
        value = found->value;
        return true;
    }
    double number = 0.0;
    bool integer = false;
    if (!this->number(number, integer)) {
        return false;
    }
    if (state.kind == StateValue::Float) {
        value = floatBits(static_cast<float>(number));
    } else if (state.kind == StateValue::Bool) {
        value = number != 0.0 ? 1u : 0u;
    } else {
        // Numbers for keyword and Number states go through wholeNumber and are truncated to a
        // DWORD. For example, -1 becomes 0xFFFFFFFF.
        value = static_cast<DWORD>(wholeNumber(number));
    }
    return true;
}

// Reads the sampler name, optional annotations, then "{ state = value; ... }" and an optional ";".
// The sampler is added to the parameter list only if every state parsed.
void Parser::sampler(bool cube)
{
    Token name;
    if (!expectIdent(name, "a sampler name")) {
        return;
    }
    if (isReserved(name.text) || nameTaken(name.text)) {
        error(name, "\"%s\" is reserved or declared twice", name.text.c_str());
        return;
    }
    Parameter p;
    p.name = name.text;
    p.type = cube ? ValueType::SamplerCube : ValueType::Sampler2D;
    if (!annotations(p.annotations) || !expect("{")) {
        return;
    }
    while (m_lexer.peek().text != "}") {
        Token state;
        if (!expectIdent(state, "a sampler state") || !expect("=")) {
            return;
        }
        std::string key = lowerCase(state.text);
        if (key == "texture") {
            // The texture may be written as name or as <name>.
            bool angled = m_lexer.peek().text == "<";
            if (angled) {
                m_lexer.next();
            }
            Token texture;
            if (!expectIdent(texture, "a texture parameter")) {
                return;
            }
            if (angled && !expect(">")) {
                return;
            }
            p.texture = -1;
            // Only parameters already pushed are searched, so the texture must be declared above
            // the sampler. Names are unique through nameTaken, so at most one entry matches.
            for (size_t i = 0; i < m_program.parameters.size(); ++i) {
                if (m_program.parameters[i].name == texture.text) {
                    p.texture = static_cast<int32_t>(i);
                }
            }
            if (p.texture < 0
                || m_program.parameters[static_cast<size_t>(p.texture)].type != ValueType::Texture) {
                error(texture, "\"%s\" is not a texture parameter declared before the sampler",
                    texture.text.c_str());
                return;
            }
        } else {
            const StateName* found = findState(kSamplerStates, key);
            if (found == nullptr) {
                error(state, "unknown sampler state \"%s\"", state.text.c_str());
                return;
            }
            DWORD value = 0;
            if (!stateValue(*found, value)) {
                return;
            }
            p.samplerStates.emplace_back(found->state, value);
        }
        if (!expect(";")) {
            return;
        }
    }
    // Consumes the closing "}".
    m_lexer.next();
    if (m_lexer.peek().text == ";") {
        m_lexer.next();
    }
    m_program.parameters.push_back(std::move(p));
}

// The shader body is not tokenized: rawBlock captures its text raw, up to the matching brace. For
// that, it must run directly after the "{" is read.
void Parser::shader(bool vertex)
{
    Token name;
    if (!expectIdent(name, "a shader name")) {
        return;
    }
    for (const Shader& s : m_program.shaders) {
        if (s.name == name.text) {
            error(name, "shader \"%s\" is declared twice", name.text.c_str());
            return;
        }
    }
    if (!expect("{")) {
        return;
    }
    Shader s;
    s.name = name.text;
    s.vertex = vertex;
    int32_t line = 0;
    if (!m_lexer.rawBlock(s.body, line)) {
        error(name, "shader \"%s\" has no closing brace", name.text.c_str());
        return;
    }
    Origin o = origin(line);
    // The Origin for the block's first output line gives the file name and line stored with the
    // shader for later messages.
    s.file = m_errors.files[static_cast<size_t>(o.file)];
    s.line = o.line;
    m_program.shaders.push_back(std::move(s));
    // The raw output line of each shader, kept in the same order as m_program.shaders.
    shaderLines.push_back(line);
}

// An optional profile such as "ps_2_0" may come first: exactly six characters, "vs_" or "ps_", a
// digit, "_", a digit. "ps_2_0" gives D3DPS_VERSION(2, 0). Then the shader name follows. "null"
// gives index -1. Any other name must be a shader declared above, of the right stage, and it is
// marked referenced.
bool Parser::shaderReference(bool vertex, int32_t& index, DWORD& profile)
{
    Token name;
    if (!expectIdent(name, "a shader name")) {
        return false;
    }
    profile = 0;
    const std::string& t = name.text;
    if (t.size() == 6 && (t.compare(0, 3, "vs_") == 0 || t.compare(0, 3, "ps_") == 0) && t[4] == '_'
        && std::isdigit(static_cast<unsigned char>(t[3])) != 0
        && std::isdigit(static_cast<unsigned char>(t[5])) != 0) {
        // A "vs_" profile is allowed only for a vertex shader, and "ps_" only for a pixel shader.
        if ((t[0] == 'v') != vertex) {
            error(name, "profile \"%s\" does not fit a %s shader", t.c_str(), vertex ? "vertex" : "pixel");
            return false;
        }
        DWORD major = static_cast<DWORD>(t[3] - '0');
        DWORD minor = static_cast<DWORD>(t[5] - '0');
        profile = vertex ? D3DVS_VERSION(major, minor) : D3DPS_VERSION(major, minor);
        if (!expectIdent(name, "a shader name")) {
            return false;
        }
    }
    if (name.text == "null") {
        index = -1;
        return true;
    }
    for (size_t i = 0; i < m_program.shaders.size(); ++i) {
        if (m_program.shaders[i].name == name.text) {
            if (m_program.shaders[i].vertex != vertex) {
                error(name, "\"%s\" is not a %s shader", name.text.c_str(), vertex ? "vertex" : "pixel");
                return false;
            }
            index = static_cast<int32_t>(i);
            m_program.shaders[i].referenced = true;
            return true;
        }
    }
    error(name, "unknown %s shader \"%s\"", vertex ? "vertex" : "pixel", name.text.c_str());
    return false;
}

// Reads "pass name", optional annotations, then "{ state = value; ... }". VertexShader and
// PixelShader keys fill the pass's shader index and profile; every other key must be a render
// state.
bool Parser::pass(Technique& technique)
{
    Token keyword;
    if (!expectIdent(keyword, "\"pass\"")) {
        return false;
    }
    if (keyword.text != "pass") {
        error(keyword, "\"pass\" expected, found \"%s\"", keyword.text.c_str());
        return false;
    }
    Pass p;
    Token name;
    if (!expectIdent(name, "a pass name")) {
        return false;
    }
    p.name = name.text;
    if (!annotations(p.annotations) || !expect("{")) {
        return false;
    }
    while (m_lexer.peek().text != "}") {
        Token state;
        if (!expectIdent(state, "a pass state") || !expect("=")) {
            return false;
        }
        std::string key = lowerCase(state.text);
        if (key == "vertexshader" || key == "pixelshader") {
            bool vertex = key == "vertexshader";
            if (!shaderReference(vertex, vertex ? p.vertexShader : p.pixelShader,
                    vertex ? p.vertexProfile : p.pixelProfile)) {
                return false;
            }
        } else {
            const StateName* found = findState(kRenderStates, key);
            if (found == nullptr) {
                error(state, "unknown render state \"%s\"", state.text.c_str());
                return false;
            }
            DWORD value = 0;
            if (!stateValue(*found, value)) {
                return false;
            }
            p.renderStates.emplace_back(found->state, value);
        }
        if (!expect(";")) {
            return false;
        }
    }
    m_lexer.next();
    technique.passes.push_back(std::move(p));
    return true;
}

// Reads "technique name", optional annotations and a braced list of passes, with an optional ";"
// after the brace. The technique is stored only if every pass parsed. End is checked here, so a
// missing brace gets its own message.
void Parser::technique()
{
    Token name;
    if (!expectIdent(name, "a technique name")) {
        return;
    }
    for (const Technique& t : m_program.techniques) {
        if (t.name == name.text) {
            error(name, "technique \"%s\" is declared twice", name.text.c_str());
            return;
        }
    }
    Technique t;
    t.name = name.text;
    if (!annotations(t.annotations) || !expect("{")) {
        return;
    }
    while (m_lexer.peek().text != "}") {
        if (m_lexer.peek().kind == Token::End) {
            error(m_lexer.peek(), "technique \"%s\" has no closing brace", t.name.c_str());
            return;
        }
        if (!pass(t)) {
            return;
        }
    }
    m_lexer.next();
    if (m_lexer.peek().text == ";") {
        m_lexer.next();
    }
    m_program.techniques.push_back(std::move(t));
}

// Handles top-level items until End. Keywords are consumed before the matching handler runs. For a
// parameter without "shared", the type word is left for parameter() to read.
void Parser::parse()
{
    for (;;) {
        const Token& next = m_lexer.peek();
        if (next.kind == Token::End) {
            return;
        }
        // A stray ";" between declarations is skipped.
        if (next.text == ";") {
            m_lexer.next();
            continue;
        }
        if (next.kind != Token::Ident) {
            // A top-level token that is not an identifier is reported, and parsing stops.
            Token bad = m_lexer.next();
            error(bad, "unexpected \"%s\"", bad.text.c_str());
            return;
        }
        // next refers to the lexer's peek slot, which the next read overwrites, so the word is
        // copied first.
        std::string word = next.text;
        if (word == "technique") {
            m_lexer.next();
            technique();
        } else if (word == "vertexshader" || word == "pixelshader") {
            m_lexer.next();
            shader(word == "vertexshader");
        } else if (word == "glsl") {
            Token at = m_lexer.next();
            if (expect("{")) {
                Block block;
                // The glsl text is kept with its raw output line index, in the order the blocks
                // appear.
                if (!m_lexer.rawBlock(block.text, block.line)) {
                    error(at, "glsl block has no closing brace");
                } else {
                    common.push_back(std::move(block));
                }
            }
        } else if (word == "sampler2D" || word == "samplerCUBE") {
            m_lexer.next();
            sampler(word == "samplerCUBE");
        } else if (word == "shared") {
            m_lexer.next();
            parameter(true);
        } else {
            parameter(false);
        }
        if (m_failed) {
            return; // the first error ends the compile; later ones would only echo it
        }
    }
}

} // namespace d3dxfx::detail
