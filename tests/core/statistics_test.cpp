/*
 * Tests the straight-line fit and the left, centre and right shares of an every-frame measurement,
 * and the per-buoy record-check figures and warnings. The everyFramePass and recordCheckPass
 * helpers build PassState values directly, filling the indexed fields the computations read. An
 * independent long-double least-squares fit checks the fit, and tables of fixed cases check
 * rounding and the exact edges of each limit.
 */
#include "core/statistics.h"

#include "core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace wl {
namespace {

using enum BoatDirection;

// A completed every-frame measurement of the given deviations, frames start, start + step, ...
PassState everyFramePass(const std::vector<double>& deviations, int step = 1, int start = 100) {
    // Three deviations at step 2 from frame 100 give frames 100, 102 and 104, with EndFrame 104.
    // Deviation is indexed by frame number, not by position.
    PassState s;
    s.StartFrame = static_cast<std::int16_t>(start);
    s.FrameStep = static_cast<std::int16_t>(step);
    s.EndFrame = static_cast<std::int16_t>(start + step * (static_cast<int>(deviations.size()) - 1));
    for (std::size_t i = 0; i < deviations.size(); ++i)
        s.Deviation[start + step * static_cast<long long>(i)] = deviations[i];
    s.FramesMeasured = static_cast<std::int16_t>(deviations.size());
    return s;
}

// A record check with the given samples per buoy (index 0 = buoy 1).
PassState recordCheckPass(const std::vector<std::vector<double>>& buoys) {
    PassState s;
    for (std::size_t b = 0; b < buoys.size(); ++b) {
        // PassState numbers buoys and samples from 1, so vector index b becomes buoy b+1 and
        // sample k becomes k+1. The sample count is stored as a double.
        const auto buoy = static_cast<long long>(b + 1);
        s.BuoySampleCount[buoy] = static_cast<double>(buoys[b].size());
        for (std::size_t k = 0; k < buoys[b].size(); ++k)
            s.BuoyDeviation[buoy][static_cast<long long>(k + 1)] = buoys[b][k];
    }
    return s;
}

// Least squares of y over x = 1..N the other way round: centred sums in long
// double, b = sum((x - mx)(y - my)) / sum((x - mx)^2), a = my - b mx.
struct IndependentFit {
    long double slope = 0, intercept = 0, meanResidual = 0, maxResidual = 0;
};
// The fit uses x = 1..N, while the first test feeds frames 0..N-1. Matching intercepts therefore
// require fullPathStatistics to put the first measured frame at x = 1.
IndependentFit independentFit(const std::vector<double>& y) {
    const auto n = static_cast<long double>(y.size());
    // The mean of 1..N is (N+1)/2, so for N = 4 mx is 2.5. Centring x and y before summing keeps
    // sxy and sxx free of cancellation.
    long double mx = (n + 1) / 2, my = 0;
    for (double v : y) my += v;
    my /= n;
    long double sxy = 0, sxx = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const long double dx = static_cast<long double>(i + 1) - mx;
        sxy += dx * (y[i] - my);
        sxx += dx * dx;
    }
    IndependentFit f;
    // For N = 1, sxx is 0. Callers here always pass at least two values.
    f.slope = sxy / sxx;
    f.intercept = my - f.slope * mx;
    for (std::size_t i = 0; i < y.size(); ++i) {
        const long double r = fabsl(y[i] - (f.intercept + f.slope * static_cast<long double>(i + 1)));
        f.meanResidual += r;
        f.maxResidual = std::max(f.maxResidual, r);
    }
    f.meanResidual /= n;
    return f;
}

// Deviations are whole hundredths in [-0.30, 0.30], drawn from a Mersenne Twister seeded by the
// caller, so each run repeats exactly.
std::vector<double> twoDecimalDeviations(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> hundredths(-30, 30);
    std::vector<double> y;
    for (std::size_t i = 0; i < n; ++i) y.push_back(hundredths(rng) / 100.0);
    return y;
}

