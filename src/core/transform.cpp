/*
 * Solves the eight coefficients of the projective map that takes four image marks to four surveyed
 * course points, and applies that map in both directions. Before solving, each layout is checked
 * for coincident points and, with exact integer arithmetic on the coordinates' decimal forms, for
 * any three points on one line; a fault returns with the buoy indices involved. The solver builds
 * an 8 by 9 augmented system and runs Gauss-Jordan elimination. SolveTransform reads the marks
 * from a PassState and stores coefficients there only on success; the mapping functions return
 * none where a denominator is zero or a result is not finite.
 */
#include "core/transform.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wl {
namespace {

// --- Exact layout test --------------------------------------------------------
//
// A position is taken as the decimal number it is shown and saved as: the
// shortest decimal that reads back to the same double. Marks placed by clicks
// and nudges are whole twips; marks read from a setup file are the file's
// decimals (up to 15 significant digits, which read back exactly). All eight
// coordinates of one layout are scaled by the same power of ten to integers,
// and the collinearity test
//
//     (bx - ax)·(cy - ay) == (by - ay)·(cx - ax)
//
// is evaluated in integers of unbounded size, so it has no rounding at all,
// whatever the magnitudes.

// A signed integer of any size, with just the operations the test needs.
class ExactInteger {
public:
    ExactInteger() = default;

    // digits × 10^zeros, digits being a string of decimal digits.
    static ExactInteger fromDecimal(bool negative, std::string_view digits, int zeros) {
        // Horner's rule, one multiplyAdd per digit and then one times ten per zero: digits "125"
        // with zeros 2 give 12500.
        ExactInteger r;
        for (char d : digits) r.multiplyAdd(10, static_cast<std::uint32_t>(d - '0'));
        for (int i = 0; i < zeros; ++i) r.multiplyAdd(10, 0);
        // Zero is kept non-negative so that a negative zero and zero compare equal under the
        // defaulted ==.
        r.negative_ = negative && !r.isZero();
        return r;
    }

    friend ExactInteger operator-(const ExactInteger& a, const ExactInteger& b) {
        ExactInteger minusB = b;
        // Negating zero leaves it non-negative, for the same reason.
        minusB.negative_ = !b.negative_ && !b.isZero();
        return sum(a, minusB);
    }

