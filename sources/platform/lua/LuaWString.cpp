/*
 * Implements the wide-string type of the game's Lua: each value is a full userdata holding a
 * 32-bit length and then UTF-16 code units, marked as a wide string only by one shared metatable
 * kept in the registry. openWStringLibrary must run before any other function here: it registers
 * the wstring table, that metatable (operators, and method lookup through __index) and a
 * weak-valued intern table, and replaces the global type. pushWString is how results reach
 * scripts: texts of at most kInternLimit units are looked up in the intern table by their raw
 * bytes, so equal short texts are one value, while longer ones are built fresh by pushBlank.
 * Library functions read texts in place through dataAt and viewOf.
 */
#include "platform/lua/LuaWString.h"

#include "platform/lua/LuaStackObject.h"
#include "platform/lua/LuaState.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace LuaPlus {
namespace {

// Registry keys: addresses unique to this file.
const char kMetatableKey = 0;
// Key of the weak intern table; as distinct objects the two keys differ whatever their values.
const char kCacheKey = 0;

// Texts up to this many code units are interned; longer ones still compare
// equal by content but are separate values.
constexpr size_t kInternLimit = 256;
// The interpreter's largest userdata, less our header.
constexpr size_t kMaxLength = (0x7FFFFF00u - sizeof(uint32_t)) / sizeof(char16_t);

// Layout of every wide string's block: the length, then `length` code units; the array is declared
// with one element but is used up to the allocated size.
struct WStringData {
    uint32_t length;
    char16_t units[1];
};

// The offset of the units rather than sizeof, so a block is exactly header plus the units asked
// for, and an empty text takes only kHeaderSize bytes.
constexpr size_t kHeaderSize = offsetof(WStringData, units);

// Null for anything that is not a wide string, so callers test one pointer instead of the type.
const WStringData* dataAt(lua_State* L, int index)
{
    return isWString(L, index) ? static_cast<const WStringData*>(lua_touserdata(L, index)) : nullptr;
}

// A null block reads as an empty text; the view points into the userdata and is valid only while
// that value stays reachable.
std::u16string_view viewOf(const WStringData* data)
{
    return data ? std::u16string_view(data->units, data->length) : std::u16string_view();
}

// Pushes a new wide string of `length` code units, not interned, for the
// caller to fill. The state's allocator sees the whole size first, so a text
// past the scripts' memory limit is a memory error before any of it is built.
char16_t* pushBlank(lua_State* L, size_t length)
{
    // When the allocator refuses, lua_newuserdata raises the memory error here and nothing after
    // it runs.
    auto* data = static_cast<WStringData*>(lua_newuserdata(L, kHeaderSize + length * sizeof(char16_t)));
    data->length = static_cast<uint32_t>(length);
    // Attaching the shared metatable is what makes isWString accept the block.
    pushRegistryValue(L, &kMetatableKey);
    lua_setmetatable(L, -2);
    return data->units;
}

void pushNew(lua_State* L, std::u16string_view text)
{
    char16_t* units = pushBlank(L, text.size());
    // The empty case is skipped because an empty view's data() may be null.
    if (!text.empty()) {
        std::memcpy(units, text.data(), text.size() * sizeof(char16_t));
    }
}

// Wide text of a value that `..`, wstring.new and friends accept.
bool toWideOperand(lua_State* L, int index, WString& out)
{
    // What counts as text and how it widens is LuaStackObject's rule; on a false return `out` is
    // left untouched.
    LuaStackObject value(L, index);
    if (!value.isText()) {
        return false;
    }
    out = value.getWideText();
    return true;
}

const WStringData* checkWString(lua_State* L, int position)
{
    const WStringData* data = dataAt(L, position);
    if (!data) {
        typeError(L, position, "wstring");
    }
    return data;
}

double checkNumber(lua_State* L, int position)
{
    if (lua_type(L, position) != LUA_TNUMBER) {
        typeError(L, position, "number");
    }
    return lua_tonumber(L, position);
}

double optNumber(lua_State* L, int position, double fallback)
{
    // An absent or nil argument takes the fallback; any other non-number is a type error, so
    // numeric strings are not converted.
    return lua_isnoneornil(L, position) ? fallback : checkNumber(L, position);
}

// String library index rules: negative counts from the end, clamped to the text.
long startIndex(double value, size_t length)
{
    // NaN becomes 0 and huge values are clamped before the cast so it cannot overflow long.
    // Example: -2 with length 5 gives -2 + 6 = 4; -10 gives -4, raised to 1.
    long index = std::isnan(value) ? 0 : static_cast<long>(std::clamp(value, -1e12, 1e12));
    if (index < 0) {
        index += static_cast<long>(length) + 1;
    }
    return std::max(index, 1L);
}

long endIndex(double value, size_t length)
{
    // Same conversion, but capped at the length: -1 with length 5 gives 5, 9 gives 5, and 0 stays
    // 0, an empty range with any start.
    long index = std::isnan(value) ? 0 : static_cast<long>(std::clamp(value, -1e12, 1e12));
    if (index < 0) {
        index += static_cast<long>(length) + 1;
    }
    return std::min(index, static_cast<long>(length));
}

char16_t upperUnit(char16_t c)
{
    // Works on single code units by fixed offsets: a–z and 0x0430–0x044F move down by 32,
    // 0x0450–0x045F down by 80, 0x0491 to 0x0490; any other unit, surrogates included, is returned
    // unchanged. Example: u'q' (0x71) becomes 0x51.
    if ((c >= u'a' && c <= u'z') || (c >= 0x0430 && c <= 0x044F)) {
        return static_cast<char16_t>(c - 32);
    }
    if (c >= 0x0450 && c <= 0x045F) {
        return static_cast<char16_t>(c - 80);
    }
    return c == 0x0491 ? char16_t(0x0490) : c;
}

char16_t lowerUnit(char16_t c)
{
    // The inverse of upperUnit on the same ranges: 0x0410–0x042F up by 32, 0x0400–0x040F up by 80.
    if ((c >= u'A' && c <= u'Z') || (c >= 0x0410 && c <= 0x042F)) {
        return static_cast<char16_t>(c + 32);
    }
    if (c >= 0x0400 && c <= 0x040F) {
        return static_cast<char16_t>(c + 80);
    }
    return c == 0x0490 ? char16_t(0x0491) : c;
}

// An operand of `..` or wstring.find: a wide string is read in place,
// anything else converted.
bool concatOperand(lua_State* L, int index, WString& converted, std::u16string_view& view)
{
    // A wide string gives a view into its own block with no copy; only other operands are
    // converted into `converted`, which must outlive `view`.
    if (isWString(L, index)) {
        view = toWString(L, index);
        return true;
    }
    if (!toWideOperand(L, index, converted)) {
        return false;
    }
    view = converted;
    return true;
}

int metaConcat(lua_State* L)
{
    WString leftText;
    WString rightText;
    std::u16string_view left;
    std::u16string_view right;
    if (!concatOperand(L, 1, leftText, left) || !concatOperand(L, 2, rightText, right)) {
        // The left operand is tested again to tell which side to name: if the left converts, the
        // right is at fault.
        int bad = concatOperand(L, 1, leftText, left) ? 2 : 1;
        scriptError(L, "attempt to concatenate a %s value", lua_typename(L, lua_type(L, bad)));
    }
    // Checked before any buffer is built, so an oversized result is a script error and no
    // allocation past kMaxLength is tried.
    if (left.size() + right.size() > kMaxLength) {
        scriptError(L, "wide string too long");
    }
    // Short results go through pushWString to be interned, so `a..b` is the same value as that
    // text made any other way.
    if (left.size() + right.size() <= kInternLimit) {
        pushWString(L, WString(left) += right);
        return 1;
    }
    // Built in place: long texts are never interned, and no copy outside the limit.
    char16_t* units = pushBlank(L, left.size() + right.size());
    std::memcpy(units, left.data(), left.size() * sizeof(char16_t));
    std::memcpy(units + left.size(), right.data(), right.size() * sizeof(char16_t));
    return 1;
}

int metaEq(lua_State* L)
{
    // Compares contents, so long, non-interned wide strings with the same units are equal; a wide
    // string never equals a value of another type here.
    lua_pushboolean(L, isWString(L, 1) && isWString(L, 2) && toWString(L, 1) == toWString(L, 2));
    return 1;
}

void checkComparable(lua_State* L)
{
    // No mixing of types: a wide string against a plain string is an error, not a conversion;
    // order is by code unit values.
    if (!isWString(L, 1) || !isWString(L, 2)) {
        scriptError(L, "attempt to compare %s with %s", lua_typename(L, lua_type(L, 1)),
            lua_typename(L, lua_type(L, 2)));
    }
}

int metaLt(lua_State* L)
{
    checkComparable(L);
    lua_pushboolean(L, toWString(L, 1) < toWString(L, 2));
    return 1;
}

int metaLe(lua_State* L)
{
    checkComparable(L);
    lua_pushboolean(L, toWString(L, 1) <= toWString(L, 2));
    return 1;
}

int metaLen(lua_State* L)
{
    // Length in UTF-16 code units, not characters: a surrogate pair counts as 2.
    lua_pushnumber(L, static_cast<double>(toWString(L, 1).size()));
    return 1;
}

int libToString(lua_State* L)
{
    // Shared by wstring.tostring and __tostring; the result is a narrow Lua string in the
    // platform's ANSI encoding.
    std::string narrow = platform::wideToAnsi(viewOf(checkWString(L, 1)));
    lua_pushlstring(L, narrow.data(), narrow.size());
    return 1;
}

int libNew(lua_State* L)
{
    // An existing wide string is returned itself, not copied.
    if (isWString(L, 1)) {
        lua_settop(L, 1);
        return 1;
    }
    WString text;
    if (!toWideOperand(L, 1, text)) {
        typeError(L, 1, "string");
    }
    pushWString(L, text);
    return 1;
}

int libFromUtf8(lua_State* L)
{
    // Only real strings are taken, so numbers are refused here, unlike wstring.new.
    if (lua_type(L, 1) != LUA_TSTRING) {
        typeError(L, 1, "string");
    }
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 1, &length);
    pushWString(L, platform::utf8ToWide(std::string_view(bytes, length)));
    return 1;
}

