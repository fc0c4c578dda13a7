/*
 * Tests the number text rules used by the files and input boxes. numberText writes a blank or
 * minus sign, drops the zero before the point, keeps 15 significant digits and switches to E
 * notation below 0.0001 and from 1E+15. readNumber takes the longest numeric prefix,
 * readWholeNumber demands all of the text, and frameNumberFromText rounds to a 16-bit frame, while
 * roundTo, wholePart, format0_00 and format000_0 cover rounding and fixed layouts. Text written
 * and then read again must come back unchanged.
 */
#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace wl {
namespace {

struct TextCase {
    double value;
    const char* text;
};

TEST(NumberText, WritesEveryFormTheFilesAndBoxesUse) {
    // The exponent keeps at least two digits (E-05, E+15) and grows to three when needed. The
    // cut-offs apply after rounding to 15 digits, so 99999999999999.99 stays positional as
    // 100000000000000 while 999999999999999.9 becomes 1E+15.
    const TextCase cases[] = {
        {0.5, " .5"},
        {-0.05, "-.05"},
        {27, " 27"},
        {0, " 0"},
        {-0.0, " 0"},
        {-259, "-259"},
        {7200, " 7200"},
        {4530, " 4530"},
        {345, " 345"},
        {31.899, " 31.899"},
        {275.1, " 275.1"},
        {0.12, " .12"},
        {0.1 + 0.2, " .3"},                      // 15 significant digits, not 17
        {1.0 / 3.0, " .333333333333333"},
        {2.0 / 3.0, " .666666666666667"},
        {-2.0 / 3.0, "-.666666666666667"},
        {2.4 + (0.1 - 2.4) * 1 / 6, " 2.01666666666667"},
        {123456789012345.0, " 123456789012345"},  // 15 digits stay positional
        {99999999999999.99, " 100000000000000"},
        {0.0001, " .0001"},                       // smallest positional magnitude
        {0.00012345, " .00012345"},
        {0.00001, " 1E-05"},                      // below 0.0001: E notation
        {-0.00001, "-1E-05"},
        {1.5e-5, " 1.5E-05"},
        {1e15, " 1E+15"},                         // from 1E+15 up: E notation
        {999999999999999.9, " 1E+15"},            // rounding to 15 digits crosses the threshold
        {1234567890123456.0, " 1.23456789012346E+15"},
        {-2.5e20, "-2.5E+20"},
        {1e100, " 1E+100"},
        {1e-100, " 1E-100"},
        {std::numeric_limits<double>::denorm_min(), " 4.94065645841247E-324"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << "value " << c.value;
}

TEST(NumberText, PlainTextHasNoLeadingBlank) {
    EXPECT_EQ(plainNumberText(27), "27");
    EXPECT_EQ(plainNumberText(0.5), ".5");
    EXPECT_EQ(plainNumberText(-0.05), "-.05");
    // Negative zero is written as 0 without a sign.
    EXPECT_EQ(plainNumberText(-0.0), "0");
    EXPECT_EQ(plainNumberText(1024), "1024");
    EXPECT_EQ(plainNumberText(1e-5), "1E-05");
}

TEST(NumberText, NonFiniteValuesAreVisibleNotSilent) {
    // Non-finite values take the sign column like any other number.
    EXPECT_EQ(numberText(std::numeric_limits<double>::quiet_NaN()), " NaN");
    EXPECT_EQ(numberText(std::numeric_limits<double>::infinity()), " Inf");
    EXPECT_EQ(numberText(-std::numeric_limits<double>::infinity()), "-Inf");
}

TEST(NumberText, EveryWrittenFormReadsBackToTheSameText) {
    for (double v : {0.5, -0.05, 27.0, 1e-5, -1.5e-7, 1e15, 2.0 / 3.0, -259.0, 1.23456789012345e-3}) {
        const std::string t = numberText(v);
        // Writing, reading and writing again gives the same text, so repeated saves do not drift.
        EXPECT_EQ(numberText(readNumber(t)), t);
    }
}

TEST(NumberText, NumbersAtTheTopOfTheRangeAreWrittenSoThatTheyReadBack) {
    // The largest double, 1.7976931348623157E+308, rounded to 15 digits would be
    // 1.79769313486232E+308: past the largest double, so it could never be read
    // again. The few values that round there are written with the last digit cut.
    constexpr double top = std::numeric_limits<double>::max();
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {top, " 1.79769313486231E+308"},
        {-top, "-1.79769313486231E+308"},
        {std::nextafter(top, 0.0), " 1.79769313486231E+308"},
        {1.79769313486231e308, " 1.79769313486231E+308"},
        {1.7976931348623e308, " 1.7976931348623E+308"},
        {9.99999999999999999e307, " 1E+308"},
    };
    for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;

    // Values near the top of the range, plus 4.5E+15 and -2^60, must read back finite and within
    // 1E-14 relative, and format0_00 must also give text that reads back for them.
    for (double v : {top, -top, std::nextafter(top, 0.0), 1e308, -9.87654321e307, 4.5e15, -0x1p60}) {
        const std::string written = numberText(v);
        const auto read = readWholeNumber(written);
        ASSERT_TRUE(read.has_value()) << written;
        EXPECT_TRUE(std::isfinite(*read)) << written;
        EXPECT_LE(std::fabs(*read - v), 1e-14 * std::fabs(v)) << written;
        EXPECT_EQ(numberText(*read), written) << "a second save writes the same text";

        const auto fixed = readWholeNumber(format0_00(v));
        ASSERT_TRUE(fixed.has_value()) << format0_00(v).substr(0, 30);
        EXPECT_LE(std::fabs(*fixed - v), 1e-14 * std::fabs(v));
        EXPECT_EQ(roundTo(v, 2), v) << "every double this large is a whole number already";
        EXPECT_EQ(roundTo(v, 3), v);
    }
}

struct ReadCase {
    const char* text;
    double value;
};

TEST(ReadNumber, TakesTheLongestNumericPrefix) {
    // Leading blanks and tabs are skipped, and reading stops at the first character that cannot
    // extend the number: "1e" and "1e+" give 1, "1D3" takes D as an exponent, and "3,5" stops at
    // the comma. Text with no digits, or an overflowing exponent such as "1e999", gives 0.
    const ReadCase cases[] = {
        {"", 0},           {"auto", 0},        {"input", 0},     {"jump x", 0},   {" 12abc", 12},
        {"12 34", 12},     {" -.5", -0.5},     {".5", 0.5},      {"-.05", -0.05}, {"+3", 3},
        {"-", 0},          {".", 0},           {"-.", 0},        {"1E-05", 1e-5}, {" 1E+15", 1e15},
        {"1e", 1},         {"1e+", 1},         {"2.5e3x", 2500}, {"1D3", 1000},   {"1.5.3", 1.5},
        {"\t7", 7},        {"   -259 ", -259},  {"0.05", 0.05},   {"1e999", 0},    {"-1e999", 0},
        {"007", 7},        {"3,5", 3},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(readNumber(c.text), c.value) << "text '" << c.text << "'";
}

TEST(ReadNumber, StrictReadingWantsTheWholeText) {
    // Blanks around the number are allowed; anything else left over makes the result empty.
    EXPECT_EQ(readWholeNumber(" 320 "), 320.0);
    EXPECT_EQ(readWholeNumber("-.5"), -0.5);
    EXPECT_EQ(readWholeNumber("1E+03"), 1000.0);
    EXPECT_FALSE(readWholeNumber("320px").has_value());
    EXPECT_FALSE(readWholeNumber("").has_value());
    EXPECT_FALSE(readWholeNumber("   ").has_value());
    EXPECT_FALSE(readWholeNumber("abc").has_value());
}

TEST(ReadNumber, FrameNumbersRoundHalvesToEvenAndStayIn16Bits) {
    struct {
        const char* text;
        std::optional<std::int16_t> frame;
    } cases[] = {
        {" 1034", 1034}, {"345.5", 346}, {"344.5", 344}, {"2.5", 2},        {"3.5", 4},
        {"-1.5", -2},    {"", 0},        {"auto", 0},    {"32767", 32767},  {"32767.5", std::nullopt},
        {"-32768", -32768}, {"40000", std::nullopt},     {"-40000", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(frameNumberFromText(c.text), c.frame) << "text '" << c.text << "'";
}

TEST(Rounding, DisplayRoundingTakesHalvesTowardLargerValues) {
    // Deviations as the measurement screen shows them: course x - 1.25 to 2 decimals.
    struct {
        double courseX;
        const char* shown;
    } cases[] = {{1.3649, " .11"}, {1.37, " .12"}, {1.2, "-.05"}, {1.25, " 0"}, {1.2449, "-.01"}};
    // 1.3649 - 1.25 = 0.1149 shows as .11, and 1.2 - 1.25 = -0.05 keeps its sign.
    for (const auto& c : cases) EXPECT_EQ(numberText(roundTo(c.courseX - 1.25, 2)), c.shown) << c.courseX;

    EXPECT_EQ(numberText(roundTo(-0.0051, 2)), "-.01");
    // A half goes toward the larger value, so -0.005 becomes 0 and -2.5 becomes -2, while -0.0051
    // goes to -.01.
    EXPECT_EQ(numberText(roundTo(-0.005, 2)), " 0");
    EXPECT_EQ(numberText(roundTo(0.0512, 2)), " .05");
    EXPECT_EQ(numberText(roundTo(273 + 2.1, 1)), " 275.1");
    EXPECT_EQ(numberText(roundTo(0.0123, 3)), " .012");
    EXPECT_EQ(numberText(roundTo(-2.5, 0)), "-2");
    // wholePart rounds down, so -0.5 gives -1.
    EXPECT_EQ(wholePart(12.7), 12);
    EXPECT_EQ(wholePart(-0.5), -1);
}

TEST(FixedPatterns, ZeroPointZeroZeroAndThreeDigitPositions) {
    const struct {
        double value;
        const char* twoDecimals;
    } two[] = {{0.05, "0.05"}, {-0.1, "-0.10"}, {-0.04, "-0.04"}, {0, "0.00"},    {-0.0, "0.00"},
               {0.125, "0.13"}, {-0.125, "-0.13"}, {-0.001, "0.00"}, {12.3456, "12.35"}, {9.999, "10.00"},
               {0.2, "0.20"},  {1e-20, "0.00"}};
    // format0_00 rounds halves away from zero (0.125 to 0.13, -0.125 to -0.13), drops the sign
    // when the result is zero (-0.001 to 0.00), and carries into the integer part (9.999 to
    // 10.00).
    for (const auto& c : two) EXPECT_EQ(format0_00(c.value), c.twoDecimals) << c.value;

    const struct {
        double value;
        const char* position;
    } three[] = {{27.34, "027.3"}, {0, "000.0"},    {258, "258.0"},  {31, "031.0"},
                 {1234.56, "1234.6"}, {0.05, "000.1"}, {99.96, "100.0"}, {31 * 259.0 / 259.0, "031.0"}};
    // format000_0 pads the integer part to three digits and widens past three (1234.56 to 1234.6);
    // 99.96 rounds up to 100.0, and 0.05 to 000.1.
    for (const auto& c : three) EXPECT_EQ(format000_0(c.value), c.position) << c.value;
}

}  // namespace
}  // namespace wl
