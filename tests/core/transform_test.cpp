#include "core/transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <random>
#include <vector>

namespace wl {

void PrintTo(SolveOutcome outcome, std::ostream* os) {
    static const char* const names[] = {"Solved",          "CoincidentMarks", "CollinearMarks", "CoincidentSurvey",
                                        "CollinearSurvey", "NoPivot",         "NotFinite"};
    *os << names[static_cast<int>(outcome)];
}

namespace {

// The active coefficients as a list, so that a failure prints them.
std::vector<double> active(const PassState& s) {
    std::vector<double> c;
    for (int i = 1; i <= 8; ++i) c.push_back(s.TransformCoefficients[i]);
    return c;
}

struct Buoy {
    double X, Y;  // twips
    double x, y;  // metres
};

// Gate buoys 1..4: upper right, lower right, upper left, lower left.
void placeBuoys(PassState& s, const std::array<Buoy, 4>& buoys) {
    for (int k = 1; k <= 4; ++k) {
        const Buoy& b = buoys[static_cast<std::size_t>(k - 1)];
        s.BuoyImageX[k] = b.X;
        s.BuoyImageY[k] = b.Y;
        s.BuoySurveyX[k] = b.x;
        s.BuoySurveyY[k] = b.y;
    }
}

// The worked example: default survey values, marks UR (7200, 3000), LR (9000, 9500),
// UL (6000, 3000), LL (3000, 9500).
const std::array<Buoy, 4> kTrapezoid{{
    {7200, 3000, 0, 0},
    {9000, 9500, 0, -259},
    {6000, 3000, 2.5, 0},
    {3000, 9500, 2.5, -259},
}};

const std::array<Buoy, 4> kRectangle{{
    {9000, 3000, 0, 0},
    {9000, 9000, 0, -259},
    {3000, 3000, 2.5, 0},
    {3000, 9000, 2.5, -259},
}};

PlanePoint toCourse(const PassState& s, double X, double Y) {
    const auto course = imageToCourse(s.TransformCoefficients, {X, Y});
    EXPECT_TRUE(course.has_value());
    return course.value_or(PlanePoint{});
}

PlanePoint toImage(const PassState& s, double x, double y) {
    const auto image = courseToImage(s.TransformCoefficients, {x, y});
    EXPECT_TRUE(image.has_value());
    return image.value_or(PlanePoint{});
}

TEST(SolveTransform, WorkedExampleMapsEveryMarkToItsSurveyPointAndBack) {
    PassState s;
    placeBuoys(s, kTrapezoid);
    const TransformSolution solution = SolveTransform(s);
    ASSERT_TRUE(solution.solved());
    EXPECT_EQ(s.TransformCoefficients, solution.coefficients);

    for (const Buoy& b : kTrapezoid) {
        const PlanePoint course = toCourse(s, b.X, b.Y);
        EXPECT_NEAR(course.x, b.x, 1e-9);
        EXPECT_NEAR(course.y, b.y, 1e-9);
        const PlanePoint image = toImage(s, b.x, b.y);
        EXPECT_NEAR(image.x, b.X, 1e-7);
        EXPECT_NEAR(image.y, b.Y, 1e-7);
    }
    const PlanePoint middle = toCourse(s, 6600, 6000);
    EXPECT_NEAR(middle.x, 1.0473, 5e-5);
    EXPECT_NEAR(middle.y, -210.0, 5e-5);
}

TEST(SolveTransform, EliminationGivesTheSameBitsAsWritten) {
    // The coefficients of the worked example as an independent implementation of
    // the same elimination (first non-zero pivot, f = 1/pivot, IEEE doubles, no
    // fused multiply-add) computes them, written in their shortest exact form.
    // c4 is a rounding leftover that a mathematically exact solve would make 0;
    // the files print it, so it must come out the same everywhere.
    PassState s;
    placeBuoys(s, kTrapezoid);
    ASSERT_TRUE(SolveTransform(s).solved());
    const double expected[] = {-15.681818181818208,     0.002462121212121215, -0.0006818181818181828,
                               1.8973538018496328e-19,  -0.0007272727272727282, -706.3636363636373,
                               0.0,                     0.23545454545454578};
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(s.TransformCoefficients[i], expected[i - 1]) << "c" << i;
}

TEST(SolveTransform, RectangleGivesAnAffineMap) {
    PassState s;
    placeBuoys(s, kRectangle);
    ASSERT_TRUE(SolveTransform(s).solved());
    EXPECT_EQ(s.TransformCoefficients[4], 0.0);
    EXPECT_EQ(s.TransformCoefficients[5], 0.0);
    const PlanePoint centre = toCourse(s, 6000, 6000);
    EXPECT_NEAR(centre.x, 1.25, 1e-12);
    EXPECT_NEAR(centre.y, -129.5, 1e-12);
    EXPECT_EQ(imageDenominator(s.TransformCoefficients, {6000, 6000}), 1.0);
}

struct SingularCase {
    const char* name;
    std::array<Buoy, 4> buoys;
    SolveOutcome outcome;
};

TEST(SolveTransform, DegenerateLayoutsHaveNoUniqueSolutionAndKeepTheActiveCoefficients) {
    const SingularCase cases[] = {
        {"upper left marked on upper right",
         {{{7200, 3000, 0, 0}, {9000, 9500, 0, -259}, {7200, 3000, 2.5, 0}, {3000, 9500, 2.5, -259}}},
         SolveOutcome::CoincidentMarks},
        {"all four marks at the origin (never placed)",
         {{{0, 0, 0, 0}, {0, 0, 0, -259}, {0, 0, 2.5, 0}, {0, 0, 2.5, -259}}},
         SolveOutcome::CoincidentMarks},
        {"four marks on one line",
         {{{1000, 1000, 0, 0}, {2000, 2000, 0, -259}, {3000, 3000, 2.5, 0}, {4000, 4000, 2.5, -259}}},
         SolveOutcome::CollinearMarks},
        {"three marks on one line, the fourth off it",
         {{{1000, 1000, 0, 0}, {2000, 2000, 0, -259}, {3000, 3000, 2.5, 0}, {4000, 4001, 2.5, -259}}},
         SolveOutcome::CollinearMarks},
        {"three marks on a vertical line",
         {{{7200, 3000, 0, 0}, {7200, 9500, 0, -259}, {6000, 3000, 2.5, 0}, {7200, 6000, 2.5, -259}}},
         SolveOutcome::CollinearMarks},
        // Collinear as decimals (B = 2A, C = 3A) although 3000.3 is not exactly
        // 3 × 1000.1 in binary; the elimination alone "solves" this one.
        {"three loaded fractional marks on one line",
         {{{1000.1, 2000.3, 0, 0}, {2000.2, 4000.6, 0, -259}, {3000.3, 6000.9, 2.5, 0}, {4000, 4001, 2.5, -259}}},
         SolveOutcome::CollinearMarks},
        {"marks spanning twenty orders of magnitude on one line",
         {{{1e-10, 1e-10, 0, 0}, {5e9, 5e9, 0, -259}, {6000, 3000, 2.5, 0}, {1.23456789012345e-7, 1.23456789012345e-7, 2.5, -259}}},
         SolveOutcome::CollinearMarks},
        {"two buoys surveyed at the same place",
         {{{7200, 3000, 0, 0}, {9000, 9500, 0, -259}, {6000, 3000, 0, 0}, {3000, 9500, 2.5, -259}}},
         SolveOutcome::CoincidentSurvey},
        {"survey fields all empty",
         {{{7200, 3000, 0, 0}, {9000, 9500, 0, 0}, {6000, 3000, 0, 0}, {3000, 9500, 0, 0}}},
         SolveOutcome::CoincidentSurvey},
        {"lower left surveyed on the right-hand line",
         {{{7200, 3000, 0, 0}, {9000, 9500, 0, -259}, {6000, 3000, 2.5, 0}, {3000, 9500, 0, -100}}},
         SolveOutcome::CollinearSurvey},
        {"survey positions collinear as decimals",
         {{{7200, 3000, 0.1, 0.3}, {9000, 9500, 0.2, 0.6}, {6000, 3000, 0.3, 0.9}, {3000, 9500, 2.5, -259}}},
         SolveOutcome::CollinearSurvey},
    };
    for (const auto& c : cases) {
        PassState s;
        for (int i = 1; i <= 8; ++i) s.TransformCoefficients[i] = 100 + i;
        const std::vector<double> before = active(s);
        placeBuoys(s, c.buoys);
        const TransformSolution solution = SolveTransform(s);
        EXPECT_EQ(solution.outcome, c.outcome) << c.name;
        EXPECT_FALSE(solution.solved()) << c.name;
        EXPECT_EQ(active(s), before) << c.name;
    }
}

TEST(SolveTransform, AColumnWithoutNonZeroPivotEndsTheElimination) {
    // No three of these marks are on a line, yet with marks 6e20 twips apart the
    // rounding of the elimination wipes out column 8 exactly.
    PassState s;
    placeBuoys(s, {{{0, 1, 0, 0}, {3, 3, 0, -259}, {-3e20, 0, 2.5, 0}, {3e20, 0, 2.5, -259}}});
    s.TransformCoefficients[1] = 42;
    const std::vector<double> before = active(s);
    const TransformSolution solution = SolveTransform(s);
    EXPECT_EQ(solution.outcome, SolveOutcome::NoPivot);
    EXPECT_EQ(solution.failedColumn, 8);
    EXPECT_EQ(active(s), before);
}

TEST(SolveTransform, NearlyDegenerateMarksAreSolved) {
    // Only exact degeneracy is refused; a mark one twip off the line is accepted.
    PassState s;
    placeBuoys(s, {{{1000, 1000, 0, 0}, {2000, 2001, 0, -259}, {3000, 3000, 2.5, 0}, {6000, 9500, 2.5, -259}}});
    EXPECT_TRUE(SolveTransform(s).solved());

    // The exact test tells a point 1e-21 off the line from one on it, at any scale.
    placeBuoys(s, {{{1e-10, 1e-10, 0, 0},
                    {5e9, 5e9, 0, -259},
                    {6000, 3000, 2.5, 0},
                    {1.23456789012345e-7, 1.23456789012346e-7, 2.5, -259}}});
    EXPECT_NE(SolveTransform(s).outcome, SolveOutcome::CollinearMarks);
}

TEST(Transform, NeverCalibratedMapsEveryImagePointToTheOrigin) {
    PassState s;
    EXPECT_EQ(toCourse(s, 4530, 2100), (PlanePoint{0, 0}));
    EXPECT_EQ(imageDenominator(s.TransformCoefficients, {4530, 2100}), 1.0);
    EXPECT_FALSE(courseToImage(s.TransformCoefficients, {1.25, -150}).has_value()) << "W = 0 for every course point";
    EXPECT_EQ(courseDenominator(s.TransformCoefficients, {1.25, -150}), 0.0);
}

TEST(Transform, PointsWithoutCounterpartAreReported) {
    // x = X / D, y = Y / D with D = 1 - Y/1000: the vanishing line is Y = 1000,
    // and W = 1 + y/1000, so course y = -1000 lies at infinity.
    PassState s;
    s.TransformCoefficients[2] = 1;
    s.TransformCoefficients[5] = -0.001;
    s.TransformCoefficients[8] = 1;
    EXPECT_FALSE(imageToCourse(s.TransformCoefficients, {500, 1000}).has_value());
    EXPECT_EQ(imageDenominator(s.TransformCoefficients, {500, 1000}), 0.0);

    EXPECT_FALSE(courseToImage(s.TransformCoefficients, {3, -1000}).has_value());
    EXPECT_EQ(courseDenominator(s.TransformCoefficients, {3, -1000}), 0.0);

    EXPECT_FALSE(imageToCourse(s.TransformCoefficients, {1e300, std::nextafter(1000.0, 0.0)}).has_value())
        << "a denominator so small that the result overflows counts as none";
}

TEST(Transform, RoundTripHoldsForRandomWellConditionedQuadrilaterals) {
    std::mt19937_64 rng(20260307);
    std::uniform_real_distribution<double> jitter(-900, 900);
    std::uniform_real_distribution<double> unit(0, 1);
    int checked = 0;
    for (int n = 0; n < 300; ++n) {
        // A far gate narrower than the near one, each corner moved by up to 60 pixels.
        PassState s;
        placeBuoys(s, {{{7200 + jitter(rng), 3000 + jitter(rng), 0, 0},
                        {10500 + jitter(rng), 10500 + jitter(rng), 0, -259},
                        {5400 + jitter(rng), 3000 + jitter(rng), 2.5, 0},
                        {1500 + jitter(rng), 10500 + jitter(rng), 2.5, -259}}});
        ASSERT_TRUE(SolveTransform(s).solved()) << "quadrilateral " << n;
        for (int k = 1; k <= 4; ++k) {
            const PlanePoint course = toCourse(s, s.BuoyImageX[k], s.BuoyImageY[k]);
            EXPECT_NEAR(course.x, s.BuoySurveyX[k], 1e-9);
            EXPECT_NEAR(course.y, s.BuoySurveyY[k], 1e-9);
        }
        for (int m = 0; m < 5; ++m) {
            const PlanePoint p{1500 + 9000 * unit(rng), 3000 + 7500 * unit(rng)};
            const PlanePoint course = toCourse(s, p.x, p.y);
            const PlanePoint back = toImage(s, course.x, course.y);
            EXPECT_LE(std::fabs(back.x - p.x), 1e-9 * std::fabs(p.x)) << "quadrilateral " << n;
            EXPECT_LE(std::fabs(back.y - p.y), 1e-9 * std::fabs(p.y)) << "quadrilateral " << n;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 1500);
}

}  // namespace
}  // namespace wl
