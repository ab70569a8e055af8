/*
 * Gathers narrow and wide text helpers: ASCII-only case mapping through tables built once from the
 * C locale, one splitting template shared by narrow and wide strings, %key% substitution fed by
 * parseArgs, path checks and number conversions. Floating-point text comes from gcvtString,
 * fcvtString and crtFormat. The only mutable state is the name counter; the case tables are
 * read-only after their first use.
 */
#include "foundation/text/StringUtils.h"

#include "foundation/text/NumberFormat.h"
#include "foundation/text/ValueConversions.h"

#include <array>
#include <cctype>
#include <sstream>

namespace {

// Shared by every generateUniqueName call and never reset.
uint32_t g_uniqueNameCounter = 0;

// The C locale's case tables for 0..127.
template <class Convert> std::array<char, 128> makeCaseTable(Convert convert)
{
    std::array<char, 128> table {};
    for (int i = 0; i < 128; ++i) {
        table[i] = static_cast<char>(convert(i));
    }
    return table;
}

const std::array<char, 128>& lowerTable()
{
    // Built on first call from std::tolower. Bytes 128 and up never reach a table, so code-page
    // letters keep their case.
    static const std::array<char, 128> table = makeCaseTable([](int c) { return std::tolower(c); });
    return table;
}

const std::array<char, 128>& upperTable()
{
    static const std::array<char, 128> table = makeCaseTable([](int c) { return std::toupper(c); });
    return table;
}

// Source and destination may be the same string: each byte is read before it is overwritten at the
// same index.
std::string& mapCase(const std::string& source, std::string& destination, const std::array<char, 128>& table)
{
    destination.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        auto byte = static_cast<unsigned char>(source[i]);
        destination[i] = byte < 128 ? table[byte] : source[i];
    }
    return destination;
}

// Appends to parts without clearing them. Runs of separators count as one, and separators at
// either end give no empty part, but an empty text gives one empty part. Once `maximum` separator
// runs have been passed (0 means no limit), the rest of the text, separators included, becomes the
// last part. For example, "a,b,c" with "," and maximum 1 gives "a" and "b,c", and "a,,b," gives
// "a" and "b".
template <class Text>
void splitAny(std::vector<Text>& parts, const Text& text, const Text& separators, int maximum)
{
    constexpr size_t npos = Text::npos;
    size_t pos = 0;
    int steps = 0;
    for (;;) {
        size_t sep = npos;
        if (pos < text.size() && !separators.empty()) {
            sep = text.find_first_of(separators, pos);
        }
        if (sep > pos) { // npos counts as beyond, unless the position is npos too
            if (sep == npos || (maximum != 0 && steps == maximum)) {
                break;
            }
            parts.push_back(text.substr(pos, sep - pos));
        }
        // With sep at npos this runs only when pos was npos too, and the return discards it.
        // Otherwise pos moves to the next part's first byte, or to npos when only separators
        // remain.
        pos = text.find_first_not_of(separators, sep == npos ? 0 : sep);
        ++steps;
        if (sep == npos) {
            return;
        }
    }
    parts.push_back(pos < text.size() ? text.substr(pos) : Text());
}

template <class Text>
Text substituteImpl(
    const Text& text, const std::vector<std::pair<Text, Text>>& entries, typename Text::value_type percent)
{
    Text result = text;
    // Entries are applied in order over the growing result, so a value inserted for one key can
    // still be matched by a later key's placeholder.
    for (const auto& [key, value] : entries) {
        Text placeholder;
        placeholder += percent;
        placeholder += key;
        placeholder += percent;
        size_t from = 0;
        for (;;) {
            size_t at = result.find(placeholder, from);
            if (at == Text::npos) {
                break;
            }
            result.replace(at, placeholder.size(), value);
            // Go on after the inserted value: a value holding its own
            // placeholder would otherwise be replaced forever.
            from = at + value.size();
        }
    }
    return result;
}

template <class Number> std::string decimalText(Number value)
{
    return std::to_string(value);
}

} // namespace

const std::string& emptyString()
{
    static const std::string empty;
    return empty;
}

// Base 36 behind a 'u', built least significant digit first: counter 0 gives "u0", 35 gives "uz"
// and 36 gives "u10".
std::string generateUniqueName()
{
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    uint32_t n = g_uniqueNameCounter++;
    std::string reversed;
    do {
        reversed += digits[n % 36];
        n /= 36;
    } while (n != 0);
    return "u" + std::string(reversed.rbegin(), reversed.rend());
}

// Only the last '/' or '\\' ends the directory, and a dot counts only after it. "a/b.c/d" gives
// "a/b.c/", "d" and no extension, while "dir/x.tar.tga" gives "dir/", "x.tar" and ".tga". A null
// pointer skips that part.
void splitPath(const std::string& path, std::string* directory, std::string* name, std::string* extension)
{
    size_t slash = path.find_last_of("/\\");
    size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    size_t dot = path.find_last_of('.');
    if (dot != std::string::npos && slash != std::string::npos && dot < slash) {
        dot = std::string::npos;
    }
    if (directory) {
        *directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    }
    if (name) {
        *name = path.substr(nameStart, dot == std::string::npos ? std::string::npos : dot - nameStart);
    }
    if (extension) {
        *extension = dot == std::string::npos ? std::string() : path.substr(dot);
    }
}

std::string& toLower(const std::string& source, std::string& destination)
{
    return mapCase(source, destination, lowerTable());
}

std::string& toUpper(const std::string& source, std::string& destination)
{
    return mapCase(source, destination, upperTable());
}

std::string toLower(const std::string& source)
{
    std::string result;
    toLower(source, result);
    return result;
}

std::string toUpper(const std::string& source)
{
    std::string result;
    toUpper(source, result);
    return result;
}

