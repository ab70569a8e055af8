/*
 * Gives scripts budgeted versions of the string library's pattern functions: find, match and
 * gmatch, plus a gsub that replaces the library's own. All of them run on one backtracking Matcher
 * that counts its steps and charges them to the owning LuaState's restricted-work budget.
 * findOrMatch, gmatchNext and gsubWith each make a Matcher for one subject and call matchAt once
 * per start position. Through that Matcher they then push captures or build replacement text.
 * openPatternFunctions must run first, with the string library table on top of the stack. It keeps
 * two registry tables of forms, which useBoundedPatterns swaps in the global string table and in
 * the table that string methods index.
 */
#include "platform/lua/LuaPatterns.h"

#include "platform/lua/LuaState.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string.h> // memmem

namespace LuaPlus {
namespace {

// Each capture takes one slot of Matcher::m_captures; opening a 33rd raises "too many captures".
constexpr int kMaxCaptures = 32;
// The interpreter's limit on nested pattern items.
constexpr int kMaxDepth = 200;
// Negative capture lengths are markers: an opened '(' whose ')' has not been reached yet has this
// one.
constexpr ptrdiff_t kUnfinished = -1;
// A position capture "()" has this one; it pushes a 1-based position instead of text.
constexpr ptrdiff_t kPosition = -2;
constexpr char kEscape = '%';
// Plain find scans this many bytes for one counted step.
constexpr size_t kBytesPerStep = 64;

int byteAt(const char* p)
{
    // Reads the byte as 0..255, so bytes above 127 compare as large values in ranges, never as
    // negative ones.
    return static_cast<unsigned char>(*p);
}

// The character classes of the C locale, as the interpreter has them;
// bytes above 127 belong to none.
bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isLower(int c)
{
    return c >= 'a' && c <= 'z';
}

bool isUpper(int c)
{
    return c >= 'A' && c <= 'Z';
}

// letter must already be lower case; a letter outside the known classes belongs to none.
bool inClass(int c, int letter)
{
    switch (letter) {
    case 'a':
        return isLower(c) || isUpper(c);
    case 'c':
        return (c >= 0 && c < 32) || c == 127;
    case 'd':
        return isDigit(c);
    case 'g':
        return c > 32 && c < 127;
    case 'l':
        return isLower(c);
    case 'p':
        return c > 32 && c < 127 && !isLower(c) && !isUpper(c) && !isDigit(c);
    case 's':
        return c == ' ' || (c >= '\t' && c <= '\r');
    case 'u':
        return isUpper(c);
    case 'w':
        return isLower(c) || isUpper(c) || isDigit(c);
    case 'x':
        return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    case 'z':
        // "%z" matches the zero byte, which a pattern cannot hold literally since a zero byte ends
        // the pattern.
        return c == 0;
    default:
        return false;
    }
}

// "%a" and friends; an upper-case letter is the complement; anything else
// stands for itself.
bool matchesClass(int c, int letter)
{
    // Folds an upper-case class letter to lower, e.g. 'D' to 'd', so both look up the same class.
    int lower = isUpper(letter) ? letter + ('a' - 'A') : letter;
    static constexpr char kClasses[] = "acdglpsuwxz";
    // The zero test is needed because strchr also finds kClasses' own terminating zero; a zero
    // letter instead matches only a zero byte. Any other non-class byte, e.g. the '.' of "%.",
    // matches only itself.
    if (lower == 0 || std::strchr(kClasses, lower) == nullptr) {
        return letter == c;
    }
    bool in = inClass(c, lower);
    // "%D" is true for every byte that is not a digit.
    return isUpper(letter) ? !in : in;
}

// A set "[...]" from p (at '[') to end (at ']').
bool matchesSet(int c, const char* p, const char* end)
{
    // wanted is the answer on a hit; "[^...]" flips it, so a listed byte then gives false.
    bool wanted = true;
    if (p[1] == '^') {
        wanted = false;
        ++p;
    }
    // The pre-increment skips the '[' (or '^') on entry; the scan stops at the first member that
    // hits.
    while (++p < end) {
        if (*p == kEscape) {
            ++p;
            if (matchesClass(c, byteAt(p))) {
                return wanted;
            }
        } else if (p[1] == '-' && p + 2 < end) {
            // A range needs a byte after the '-' before ']'. In "[a-]" the 'a' is tested alone and
            // the '-' as a literal, while "[a-c]" accepts 'a' to 'c' by byte value.
            p += 2;
            if (byteAt(p - 2) <= c && c <= byteAt(p)) {
                return wanted;
            }
        } else if (byteAt(p) == c) {
            return wanted;
        }
    }
    // No member hit: false for a plain set, true for a negated one.
    return !wanted;
}

// One match of a pattern against a subject. Patterns end at their first
// zero byte, as the interpreter reads them; subjects may hold any byte.
class Matcher {
public:
    // The subject may be empty; the budget starts as the work the state has left.
    Matcher(lua_State* L, const char* subject, size_t length)
        : m_L(L)
        , m_state(LuaState::fromCState(L))
        , m_begin(subject)
        , m_end(subject + length)
    {
        refreshBudget();
    }

