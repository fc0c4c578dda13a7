/*
 * Tests the accuracy check: the homologation level bands, the 7 × 6 grid of course points, jump
 * distance, pixel resolution, and the text of labels, report lines, captions, report names and the
 * full report. workedExample solves a transform from four gate marks, and accuracyCheck runs over
 * it to build the 42 points that most later tests inspect. The full report is compared byte for
 * byte with a golden file, and splitLines cuts it into lines so single lines can be checked
 * against the exact fractions worked out by hand.
 */
#include "core/accuracy.h"

#include "core/grid_check.h"
#include "core/number_text.h"
#include "golden.h"

#include "worked_example_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace wl {
namespace {

using wl::testing::expectedFile;
using wl::testing::sameText;

// Splits on CRLF and drops the terminator, so it expects every line, the last one included, to end
// in "\r\n"; empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        // Steps over the two-byte terminator to the start of the next line.
        start = end + 2;
    }
    return lines;
}

// The calibration of the worked example: default survey, marks UR (7200, 3000),
// LR (9000, 9500), UL (6000, 3000), LL (3000, 9500).
Coefficients workedExample() {
    PassState s;
    // Row 0 is left empty so that k indexes the 1-based buoy arrays of PassState directly.
    const double marks[5][2] = {{}, {7200, 3000}, {9000, 9500}, {6000, 3000}, {3000, 9500}};
    const double survey[5][2] = {{}, {0, 0}, {0, -259}, {2.5, 0}, {2.5, -259}};
    for (int k = 1; k <= 4; ++k) {
        s.BuoyImageX[k] = marks[k][0], s.BuoyImageY[k] = marks[k][1];
        s.BuoySurveyX[k] = survey[k][0], s.BuoySurveyY[k] = survey[k][1];
    }
    // EXPECT rather than ASSERT because the helper returns a value; a failed solve is recorded and
    // the coefficients are still returned.
    EXPECT_TRUE(SolveTransform(s).solved());
    return s.TransformCoefficients;
}


// Each band's upper bound is inclusive: nextafter gives the smallest double above 0.1, 0.15 and
// 0.2, and that value must already fall in the next band; infinity and NaN both land in NH.
TEST(Accuracy, LevelCodeBoundaries) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double h;
        const char* code;
    } cases[] = {
        {0, "R"},
        {0.1, "R"},
        {std::nextafter(0.1, inf), "L"},
        {0.15, "L"},
        {std::nextafter(0.15, inf), "C"},
        {0.2, "C"},
        {std::nextafter(0.2, inf), "NH"},
        {1.5, "NH"},
        {inf, "NH"},
        {std::numeric_limits<double>::quiet_NaN(), "NH"},
    };
    for (const auto& c : cases) EXPECT_EQ(levelCode(c.h), c.code) << c.h;
}

TEST(Accuracy, GridRunsAcrossFromTheLeftGuideLineAndAlongTheSixBuoyStations) {
    const AccuracyGridPoints grid = AccuracyGrid();
    // Across values are printed texts with no leading zero, from 2.4 down to 0.1 in steps of 2.3 /
    // 6 ≈ 0.383 (for example 2.4 - 0.383 = 2.017, shown as " 2.02").
    const char* across[] = {" 2.4", " 2.02", " 1.63", " 1.25", " .87", " .48", " .1"};
    // Along positions start at -27 and step by -41 down to -232.
    const double along[] = {-27, -68, -109, -150, -191, -232};
    for (int i = 0; i < kAccuracyAcross; ++i)
        for (int j = 0; j < kAccuracyAlong; ++j) {
            // The checks below pin the index to i·6 + j: (0,5) → 5, (1,0) → 6, (6,5) → 41.
            const PlanePoint p = grid[static_cast<std::size_t>(accuracyLabelIndex(i, j))];
            EXPECT_EQ(numberText(roundTo(p.x, 2)), across[i]) << i << "," << j;
            EXPECT_EQ(p.y, along[j]) << i << "," << j;
        }
    EXPECT_EQ(accuracyLabelIndex(0, 5), 5);
    EXPECT_EQ(accuracyLabelIndex(1, 0), 6);
    EXPECT_EQ(accuracyLabelIndex(6, 5), 41);
}

TEST(Accuracy, DistanceIsFromTheJumpPointPlusTwoPointOne) {
    // Course = image: x = X, y = Y.
    Coefficients c;
    // With c[2] = c[8] = 1 and all else zero the transform maps image onto course unchanged.
    c[2] = 1;
    c[8] = 1;
    const auto r = jumpDistance(c, {1.25, -150}, 1.25, 123);
    ASSERT_TRUE(r.has_value());
    // 123 + 150 = 273, and 273 + 2.1 = 275.1.
    EXPECT_DOUBLE_EQ(r->distance, 275.1);
    EXPECT_EQ(r->course, (PlanePoint{1.25, -150}));
    const std::optional<double> d = r->distance;

    AccuracyPoint p;
    p.image = PlanePoint{1.25, -150};
    p.jumpDistance = d;
    // A resolution of 15 is above 0.2, so the level is NH while Detail still prints the value.
    p.resolution = 15;
    EXPECT_EQ(accuracyLabelText(p, AccuracyDisplay::Distance), " 275.1");
    EXPECT_EQ(accuracyLabelText(p, AccuracyDisplay::HomologationLevel), "NH");
    EXPECT_EQ(accuracyLabelText(p, AccuracyDisplay::Detail), " 15");
}

