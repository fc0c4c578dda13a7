/*
 * Writes doubles as text and reads text back as doubles. decimal15 rounds a magnitude to 15
 * significant digits through printf's E format. magnitudeText lays those digits out positionally
 * or in E notation, signedText adds the sign or leading blank, and formatFixed rounds the same
 * digits on a fixed decimal grid as strings. Reading goes through numberPrefix, which scans a
 * numeric prefix, accepts D as an exponent letter and hands the text to strtod. readNumber,
 * readWholeNumber and frameNumberFromText differ only in how they treat leftover text and range.
 */
#include "core/number_text.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace wl {
namespace {

// The value rounded to 15 significant digits: the digits without trailing
// zeros and the decimal exponent of the first digit.
struct Decimal {
    std::string digits;  // "15" for 1.5e-05; "0" for zero
    int exponent = 0;
};

Decimal decimal15(double magnitude) {
    if (magnitude == 0.0) return {"0", 0};
    std::array<char, 64> buf{};
    // One digit before the point and fourteen after give the 15 significant digits; 1.5e-05 prints
    // "1.50000000000000e-05".
    std::snprintf(buf.data(), buf.size(), "%.14e", magnitude);  // d.dddddddddddddde±XX
    std::string s(buf.data());
    const auto ePos = s.find('e');
    Decimal d;
    d.exponent = std::atoi(s.c_str() + ePos + 1);
    // Drops the point at position 1, leaving exactly 15 digits, which the string comparison below
    // relies on.
    d.digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    // The largest double, 1.7976931348623157E+308, rounds to 1.79769313486232E+308,
    // which lies past the largest double and could never be read back. The few
    // values that round up to it keep their 15th digit cut instead: the largest
    // 15-digit number a double holds.
    constexpr std::string_view kLargest15Digits = "179769313486231";
    if (d.exponent == 308 && d.digits > kLargest15Digits) d.digits = kLargest15Digits;
    while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
    return d;
}

std::string exponentText(int e) {
    std::array<char, 16> buf{};
    // At least two exponent digits: 5 gives "E+05", -308 gives "E-308".
    std::snprintf(buf.data(), buf.size(), "E%c%02d", e < 0 ? '-' : '+', std::abs(e));
    return buf.data();
}

std::string magnitudeText(double magnitude) {
    const Decimal d = decimal15(magnitude);
    if (d.digits == "0") return "0";
    const int e = d.exponent;
    if (e <= -5 || e >= 15) {
        std::string m = d.digits.substr(0, 1);
        if (d.digits.size() > 1) m += "." + d.digits.substr(1);
        return m + exponentText(e);
    }
    // The digits "5" with e = -2 need -e - 1 = 1 zero, giving ".05".
    if (e < 0) return "." + std::string(static_cast<std::size_t>(-e - 1), '0') + d.digits;
    const auto intDigits = static_cast<std::size_t>(e + 1);
    // Digits shorter than the integer part are padded: "1" with e = 3 gives "1000".
    if (d.digits.size() <= intDigits) return d.digits + std::string(intDigits - d.digits.size(), '0');
    // The digits "12345" with e = 2 give "123.45".
    return d.digits.substr(0, intDigits) + "." + d.digits.substr(intDigits);
}

std::string signedText(double v, bool blankForPositive) {
    // NaN is written without a sign.
    if (std::isnan(v)) return blankForPositive ? " NaN" : "NaN";
    const bool negative = v < 0.0;  // -0.0 is not below zero
    const std::string body = std::isinf(v) ? std::string("Inf") : magnitudeText(std::fabs(v));
    if (negative) return "-" + body;
    return blankForPositive ? " " + body : body;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string numberText(double v) { return signedText(v, true); }
std::string plainNumberText(double v) { return signedText(v, false); }

NumberPrefix numberPrefix(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t mantissaDigits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i])) ++i, ++mantissaDigits;
    }
    // Text such as "." or "+" has no mantissa digit and gives a prefix with length 0 and value 0.
    if (mantissaDigits == 0) return {};
    std::size_t end = i;
    // The exponent is consumed only if a digit follows, so "12E" reads as 12. "1.5D3" becomes
    // "1.5E3", which is 1500.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        const std::size_t expStart = j;
        while (j < text.size() && isDigit(text[j])) ++j;
        if (j > expStart) end = j;
    }
    std::string number(text.substr(start, end - start));
    for (char& c : number)
        if (c == 'd' || c == 'D') c = 'E';
    errno = 0;
    const double value = std::strtod(number.c_str(), nullptr);
    // An overflow from strtod is infinite and is rejected here, so out-of-range text reads as not
    // found.
    if (!std::isfinite(value)) return {};
    return {value, end};
}