int libToUtf8(lua_State* L)
{
    std::string utf8 = platform::wideToUtf8(viewOf(checkWString(L, 1)));
    lua_pushlstring(L, utf8.data(), utf8.size());
    return 1;
}

int libLen(lua_State* L)
{
    lua_pushnumber(L, static_cast<double>(checkWString(L, 1)->length));
    return 1;
}

int libSub(lua_State* L)
{
    std::u16string_view text = viewOf(checkWString(L, 1));
    // As in string.sub, a missing end means -1. Example: 5 units, sub(w, 2, -2) gives first 2 and
    // last 4, so units at offset 1, count 3.
    long first = startIndex(checkNumber(L, 2), text.size());
    long last = endIndex(optNumber(L, 3, -1), text.size());
    // Reversed ranges and an end clamped to 0 give the interned empty text.
    if (first > last) {
        pushWString(L, {});
    } else {
        pushWString(L, text.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
    }
    return 1;
}

int libByte(lua_State* L)
{
    std::u16string_view text = viewOf(checkWString(L, 1));
    // The end defaults to the given start, so byte(w, 3) returns one unit.
    double firstArg = optNumber(L, 2, 1);
    long first = startIndex(firstArg, text.size());
    long last = endIndex(optNumber(L, 3, firstArg), text.size());
    if (first > last) {
        return 0;
    }
    int count = static_cast<int>(last - first + 1);
    // Each unit takes its own stack slot; a range the stack cannot grow to is a script error.
    if (!lua_checkstack(L, count)) {
        scriptError(L, "string slice too long");
    }
    for (long i = first; i <= last; ++i) {
        lua_pushnumber(L, text[static_cast<size_t>(i - 1)]);
    }
    return count;
}

int libChar(lua_State* L)
{
    int count = lua_gettop(L);
    WString text;
    text.reserve(static_cast<size_t>(count));
    for (int i = 1; i <= count; ++i) {
        double unit = checkNumber(L, i);
        // The negated test also rejects NaN; fractions are truncated by the cast, so 65.7 gives
        // 65.
        if (!(unit >= 0 && unit <= 0xFFFF)) {
            argError(L, i, "invalid value");
        }
        text.push_back(static_cast<char16_t>(unit));
    }
    pushWString(L, text);
    return 1;
}

int libRep(lua_State* L)
{
    std::u16string_view text = viewOf(checkWString(L, 1));
    double times = checkNumber(L, 2);
    // Zero, negative or NaN counts and an empty text give the empty wide string; the size test
    // multiplies in double so it cannot wrap, e.g. 1e10 times 3 units is refused.
    if (!(times >= 1) || text.empty()) {
        pushWString(L, {});
        return 1;
    }
    if (times * static_cast<double>(text.size()) > static_cast<double>(kMaxLength)) {
        scriptError(L, "wide string too long");
    }
    // The count is truncated: 2.9 repeats twice.
    auto count = static_cast<size_t>(times);
    // Same split as concatenation: results up to kInternLimit are interned, longer ones filled in
    // place.
    if (text.size() * count <= kInternLimit) {
        WString result;
        for (size_t i = 0; i < count; ++i) {
            result.append(text);
        }
        pushWString(L, result);
        return 1;
    }
    // The text stays reachable at argument 1 while the result is filled.
    char16_t* units = pushBlank(L, text.size() * count);
    for (size_t i = 0; i < count; ++i) {
        std::memcpy(units + i * text.size(), text.data(), text.size() * sizeof(char16_t));
    }
    return 1;
}

int caseChange(lua_State* L, char16_t (*change)(char16_t))
{
    // Copied into a WString so the changed text can be interned through pushWString.
    WString text(viewOf(checkWString(L, 1)));
    for (char16_t& c : text) {
        c = change(c);
    }
    pushWString(L, text);
    return 1;
}

int libUpper(lua_State* L)
{
    return caseChange(L, upperUnit);
}

int libLower(lua_State* L)
{
    return caseChange(L, lowerUnit);
}

// Where `what` first occurs in `text` from `from` on, or npos. Linear in the
// lengths (Knuth-Morris-Pratt), so no text from data can make it crawl;
// long patterns keep their table in the state, inside the memory limit.
size_t findUnits(lua_State* L, std::u16string_view text, std::u16string_view what, size_t from)
{
    constexpr size_t kShort = 16;
    if (what.size() <= kShort) {
        // At most kShort comparisons per position.
        return text.find(what, from);
    }
    // The table is userdata on the stack, so it counts toward the scripts' memory limit and is
    // collected if a memory error leaves through here; it is popped before returning. fallback[i]
    // is the length of the longest proper prefix of `what` ending at i; for "abab" that gives 0,
    // 0, 1, 2.
    auto* fallback = static_cast<uint32_t*>(lua_newuserdata(L, what.size() * sizeof(uint32_t)));
    fallback[0] = 0;
    for (size_t i = 1, k = 0; i < what.size(); ++i) {
        while (k > 0 && what[i] != what[k]) {
            k = fallback[k - 1];
        }
        if (what[i] == what[k]) {
            ++k;
        }
        fallback[i] = static_cast<uint32_t>(k);
    }
    size_t found = std::u16string_view::npos;
    // The scan never moves back in `text`: on a mismatch k drops to fallback[k-1] while i keeps
    // advancing. Example: a 20-unit pattern completing at i = 29 starts at offset 10.
    for (size_t i = from, k = 0; i < text.size(); ++i) {
        while (k > 0 && text[i] != what[k]) {
            k = fallback[k - 1];
        }
        if (text[i] == what[k] && ++k == what.size()) {
            found = i + 1 - what.size();
            break;
        }
    }
    lua_pop(L, 1);
    return found;
}

int libFind(lua_State* L)
{
    std::u16string_view text = viewOf(checkWString(L, 1));
    WString converted;
    std::u16string_view what;
    if (!concatOperand(L, 2, converted, what)) {
        argError(L, 2, "string expected");
    }
    long init = startIndex(optNumber(L, 3, 1), text.size());
    // A start past length + 1 cannot match; exactly length + 1 still searches, so a short empty
    // pattern is found just after the text.
    if (static_cast<size_t>(init) > text.size() + 1) {
        lua_pushnil(L);
        return 1;
    }
    size_t at = findUnits(L, text, what, static_cast<size_t>(init - 1));
    if (at == std::u16string_view::npos) {
        lua_pushnil(L);
        return 1;
    }
    // Results are 1-based and inclusive: a 3-unit match at offset 4 returns 5 and 7.
    lua_pushnumber(L, static_cast<double>(at + 1));
    lua_pushnumber(L, static_cast<double>(at + what.size()));
    return 2;
}

// type() of our Lua: wide strings are a type of their own.
int baseType(lua_State* L)
{
    if (lua_type(L, 1) == LUA_TNONE) {
        // Only a missing argument is an error; nil gives "nil".
        argError(L, 1, "value expected");
    }
    lua_pushstring(L, isWString(L, 1) ? "wstring" : lua_typename(L, lua_type(L, 1)));
    return 1;
}

// The wstring table; its functions are also reached as methods through the metatable's __index.
const luaL_Reg kLibrary[] = {
    { "new", libNew },
    { "fromutf8", libFromUtf8 },
    { "toutf8", libToUtf8 },
    { "tostring", libToString },
    { "len", libLen },
    { "sub", libSub },
    { "byte", libByte },
    { "char", libChar },
    { "rep", libRep },
    { "upper", libUpper },
    { "lower", libLower },
    { "find", libFind },
    { nullptr, nullptr },
};

} // namespace

