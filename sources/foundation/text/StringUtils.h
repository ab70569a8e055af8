// Free helpers for the game's two text types: narrow text (std::string, code
// page 1251) and wide text (WString, UTF-16). Splitting, paths, case, trim,
// conversions, number texts, "%key%" placeholders and unique names.
// Nothing here reports errors: failed conversions give empty texts and
// look-ups that find nothing leave the input as it was.
#pragma once

#include "platform/CodePage.h"

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Key -> {key, value}, ordered by the key's code units (parseArgs, substituteArgs).
using ArgumentMap = std::map<WString, std::pair<WString, WString>>;

// One process-wide empty narrow text.
const std::string& emptyString();

// "u" and a process-wide counter in base 36 ("u0" ... "uz", "u10" ...).
std::string generateUniqueName();

// Cuts a path at its last '/' or '\' and its last '.' after that. Any output
// may be null. "data\xmlFiles\Resources.xml" gives "data\xmlFiles\",
// "Resources" and ".xml".
void splitPath(const std::string& path, std::string* directory, std::string* name, std::string* extension);

// True when the path names something inside the current folder: not empty,
// not absolute ("/...", "\\...", "C:..."), and no part is "..". For file
// names that scripts or data hand to the game to write.
bool isPathInsideGameFolder(const std::string& path);

// Case change of bytes 0..127 through the C locale tables; bytes 0x80..0xFF
// (the Cyrillic letters among them) are kept as they are.
std::string& toLower(const std::string& source, std::string& destination);
std::string& toUpper(const std::string& source, std::string& destination);
std::string toLower(const std::string& source);
std::string toUpper(const std::string& source);
char toLowerChar(char c);

// Strips leading and trailing blanks, tabs and carriage returns (not line feeds).
std::string& trim(std::string& text);

// Cuts the text at any of the separator characters. A run of separators cuts
// once, separators at either end give no empty part, an empty text gives one
// empty part. After `maximum` steps (0: no limit) the rest, separators
// included, is the last part.
std::vector<std::string> split(const std::string& text, const std::string& separators, int maximum = 0);
void splitInto(
    std::vector<std::string>& parts, const std::string& text, const std::string& separators, int maximum = 0);
std::vector<WString> splitWide(const WString& text, const WString& separators, int maximum = 0);
void splitWideInto(
    std::vector<WString>& parts, const WString& text, const WString& separators, int maximum = 0);

// The words of the text between any of the separator characters, empty
// parts skipped (an empty text gives none); each word cut at its first
// whitespace.
std::vector<std::string> splitToWords(const std::string& text, const std::string& separators);
// The same parts, each read as a decimal number as atof reads it (a part
// that is no number gives 0, "0.5f" gives 0.5).
std::vector<float> splitToFloats(const std::string& text, const std::string& separators);

// True when the suffix is not empty and equals the text's tail, byte for byte.
bool endsWith(const std::string& text, const std::string& suffix);

// Code page 1251 <-> UTF-16. Like the platform call they stand for, the
// result ends at the first NUL of the source.
WString stringToWide(const std::string& text);
std::string wideToString(const WString& text);

std::string intToStr(int32_t value);
std::string longToStr(int32_t value);
WString intToWString(int32_t value);
WString longToWString(int32_t value);
std::string ushortToStr(uint16_t value);

// The C runtime's gcvt form with 15 significant digits ("1.", "0.5", "5.e-002").
std::string doubleToStr(double value);
std::string floatToStr(float value);
// Exactly one digit after the point: 12.34 -> "12.3", 0.25 -> "0.3", -2 -> "-2.0".
std::string formatOneDecimal(double value);
WString floatToWString(double value);
// printf's "%f": six decimals ("1.500000").
std::string floatToString(float value);
// Each value as floatToString, the separator between neighbours and none
// after the last; empty for no values.
std::string floatsToString(const std::vector<float>& values, const std::string& separator);

// "key, value, key, value" (separated by commas and/or blanks) into the map;
// an empty text leaves the map as it was, otherwise it is cleared first.
void parseArgs(const std::string& arguments, ArgumentMap& map);

// Replaces "%key%" by its value for each key in ascending order. Each
// occurrence is replaced once: a value that holds its own placeholder keeps it.
WString substituteArgs(const WString& text, const ArgumentMap& map);
std::string substituteArgs(const std::string& text, const ArgumentMap& map);
WString substituteArgs(const WString& text, const std::string& arguments);
std::string substituteArgs(const std::string& text, const std::string& arguments);

// Writes the text and then "#".
std::ostream& writeHashTerminated(std::ostream& out, const std::string& text);