    // Where a match of p starting at s ends, or null.
    const char* matchAt(const char* s, const char* p)
    {
        // Clears the captures and depth of an earlier attempt but keeps the uncharged steps, so
        // steps add up across all start positions a search tries.
        m_level = 0;
        m_depth = 0;
        return match(s, p);
    }

    // Counts the steps so far toward a restricted run's limit.
    void chargeSteps()
    {
        // Without a LuaState for L the steps are dropped.
        if (m_state) {
            m_state->chargeRestrictedWork(m_L, m_steps);
        }
        m_steps = 0;
        refreshBudget();
    }

    // Adds a batch of steps at once, as plain find does for its byte search; the state is told
    // only once they pass the budget.
    void countSteps(uint64_t steps)
    {
        m_steps += steps;
        if (m_steps > m_budget) {
            chargeSteps();
        }
    }

    // Pushes capture i (the whole match s..e when there are none).
    void pushCapture(int i, const char* s, const char* e)
    {
        // With no captures, index 0 stands for the whole match s..e; any index beyond the captures
        // other than that is an error.
        if (i >= m_level) {
            if (i != 0) {
                luaL_error(m_L, "invalid capture index");
            }
            lua_pushlstring(m_L, s, static_cast<size_t>(e - s));
            return;
        }
        ptrdiff_t length = m_captures[i].length;
        if (length == kUnfinished) {
            luaL_error(m_L, "unfinished capture");
        }
        if (length == kPosition) {
            // A position capture at subject offset 4 pushes 5.
            lua_pushinteger(m_L, m_captures[i].init - m_begin + 1);
        } else {
            lua_pushlstring(m_L, m_captures[i].init, static_cast<size_t>(length));
        }
    }

    // Pushes every capture, or the whole match when there are none and s
    // is given. Returns how many.
    int pushCaptures(const char* s, const char* e)
    {
        // find passes a null s, so with no captures it pushes none instead of the whole match.
        int count = (m_level == 0 && s) ? 1 : m_level;
        luaL_checkstack(m_L, count, "too many captures");
        for (int i = 0; i < count; ++i) {
            pushCapture(i, s, e);
        }
        return count;
    }

    const char* begin() const { return m_begin; }
    const char* end() const { return m_end; }

private:
    struct Capture {
        const char* init;
        ptrdiff_t length;
    };

    void refreshBudget()
    {
        // The largest value when there is no LuaState, so steps are then never charged before a
        // call ends.
        m_budget = m_state ? m_state->getRestrictedWorkLeft() : std::numeric_limits<uint64_t>::max();
    }

    // Called once per item matchItems visits, per byte a greedy repeat takes and per byte %b
    // scans.
    void step()
    {
        if (++m_steps > m_budget) {
            chargeSteps();
        }
    }

