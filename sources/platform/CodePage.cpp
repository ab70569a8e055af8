/*
 * Converts between code page 1251 bytes, UTF-16 and UTF-8 by decoding every input into code points
 * and encoding them again. A byte becomes UTF-16 by direct lookup: ASCII passes through, 0xC0 and
 * above are computed and 0x80..0xBF come from a 64-entry table. The reverse direction uses a hash
 * map built lazily from that same lookup. The UTF decoders never fail and always advance:
 * malformed or unpaired input becomes U+FFFD.
 */
#include "platform/CodePage.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace platform {
namespace {

// Upper half of code page 1251; 0xC0..0xFF are the contiguous Cyrillic block.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402,
    0x0403,
    0x201A,
    0x0453,
    0x201E,
    0x2026,
    0x2020,
    0x2021,
    0x20AC,
    0x2030,
    0x0409,
    0x2039,
    0x040A,
    0x040C,
    0x040B,
    0x040F,
    0x0452,
    0x2018,
    0x2019,
    0x201C,
    0x201D,
    0x2022,
    0x2013,
    0x2014,
    0x0098,
    0x2122,
    0x0459,
    0x203A,
    0x045A,
    0x045C,
    0x045B,
    0x045F,
    0x00A0,
    0x040E,
    0x045E,
    0x0408,
    0x00A4,
    0x0490,
    0x00A6,
    0x00A7,
    0x0401,
    0x00A9,
    0x0404,
    0x00AB,
    0x00AC,
    0x00AD,
    0x00AE,
    0x0407,
    0x00B0,
    0x00B1,
    0x0406,
    0x0456,
    0x0491,
    0x00B5,
    0x00B6,
    0x00B7,
    0x0451,
    0x2116,
    0x0454,
    0x00BB,
    0x0458,
    0x0405,
    0x0455,
    0x0457,
};

// Example: 0xC5 gives 0x0410 + 5 = 0x0415. Bytes 0x80..0xBF index the table from 0.
char16_t byteToWide(unsigned char b)
{
    if (b < 0x80) {
        return b;
    }
    if (b >= 0xC0) {
        return static_cast<char16_t>(0x0410 + (b - 0xC0));
    }
    return kUpperHalf[b - 0x80];
}

// Built on first call from all 128 upper bytes. If two bytes ever mapped to one code point,
// emplace would keep the first.
const std::unordered_map<char32_t, unsigned char>& reverseTable()
{
    static const std::unordered_map<char32_t, unsigned char> table = [] {
        std::unordered_map<char32_t, unsigned char> t;
        for (unsigned b = 0x80; b < 0x100; ++b) {
            t.emplace(byteToWide(static_cast<unsigned char>(b)), static_cast<unsigned char>(b));
        }
        return t;
    }();
    return table;
}

// One code point to a 1251 byte; '?' when the code page lacks it.
unsigned char codePointToAnsi(char32_t cp, bool& lossy)
{
    // ASCII skips the map. lossy is only ever set here, never cleared, so across a loop it records
    // whether any character was lost.
    if (cp < 0x80) {
        return static_cast<unsigned char>(cp);
    }
    const auto& table = reverseTable();
    auto it = table.find(cp);
    if (it == table.end()) {
        lossy = true;
        return '?';
    }
    return it->second;
}

// UTF-8 encoding by range. For example, U+0416 is below 0x800 and gives 0xC0|(0x416>>6) = 0xD0,
// then 0x80|0x16 = 0x96.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 sequence at text[i], advancing i; malformed input yields
// the replacement character and consumes one byte.
char32_t decodeUtf8(std::string_view text, size_t& i)
{
    // Reads bytes as unsigned, so the lead-byte masks work whatever the signedness of char.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0;
    char32_t minimum = 0;
    // The lead byte fixes how many continuation bytes follow and the smallest code point that
    // length may hold. Stray continuation bytes and leads of 0xF8 and above fall to the else
    // branch.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
        minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
        minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
        minimum = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    // Needs bytes i+1..i+extra in range. A sequence cut off at the end yields one replacement and
    // resumes at the next byte.
    if (i + extra >= text.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        unsigned char b = byte(i + k);
        // On a bad continuation only the lead is consumed, so the next call reads that byte again
        // as a possible new lead.
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    // Rejects overlong forms, values past U+10FFFF and surrogates after consuming the whole
    // sequence. For example, C0 80 decodes to 0, which is below the minimum 0x80.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return kReplacement;
    }
    return cp;
}

// Decodes one UTF-16 code point at text[i], advancing i.
char32_t decodeUtf16(std::u16string_view text, size_t& i)
{
    // A high surrogate combines with a following low one: D83D DE00 gives 0x10000 + (0x3D<<10) +
    // 0x200 = 0x1F600.
    char16_t u = text[i++];
    if (u >= 0xD800 && u <= 0xDBFF && i < text.size()) {
        char16_t low = text[i];
        if (low >= 0xDC00 && low <= 0xDFFF) {
            ++i;
            return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (low - 0xDC00);
        }
    }
    // A lone low surrogate, or a high one not followed by a low one, becomes U+FFFD.
    if (u >= 0xD800 && u <= 0xDFFF) {
        return kReplacement;
    }
    return u;
}

// Code points above U+FFFF are split into a surrogate pair, the inverse of the arithmetic in
// decodeUtf16.
void appendUtf16(WString& out, char32_t cp)
{
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
        return;
    }
    cp -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (cp >> 10));
    out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
}

} // namespace

WString ansiToWide(std::string_view text)
{
    WString out;
    // Each byte yields exactly one UTF-16 unit, so the reservation is exact.
    out.reserve(text.size());
    for (char c : text) {
        out += byteToWide(static_cast<unsigned char>(c));
    }
    return out;
}

std::string wideToAnsi(std::u16string_view text, bool* lossy)
{
    std::string out;
    out.reserve(text.size());
    bool anyLoss = false;
    for (size_t i = 0; i < text.size();) {
        // The loop needs decodeUtf16 to advance i on every call, which it does even for bad input.
        out += static_cast<char>(codePointToAnsi(decodeUtf16(text, i), anyLoss));
    }
    // lossy is optional. When given, it is written with the result whether or not anything was
    // lost.
    if (lossy) {
        *lossy = anyLoss;
    }
    return out;
}

std::string ansiToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        appendUtf8(out, byteToWide(static_cast<unsigned char>(c)));
    }
    return out;
}

std::string utf8ToAnsi(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    bool lossy = false;
    // Each decode advances i by at least one byte, so malformed input cannot stall the loop.
    for (size_t i = 0; i < text.size();) {
        out += static_cast<char>(codePointToAnsi(decodeUtf8(text, i), lossy));
    }
    return out;
}

std::string wideToUtf8(std::u16string_view text)
{
    std::string out;
    // Reserves one byte per unit; characters that need longer encodings grow the string as needed.
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        appendUtf8(out, decodeUtf16(text, i));
    }
    return out;
}

WString utf8ToWide(std::string_view text)
{
    WString out;
    out.reserve(text.size());
    // UTF-8 never needs more UTF-16 units than it has bytes (four bytes give two units, a
    // malformed byte gives one), so the reservation is an upper bound.
    for (size_t i = 0; i < text.size();) {
        appendUtf16(out, decodeUtf8(text, i));
    }
    return out;
}

} // namespace platform