void openWStringLibrary(lua_State* L)
{
    lua_newtable(L);
    for (const luaL_Reg* entry = kLibrary; entry->name; ++entry) {
        lua_pushcfunction(L, entry->func);
        lua_setfield(L, -2, entry->name);
    }
    lua_pushvalue(L, -1);
    lua_setglobal(L, "wstring");

    // Metatable; the library is its __index so w:len() works.
    lua_pushlightuserdata(L, const_cast<char*>(&kMetatableKey));
    lua_newtable(L);
    // Index -3 is the library table, below the registry key and the new metatable.
    lua_pushvalue(L, -3);
    lua_setfield(L, -2, "__index");
    const luaL_Reg meta[] = {
        { "__concat", metaConcat },
        { "__eq", metaEq },
        { "__lt", metaLt },
        { "__le", metaLe },
        { "__len", metaLen },
        { "__tostring", libToString },
    };
    for (const luaL_Reg& entry : meta) {
        lua_pushcfunction(L, entry.func);
        lua_setfield(L, -2, entry.name);
    }
    // With __metatable set, getmetatable returns this text and setmetatable fails on wide strings,
    // so scripts cannot remove the mark isWString checks.
    lua_pushliteral(L, "wstring");
    lua_setfield(L, -2, "__metatable");
    // lua_rawset pops the key and the metatable; the pop after it removes the library table.
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pop(L, 1);

    // Intern table with weak values: unused wide strings are still collected.
    lua_pushlightuserdata(L, const_cast<char*>(&kCacheKey));
    // The first table is the cache, the second its metatable.
    lua_newtable(L);
    lua_newtable(L);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);

    // The global type is replaced so scripts see "wstring" instead of "userdata".
    lua_pushcfunction(L, baseType);
    lua_setglobal(L, "type");
}