TEST(FullPathStatistics, BestFitAgreesWithAnIndependentLeastSquaresFit) {
    // Sizes run from the two-point minimum up to 1501 frames, each seeded with its own n.
    for (std::size_t n : {2u, 3u, 87u, 259u, 1501u}) {
        const std::vector<double> y = twoDecimalDeviations(n, static_cast<unsigned>(n));
        const FullPathStatistics s = fullPathStatistics(everyFramePass(y, 1, 0));
        const IndependentFit f = independentFit(y);
        ASSERT_EQ(s.frames, static_cast<int>(n));
        EXPECT_NEAR(s.slope, static_cast<double>(f.slope), 1e-12) << n << " frames";
        EXPECT_NEAR(s.intercept, static_cast<double>(f.intercept), 1e-10) << n << " frames";
        EXPECT_NEAR(s.fitMeanDeviation, static_cast<double>(f.meanResidual), 1e-10) << n << " frames";
        EXPECT_NEAR(s.fitMaxDeviation, static_cast<double>(f.maxResidual), 1e-10) << n << " frames";
    }
}

TEST(FullPathStatistics, PointsOnAStraightLineFitWithoutResidual) {
    struct Line {
        double offset, slope;
        std::size_t n;
    };
    // Points follow offset + slope * i for i = 1..n at every second frame. The fit must recover
    // them exactly enough that both residuals stay within 1e-12 and round to 0.000.
    for (const Line& l : {Line{0, 0, 10}, Line{0.15, 0, 259}, Line{-0.3, 0.001, 200}, Line{0.2, -0.002, 87}}) {
        std::vector<double> y;
        for (std::size_t i = 1; i <= l.n; ++i) y.push_back(l.offset + l.slope * static_cast<double>(i));
        const FullPathStatistics s = fullPathStatistics(everyFramePass(y, 2));
        EXPECT_NEAR(s.fitMeanDeviation, 0, 1e-12) << "offset " << l.offset << " slope " << l.slope;
        EXPECT_NEAR(s.fitMaxDeviation, 0, 1e-12) << "offset " << l.offset << " slope " << l.slope;
        EXPECT_EQ(roundTo(s.fitMaxDeviation, 3), 0.0);
    }
}

TEST(FullPathStatistics, TheCentreBandIsClosedInTheFileAndInTheReport) {
    // -0.12 and 0.12 are centre; -0.13 is right in the file, 0.13 left.
    PassState s = everyFramePass({-0.12, 0.12, -0.13, 0.13, 0.0});
    const FullPathStatistics stats = fullPathStatistics(s);
    EXPECT_EQ(stats.rightCount, 1);
    EXPECT_EQ(stats.centerCount, 3);
    EXPECT_EQ(stats.leftCount, 1);
    // Of five frames, one lies each side of the band and three in it, giving 20, 60 and 20 %.
    // rfind takes the final RIGHT line of the file text.
    EXPECT_EQ(originalMeasurementsText(stats).substr(originalMeasurementsText(stats).rfind("RIGHT")),
              "RIGHT=  20 %  CENTER=  60 %  LEFT=  20 %\r\n");
    const auto shares = reportShares(s, TowardCamera);
    ASSERT_TRUE(shares);
    EXPECT_EQ(shares->left, 20);
    EXPECT_EQ(shares->center, 60);
    EXPECT_EQ(shares->right, 20);
}

TEST(FullPathStatistics, GoingAwayExchangesTheReportsSidesButNotTheFiles) {
    // Forty frames all at +0.20 lie outside the band and count as LEFT in the file. The report
    // shows them as right toward the camera and as left going away.
    PassState s = everyFramePass(std::vector<double>(40, 0.20));
    const auto away = reportShares(s, AwayFromCamera);
    ASSERT_TRUE(away);
    EXPECT_EQ(away->left, 100);
    EXPECT_EQ(away->center, 0);
    EXPECT_EQ(away->right, 0);
    const auto toward = reportShares(s, TowardCamera);
    EXPECT_EQ(toward->left, 0);
    EXPECT_EQ(toward->right, 100);
    const std::string file = originalMeasurementsText(fullPathStatistics(s));
    EXPECT_EQ(file.substr(file.rfind("RIGHT")), "RIGHT=  0 %  CENTER=  0 %  LEFT=  100 %\r\n");
}

