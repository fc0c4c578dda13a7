// Two officials' measurements compared, against a case worked out by hand:
// the differences, their statistics, the uncertainty of a difference, the
// per-buoy figures and the verdicts.
#include "core/comparison.h"

#include "calibration_values.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wl {
namespace {

// A 6000 x 6000 twip square on the default survey: x = (9000 - X) · 2.5 / 6000,
// y = -(Y - 3000) · 259 / 6000.
CalibrationValues square() { return test::calibration({{{9000, 3000}, {9000, 9000}, {3000, 3000}, {3000, 9000}}}); }

// A sample at `distance` metres (coming toward the camera) where the line
// gives `deviation`.
OfficialPoint sample(int n, double distance, double deviation) {
    OfficialPoint p;
    p.number = n;
    p.index = n;
    p.frame = 100 + 10 * n;
    p.distance = distance;
    p.deviation = deviation;
    p.courseY = -distance;
    p.image = {9000 - (deviation + 1.25) * 2400, 3000 + distance * 6000 / 259};
    return p;
}

ComparisonInput twoOfficials(const std::vector<double>& distances, const std::vector<double>& first,
                             const std::vector<double>& second) {
    ComparisonInput in;
    in.calibration = square();
    for (std::size_t i = 0; i < distances.size(); ++i) {
        in.first.push_back(sample(static_cast<int>(i) + 1, distances[i], first[i]));
        in.second.push_back(sample(static_cast<int>(i) + 1, distances[i], second[i]));
    }
    return in;
}

// Two samples at buoy 1, two at buoy 2; differences 0, +2, -1, +3 cm.
//   mean 1 cm; SD √((1 + 1 + 4 + 4) / 3) = 1.8257 cm; limits 1 ± 3.5785 cm
//   U of a difference: the line's step is 15 twips = 2.5/6000 · 15 m, so
//   u_p = 0.0036084 m each; u_r = 0.01/√12 = 0.0028868 m each;
//   2 · √(2 · (0.0036084² + 0.0028868²)) = 0.013070 m, rounded up to 1.4 cm.
//   Points 2 (2 cm) and 4 (3 cm) exceed it; 0 and 1 cm do not.
//   Buoy 1: means 6 and 7 cm. Buoy 2 (coming toward: D = -mean): 3 and 2 cm.
TEST(Comparison, WorkedExample) {
    const ComparisonInput in = twoOfficials({26, 28, 67, 69}, {0.05, 0.07, -0.04, -0.02}, {0.05, 0.09, -0.05, 0.01});
    const Comparison c = compareMeasurements(in);

    ASSERT_EQ(c.points.size(), 4u);
    const double expected[4] = {0, 0.02, -0.01, 0.03};
    const bool beyond[4] = {false, true, false, true};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(c.points[i].difference, expected[i], 1e-12);
        ASSERT_TRUE(c.points[i].expanded);
        EXPECT_DOUBLE_EQ(*c.points[i].expanded, 0.014);
        EXPECT_EQ(c.points[i].beyondUncertainty, beyond[i]);
        EXPECT_EQ(c.points[i].buoy, i < 2 ? 1 : 2);
    }
    const AgreementStatistics& a = c.agreement;
    EXPECT_EQ(a.count, 4);
    EXPECT_NEAR(a.mean, 0.01, 1e-12);
    EXPECT_NEAR(a.sd, 0.0182574186, 1e-9);
    EXPECT_NEAR(a.lower, 0.01 - 1.96 * 0.0182574186, 1e-9);
    EXPECT_NEAR(a.upper, 0.01 + 1.96 * 0.0182574186, 1e-9);
    EXPECT_NEAR(a.largest, 0.03, 1e-12);
    EXPECT_EQ(a.largestFrame, 140);

    EXPECT_NEAR(*c.buoys[0].first.value, 0.06, 1e-12);
    EXPECT_NEAR(*c.buoys[0].second.value, 0.07, 1e-12);
    EXPECT_NEAR(*c.buoys[0].difference, 0.01, 1e-12);
    EXPECT_NEAR(*c.buoys[1].first.value, 0.03, 1e-12);
    EXPECT_NEAR(*c.buoys[1].second.value, 0.02, 1e-12);
    EXPECT_NEAR(*c.buoys[1].difference, -0.01, 1e-12);
    // The calibration and the boat's spread are shared and leave the
    // difference: each official's placement and recording as for a point,
    // and the rounding of D to 3 decimals, 0.0005/√3 each:
    //   2 · √(2 · (0.0036084² + 0.0028868² + 0.0002887²)) = 0.013096, 1.4 cm;
    // below each official's own U.
    ASSERT_TRUE(c.buoys[0].differenceExpanded && c.buoys[0].first.expanded);
    EXPECT_DOUBLE_EQ(*c.buoys[0].differenceExpanded, 0.014);
    EXPECT_LT(*c.buoys[0].differenceExpanded, *c.buoys[0].first.expanded);
    EXPECT_FALSE(c.buoys[2].first.value);
    EXPECT_FALSE(c.buoys[2].difference);