bool isWString(lua_State* L, int index)
{
    // Userdata with another metatable or none is rejected; both values pushed are popped, leaving
    // the stack as found.
    if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) {
        return false;
    }
    pushRegistryValue(L, &kMetatableKey);
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

std::u16string_view toWString(lua_State* L, int index)
{
    return viewOf(dataAt(L, index));
}

void pushWString(lua_State* L, std::u16string_view text)
{
    // Checked before any allocation, raising with a plain message.
    if (text.size() > kMaxLength) {
        lua_pushliteral(L, "wide string too long");
        lua_error(L);
    }
    if (text.size() > kInternLimit) {
        pushNew(L, text);
        return;
    }
    pushRegistryValue(L, &kCacheKey);
    // The key is the raw bytes of the units, two per unit, so equal texts give the same Lua string
    // key; zero bytes are allowed in it.
    lua_pushlstring(L, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
    lua_pushvalue(L, -1);
    lua_rawget(L, -3);
    // Found: the cached value takes the table's slot and the key is popped, leaving only the wide
    // string. An entry already collected reads nil, so a new one is built.
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        lua_replace(L, -3);
        lua_pop(L, 1);
        return;
    }
    lua_pop(L, 1);
    pushNew(L, text);
    // cache key wstring -> cache[key] = wstring, leaving the wide string.
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, -5);
    // The wide string then takes the table's slot and the key is popped, so the call leaves
    // exactly one value.
    lua_replace(L, -3);
    lua_pop(L, 1);
}

} // namespace LuaPlus