TEST(Accuracy, APointOnTheVanishingLineHasNoDistance) {
    Coefficients c;
    c[2] = 1;
    // The denominator is zero at Y = 1000, so the point has no course position and no distance.
    c[5] = -0.001;  // D = 1 - Y/1000
    c[8] = 1;
    EXPECT_FALSE(jumpDistance(c, {0, 1000}, 5, 6).has_value());
}

TEST(Accuracy, ResolutionOfAnAffineCalibrationIsTheSameEverywhere) {
    // Rectangle marks 6000 twips wide for 2.5 m: one pixel covers 2.5 × 15 / 6000 m.
    Coefficients c;
    // c5 = 0 makes the denominator 1 everywhere, so h = 15 × 2.5 / 6000 = 0.00625 at every pixel.
    c[1] = 3.75, c[2] = -2.5 / 6000, c[6] = 129.5, c[8] = -259.0 / 6000;
    for (const PlanePoint p : {PlanePoint{3000, 3000}, PlanePoint{6000, 6000}, PlanePoint{8985, 9000}}) {
        const auto h = HResolution(c, p);
        ASSERT_TRUE(h.has_value());
        EXPECT_NEAR(*h, 0.00625, 1e-15);
    }
}

TEST(Accuracy, ReportLineLayout) {
    AccuracyPoint p;
    p.course = {1.25, -150};
    p.image = PlanePoint{4530.7, 2100.2};
    p.resolution = 0.0512;
    // Image coordinates print as whole numbers and the resolution rounds to two places: 0.0512 → "
    // .05".
    EXPECT_EQ(accuracyReportLine(p), "xpix:  4530  ypix:  2100  x:  1.25  y: -150  h resolution:  .05");
    p.image = PlanePoint{-20.5, 15};
    EXPECT_EQ(accuracyReportLine(p), "xpix: -21  ypix:  15  x:  1.25  y: -150  h resolution:  .05")
        << "the whole part is the floor";
    // The label sits 60 below the image point: 15 + 60 = 75.
    EXPECT_EQ(p.labelPosition(), (PlanePoint{-20.5, 75}));
}

TEST(Accuracy, ReportNameCarriesMonthAndDay) {
    // Only month and day go into the name; year and time of day are ignored.
    EXPECT_EQ(accuracyReportName({2026, 3, 7, 23, 59, 0}), "acc0307.txt");
    EXPECT_EQ(accuracyReportName({2026, 12, 7, 0, 0, 0}), "acc1207.txt");
}

TEST(Accuracy, DisplayCaptions) {
    // The trailing space is part of the caption and is compared exactly.
    EXPECT_EQ(accuracyDisplayCaption(AccuracyDisplay::Detail), "Detail ");
    EXPECT_EQ(accuracyDisplayCaption(AccuracyDisplay::Distance), "Distance");
    EXPECT_EQ(accuracyDisplayCaption(AccuracyDisplay::HomologationLevel), "Hom.Lvl");
}

// The expected report was computed by a separate program (the same formulas in
// IEEE doubles, its own number printer), not by this code. Three of its point
// lines were also checked by hand in exact fractions: the worked example's
// exact transform is
//     c1 = -345/22, c2 = 13/5280, c3 = -3/4400, c4 = 0, c5 = -1/1375,
//     c6 = -7770/11, c7 = 0, c8 = 3367/14300
// (every mark maps exactly onto its survey point). As c4 = c7 = 0, y depends on
// Y only, Y = (y - c6) / (c8 - y·c5), and h = 15·c2 / |1 + c5·Y|:
//     x 2.4,  y -27:  X = 7103160/1187 = 5984.13, Y = 3736500/1187 = 3147.85,
//                     h = 1187/41440 = 0.0286  ->  "xpix:  5984  ypix:  3147 ... .03"
//     x 1.25, y -150: X = 899400/139 = 6470.50,   Y = 612000/139 = 4402.88,
//                     h = 139/8288 = 0.0168    ->  "xpix:  6470  ypix:  4402 ... .02"
//     x 0.1,  y -232: X = 2997840/367 = 8168.50,  Y = 2609000/367 = 7108.99,
//                     h = 367/41440 = 0.00886  ->  "xpix:  8168  ypix:  7108 ... .01"
TEST(Accuracy, ReportOfTheWorkedExampleIsByteExact) {
    const Coefficients c = workedExample();
    const AccuracyPoints points = accuracyCheck(c, 1.25, 123.4);
    const GridCheck ratios = grid_check(" 9000", " 3000", " 7200", " 6000", "1024");
    AccuracyReportHeader header;
    header.now = {2026, 3, 7, 14, 5, 9};
    header.currentGrid = 1;
    header.frontRatio = ratios.frontRatio;
    header.backRatio = ratios.backRatio;
    header.fields = test::workedExampleFieldTexts();
    const std::string report = accuracyReportBlock(header, points);
    EXPECT_TRUE(sameText(report, expectedFile("accuracy_report_expected.txt")));

    const auto lines = splitLines(report);
    // 22 header lines, the last one a single space, are followed by one line per grid point in
    // label index order.
    ASSERT_EQ(lines.size(), 22u + 42u);
    EXPECT_EQ(lines[0], "03-07-2026  14:05:09 Accuracy Check");
    EXPECT_EQ(lines[21], " ");
    EXPECT_EQ(lines[22], "xpix:  5984  ypix:  3147  x:  2.4  y: -27  h resolution:  .03");
    EXPECT_EQ(lines[22 + accuracyLabelIndex(3, 3)], "xpix:  6470  ypix:  4402  x:  1.25  y: -150  h resolution:  .02");
    EXPECT_EQ(lines[63], "xpix:  8168  ypix:  7108  x:  .1  y: -232  h resolution:  .01");
}