    bool matchesItem(const char* s, const char* p, const char* itemEnd) const
    {
        // Past the subject's end no item matches, not even '.'.
        if (s >= m_end) {
            return false;
        }
        int c = byteAt(s);
        switch (*p) {
        case '.':
            return true;
        case kEscape:
            return matchesClass(c, byteAt(p + 1));
        case '[':
            // itemEnd is just past the set, so itemEnd - 1 is its closing ']'.
            return matchesSet(c, p, itemEnd - 1);
        default:
            return byteAt(p) == c;
        }
    }

    // Just past the single-character item at p.
    const char* itemEnd(const char* p)
    {
        // "%x" is two bytes, a set runs to its closing ']', any other item is one byte. A pattern
        // ending inside an item raises an error instead of reading past its end.
        char first = *p++;
        if (first == kEscape) {
            if (*p == '\0') {
                luaL_error(m_L, "malformed pattern (ends with '%%')");
            }
            return p + 1;
        }
        if (first == '[') {
            if (*p == '^') {
                ++p;
            }
            // One byte is taken before testing for ']', so a ']' first in the set, as in "[]a]" or
            // "[^]a]", is a member.
            do {
                if (*p == '\0') {
                    luaL_error(m_L, "malformed pattern (missing ']')");
                }
                // An escape takes the next byte with it, so "%]" does not close the set.
                if (*p++ == kEscape && *p != '\0') {
                    ++p;
                }
            } while (*p != ']');
            return p + 1;
        }
        return p;
    }

    const char* match(const char* s, const char* p)
    {
        // Depth counts nested match calls, not items: a plain run such as "abc" stays in
        // matchItems' loop at one level.
        if (++m_depth > kMaxDepth) {
            luaL_error(m_L, "pattern too complex");
        }
        s = matchItems(s, p);
        --m_depth;
        return s;
    }

    // The loop of match(): items that need no new level go on in place.
    const char* matchItems(const char* s, const char* p)
    {
        for (;;) {
            step();
            switch (*p) {
            case '\0':
                return s;
            case '(':
                // "()" is a position capture; any other '(' opens a text capture.
                if (p[1] == ')') {
                    return startCapture(s, p + 2, kPosition);
                }
                return startCapture(s, p + 1, kUnfinished);
            case ')':
                return endCapture(s, p + 1);
            case '$':
                // '$' anchors only as the pattern's last byte; elsewhere it is an ordinary byte.
                if (p[1] == '\0') {
                    return s == m_end ? s : nullptr;
                }
                break;
            case kEscape:
                if (p[1] == 'b') {
                    s = matchBalance(s, p + 2);
                    if (!s) {
                        return nullptr;
                    }
                    // Skips "%b" and its two delimiter bytes, whose presence matchBalance has
                    // checked.
                    p += 4;
                    continue;
                }
                if (p[1] == 'f') {
                    p += 2;
                    if (*p != '[') {
                        luaL_error(m_L, "missing '[' after '%%f' in pattern");
                    }
                    const char* next = itemEnd(p);
                    // A frontier matches empty where the previous byte (0 before the subject) is
                    // outside the set and the current one (0 past its end) is inside. "%f[%w]"
                    // matches at the start of "ab" since 0 is not a word byte and 'a' is.
                    int previous = s == m_begin ? 0 : byteAt(s - 1);
                    int current = s < m_end ? byteAt(s) : 0;
                    if (matchesSet(previous, p, next - 1) || !matchesSet(current, p, next - 1)) {
                        return nullptr;
                    }
                    p = next;
                    continue;
                }
                // '%' with a digit is a back-reference; "%0" gives index -1 and an error.
                if (isDigit(byteAt(p + 1))) {
                    s = matchCapture(s, byteAt(p + 1));
                    if (!s) {
                        return nullptr;
                    }
                    p += 2;
                    continue;
                }
                break;
            default:
                break;
            }
            // A single-character item and what may follow it.
            const char* next = itemEnd(p);
            bool matched = matchesItem(s, p, next);
            switch (*next) {
            // '?': try the rest after taking one byte; on failure go on in place without it.
            case '?':
                if (matched) {
                    if (const char* result = match(s + 1, next + 1)) {
                        return result;
                    }
                }
                p = next + 1;
                continue;
            case '*':
                return maxExpand(s, p, next);
            case '+':
                // '+' needs one byte first and then behaves as '*'.
                return matched ? maxExpand(s + 1, p, next) : nullptr;
            case '-':
                return minExpand(s, p, next);
            default:
                if (!matched) {
                    return nullptr;
                }
                ++s;
                p = next;
                continue;
            }
        }
    }

