#include "foundation/text/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

namespace {

// |value| as that runtime's conversions see it: 17 significant digits (it
// keeps no more) and the decimal exponent of the first digit.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

DecimalDigits runtimeDigits(double value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.16e", std::fabs(value));
    const char* e = std::strchr(buffer, 'e');
    DecimalDigits result;
    for (const char* p = buffer; p != e; ++p) {
        if (*p != '.') {
            result.digits += *p;
        }
    }
    result.exponent = std::atoi(e + 1);
    return result;
}

// Keeps `count` significant digits, rounding the digit string half up as
// that runtime does (0.125 to two digits is 0.13, not glibc's 0.12); a carry
// out of the first digit raises the exponent. With count 0 only the first
// digit decides between 0 and a 1 one place higher; below 0 nothing is left.
void roundHalfUp(DecimalDigits& number, int count)
{
    if (count >= static_cast<int>(number.digits.size())) {
        return;
    }
    if (count < 0) {
        number.digits.clear();
        return;
    }
    const bool up = number.digits[static_cast<size_t>(count)] >= '5';
    number.digits.resize(static_cast<size_t>(count));
    if (!up) {
        return;
    }
    int i = count - 1;
    while (i >= 0 && number.digits[static_cast<size_t>(i)] == '9') {
        number.digits[static_cast<size_t>(i)] = '0';
        --i;
    }
    if (i >= 0) {
        ++number.digits[static_cast<size_t>(i)];
        return;
    }
    // All nines: a 1 and zeros, one place higher.
    number.digits.assign(count > 0 ? static_cast<size_t>(count) : 1, '0');
    number.digits[0] = '1';
    ++number.exponent;
}

// The digit standing for 10^power, '0' outside the kept digits.
char digitAt(const DecimalDigits& number, int power)
{
    const int index = number.exponent - power;
    return index >= 0 && index < static_cast<int>(number.digits.size())
        ? number.digits[static_cast<size_t>(index)]
        : '0';
}

// Whole part, and `decimals` fraction digits after a point when there are any.
std::string fixedText(const DecimalDigits& number, int decimals)
{
    std::string text;
    for (int power = number.exponent > 0 ? number.exponent : 0; power >= 0; --power) {
        text += digitAt(number, power);
    }
    if (decimals > 0) {
        text += '.';
        for (int power = -1; power >= -decimals; --power) {
            text += digitAt(number, power);
        }
    }
    return text;
}

void stripTrailingZeros(std::string& digits)
{
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
}

std::string exponentText(int exponent)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "e%c%03d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return buffer;
}

// Widens every exponent of a %e/%g result to three digits ("1e+20" -> "1e+020").
std::string widenExponent(const std::string& text)
{
    size_t e = text.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= text.size()) {
        return text;
    }
    size_t digitsStart = e + 1;
    if (text[digitsStart] == '+' || text[digitsStart] == '-') {
        ++digitsStart;
    }
    size_t digitsEnd = digitsStart;
    while (digitsEnd < text.size() && std::isdigit(static_cast<unsigned char>(text[digitsEnd]))) {
        ++digitsEnd;
    }
    size_t count = digitsEnd - digitsStart;
    if (count == 0 || count >= 3) {
        return text;
    }
    return text.substr(0, digitsStart) + std::string(3 - count, '0') + text.substr(digitsStart);
}

// Skips the C runtime's white space and an optional sign; returns the first byte after them.
const char* skipBlanksAndSign(const char* text, bool& negative)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') {
        ++p;
    }
    negative = *p == '-';
    if (*p == '+' || *p == '-') {
        ++p;
    }
    return p;
}