TEST(FullPathStatistics, TheCentreShareNeverGoesBelowZero) {
    // 101 frames left and 99 right of the band: 50.5 % and 49.5 % both round up.
    std::vector<double> y(101, -0.2);
    y.insert(y.end(), 99, 0.2);
    const auto shares = reportShares(everyFramePass(y), TowardCamera);
    ASSERT_TRUE(shares);
    EXPECT_EQ(shares->left, 51);
    EXPECT_EQ(shares->right, 50);
    EXPECT_EQ(shares->center, 0);
}

TEST(FullPathStatistics, NoFrameAndOneFrameAreGuarded) {
    // With no frames, the count and fit are 0, the file text is one fixed line and reportShares
    // gives an empty optional.
    PassState none;  // StartFrame = EndFrame = FrameStep = 0: no sequence at all
    const FullPathStatistics empty = fullPathStatistics(none);
    EXPECT_EQ(empty.frames, 0);
    EXPECT_EQ(empty.fitMeanDeviation, 0);
    EXPECT_EQ(originalMeasurementsText(empty), "NO FRAMES MEASURED\r\n");
    EXPECT_FALSE(reportShares(none, TowardCamera));

    // One frame has no slope and no residual. Its value becomes the intercept and its distance
    // from zero becomes maxFromCenter.
    const FullPathStatistics one = fullPathStatistics(everyFramePass({0.07}));
    EXPECT_EQ(one.frames, 1);
    EXPECT_EQ(one.slope, 0);
    EXPECT_EQ(one.intercept, 0.07);
    EXPECT_EQ(one.fitMaxDeviation, 0);
    EXPECT_EQ(one.maxFromCenter, 0.07);
}

TEST(FullPathStatistics, FileLinesWriteEachNumberWithOneSpaceAfterIt) {
    // Numbers are rounded to three decimals and written with no leading zero and no trailing
    // zeros: 0.0123 gives .012, 0.0456 gives .046, 0.1 gives .1. Lines end in CR LF, and counts 1,
    // 2 and 1 of 4 give 25, 50 and 25 %.
    const FullPathStatistics s{4, 0, 0, 0.0123, 0.0456, 0.1, 0.25, 1, 2, 1};
    EXPECT_EQ(originalMeasurementsText(s),
              "MEAN ABSOLUTE DEVIATION =  .012  M   MAXIMUM DEVIATION =  .046  M\r\n"
              "DRIVER DEVIATION OFF CENTER =  .1  M  MAX DEVIATION =  .25  M\r\n"
              "RIGHT=  25 %  CENTER=  50 %  LEFT=  25 %\r\n");
}