    // Greedy: finds the longest run the item matches, then tries the rest from that run down to
    // none. For "a*b" on "aaab" the run is 3 and 'b' matches at once.
    const char* maxExpand(const char* s, const char* p, const char* item)
    {
        ptrdiff_t count = 0;
        while (matchesItem(s + count, p, item)) {
            ++count;
            step();
        }
        for (; count >= 0; --count) {
            if (const char* result = match(s + count, item + 1)) {
                return result;
            }
        }
        return nullptr;
    }

    // Lazy: tries the rest first and takes one more byte only after it fails, giving up when the
    // item stops matching.
    const char* minExpand(const char* s, const char* p, const char* item)
    {
        for (;;) {
            if (const char* result = match(s, item + 1)) {
                return result;
            }
            if (!matchesItem(s, p, item)) {
                return nullptr;
            }
            ++s;
        }
    }

    // what is kUnfinished for '(' or kPosition for "()". On failure the capture is dropped, so
    // backtracking finds m_level as it was.
    const char* startCapture(const char* s, const char* p, ptrdiff_t what)
    {
        if (m_level >= kMaxCaptures) {
            luaL_error(m_L, "too many captures");
        }
        m_captures[m_level] = { s, what };
        ++m_level;
        const char* result = match(s, p);
        if (!result) {
            --m_level;
        }
        return result;
    }

    // Closes the innermost capture still unfinished; a ')' with none open raises "invalid pattern
    // capture".
    const char* endCapture(const char* s, const char* p)
    {
        int open = m_level - 1;
        while (open >= 0 && m_captures[open].length != kUnfinished) {
            --open;
        }
        if (open < 0) {
            luaL_error(m_L, "invalid pattern capture");
        }
        m_captures[open].length = s - m_captures[open].init;
        const char* result = match(s, p);
        if (!result) {
            // Reopening on failure lets backtracking close the same capture at another end.
            m_captures[open].length = kUnfinished;
        }
        return result;
    }

    // p is at the x and y of "%bxy". s must start with x; the match ends just past the y that
    // brings the open count to zero, e.g. "%b()" on "(a(b))c" stops before 'c'. An unclosed x
    // gives no match.
    const char* matchBalance(const char* s, const char* p)
    {
        if (p[0] == '\0' || p[1] == '\0') {
            luaL_error(m_L, "unbalanced pattern");
        }
        if (s >= m_end || *s != p[0]) {
            return nullptr;
        }
        int open = 1;
        while (++s < m_end) {
            step();
            if (*s == p[1]) {
                if (--open == 0) {
                    return s + 1;
                }
            } else if (*s == p[0]) {
                ++open;
            }
        }
        return nullptr;
    }

    const char* matchCapture(const char* s, int digit)
    {
        // "%1" refers to capture 0.
        int index = digit - '1';
        if (index < 0 || index >= m_level || m_captures[index].length == kUnfinished) {
            luaL_error(m_L, "invalid capture index");
        }
        ptrdiff_t length = m_captures[index].length;
        // A position capture's negative length never matches. A text capture matches only the same
        // bytes again, with enough subject left.
        if (length < 0 || m_end - s < length
            || std::memcmp(m_captures[index].init, s, static_cast<size_t>(length)) != 0) {
            return nullptr;
        }
        return s + length;
    }

