#include "foundation/text/NumberFormat.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Significant digits (no point) and the decimal exponent of |value|.
void decimalDigits(double value, int digits, std::string& mantissa, int& exponent)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, std::fabs(value));
    const char* e = std::strchr(buffer, 'e');
    mantissa.clear();
    for (const char* p = buffer; p != e; ++p) {
        if (*p != '.') {
            mantissa += *p;
        }
    }
    exponent = std::atoi(e + 1);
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

    std::string mantissa;
    int exponent = 0;
    decimalDigits(value, digits, mantissa, exponent);

    if (exponent < -1 || exponent >= digits) {
        std::string fraction = mantissa.substr(1);
        stripTrailingZeros(fraction);
        return sign + mantissa.substr(0, 1) + "." + fraction + exponentText(exponent);
    }
    if (exponent == -1) {
        std::string fraction = mantissa;
        stripTrailingZeros(fraction);
        return sign + "0." + fraction;
    }
    std::string whole = mantissa.substr(0, static_cast<size_t>(exponent) + 1);
    if (exponent == digits - 1) {
        // Every digit stands before the point: the runtime writes no point then.
        return sign + whole;
    }
    std::string fraction = mantissa.substr(static_cast<size_t>(exponent) + 1);
    stripTrailingZeros(fraction);
    return sign + whole + "." + fraction;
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
    // from_chars ignores the locale: the point is always '.'.
    double value = 0.0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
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