TEST(RecordCheckFigures, BuoySideSignsAndWarnings) {
    struct Case {
        const char* what;
        BoatDirection direction;
        std::vector<std::vector<double>> samples;
        int buoy;              // the buoy looked at
        double deviation;      // its D
        double cumulative;     // its C
        bool buoyWarning, cumulativeWarning;
    };
    // Toward the camera, buoy 1 keeps its sign and buoy 2 flips it; going away, this is reversed.
    // D is the buoy's mean rounded to three decimals, and C is the running sum of D. 0.21 warns
    // but 0.20 and -0.30 do not. Through buoy 2, 0.28 passes and 0.281 warns. A mean of .0005
    // rounds to .001, while -.0005 rounds to 0.
    const Case cases[] = {
        {"toward, buoy 2 +0.05", TowardCamera, {{0}, {0.05}}, 2, -0.05, -0.05, false, false},
        {"toward, buoy 1 +0.05", TowardCamera, {{0.05}}, 1, 0.05, 0.05, false, false},
        {"away, buoy 1 +0.05", AwayFromCamera, {{0.05}}, 1, -0.05, -0.05, false, false},
        {"away, buoy 2 +0.05", AwayFromCamera, {{0}, {0.05}}, 2, 0.05, 0.05, false, false},
        {"0.21 at buoy 1", TowardCamera, {{0.21}}, 1, 0.21, 0.21, true, true},
        {"-0.30 at buoy 1", TowardCamera, {{-0.30}}, 1, -0.30, -0.30, false, false},
        {"0.20 at buoy 1", TowardCamera, {{0.2, 0.2}}, 1, 0.2, 0.2, false, false},
        {"cumulative 0.28 through buoy 2", TowardCamera, {{0.1}, {-0.18}}, 2, 0.18, 0.28, false, false},
        {"cumulative 0.281 through buoy 2", TowardCamera, {{0.101}, {-0.18}}, 2, 0.18, 0.281, false, true},
        {"mean rounded to 3 decimals", TowardCamera, {{0.05, 0.06, 0.06}}, 1, 0.057, 0.057, false, false},
        {"mean of exactly .0005 rounds up", TowardCamera, {{0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 1, 0.001, 0.001, false, false},
        {"mean of -.0005 rounds toward larger", TowardCamera, {{-0.01, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, 1, 0, 0, false, false},
        // 20 samples summing to 4.01: the mean 0.2005 rounds to 0.201, above the limit
        // (their binary sum divided by 20 falls just below 0.2005).
        {"mean of exactly 0.2005", TowardCamera, {{0.18, 0.22, 0.18, 0.20, 0.21, 0.19, 0.21, 0.18, 0.20, 0.21,
                                                   0.18, 0.18, 0.18, 0.19, 0.20, 0.18, 0.21, 0.21, 0.19, 0.31}},
         1, 0.201, 0.201, true, true},
        // Six buoys whose binary sum lands a hair above 0.49.
        {"cumulative exactly 0.49 through buoy 6", TowardCamera,
         {{0.291}, {-0.273}, {-0.095}, {0.059}, {-0.110}, {-0.190}}, 6, 0.19, 0.49, false, false},
    };
    for (const Case& c : cases) {
        const auto figures = recordCheckFigures(recordCheckPass(c.samples), c.direction);
        // figures is indexed from 0, so buoy b sits at b-1.
        const BuoyFigures& f = figures[static_cast<std::size_t>(c.buoy - 1)];
        ASSERT_TRUE(f.deviation) << c.what;
        EXPECT_EQ(*f.deviation, c.deviation) << c.what;
        // C is compared after rounding to three decimals, because the binary sum of the six D
        // values lands a hair above 0.49.
        EXPECT_EQ(roundTo(f.cumulative, 3), c.cumulative) << c.what;
        EXPECT_EQ(f.buoyWarning, c.buoyWarning) << c.what;
        EXPECT_EQ(f.cumulativeWarning, c.cumulativeWarning) << c.what;
    }
}

TEST(RecordCheckFigures, ABuoyWithoutSamplesHasNoDeviationAndAddsNothing) {
    // Buoy 2 has no samples, so it has no D and C stays at 0.25. That 0.25 breaks buoy 1's limit
    // of 0.20 but not buoy 2's 0.28, and buoy 3's -0.1 brings C to 0.15.
    const auto figures = recordCheckFigures(recordCheckPass({{0.25}, {}, {-0.1}}), TowardCamera);
    EXPECT_FALSE(figures[1].deviation);
    EXPECT_EQ(figures[1].samples, 0);
    EXPECT_EQ(figures[1].cumulative, 0.25) << "the cumulative carries on past the buoy";
    EXPECT_TRUE(figures[0].cumulativeWarning);
    EXPECT_FALSE(figures[1].cumulativeWarning) << "0.25 through buoy 2 is within 0.28";
    EXPECT_EQ(figures[2].cumulative, 0.15);
}

TEST(RecordCheckFigures, WarningTexts) {
    EXPECT_EQ(kBuoyWarningText, "WARNING! BUOY DEVIATION EXCEEDS MAXIMUM OF 20 cm");
    // Cumulative limits for buoys 1 to 6 are 20, 28, 35, 40, 45 and 49 cm. The boundary cases
    // above test 28 at buoy 2 and 49 at buoy 6.
    const char* expected[] = {"20", "28", "35", "40", "45", "49"};
    for (int b = 1; b <= 6; ++b)
        EXPECT_EQ(cumulativeWarningText(b),
                  std::string("WARNING! CUMULATIVE DEVIATION EXCEEDS MAXIMUM OF ") + expected[b - 1] + " cm");
}

}  // namespace
}  // namespace wl