// The power of ten of the first significant digit of a number text made of
// digits, a point and an exponent; 0 when every digit is 0. Exponents too
// long for any double are held at a million.
int64_t leadingPowerOfTen(const std::string& digits)
{
    const size_t mantissaEnd = std::min(digits.find_first_of("eE"), digits.size());
    const size_t point = std::min(digits.find('.'), mantissaEnd);
    int64_t power = 0;
    bool found = false;
    for (size_t i = 0; i < mantissaEnd && !found; ++i) {
        if (digits[i] >= '1' && digits[i] <= '9') {
            power = i < point ? static_cast<int64_t>(point - i) - 1 : -static_cast<int64_t>(i - point);
            found = true;
        }
    }
    if (!found) {
        return 0;
    }
    int64_t exponent = 0;
    size_t i = mantissaEnd + 1;
    const bool negative = i < digits.size() && digits[i] == '-';
    if (i < digits.size() && (digits[i] == '-' || digits[i] == '+')) {
        ++i;
    }
    for (; i < digits.size(); ++i) {
        exponent = std::min<int64_t>(exponent * 10 + (digits[i] - '0'), 1000000);
    }
    return power + (negative ? -exponent : exponent);
}

} // namespace

std::string gcvtString(double value, int digits)
{
    if (digits < 1) {
        digits = 1;
    }
    if (digits > 17) {
        digits = 17;
    }
    std::string sign = std::signbit(value) && value != 0.0 ? "-" : "";
    if (std::isnan(value)) {
        return sign + "1.#QNAN";
    }
    if (std::isinf(value)) {
        return sign + "1.#INF";
    }
    if (value == 0.0) {
        return "0.";
    }

    // The notation follows the magnitude before rounding to `digits`, so a
    // carry may add a digit to the fixed form (99.96 to 3 digits is "100.").
    DecimalDigits number = runtimeDigits(value);
    const int magnitude = number.exponent;
    roundHalfUp(number, digits);
    if (magnitude < -1 || magnitude > digits - 1) {
        std::string fraction = number.digits.substr(1);
        stripTrailingZeros(fraction);
        return sign + number.digits.substr(0, 1) + "." + fraction + exponentText(number.exponent);
    }
    // Every digit before the point (decimals 0): the runtime writes no point then.
    std::string text = fixedText(number, digits - 1 - magnitude);
    if (text.find('.') != std::string::npos) {
        stripTrailingZeros(text);
    }
    return sign + text;
}

std::string fcvtString(double value, int decimals)
{
    if (decimals < 0) {
        decimals = 0;
    }
    if (!std::isfinite(value)) {
        return crtFormat("%.*f", decimals, value);
    }
    const std::string sign = std::signbit(value) ? "-" : "";
    DecimalDigits number = runtimeDigits(value);
    roundHalfUp(number, number.exponent + 1 + decimals);
    return sign + fixedText(number, decimals);
}