    lua_State* m_L;
    LuaState* m_state;
    const char* m_begin;
    const char* m_end;
    // Captures opened so far, in m_captures[0..m_level).
    int m_level = 0;
    int m_depth = 0;
    // Steps not yet charged to the state.
    uint64_t m_steps = 0;
    uint64_t m_budget = 0;
    Capture m_captures[kMaxCaptures] {};
};

bool hasSpecials(const char* p, size_t length)
{
    // Zero bytes are skipped because strchr would find the list's own terminating zero for them.
    return std::find_if(p, p + length, [](char c) { return c != '\0' && std::strchr("^$*+?.([%-", c); })
        != p + length;
}

// A start position as the interpreter reads it: from 1, negative from the
// end, clamped to the subject.
size_t startOffset(lua_State* L, int argument, size_t length)
{
    lua_Integer start = luaL_optinteger(L, argument, 1);
    // Clamping to 32 bits keeps the arithmetic below in range for any integer argument.
    start = std::clamp<lua_Integer>(start, INT32_MIN, INT32_MAX);
    // With a 10-byte subject: 3 gives offset 2, -3 gives 7, 0 and -20 give 0, 15 gives 10.
    if (start < 0) {
        start += static_cast<lua_Integer>(length);
    } else {
        --start;
    }
    return std::min(static_cast<size_t>(std::max<lua_Integer>(start, 0)), length);
}

int findOrMatch(lua_State* L, bool find)
{
    size_t length = 0;
    size_t patternLength = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    size_t start = startOffset(L, 3, length);
    Matcher matcher(L, subject, length);
    // A true fourth argument or a pattern with no special byte takes the plain byte search. That
    // search sees bytes after a zero, where pattern matching stops at the pattern's first zero.
    if (find && (lua_toboolean(L, 4) || !hasSpecials(pattern, patternLength))) {
        const void* found = memmem(subject + start, length - start, pattern, patternLength);
        // One step per 64 bytes scanned plus one, e.g. 16 for 1000 bytes, charged at once.
        matcher.countSteps((length - start) / kBytesPerStep + 1);
        matcher.chargeSteps();
        if (found) {
            ptrdiff_t at = static_cast<const char*>(found) - subject;
            lua_pushinteger(L, at + 1);
            // 1-based first and last byte: a 3-byte needle at offset 4 gives 5 and 7.
            lua_pushinteger(L, at + static_cast<ptrdiff_t>(patternLength));
            return 2;
        }
        lua_pushnil(L);
        return 1;
    }
    // A leading '^' anchors at the start offset and is not passed to the Matcher.
    bool anchored = *pattern == '^';
    if (anchored) {
        ++pattern;
    }
    const char* s = subject + start;
    do {
        if (const char* e = matcher.matchAt(s, pattern)) {
            matcher.chargeSteps();
            if (!find) {
                return matcher.pushCaptures(s, e);
            }
            lua_pushinteger(L, s - subject + 1);
            // e is one past the last matched byte, so e - subject is the 1-based end.
            lua_pushinteger(L, e - subject);
            return matcher.pushCaptures(nullptr, nullptr) + 2;
        }
    } while (s++ < matcher.end() && !anchored);
    matcher.chargeSteps();
    lua_pushnil(L);
    return 1;
}

int stringFind(lua_State* L)
{
    return findOrMatch(L, true);
}

int stringMatch(lua_State* L)
{
    return findOrMatch(L, false);
}

// The iterator of gmatch; upvalues: subject, pattern, where to go on.
int gmatchNext(lua_State* L)
{
    size_t length = 0;
    const char* subject = lua_tolstring(L, lua_upvalueindex(1), &length);
    const char* pattern = lua_tostring(L, lua_upvalueindex(2));
    // The third upvalue is the 0-based offset where the next search starts; past the end the
    // iteration is over.
    auto position = static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3)));
    if (position > length) {
        return 0;
    }
    Matcher matcher(L, subject, length);
    for (const char* s = subject + position; s <= matcher.end(); ++s) {
        if (const char* e = matcher.matchAt(s, pattern)) {
            matcher.chargeSteps();
            // An empty match moves on by one, or the loop would never end.
            lua_pushinteger(L, e - subject + (e == s ? 1 : 0));
            lua_replace(L, lua_upvalueindex(3));
            return matcher.pushCaptures(s, e);
        }
    }
    matcher.chargeSteps();
    return 0;
}

