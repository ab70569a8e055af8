// Number texts in the forms of the Windows C runtime the game's files were
// written with, independent of the locale: gcvt ("1.", "5.e-002",
// "1.e+020") and printf's %e and %g with three exponent digits.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>

// Both conversions work as that runtime's do: from 17 significant digits,
// rounded half up (0.125 to two digits is 0.13 there, 0.12 in glibc).

// gcvt with `digits` significant digits: fixed notation when the decimal
// exponent lies in [-1, digits - 1], exponent notation otherwise; trailing
// zeros of the fraction are dropped but the point stays.
std::string gcvtString(double value, int digits);

// fcvt written out: "-" for a negative value, the whole digits ("0" when
// there are none), and a point with `decimals` digits when decimals > 0.
std::string fcvtString(double value, int decimals);

// printf-style formatting with the C runtime's number forms: every %e, %E,
// %g and %G conversion gets at least three exponent digits. %s takes a narrow
// text. Always the C locale.
std::string crtFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string crtFormatV(const char* format, va_list args);

// Reads a number as the C runtime's atof/strtod does, in the C locale:
// leading blanks, an optional sign, digits, point, exponent; the longest
// valid prefix counts, and 0 when there is none. A number beyond the range
// of a double is plus or minus infinity, one too small for it (signed) zero.
// *used (if given) receives the number of bytes used.
double parseDouble(const char* text, size_t* used = nullptr);

// Reads a signed decimal integer as the C runtime's atoi/atol do: leading
// blanks, an optional sign, digits up to the first other byte; 0 when there
// are none. Values beyond 32 bits clamp to INT32_MIN/INT32_MAX as that
// runtime's strtol-based atol does. *used (if given) receives the bytes used.
int32_t parseInt32(const char* text, size_t* used = nullptr);