    friend ExactInteger operator*(const ExactInteger& a, const ExactInteger& b) {
        ExactInteger r;
        if (a.isZero() || b.isZero()) return r;
        r.limbs_.assign(a.limbs_.size() + b.limbs_.size(), 0);
        for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
                // Schoolbook multiplication: a 32 by 32 bit product plus a limb plus a carry is at
                // most (2^32 - 1)^2 + 2(2^32 - 1) = 2^64 - 1, so it fits in 64 bits.
                const std::uint64_t t = std::uint64_t{a.limbs_[i]} * b.limbs_[j] + r.limbs_[i + j] + carry;
                r.limbs_[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            // Row i wrote only limbs i to i + size(b) - 1 and earlier rows stop below i + size(b),
            // so this limb is still 0 and plain assignment suffices.
            r.limbs_[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
        }
        // n and m limbs need at most n + m; trim drops the top limb when it is unused.
        r.trim();
        r.negative_ = a.negative_ != b.negative_;
        return r;
    }

    // Member-wise equality is exact only because both members stay canonical: no leading zero
    // limbs, zero never negative.
    bool operator==(const ExactInteger&) const = default;

private:
    bool isZero() const { return limbs_.empty(); }

    void multiplyAdd(std::uint32_t factor, std::uint32_t addend) {
        std::uint64_t carry = addend;
        for (auto& limb : limbs_) {
            const std::uint64_t t = std::uint64_t{limb} * factor + carry;
            limb = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        // The value grows by one limb when it overflows the top limb.
        if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    }

    void trim() {
        while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
    }

    // -1, 0, 1 as |a| <, ==, > |b|.
    static int compareMagnitude(const ExactInteger& a, const ExactInteger& b) {
        // With canonical limbs, more limbs means a larger magnitude; equal lengths are compared
        // from the most significant limb down.
        if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
        for (std::size_t i = a.limbs_.size(); i-- > 0;)
            if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
        return 0;
    }

    static ExactInteger sum(const ExactInteger& a, const ExactInteger& b) {
        ExactInteger r;
        // Same signs add magnitudes and keep the sign; different signs subtract the smaller
        // magnitude from the larger and take the larger's sign, and equal magnitudes give zero.
        if (a.negative_ == b.negative_) {
            const std::size_t n = std::max(a.limbs_.size(), b.limbs_.size());
            std::uint64_t carry = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t t = carry + (i < a.limbs_.size() ? a.limbs_[i] : 0u) +
                                        (i < b.limbs_.size() ? b.limbs_[i] : 0u);
                r.limbs_.push_back(static_cast<std::uint32_t>(t));
                carry = t >> 32;
            }
            if (carry != 0) r.limbs_.push_back(static_cast<std::uint32_t>(carry));
            r.negative_ = a.negative_;
            r.trim();
            return r;
        }
        const int order = compareMagnitude(a, b);
        if (order == 0) return r;
        const ExactInteger& big = order > 0 ? a : b;
        const ExactInteger& small = order > 0 ? b : a;
        std::int64_t borrow = 0;
        for (std::size_t i = 0; i < big.limbs_.size(); ++i) {
            std::int64_t t = std::int64_t{big.limbs_[i]} - borrow - (i < small.limbs_.size() ? small.limbs_[i] : 0);
            borrow = t < 0 ? 1 : 0;
            // A negative limb difference gets 2^32 added and borrows 1 from the next limb.
            if (t < 0) t += std::int64_t{1} << 32;
            r.limbs_.push_back(static_cast<std::uint32_t>(t));
        }
        r.trim();
        r.negative_ = big.negative_;
        return r;
    }

    bool negative_ = false;
    std::vector<std::uint32_t> limbs_;  // base 2^32, least significant first, no leading zero limbs
};

// v = ±digits × 10^exponent, digits without leading or trailing zeros ("0" for zero).
struct DecimalValue {
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

// to_chars without a precision gives the shortest digits that read back to v. For -125.0 the text
// "-1.25e+02" gives digits "125", exp10 2 and exponent 2 - 3 + 1 = 0.
DecimalValue shortestDecimal(double v) {
    std::array<char, 64> buf{};
    const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific).ptr;
    const std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));  // "-1.25e+02"
    DecimalValue d;
    std::size_t i = 0;
    if (text[i] == '-') d.negative = true, ++i;
    const std::size_t e = text.find('e');
    for (; i < e; ++i)
        if (text[i] != '.') d.digits += text[i];
    int exp10 = 0;
    // from_chars rejects a leading '+', so it is skipped; a '-' is parsed with the exponent.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exp10);
    d.exponent = exp10 - static_cast<int>(d.digits.size()) + 1;
    return d;
}

using Layout = std::array<PlanePoint, 4>;  // by gate buoy index 1..4, stored from 0

struct ExactPoint {
    ExactInteger x, y;
};

std::array<ExactPoint, 4> exactLayout(const Layout& layout) {
    std::array<DecimalValue, 8> d;
    for (std::size_t k = 0; k < 4; ++k) {
        d[2 * k] = shortestDecimal(layout[k].x);
        d[2 * k + 1] = shortestDecimal(layout[k].y);
    }
    // The smallest exponent of all eight becomes the common scale, so each coordinate gets a
    // non-negative count of zeros: 1.5 (15 x 10^-1) and 20 (2 x 10^1) become 15 and 200.
    int scale = d[0].exponent;
    for (const auto& v : d) scale = std::min(scale, v.exponent);
    std::array<ExactPoint, 4> exact;
    for (std::size_t k = 0; k < 4; ++k) {
        const auto& dx = d[2 * k];
        const auto& dy = d[2 * k + 1];
        exact[k].x = ExactInteger::fromDecimal(dx.negative, dx.digits, dx.exponent - scale);
        exact[k].y = ExactInteger::fromDecimal(dy.negative, dy.digits, dy.exponent - scale);
    }
    return exact;
}

enum class LayoutFault { None, Coincident, Collinear };

struct LayoutCheck {
    LayoutFault fault = LayoutFault::None;
    std::array<int, 3> buoys{};  // gate buoy indices 1..4 of the fault
};