TEST(Accuracy, PointsCarryTheirLabelPlaceAndTextForEachDisplay) {
    const AccuracyPoints points = accuracyCheck(workedExample(), 1.25, 123.4);
    for (int index = 0; index < kAccuracyPoints; ++index) {
        const AccuracyPoint& p = points[static_cast<std::size_t>(index)];
        EXPECT_EQ(p.index, index);
        // ASSERT stops at the first point with a missing value, because later lines dereference
        // these optionals.
        ASSERT_TRUE(p.image && p.resolution && p.jumpDistance) << index;
    }
    const AccuracyPoint& centre = points[accuracyLabelIndex(3, 3)];
    EXPECT_NEAR(centre.image->x, 899400.0 / 139, 1e-8);
    EXPECT_NEAR(centre.image->y, 612000.0 / 139, 1e-8);
    EXPECT_NEAR(*centre.resolution, 139.0 / 8288, 1e-15);
    EXPECT_EQ(centre.labelPosition(), (PlanePoint{centre.image->x, centre.image->y + 60}));
    EXPECT_EQ(accuracyLabelText(centre, AccuracyDisplay::Detail), " .02");
    // h = 139/8288 ≈ 0.0168 is at most 0.1, so the level is R.
    EXPECT_EQ(accuracyLabelText(centre, AccuracyDisplay::HomologationLevel), "R");
    // 123.4 + 150 = 273.4, plus 2.1 gives 275.5.
    EXPECT_EQ(accuracyLabelText(centre, AccuracyDisplay::Distance), " 275.5");  // 273.4 m + 2.1
}

TEST(Accuracy, GridPointsWithoutImagePositionOrResolutionAreMarkedNone) {
    // x = X/D, y = 150·Y/D, D = 1 - Y: course y = -150 lies at infinity in the picture (W = 150 + y).
    Coefficients c;
    // Solving y = 150·Y/(1 - Y) gives Y = y/(150 + y), whose denominator is zero on the row y =
    // -150 (j = 3).
    c[2] = 1, c[5] = -1, c[8] = 150;
    const AccuracyPoints points = accuracyCheck(c, 0, 0);
    for (int i = 0; i < kAccuracyAcross; ++i) {
        const AccuracyPoint& p = points[static_cast<std::size_t>(accuracyLabelIndex(i, 3))];
        EXPECT_FALSE(p.image.has_value());
        EXPECT_FALSE(p.labelPosition().has_value());
        EXPECT_FALSE(p.resolution.has_value());
    }
    EXPECT_EQ(accuracyReportLine(points[accuracyLabelIndex(3, 3)]),
              "xpix: none  ypix: none  x:  1.25  y: -150  h resolution: none");
    // The neighbouring row y = -109 still maps to a finite pixel and gets a resolution.
    EXPECT_TRUE(points[accuracyLabelIndex(3, 2)].resolution.has_value());
    // Points without values still print a line, so even an empty header gives 64 lines.
    EXPECT_EQ(splitLines(accuracyReportBlock({}, points)).size(), 64u);

    // A pixel to the right that lies on the vanishing line (D = 1 - X/1000 = 0).
    Coefficients v;
    // The denominator is zero at X = 1000, which is exactly 985 + 15, the pixel to the right of
    // the tested point.
    v[2] = 1, v[4] = -0.001, v[8] = 1;
    EXPECT_FALSE(HResolution(v, {985, 0}).has_value());
    AccuracyPoint edge;
    edge.course = {2.4, -27};
    edge.image = PlanePoint{985, 0};
    edge.jumpDistance = 30;
    EXPECT_EQ(accuracyLabelText(edge, AccuracyDisplay::Detail), "none");
    // A missing resolution falls into NH, the same as NaN.
    EXPECT_EQ(accuracyLabelText(edge, AccuracyDisplay::HomologationLevel), "NH");
    // The distance is shown even though the resolution is missing.
    EXPECT_EQ(accuracyLabelText(edge, AccuracyDisplay::Distance), " 30");
    EXPECT_EQ(accuracyReportLine(edge), "xpix:  985  ypix:  0  x:  2.4  y: -27  h resolution: none");
}

}  // namespace
}  // namespace wl
