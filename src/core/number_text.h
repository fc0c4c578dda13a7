#pragma once
// Number text: how every number of the system is written into text boxes,
// command strings, reports and files, and how numbers are read back from text.
//
//   numberText(0.5)    == " .5"      leading blank when not negative
//   numberText(-0.05)  == "-.05"     no 0 before the point below 1
//   numberText(27)     == " 27"      no point for whole numbers
//   numberText(-0.0)   == " 0"       negative zero is zero
//   numberText(1e-05)  == " 1E-05"   E notation, signed exponent of 2+ digits
//
// Digits: the value rounded to 15 significant digits, trailing zeros removed
// (so 0.1 + 0.2 prints " .3"). Layout by the decimal exponent e of that rounded
// value (v = d.ddd × 10^e):
//   e <= -5  (|v| < 0.0001)   E notation   " 1.5E-05"
//   -4 <= e <= 14              positional   " .0001", " 123456789012345"
//   e >= 15  (|v| >= 1E+15)   E notation   " 1E+15"
// The largest doubles, whose 15-digit rounding would pass the largest double
// (1.79769313486232E+308), are written 1.79769313486231E+308, so that every
// finite number written reads back.
// Non-finite values never come from operator input (reading maps them to 0);
// should one reach the printer it is written " NaN", " Inf" or "-Inf".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wl {

std::string numberText(double v);       // with the leading blank for v >= 0
std::string plainNumberText(double v);  // the same without that blank

// The longest numeric prefix of a text after leading blanks (spaces and tabs):
// [+|-] digits [. digits] [E|D [+|-] digits], at least one mantissa digit.
struct NumberPrefix {
    double value = 0.0;
    std::size_t length = 0;  // characters consumed, blanks included; 0 when none
    bool found() const { return length > 0; }
};
NumberPrefix numberPrefix(std::string_view text);

// Reads a number the lenient way: empty or non-numeric text ("auto") reads 0,
// "12abc" reads 12, " -.5" reads -0.5. A prefix beyond the range of a double
// reads 0 as well, so no infinity ever enters a calculation.
double readNumber(std::string_view text);

// Reads a number the strict way: the whole text, blanks around it allowed,
// must be one number. Used where a settings box must hold a number.
std::optional<double> readWholeNumber(std::string_view text);

// Rounds to a whole number, halves to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double roundHalfEven(double v);

// A 16-bit frame number: the value rounded halves to even; nullopt when the
// result lies outside -32768..32767 or the value is not finite.
std::optional<std::int16_t> toInt16(double v);
// The same for a text, read by readNumber first ("345.5" -> 346, "" -> 0).
std::optional<std::int16_t> frameNumberFromText(std::string_view text);

// floor(v * 10^k + 0.5) / 10^k: halves toward larger values, also below zero.
// A value from 2^52 on is whole already and comes back as it is.
double roundTo(double v, int decimals);
// floor(v), the whole part used by reports.
double wholePart(double v);

// Fixed patterns. The value is rounded half away from zero at its 15-digit
// decimal form, so 0.125 gives "0.13" the way a person would round it.
// A negative value that rounds to zero is written without its sign.
std::string formatFixed(double v, int minIntegerDigits, int decimals);
inline std::string format0_00(double v) { return formatFixed(v, 1, 2); }    // "0.00"
inline std::string format000_0(double v) { return formatFixed(v, 3, 1); }   // "000.0"

}  // namespace wl