LayoutCheck layoutFault(const Layout& layout) {
    // Coincidence is tested on the doubles themselves; the first pair found is reported, with 0 as
    // third index.
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = a + 1; b < 4; ++b)
            if (layout[a] == layout[b])
                return {LayoutFault::Coincident, {static_cast<int>(a) + 1, static_cast<int>(b) + 1, 0}};
    const auto p = exactLayout(layout);
    // All four ways to pick three of four points, in a fixed order, so the first collinear triple
    // is the one reported.
    constexpr std::array<std::array<std::size_t, 3>, 4> triples{{{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {1, 2, 3}}};
    for (const auto& t : triples) {
        const ExactPoint& a = p[t[0]];
        const ExactPoint& b = p[t[1]];
        const ExactPoint& c = p[t[2]];
        // The cross product of b - a and c - a is zero exactly when the three points lie on one
        // line.
        if ((b.x - a.x) * (c.y - a.y) == (b.y - a.y) * (c.x - a.x))
            return {LayoutFault::Collinear,
                    {static_cast<int>(t[0]) + 1, static_cast<int>(t[1]) + 1, static_cast<int>(t[2]) + 1}};
    }
    return {};
}

// --- The elimination ------------------------------------------------------------

// a(i, j) with i = 1..8 and j = 1..9; row and column 0 unused.
using AugmentedMatrix = std::array<std::array<double, 10>, 9>;

// Each correspondence in x = (c1 + c2 X + c3 Y) / (1 + c4 X + c5 Y), and y alike with c6, c7, c8,
// is multiplied out into two linear rows: row k for x, row k + 4 for y, right-hand side in column
// 9.
AugmentedMatrix gateSystem(const Layout& image, const Layout& course) {
    AugmentedMatrix a{};
    for (std::size_t k = 1; k <= 4; ++k) {
        const double X = image[k - 1].x, Y = image[k - 1].y;
        const double x = course[k - 1].x, y = course[k - 1].y;
        auto& rx = a[k];
        rx[1] = 1.0, rx[2] = X, rx[3] = Y, rx[4] = -X * x, rx[5] = -Y * x, rx[9] = x;
        auto& ry = a[k + 4];
        ry[4] = -X * y, ry[5] = -Y * y, ry[6] = 1.0, ry[7] = X, ry[8] = Y, ry[9] = y;
    }
    return a;
}

// Returns 0 when every column found a pivot, else the first column that did not.
int eliminate(AugmentedMatrix& a) {
    // Each pivot row is scaled to 1 and its column cleared from every other row, so column 9 ends
    // holding the solution. The pivot is the first non-zero entry at or below the diagonal, with
    // no comparison of sizes.
    for (std::size_t j = 1; j <= 8; ++j) {
        std::size_t i = j;
        while (i <= 8 && a[i][j] == 0.0) ++i;
        // No non-zero entry is left in this column, so the 1-based column is returned.
        if (i > 8) return static_cast<int>(j);
        std::swap(a[i], a[j]);
        const double f = 1.0 / a[j][j];
        for (std::size_t k = 1; k <= 9; ++k) a[j][k] = a[j][k] * f;
        for (std::size_t r = 1; r <= 8; ++r) {
            if (r == j) continue;
            const double g = -a[r][j];
            for (std::size_t k = 1; k <= 9; ++k) a[r][k] = a[r][k] + a[j][k] * g;
        }
    }
    return 0;
}

