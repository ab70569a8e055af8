// Text forms of small values kept as text outside the attribute trees (GUI
// templates, hypertext styles, scripts, level files). Numbers are written as
// the C runtime's stream output writes them and read as its atof/atoi read
// them, always in the C locale; unreadable text gives 0, never an error.
#pragma once

#include "foundation/math/Color.h"
#include "foundation/math/Vector3.h"

#include <cstdint>
#include <string>

// The float with 6 significant digits ("%g": "0.25", "100", "1e+006").
std::string floatToText(float value);
// x, y and z with 6 significant digits ("%g"), separated by single blanks.
std::string vector3ToString(const Vector3& vector);
// r, g, b and a formatted the same way.
std::string colorToString(float r, float g, float b, float a);
std::string colorToString(const Color& colour);
std::string boolToString(bool value);

// atof, narrowed to float (out of range gives an infinity).
float stringToFloat(const std::string& text);
// atoi and atol (long is 32 bits in the game's files).
int32_t stringToInt(const std::string& text);
int32_t stringToLong(const std::string& text);
// True exactly for "true" and "1".
bool stringToBool(const std::string& text);
// Three parts separated by blanks, tabs or line feeds; any other count gives
// the zero vector.
Vector3 stringToVector3(const std::string& text);
// Four parts r, g, b, a, or three with a = 1; any other count gives (0, 0, 0, 1).
Color stringToColor(const std::string& text);