int stringGmatch(lua_State* L)
{
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    // Drops extra arguments so the two strings and the offset 0 become exactly the closure's three
    // upvalues.
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, gmatchNext, 3);
    return 1;
}

// A string replacement: "%0" the match, "%1".."%9" the captures, "%" and
// any other byte that byte.
void addReplacementText(Matcher& matcher, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* L = buffer.L;
    size_t length = 0;
    // Argument 3 is read as text, so a number replacement is used as its text.
    const char* text = lua_tolstring(L, 3, &length);
    for (size_t i = 0; i < length; ++i) {
        if (text[i] != kEscape) {
            luaL_addchar(&buffer, text[i]);
            continue;
        }
        // The byte after a final '%' is the string's terminating zero.
        ++i;
        int c = byteAt(text + i);
        if (!isDigit(c)) {
            luaL_addchar(&buffer, static_cast<char>(c));
        } else if (c == '0') {
            luaL_addlstring(&buffer, s, static_cast<size_t>(e - s));
        } else {
            // "%1" is capture 0; with no captures "%1" gives the whole match and "%2" to "%9" an
            // error.
            matcher.pushCapture(c - '1', s, e);
            luaL_addvalue(&buffer);
        }
    }
}

void addReplacement(Matcher& matcher, luaL_Buffer& buffer, const char* s, const char* e)
{
    lua_State* L = buffer.L;
    // A function gets every capture, or the whole match, and gives one result. A table is indexed
    // by the first capture, with metamethods.
    switch (lua_type(L, 3)) {
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        int count = matcher.pushCaptures(s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        matcher.pushCapture(0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        addReplacementText(matcher, buffer, s, e);
        return;
    }
    // A false or nil result keeps the matched text; a number passes lua_isstring and is added as
    // text.
    if (!lua_toboolean(L, -1)) {
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&buffer);
}

int gsubWith(lua_State* L, Matcher& matcher, const char* pattern, int most)
{
    bool anchored = *pattern == '^';
    if (anchored) {
        ++pattern;
    }
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    const char* s = matcher.begin();
    int count = 0;
    while (count < most) {
        const char* e = matcher.matchAt(s, pattern);
        if (e) {
            ++count;
            addReplacement(matcher, buffer, s, e);
        }
        // After a non-empty match the search resumes at its end. Otherwise one byte is copied and
        // the search moves on by one, so an empty match never repeats in place.
        if (e && e > s) {
            s = e;
        } else if (s < matcher.end()) {
            luaL_addchar(&buffer, *s++);
        } else {
            break;
        }
        // An anchored pattern gets one attempt, at the subject's start.
        if (anchored) {
            break;
        }
    }
    // The part the loop did not reach is copied unchanged.
    luaL_addlstring(&buffer, s, static_cast<size_t>(matcher.end() - s));
    luaL_pushresult(&buffer);
    matcher.chargeSteps();
    lua_pushinteger(L, count);
    return 2;
}

int stringGsub(lua_State* L)
{
    size_t length = 0;
    const char* subject = luaL_checklstring(L, 1, &length);
    const char* pattern = luaL_checkstring(L, 2);
    int type = lua_type(L, 3);
    // The default limit, length + 1, allows an empty match before each byte and one at the end.
    // "abc" with "x*" and "-" gives "-a-b-c-" and 4; a limit of 0 or less replaces nothing.
    lua_Integer most = luaL_optinteger(L, 4, static_cast<lua_Integer>(length) + 1);
    most = std::clamp<lua_Integer>(most, INT_MIN, INT_MAX);
    if (type != LUA_TNUMBER && type != LUA_TSTRING && type != LUA_TFUNCTION && type != LUA_TTABLE) {
        luaL_argerror(L, 3, "string/function/table expected");
    }
    Matcher matcher(L, subject, length);
    // NestedCall is held over the whole gsub only for replacements that run script code.
    if (type == LUA_TFUNCTION || type == LUA_TTABLE) {
        // Replacements may call scripts that call gsub again.
        NestedCall nested(L);
        return gsubWith(L, matcher, pattern, static_cast<int>(most));
    }
    return gsubWith(L, matcher, pattern, static_cast<int>(most));
}

} // namespace

namespace {

// Registry keys: addresses unique to this file.
const char kInterpreterFormsKey = 0;
const char kBoundedFormsKey = 0;

struct SwitchedFunction {
    const char* name;
    const char* form; // the entry of the forms tables it takes
};

// gfind takes the gmatch form, so both names switch together.
constexpr SwitchedFunction kSwitched[] = {
    { "find", "find" },
    { "match", "match" },
    { "gmatch", "gmatch" },
    { "gfind", "gmatch" },
};

// Raw read; table must be an absolute or pseudo index, as the pushed key would shift a negative
// one.
void pushField(lua_State* L, int table, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, table);
}

// In the table at the index: each switched function that holds the form
// in `from` gets the one in `to`.
void switchForms(lua_State* L, int table, const char* from, const char* to)
{
    pushRegistryValue(L, from);
    const int fromForms = lua_gettop(L);
    pushRegistryValue(L, to);
    const int toForms = lua_gettop(L);
    for (const SwitchedFunction& entry : kSwitched) {
        pushField(L, table, entry.name);
        pushField(L, fromForms, entry.form);
        // Only an entry still holding the from form is replaced, so a function a script stored
        // there is kept.
        bool unchanged = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 2);
        if (unchanged) {
            lua_pushstring(L, entry.name);
            pushField(L, toForms, entry.form);
            lua_rawset(L, table);
        }
    }
    lua_pop(L, 2);
}

} // namespace