    const std::string text = comparisonText(c, {"", "Jane Roe", false});
    for (const char* line : {"First official: the operator\r\n",
                             "Second official: Jane Roe (blind re-measure, frames in order)\r\n",
                             "Points compared: 4\r\n", "Mean difference: 1.0 cm\r\n", "Standard deviation: 1.8 cm\r\n",
                             "Largest difference: 3.0 cm at frame 140\r\n",
                             "Limits of agreement (mean \u00b1 1.96 SD): -2.6 cm to 4.6 cm\r\n",
                             "    1     6.0 \u00b1 ", "Points that differ by more than their uncertainty: 2\r\n",
                             "     2    120      28.0     1     7.0     9.0         2.0     1.4  *\r\n",
                             "     3    130      67.0     2    -4.0    -5.0        -1.0     1.4\r\n",
                             "First official: Cannot be decided at buoy 3: no samples\r\n", "The officials agree.\r\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}

// A shuffled re-measure records in the order shown: the comparison is the same.
TEST(Comparison, OrderOfRecordingDoesNotMatter) {
    ComparisonInput in = twoOfficials({26, 28, 67, 69}, {0.05, 0.07, -0.04, -0.02}, {0.05, 0.09, -0.05, 0.01});
    const std::string inOrder = comparisonText(compareMeasurements(in), {});
    std::reverse(in.second.begin(), in.second.end());
    std::swap(in.second[0], in.second[2]);
    EXPECT_EQ(comparisonText(compareMeasurements(in), {}), inOrder);
}

TEST(Comparison, VerdictsThatDisagreeGiveNoOverallVerdict) {
    const std::vector<double> distances{27, 68, 109, 150, 191, 232};
    const std::vector<double> small{0.01, -0.01, 0.01, -0.01, 0.01, -0.01};
    std::vector<double> wide = small;
    wide[0] = 0.40;
    const Comparison c = compareMeasurements(twoOfficials(distances, small, wide));
    EXPECT_EQ(c.firstVerdict, "Boat path within tolerance");
    EXPECT_EQ(c.secondVerdict, "Exceeds tolerance at buoy 1");
    EXPECT_FALSE(c.verdictsAgree());
    const std::string text = comparisonText(c, {"Ann", "Bo", true});
    EXPECT_NE(text.find("The officials disagree: no overall verdict is given.\r\n"), std::string::npos);
    EXPECT_EQ(text.find("The officials agree"), std::string::npos);
    EXPECT_NE(text.find("(blind re-measure, frames shuffled)"), std::string::npos);

    const Comparison same = compareMeasurements(twoOfficials(distances, small, small));
    EXPECT_TRUE(same.verdictsAgree());
    EXPECT_EQ(same.agreement.sd, 0);
    EXPECT_TRUE(same.beyondUncertainty().empty());
}

// Edges: nothing matched, one point, points only one official has.
TEST(Comparison, UnmatchedAndSinglePoints) {
    ComparisonInput in = twoOfficials({26, 28}, {0.05, 0.07}, {0.06, 0.07});
    in.second.pop_back();
    in.second.push_back(sample(9, 30, 0.0));
    const Comparison c = compareMeasurements(in);
    EXPECT_EQ(c.points.size(), 1u);
    EXPECT_EQ(c.onlyFirst, 1);
    EXPECT_EQ(c.onlySecond, 1);
    EXPECT_EQ(c.agreement.sd, 0);  // one difference has no spread
    EXPECT_NEAR(c.agreement.lower, 0.01, 1e-12);
    const std::string text = comparisonText(c, {});
    EXPECT_NE(text.find("Points only the first official measured: 1\r\n"), std::string::npos);
    EXPECT_NE(text.find("Points only the second official measured: 1\r\n"), std::string::npos);

    ComparisonInput none = in;
    none.second.clear();
    const Comparison empty = compareMeasurements(none);
    EXPECT_EQ(empty.agreement.count, 0);
    EXPECT_EQ(comparisonText(empty, {}).find("Mean difference"), std::string::npos);
}

TEST(Comparison, EveryFrameHasNoBuoysOrVerdicts) {
    ComparisonInput in = twoOfficials({26, 28}, {0.05, 0.07}, {0.05, 0.10});
    in.method = MeasurementMethod::EveryFrame;
    in.startFrame = 110;
    in.endFrame = 120;
    in.frameStep = 10;
    for (auto* side : {&in.first, &in.second})
        for (OfficialPoint& p : *side) p.index = static_cast<int>(p.frame);
    const Comparison c = compareMeasurements(in);
    EXPECT_FALSE(c.recordCheck);
    ASSERT_EQ(c.points.size(), 2u);
    EXPECT_TRUE(c.points[1].beyondUncertainty);
    const std::string text = comparisonText(c, {});
    EXPECT_NE(text.find("Full path: the report sets no limits"), std::string::npos);
    EXPECT_EQ(text.find(" Buoy  First"), std::string::npos);
}

}  // namespace
}  // namespace wl