double readNumber(std::string_view text) { return numberPrefix(text).value; }

std::optional<double> readWholeNumber(std::string_view text) {
    const NumberPrefix p = numberPrefix(text);
    if (!p.found()) return std::nullopt;
    // Anything other than blanks after the number rejects the text: "12 " passes, "12abc" does
    // not.
    for (std::size_t i = p.length; i < text.size(); ++i)
        if (!isBlank(text[i])) return std::nullopt;
    return p.value;
}

double roundHalfEven(double v) { return std::nearbyint(v); }  // default rounding mode: to nearest, ties to even

std::optional<std::int16_t> toInt16(double v) {
    if (!std::isfinite(v)) return std::nullopt;
    const double r = roundHalfEven(v);
    // The range test applies after rounding: 32767.4 gives 32767, while 32767.5 rounds to the even
    // 32768 and is rejected.
    if (r < std::numeric_limits<std::int16_t>::min() || r > std::numeric_limits<std::int16_t>::max()) return std::nullopt;
    return static_cast<std::int16_t>(r);
}

std::optional<std::int16_t> frameNumberFromText(std::string_view text) { return toInt16(readNumber(text)); }

double roundTo(double v, int decimals) {
    // From 2^52 on every double is a whole number, and v * 10^k could overflow.
    if (decimals >= 0 && std::fabs(v) >= 0x1p52) return v;
    const double scale = std::pow(10.0, decimals);
    // Halves go toward larger values, so roundTo(-2.5, 0) is floor(-2.0) = -2.
    return std::floor(v * scale + 0.5) / scale;
}

double wholePart(double v) { return std::floor(v); }

std::string formatFixed(double v, int minIntegerDigits, int decimals) {
    // Non-finite values bypass the grid and come out as "NaN", "Inf" or "-Inf".
    if (!std::isfinite(v)) return plainNumberText(v);
    const Decimal d = decimal15(std::fabs(v));
    // Place the digits on a fixed grid: integer part and `decimals` fraction digits,
    // plus one guard digit that decides the rounding.
    std::string intPart, fracPart;
    if (d.digits == "0") {
        intPart = "0";
    } else if (d.exponent >= 0) {
        const auto n = static_cast<std::size_t>(d.exponent + 1);
        std::string all = d.digits + std::string(n > d.digits.size() ? n - d.digits.size() : 0, '0');
        intPart = all.substr(0, n);
        fracPart = all.substr(n);
    } else {
        intPart = "0";
        fracPart = std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + d.digits;
    }
    const auto k = static_cast<std::size_t>(decimals);
    // The first dropped digit decides the rounding. For 0.125 with 2 decimals: digits "125", e =
    // -1, so the integer part is "0", the fraction "125", fraction[2] is '5', and "012" becomes
    // "013", giving "0.13".
    const bool roundUp = fracPart.size() > k && fracPart[k] >= '5';
    fracPart.resize(k, '0');
    std::string number = intPart + fracPart;  // all digits, the point implied
    if (roundUp) {
        int pos = static_cast<int>(number.size()) - 1;
        while (pos >= 0 && number[static_cast<std::size_t>(pos)] == '9') number[static_cast<std::size_t>(pos--)] = '0';
        if (pos < 0) number.insert(number.begin(), '1');
        else ++number[static_cast<std::size_t>(pos)];
    }
    std::string integer = number.substr(0, number.size() - k);
    std::string fraction = number.substr(number.size() - k);
    // Leading zeros are stripped first, then padded back to minIntegerDigits; format000_0(5) gives
    // "005.0".
    integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
    if (integer.size() < static_cast<std::size_t>(minIntegerDigits))
        integer.insert(0, static_cast<std::size_t>(minIntegerDigits) - integer.size(), '0');
    // A negative value that rounds to all zeros loses its sign: -0.004 with 2 decimals gives
    // "0.00".
    const bool allZero = (integer + fraction).find_first_not_of('0') == std::string::npos;
    std::string out = (v < 0 && !allZero) ? "-" : "";
    out += integer;
    if (k > 0) out += "." + fraction;
    return out;
}

}  // namespace wl