std::string crtFormatV(const char* format, va_list args)
{
    std::string out;
    const char* p = format;
    while (*p != '\0') {
        if (*p != '%') {
            out += *p++;
            continue;
        }
        // One conversion: %[flags][width][.precision][length]type
        const char* start = p++;
        if (*p == '%') {
            out += '%';
            ++p;
            continue;
        }
        while (*p != '\0' && std::strchr("-+ #0", *p)) {
            ++p;
        }
        bool starWidth = false;
        bool starPrecision = false;
        if (*p == '*') {
            starWidth = true;
            ++p;
        }
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            ++p;
        }
        if (*p == '.') {
            ++p;
            if (*p == '*') {
                starPrecision = true;
                ++p;
            }
            while (std::isdigit(static_cast<unsigned char>(*p))) {
                ++p;
            }
        }
        std::string length;
        while (*p != '\0' && std::strchr("hlLqjzt", *p)) {
            length += *p++;
        }
        if (*p == '\0') {
            out.append(start);
            break;
        }
        char type = *p++;
        std::string spec(start, p);

        int width = starWidth ? va_arg(args, int) : 0;
        int precision = starPrecision ? va_arg(args, int) : 0;
        char buffer[512];
        auto emit = [&](auto value) {
            int n = 0;
            if (starWidth && starPrecision) {
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), width, precision, value);
            } else if (starWidth) {
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), width, value);
            } else if (starPrecision) {
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), precision, value);
            } else {
                n = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
            }
            if (n < 0) {
                return std::string();
            }
            if (static_cast<size_t>(n) < sizeof buffer) {
                return std::string(buffer, static_cast<size_t>(n));
            }
            std::string big(static_cast<size_t>(n) + 1, '\0');
            if (starWidth && starPrecision) {
                std::snprintf(big.data(), big.size(), spec.c_str(), width, precision, value);
            } else if (starWidth) {
                std::snprintf(big.data(), big.size(), spec.c_str(), width, value);
            } else if (starPrecision) {
                std::snprintf(big.data(), big.size(), spec.c_str(), precision, value);
            } else {
                std::snprintf(big.data(), big.size(), spec.c_str(), value);
            }
            big.resize(static_cast<size_t>(n));
            return big;
        };

        switch (type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'o':
        case 'c':
            if (length == "ll" || length == "q" || length == "j") {
                out += emit(va_arg(args, long long));
            } else if (length == "l" || length == "z" || length == "t") {
                out += emit(va_arg(args, long));
            } else {
                out += emit(va_arg(args, int));
            }
            break;
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            out += widenExponent(
                emit(length == "L" ? static_cast<double>(va_arg(args, long double)) : va_arg(args, double)));
            break;
        case 'f':
        case 'F':
        case 'a':
        case 'A':
            out += emit(va_arg(args, double));
            break;
        case 's': {
            const char* s = va_arg(args, const char*);
            out += emit(s != nullptr ? s : "(null)");
            break;
        }
        case 'p':
            out += emit(va_arg(args, void*));
            break;
        default:
            out.append(spec);
            break;
        }
    }
    return out;
}

std::string crtFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string out = crtFormatV(format, args);
    va_end(args);
    return out;
}

double parseDouble(const char* text, size_t* used)
{
    bool negative = false;
    const char* p = skipBlanksAndSign(text, negative);
    std::string digits;
    bool anyDigit = false;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        digits += *p++;
        anyDigit = true;
    }
    if (*p == '.') {
        digits += *p++;
        while (std::isdigit(static_cast<unsigned char>(*p))) {
            digits += *p++;
            anyDigit = true;
        }
    }
    if (!anyDigit) {
        if (used) {
            *used = 0;
        }
        return 0.0;
    }
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') {
            ++q;
        }
        if (std::isdigit(static_cast<unsigned char>(*q))) {
            digits.append(p, q);
            p = q;
            while (std::isdigit(static_cast<unsigned char>(*p))) {
                digits += *p++;
            }
        }
    }
    // from_chars ignores the locale: the point is always '.'. Beyond the
    // range of a double it leaves the value alone, where the runtime gives
    // infinity above the range and zero below it.
    double value = 0.0;
    if (std::from_chars(digits.data(), digits.data() + digits.size(), value).ec
        == std::errc::result_out_of_range) {
        value = leadingPowerOfTen(digits) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    }
    if (used) {
        *used = static_cast<size_t>(p - text);
    }
    return negative ? -value : value;
}

int32_t parseInt32(const char* text, size_t* used)
{
    bool negative = false;
    const char* p = skipBlanksAndSign(text, negative);
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
        if (used) {
            *used = 0;
        }
        return 0;
    }
    // Accumulate as a magnitude bounded just above the 32-bit range, so no
    // text, however long, overflows the accumulator.
    int64_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        if (magnitude <= int64_t { INT32_MAX } + 1) {
            magnitude = magnitude * 10 + (*p - '0');
        }
        ++p;
    }
    if (used) {
        *used = static_cast<size_t>(p - text);
    }
    if (negative) {
        return magnitude > int64_t { INT32_MAX } + 1 ? INT32_MIN : static_cast<int32_t>(-magnitude);
    }
    return magnitude > INT32_MAX ? INT32_MAX : static_cast<int32_t>(magnitude);
}