TransformSolution solve(const Layout& image, const Layout& course) {
    TransformSolution s;
    // The exact layout test needs decimal digits from to_chars, so non-finite input is rejected
    // first.
    for (std::size_t k = 0; k < 4; ++k)
        if (!std::isfinite(image[k].x) || !std::isfinite(image[k].y) || !std::isfinite(course[k].x) ||
            !std::isfinite(course[k].y)) {
            s.outcome = SolveOutcome::NotFinite;
            return s;
        }
    const LayoutCheck marks = layoutFault(image);
    s.buoys = marks.buoys;
    switch (marks.fault) {
        case LayoutFault::Coincident: s.outcome = SolveOutcome::CoincidentMarks; return s;
        case LayoutFault::Collinear: s.outcome = SolveOutcome::CollinearMarks; return s;
        case LayoutFault::None: break;
    }
    const LayoutCheck survey = layoutFault(course);
    // The survey check overwrites buoys, so on success it holds the default zeros.
    s.buoys = survey.buoys;
    switch (survey.fault) {
        case LayoutFault::Coincident: s.outcome = SolveOutcome::CoincidentSurvey; return s;
        case LayoutFault::Collinear: s.outcome = SolveOutcome::CollinearSurvey; return s;
        case LayoutFault::None: break;
    }
    AugmentedMatrix a = gateSystem(image, course);
    if (const int column = eliminate(a); column != 0) {
        s.outcome = SolveOutcome::NoPivot;
        // A zero pivot is reported as NoPivot together with its column.
        s.failedColumn = column;
        return s;
    }
    Coefficients c;
    for (int i = 1; i <= 8; ++i) {
        c[i] = a[static_cast<std::size_t>(i)][9];
        // A tiny non-zero pivot can still drive a value to infinity or NaN, so each coefficient is
        // checked.
        if (!std::isfinite(c[i])) {
            s.outcome = SolveOutcome::NotFinite;
            return s;
        }
    }
    s.outcome = SolveOutcome::Solved;
    s.coefficients = c;
    return s;
}

bool finite(PlanePoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

TransformSolution SolveTransform(PassState& state) {
    Layout image, course;
    for (int k = 1; k <= 4; ++k) {
        image[static_cast<std::size_t>(k - 1)] = {state.BuoyImageX[k], state.BuoyImageY[k]};
        course[static_cast<std::size_t>(k - 1)] = {state.BuoySurveyX[k], state.BuoySurveyY[k]};
    }
    TransformSolution s = solve(image, course);
    // When solving fails, the state keeps the coefficients it had.
    if (s.solved()) state.TransformCoefficients = s.coefficients;
    return s;
}

TransformSolution solveTransform(const std::array<PlanePoint, 4>& image, const std::array<PlanePoint, 4>& course) {
    return solve(image, course);
}

// The forward map's denominator; at image (0, 0) it is 1.
double imageDenominator(const Coefficients& c, PlanePoint image) { return 1 + c[4] * image.x + c[5] * image.y; }

// Third row of the adjugate of the matrix [[c2, c3, c1], [c7, c8, c6], [c4, c5, 1]], applied to
// (x, y, 1).
double courseDenominator(const Coefficients& c, PlanePoint course) {
    return (c[2] * c[8] - c[3] * c[7]) + course.x * (c[5] * c[7] - c[4] * c[8]) + course.y * (c[3] * c[4] - c[2] * c[5]);
}

std::optional<PlanePoint> imageToCourse(const Coefficients& c, PlanePoint image) {
    const double D = imageDenominator(c, image);
    // A zero denominator means this image point maps to no finite course point.
    if (D == 0.0) return std::nullopt;
    const PlanePoint course{(c[1] + c[2] * image.x + c[3] * image.y) / D, (c[6] + c[7] * image.x + c[8] * image.y) / D};
    if (!finite(course)) return std::nullopt;
    return course;
}

std::optional<PlanePoint> courseToImage(const Coefficients& c, PlanePoint course) {
    const double W = courseDenominator(c, course);
    if (W == 0.0) return std::nullopt;
    const double x = course.x, y = course.y;
    // The adjugate's first two rows applied to (x, y, 1) and divided by W; the inverse's overall
    // scale cancels in the division.
    const PlanePoint image{((c[3] * c[6] - c[1] * c[8]) + x * (c[8] - c[5] * c[6]) + y * (c[1] * c[5] - c[3])) / W,
                           ((c[1] * c[7] - c[2] * c[6]) + x * (c[4] * c[6] - c[7]) + y * (c[2] - c[1] * c[4])) / W};
    if (!finite(image)) return std::nullopt;
    return image;
}

double transformDeterminant(const Coefficients& c) {
    // Determinant of that 3 by 3 matrix, expanded along its first row.
    return c[2] * (c[8] - c[6] * c[5]) - c[3] * (c[7] - c[6] * c[4]) + c[1] * (c[7] * c[5] - c[8] * c[4]);
}

bool mapsThePlane(const Coefficients& c) {
    const double det = transformDeterminant(c);
    // A zero or non-finite determinant leaves the matrix without an inverse, so the map cannot be
    // reversed.
    return det != 0 && std::isfinite(det);
}

}  // namespace wl
