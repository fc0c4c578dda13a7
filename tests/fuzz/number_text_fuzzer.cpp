// Number text: any text read the way boxes and files are read, and any double
// written the way files are written. Every number written must read back to
// itself at 15 significant digits and write the same text again.
#include "core/number_text.h"
#include "fuzz_target.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace wl::fuzz {
namespace {

// The 15-digit text of v differs from v by at most half a unit of the 15th digit.
bool closeTo15Digits(double read, double v) {
    return std::fabs(read - v) <= 1e-14 * std::fabs(v) + 2 * std::numeric_limits<double>::denorm_min();
}

void checkWritesBack(double v) {
    for (const std::string& written : {numberText(v), plainNumberText(v)}) {
        const auto read = readWholeNumber(written);
        FUZZ_CHECK(read.has_value(), "value " << v << " written as '" << written << "' does not read back");
        FUZZ_CHECK(std::isfinite(*read), "'" << written << "'");
        FUZZ_CHECK(closeTo15Digits(*read, v), "value " << v << " written '" << written << "' reads " << *read);
        FUZZ_CHECK(numberText(*read) == numberText(v),
                   "value " << v << ": '" << numberText(v) << "' then '" << numberText(*read) << "'");
    }
    FUZZ_CHECK((numberText(v)[0] == '-') == (v < 0), "sign of " << v << ": '" << numberText(v) << "'");

    const struct {
        std::string text;
        double tolerance;
    } fixed[] = {{format0_00(v), 0.005}, {format000_0(v), 0.05}};
    for (const auto& f : fixed) {
        const auto read = readWholeNumber(f.text);
        FUZZ_CHECK(read.has_value() && std::isfinite(*read), "value " << v << " as '" << f.text << "'");
        FUZZ_CHECK(std::fabs(*read - v) <= f.tolerance * (1 + 1e-9) + 1e-14 * std::fabs(v),
                   "value " << v << " as '" << f.text << "' reads " << *read);
    }
    for (int decimals : {0, 1, 2, 3}) {
        const double r = roundTo(v, decimals);
        const double half = 0.5 * std::pow(10.0, -decimals);
        FUZZ_CHECK(std::isfinite(r) && std::fabs(r - v) <= half * (1 + 1e-9) + 1e-15 * std::fabs(v),
                   "roundTo(" << v << ", " << decimals << ") = " << r);
    }
}

}  // namespace

void fuzzOne(std::string_view input) {
    // The text as boxes and files read it.
    const NumberPrefix p = numberPrefix(input);
    FUZZ_CHECK(p.length <= input.size(), "prefix of " << p.length << " characters in " << input.size());
    FUZZ_CHECK(std::isfinite(p.value), "read " << p.value);
    FUZZ_CHECK(readNumber(input) == p.value, "");
    if (const auto whole = readWholeNumber(input)) FUZZ_CHECK(*whole == p.value, "");
    FUZZ_CHECK(frameNumberFromText(input) == toInt16(p.value), "");
    checkWritesBack(p.value);

    // The first 8 bytes as a double: any value a calculation can give.
    if (input.size() >= sizeof(double)) {
        double v;
        std::memcpy(&v, input.data(), sizeof v);
        if (std::isfinite(v)) checkWritesBack(v);
        else FUZZ_CHECK(!readWholeNumber(numberText(v)).has_value(), "non-finite " << v << " reads as a number");
    }
}

std::vector<Seed> seeds() {
    std::vector<Seed> s;
    const char* texts[] = {" .5", "-.05", " 27", "0", "1E-05", "-1.5D-05", " 1.79769313486231E+308", "1e999",
                           "  -259 ", "345.5", "0.125", "12abc", "auto", "+3", "4.94065645841247E-324", "32767.5"};
    int i = 0;
    for (const char* t : texts) s.push_back({"text-" + std::to_string(i++), t});
    const double values[] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                             999999999999999.9, 0.1 + 0.2, -0.0, 1e15, 0x1p53};
    i = 0;
    for (double v : values) {
        std::string bytes(sizeof v, '\0');
        std::memcpy(bytes.data(), &v, sizeof v);
        s.push_back({"double-" + std::to_string(i++), bytes});
    }
    return s;
}

}  // namespace wl::fuzz