char toLowerChar(char c)
{
    auto byte = static_cast<unsigned char>(c);
    return byte < 128 ? lowerTable()[byte] : c;
}

// Only spaces, tabs and carriage returns are removed, not line feeds; a text made only of those
// becomes empty.
std::string& trim(std::string& text)
{
    static const char* const blanks = " \t\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    size_t last = text.find_last_not_of(blanks);
    text = text.substr(first, last - first + 1);
    return text;
}

std::vector<std::string> split(const std::string& text, const std::string& separators, int maximum)
{
    std::vector<std::string> parts;
    parts.reserve(5);
    splitAny(parts, text, separators, maximum);
    return parts;
}

void splitInto(
    std::vector<std::string>& parts, const std::string& text, const std::string& separators, int maximum)
{
    splitAny(parts, text, separators, maximum);
}

std::vector<WString> splitWide(const WString& text, const WString& separators, int maximum)
{
    std::vector<WString> parts;
    parts.reserve(5);
    splitAny(parts, text, separators, maximum);
    return parts;
}

void splitWideInto(std::vector<WString>& parts, const WString& text, const WString& separators, int maximum)
{
    splitAny(parts, text, separators, maximum);
}

// Each part is cut at its first space, tab, CR or LF and is dropped if nothing is left: "ab
// cd,,ef" with "," gives "ab" and "ef".
std::vector<std::string> splitToWords(const std::string& text, const std::string& separators)
{
    std::vector<std::string> words;
    for (std::string& part : split(text, separators)) {
        const size_t blank = part.find_first_of(" \t\r\n");
        if (blank != std::string::npos) {
            part.resize(blank);
        }
        if (!part.empty()) {
            words.push_back(std::move(part));
        }
    }
    return words;
}

std::vector<float> splitToFloats(const std::string& text, const std::string& separators)
{
    std::vector<float> numbers;
    for (const std::string& part : split(text, separators)) {
        if (!part.empty()) {
            numbers.push_back(stringToFloat(part));
        }
    }
    return numbers;
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return !suffix.empty() && suffix.size() <= text.size()
        && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The view is built from c_str(), so conversion stops at the first NUL byte.
WString stringToWide(const std::string& text)
{
    return platform::ansiToWide(std::string_view(text.c_str()));
}

std::string wideToString(const WString& text)
{
    return platform::wideToAnsi(std::u16string_view(text.c_str()));
}

std::string intToStr(int32_t value)
{
    return decimalText(value);
}

std::string longToStr(int32_t value)
{
    return decimalText(value);
}

WString intToWString(int32_t value)
{
    return stringToWide(intToStr(value));
}

WString longToWString(int32_t value)
{
    return stringToWide(longToStr(value));
}

std::string ushortToStr(uint16_t value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}

// gcvt form with 15 significant digits: 1.0 gives "1.", 0.5 gives "0.5" and 1e20 gives "1.e+020".
std::string doubleToStr(double value)
{
    return gcvtString(value, 15);
}

std::string floatToStr(float value)
{
    return doubleToStr(static_cast<double>(value));
}

// 0.35, held as a double just below the half, becomes "0.4" with the nudge rather than "0.3".
std::string formatOneDecimal(double value)
{
    // The single-precision 1e-8 nudges halves upwards, as it always did.
    return fcvtString(value + 9.99999993922529e-09, 1);
}

WString floatToWString(double value)
{
    return stringToWide(formatOneDecimal(value));
}

// Always six decimals, so 1.5f gives "1.500000"; floatsToString puts the separator only between
// values.
std::string floatToString(float value)
{
    return crtFormat("%f", static_cast<double>(value));
}

std::string floatsToString(const std::vector<float>& values, const std::string& separator)
{
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            text += separator;
        }
        text += floatToString(values[i]);
    }
    return text;
}

// Empty text leaves the map as it was; anything else clears it first. Commas and spaces both
// separate, so "x, 1 y,2" gives x=1 and y=2. A trailing key without a value is dropped, and a
// repeated key keeps its last value.
void parseArgs(const std::string& arguments, ArgumentMap& map)
{
    if (arguments.empty()) {
        return;
    }
    map.clear();
    std::vector<std::string> parts = split(arguments, ", ");
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        WString key = stringToWide(parts[i]);
        map[key] = { key, stringToWide(parts[i + 1]) };
    }
}

WString substituteArgs(const WString& text, const ArgumentMap& map)
{
    std::vector<std::pair<WString, WString>> entries;
    for (const auto& entry : map) {
        entries.emplace_back(entry.second.first, entry.second.second);
    }
    return substituteImpl(text, entries, u'%');
}

std::string substituteArgs(const std::string& text, const ArgumentMap& map)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& entry : map) {
        entries.emplace_back(wideToString(entry.second.first), wideToString(entry.second.second));
    }
    return substituteImpl(text, entries, '%');
}

WString substituteArgs(const WString& text, const std::string& arguments)
{
    ArgumentMap map;
    parseArgs(arguments, map);
    return substituteArgs(text, map);
}

std::string substituteArgs(const std::string& text, const std::string& arguments)
{
    ArgumentMap map;
    parseArgs(arguments, map);
    return substituteArgs(text, map);
}

std::ostream& writeHashTerminated(std::ostream& out, const std::string& text)
{
    return out << text << '#';
}

// Refuses empty paths, a leading slash or backslash, any ':' and any component that is exactly
// "..". So "maps/../x" fails, while "maps/..x" and "a//b" pass.
bool isPathInsideGameFolder(const std::string& path)
{
    if (path.empty() || path[0] == '/' || path[0] == '\\' || path.find(':') != std::string::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of("/\\", start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (path.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}
