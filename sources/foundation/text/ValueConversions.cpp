/*
 * Converts small values to and from text. The writers format through crtFormat with "%g". The
 * readers split on tabs, line feeds and blanks and parse each part with parseDouble or parseInt32.
 * The vector and colour readers choose their result by the number of parts alone.
 */
#include "foundation/text/ValueConversions.h"

#include "foundation/text/NumberFormat.h"
#include "foundation/text/StringUtils.h"

namespace {

// split treats each character as its own separator and a run cuts once, so "1  2\t3" gives three
// parts.
const char* const kSeparators = "\t\n ";

} // namespace

std::string floatToText(float value)
{
    return crtFormat("%g", static_cast<double>(value));
}

std::string vector3ToString(const Vector3& vector)
{
    return crtFormat("%g %g %g", static_cast<double>(vector.x), static_cast<double>(vector.y),
        static_cast<double>(vector.z));
}

std::string colorToString(float r, float g, float b, float a)
{
    return crtFormat("%g %g %g %g", static_cast<double>(r), static_cast<double>(g), static_cast<double>(b),
        static_cast<double>(a));
}

std::string colorToString(const Color& colour)
{
    return colorToString(colour.r, colour.g, colour.b, colour.a);
}

std::string boolToString(bool value)
{
    return value ? "true" : "false";
}

float stringToFloat(const std::string& text)
{
    return static_cast<float>(parseDouble(text.c_str()));
}

int32_t stringToInt(const std::string& text)
{
    return parseInt32(text.c_str());
}

// Uses the same 32-bit parser as stringToInt, so both give the same number for the same text.
int32_t stringToLong(const std::string& text)
{
    return parseInt32(text.c_str());
}

bool stringToBool(const std::string& text)
{
    return text == "true" || text == "1";
}

Vector3 stringToVector3(const std::string& text)
{
    std::vector<std::string> parts = split(text, kSeparators);
    if (parts.size() != 3) {
        return Vector3();
    }
    return Vector3(stringToFloat(parts[0]), stringToFloat(parts[1]), stringToFloat(parts[2]));
}

Color stringToColor(const std::string& text)
{
    std::vector<std::string> parts = split(text, kSeparators);
    // Four parts give all channels. Three parts give an opaque colour, so "1 0 0" becomes (1, 0,
    // 0, 1).
    if (parts.size() == 4) {
        return Color(stringToFloat(parts[0]), stringToFloat(parts[1]), stringToFloat(parts[2]),
            stringToFloat(parts[3]));
    }
    if (parts.size() == 3) {
        return Color(stringToFloat(parts[0]), stringToFloat(parts[1]), stringToFloat(parts[2]), 1.0f);
    }
    // Every other count, including an empty text, gives opaque black rather than the all-zero
    // Color.
    return Color(0.0f, 0.0f, 0.0f, 1.0f);
}