void openPatternFunctions(lua_State* L)
{
    // The string library table must be on top; the stack ends as it started.
    const int library = lua_gettop(L);
    // gsub is replaced outright and is not among the switched functions.
    lua_pushcfunction(L, stringGsub);
    lua_setfield(L, library, "gsub");

    // The find, match and gmatch the library holds now become the interpreter forms, so this must
    // run before useBoundedPatterns.
    lua_pushlightuserdata(L, const_cast<char*>(&kInterpreterFormsKey));
    lua_newtable(L);
    for (const char* name : { "find", "match", "gmatch" }) {
        lua_getfield(L, library, name);
        lua_setfield(L, -2, name);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);

    lua_pushlightuserdata(L, const_cast<char*>(&kBoundedFormsKey));
    lua_newtable(L);
    const luaL_Reg bounded[] = {
        { "find", stringFind },
        { "match", stringMatch },
        { "gmatch", stringGmatch },
    };
    for (const luaL_Reg& entry : bounded) {
        lua_pushcfunction(L, entry.func);
        lua_setfield(L, -2, entry.name);
    }
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void useBoundedPatterns(lua_State* L, bool bounded)
{
    // true moves entries from the interpreter forms to the bounded ones; false moves them back.
    const char* from = bounded ? &kInterpreterFormsKey : &kBoundedFormsKey;
    const char* to = bounded ? &kBoundedFormsKey : &kInterpreterFormsKey;
    // The library as methods of strings see it, and as the global "string".
    lua_pushliteral(L, "");
    // Without a string metatable, or with a non-table __index, this side is skipped.
    if (lua_getmetatable(L, -1)) {
        pushField(L, lua_gettop(L), "__index");
        if (lua_istable(L, -1)) {
            switchForms(L, lua_gettop(L), from, to);
        }
        lua_pop(L, 2);
    }
    lua_pop(L, 1);
    pushField(L, LUA_GLOBALSINDEX, LUA_STRLIBNAME);
    if (lua_istable(L, -1)) {
        switchForms(L, lua_gettop(L), from, to);
    }
    lua_pop(L, 1);
}

} // namespace LuaPlus
