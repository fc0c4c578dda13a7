// The uncertainty arithmetic against cases worked out by hand, the verdict's
// edges, and how a buoy's samples and the buoys of a pass combine.
#include "core/uncertainty.h"

#include "calibration_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace wl {
namespace {

const double kSqrt3 = std::sqrt(3.0);
const double kMarkU = 15 / kSqrt3;  // a mark within one 15-twip step: 8.66 twips

using test::calibration;

// A 6000 x 6000 twip square: the map is affine, x = (9000 - X) · 2.5 / 6000.
const CalibrationValues kSquare = calibration({{{9000, 3000}, {9000, 9000}, {3000, 3000}, {3000, 9000}}});
// Symmetric about X = 6600: the far gate 1200 twips wide on row 3000, the
// near gate 6000 wide on row 9000. Rows are lines of constant course y and x
// is affine along each; the gate width grows 0.8 twip per twip down, so the
// horizon (D = 0) is the row 3000 - 1200 / 0.8 = 1500.
const CalibrationValues kTrapezoid = calibration({{{7200, 3000}, {9600, 9000}, {6000, 3000}, {3600, 9000}}});

struct PointCase {
    const char* name;
    const CalibrationValues* values;
    PlanePoint image;
    double placement;
    double calibration;  // NaN: not worked out by hand
};

// placement = |dx/dX| · 15 / √3; recording = 0.01 / √12 everywhere.
//
// Square, centre (6000, 6000), on the centre line: dx/dX = 2.5 / 6000. The
// centre is where the diagonals cross, in the picture and on the course, for
// every calibration. Moving one corner of a w x h rectangle by e across moves
// the crossing by e / 4 across; moving it by e along moves it by e·w / (4h)
// across. So each survey x counts 1/4, each survey y 2.5 / (4·259), and each
// of the eight mark coordinates 1/4 of a twip, that is 2.5 / 24000 m:
//   marks  √8 · 2.5/24000 · 8.66 = 0.0025516
//   survey √(4 · (0.02/4)² + 4 · (0.02 · 2.5/1036)²) = 0.0100005
// Trapezoid, upper right mark (7200, 3000), at the far gate: dx/dX = 2.5 / 1200.
// The point is where buoy 1 is, whatever the other buoys do: only buoy 1's
// survey x (weight 1) and its mark count. Moving the mark by d puts the
// point -d from it: weights |dx/dX| = 2.5/1200 and |dx/dY| = 0.4 · 2.5/1200
// (the right gate line runs 0.4 twip right per twip down).
//   calibration = √(0.02² + (8.66 · √((2.5/1200)² + (1/1200)²))²) = 0.0278856
const PointCase kPoints[] = {
    {"square, centre line", &kSquare, {6000, 6000}, 2.5 / 6000 * 15 / kSqrt3, 0.0103208},
    {"square, near the right guide line", &kSquare, {8640, 7000}, 2.5 / 6000 * 15 / kSqrt3, NAN},
    {"trapezoid, far gate buoy", &kTrapezoid, {7200, 3000}, 2.5 / 1200 * 15 / kSqrt3, 0.0278856},
    {"trapezoid, far centre line", &kTrapezoid, {6600, 3000}, 2.5 / 1200 * 15 / kSqrt3, NAN},
    {"trapezoid, near centre line", &kTrapezoid, {6600, 9000}, 2.5 / 6000 * 15 / kSqrt3, NAN},
};

TEST(PointUncertainty, HandCheckedCases) {
    const UncertaintySettings settings;
    for (const PointCase& c : kPoints) {
        SCOPED_TRACE(c.name);
        const CalibrationUncertainty cal = CalibrationUncertainty::of(*c.values, settings);
        ASSERT_EQ(cal.outcome(), UncertaintyOutcome::Ok);
        const PointUncertainty u = pointUncertainty(c.values->coefficients, cal, {c.image, 0.0}, settings);
        ASSERT_EQ(u.outcome, UncertaintyOutcome::Ok);
        EXPECT_NEAR(u.placement, c.placement, 1e-9);
        EXPECT_NEAR(u.recording, 0.01 / std::sqrt(12.0), 1e-12);
        EXPECT_EQ(u.check, 0.0);
        EXPECT_EQ(u.camera, 0.0);
        if (!std::isnan(c.calibration)) {
            EXPECT_NEAR(u.calibration, c.calibration, 5e-7);
        }
        EXPECT_NEAR(u.standard(), std::sqrt(u.placement * u.placement + u.recording * u.recording +
                                            u.calibration * u.calibration),
                    1e-12);
    }
}

TEST(PointUncertainty, TheFarEndIsLessCertainThanTheNear) {
    const UncertaintySettings settings;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(kTrapezoid, settings);
    const auto far = pointUncertainty(kTrapezoid.coefficients, cal, {{6600, 3000}, 0.0}, settings);
    const auto near = pointUncertainty(kTrapezoid.coefficients, cal, {{6600, 9000}, 0.0}, settings);
    EXPECT_GT(far.calibration, near.calibration);
    EXPECT_NEAR(far.placement, 5 * near.placement, 1e-12);
    // Along the centre line a step across moves nothing along the course.
    EXPECT_NEAR(far.placementAlong, 0.0, 1e-12);
}

TEST(PointUncertainty, TheStepTheSurveyTheCheckAndTheCameraEnterAsGiven) {
    UncertaintySettings settings;
    settings.surveyUncertainty = 0;
    settings.markStep = 0;
    settings.recordingStep = 0;
    settings.checkRms = 0.013;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(kSquare, settings);
    // A quarter-pixel step, camera movement 0.02 m at the point.
    const auto u = pointUncertainty(kSquare.coefficients, cal, {{6000, 6000}, 0.0, 3.75, -0.02}, settings);
    EXPECT_NEAR(u.placement, 2.5 / 6000 * 3.75 / kSqrt3, 1e-12);
    EXPECT_NEAR(u.calibration, 0.0, 1e-15);
    EXPECT_EQ(u.recording, 0.0);
    EXPECT_EQ(u.check, 0.013);
    EXPECT_EQ(u.camera, 0.02);
    // A survey uncertainty of 0.05 m gives 2.5 times the survey part of 0.02 m.
    settings.surveyUncertainty = 0.05;
    const auto wider = pointUncertainty(kSquare.coefficients, CalibrationUncertainty::of(kSquare, settings),
                                        {{6000, 6000}, 0.0}, settings);
    EXPECT_NEAR(wider.calibration, 2.5 * 0.0100005, 2e-6);
}

TEST(PointUncertainty, PointsAndCalibrationsWithoutAnAnswer) {
    const UncertaintySettings settings;
    const CalibrationUncertainty trapezoid = CalibrationUncertainty::of(kTrapezoid, settings);
    // On the horizon of the trapezoid: no course position.
    EXPECT_EQ(pointUncertainty(kTrapezoid.coefficients, trapezoid, {{6600, 1500}, 0.0}, settings).outcome,
              UncertaintyOutcome::NoCoursePosition);
    // Coefficients all 0 map every point to (0, 0): the Jacobian is 0.
    EXPECT_EQ(pointUncertainty(Coefficients{}, trapezoid, {{6600, 6000}, 0.0}, settings).outcome,
              UncertaintyOutcome::DegenerateJacobian);
    // x = X, y = X squeezes the picture onto a line.
    Coefficients line{};
    line[2] = 1;
    line[7] = 1;
    EXPECT_EQ(pointUncertainty(line, trapezoid, {{6600, 6000}, 0.0}, settings).outcome,
              UncertaintyOutcome::DegenerateJacobian);
    // Two marks at one place: no calibration to perturb.
    CalibrationValues coincident = kSquare;
    coincident.buoy(2).imageX = coincident.buoy(1).imageX;
    coincident.buoy(2).imageY = coincident.buoy(1).imageY;
    const CalibrationUncertainty none = CalibrationUncertainty::of(coincident, settings);
    EXPECT_EQ(none.outcome(), UncertaintyOutcome::Unsolvable);
    EXPECT_EQ(pointUncertainty(kSquare.coefficients, none, {{6000, 6000}, 0.0}, settings).outcome,
              UncertaintyOutcome::Unsolvable);
}

// ---- verdicts ----------------------------------------------------------------------

TEST(Verdict, Edges) {
    struct Case {
        double value, expanded, limit;
        Verdict verdict;
    };
    const Case cases[] = {
        {0.180, 0.020, 0.20, Verdict::Within},         // the upper end on the limit does not exceed
        {0.180, 0.021, 0.20, Verdict::Indeterminate},  // a millimetre over
        {0.220, 0.020, 0.20, Verdict::Indeterminate},  // the lower end on the limit does not exceed
        {0.221, 0.020, 0.20, Verdict::Exceeds},
        {0.1 + 0.08, 0.02, 0.20, Verdict::Within},     // 0.18000000000000002
        {0.28, 0.0, 0.28, Verdict::Within},            // exactly at the limit
        {0.281, 0.0, 0.28, Verdict::Exceeds},
        {-0.30, 0.05, 0.20, Verdict::Within},          // away from the buoy never exceeds
        {0.49, 0.6, 0.49, Verdict::Indeterminate},
        // figures from a damaged file decide nothing
        {-1e300, 0.07, 0.20, Verdict::Indeterminate},
        {0.10, 1e300, 0.20, Verdict::Indeterminate},
        {0.10, 0.02, std::numeric_limits<double>::infinity(), Verdict::Indeterminate},
        {std::numeric_limits<double>::quiet_NaN(), 0.02, 0.20, Verdict::Indeterminate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdictFor(c.value, c.expanded, c.limit), c.verdict)
            << c.value << " +- " << c.expanded << " against " << c.limit;
    EXPECT_EQ(verdictText(Verdict::Within), "within");
    EXPECT_EQ(verdictText(Verdict::Exceeds), "exceeds");
    EXPECT_EQ(verdictText(Verdict::Indeterminate), "indeterminate");
}

TEST(Verdict, TheExpandedUncertaintyIsRoundedUpToWholeMillimetres) {
    EXPECT_DOUBLE_EQ(expandedMillimetres(0.012, 2), 0.024);
    EXPECT_DOUBLE_EQ(expandedMillimetres(0.0120000000001, 2), 0.024);  // arithmetic noise
    EXPECT_DOUBLE_EQ(expandedMillimetres(0.0120001, 2), 0.025);
    EXPECT_DOUBLE_EQ(expandedMillimetres(0.0, 2), 0.0);
    EXPECT_DOUBLE_EQ(expandedMillimetres(0.0001, 3), 0.001);
}

TEST(Verdict, TheOverallLine) {
    const auto buoys = [](auto change) {
        std::array<BuoyUncertainty, 6> b{};
        for (int i = 0; i < 6; ++i) {
            b[i].buoy = i + 1;
            b[i].individual = b[i].cumulativeVerdict = Verdict::Within;
            b[i].deviation.expanded = 0.011 * (i + 1);
            b[i].cumulative.expanded = 0.013 * (i + 1);
        }
        change(b);
        return overallVerdictText(overallVerdict(b));
    };
    EXPECT_EQ(buoys([](auto&) {}), "Boat path within tolerance");
    EXPECT_EQ(buoys([](auto& b) {
                  b[1].individual = Verdict::Indeterminate;
                  b[3].cumulativeVerdict = Verdict::Exceeds;
              }),
              "Exceeds tolerance at buoy 4");
    EXPECT_EQ(buoys([](auto& b) {
                  b[2].individual = Verdict::Indeterminate;
                  b[2].cumulativeVerdict = Verdict::Indeterminate;
              }),
              "Cannot be decided at buoy 3: uncertainty \u00b13.3 cm");
    EXPECT_EQ(buoys([](auto& b) { b[4].cumulativeVerdict = Verdict::Indeterminate; }),
              "Cannot be decided at buoy 5: uncertainty \u00b16.5 cm");
    EXPECT_EQ(buoys([](auto& b) {
                  b[1].outcome = b[1].cumulativeOutcome = UncertaintyOutcome::NoSamples;
                  b[2].cumulativeOutcome = UncertaintyOutcome::NoSamples;
              }),
              "Cannot be decided at buoy 2: no samples");
    EXPECT_EQ(buoys([](auto& b) { b[0].outcome = UncertaintyOutcome::DegenerateJacobian; }),
              "Cannot be decided at buoy 1: the calibration gives no uncertainty");
    // An exceedance for certain decides even after a buoy without samples.
    EXPECT_EQ(buoys([](auto& b) {
                  b[0].outcome = b[0].cumulativeOutcome = UncertaintyOutcome::NoSamples;
                  b[5].individual = Verdict::Exceeds;
              }),
              "Exceeds tolerance at buoy 6");
}

// ---- combining points -------------------------------------------------------------------

// Buoy samples recorded at the centre of the square calibration.
BuoySamples centreSamples(std::array<std::vector<double>, 6> recorded) {
    BuoySamples s;
    for (std::size_t b = 0; b < 6; ++b)
        for (double v : recorded[b]) s[b].push_back({{6000, 6000}, v});
    return s;
}

std::array<BuoyFigures, 6> figuresOf(const BuoySamples& s, BoatDirection direction) {
    auto state = std::make_unique<PassState>();
    for (int b = 1; b <= 6; ++b) {
        state->BuoySampleCount[b] = static_cast<double>(s[b - 1].size());
        for (std::size_t k = 0; k < s[b - 1].size(); ++k)
            state->BuoyDeviation[b][static_cast<long long>(k + 1)] = s[b - 1][k].recorded;
    }
    return recordCheckFigures(*state, direction);
}

TEST(RecordCheckUncertainty, ABuoysSamplesShareTheCalibrationAndAddTheirStandardError) {
    const UncertaintySettings settings;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(kSquare, settings);
    const BuoySamples samples = centreSamples({{{0.05, 0.07}, {0.06}, {0.06}, {0.06}, {0.06}, {0.06}}});
    const auto r = recordCheckUncertainty(figuresOf(samples, BoatDirection::TowardCamera), samples,
                                          BoatDirection::TowardCamera, kSquare.coefficients, cal, settings);
    const BuoyUncertainty& b1 = r.buoys[0];
    EXPECT_EQ(b1.samples, 2);
    EXPECT_DOUBLE_EQ(b1.deviation.value, 0.06);
    // Two samples at one point: the calibration part is the point's, not
    // divided by √2; the standard error of 0.05 and 0.07 is 0.01.
    EXPECT_NEAR(b1.deviation.calibration, 0.0103208, 5e-7);
    EXPECT_NEAR(b1.deviation.spread, 0.01, 1e-12);
    EXPECT_NEAR(b1.deviation.placement, 2.5 / 6000 * 15 / kSqrt3, 1e-9);
    // √(0.0103208² + 0.0036084² + 0.0028868² + 0.01² + (0.0005/√3)²) = 0.0150983
    EXPECT_NEAR(b1.deviation.standard, 0.0150983, 5e-7);
    EXPECT_DOUBLE_EQ(b1.deviation.expanded, 0.031);
    EXPECT_EQ(b1.individual, Verdict::Within);  // 6.0 + 3.1 cm
    // Coming toward the camera buoy 2's deviation turns over: the same
    // calibration error at the same point cancels in the cumulative.
    const BuoyUncertainty& b2 = r.buoys[1];
    EXPECT_DOUBLE_EQ(b2.deviation.value, -0.06);
    EXPECT_NEAR(b2.cumulative.calibration, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(b2.cumulative.value, 0.0);
    // The other parts of buoys 1 and 2 add in quadrature.
    EXPECT_NEAR(b2.cumulative.placement, std::sqrt(2.0) * b1.deviation.placement, 1e-12);
    EXPECT_NEAR(b2.cumulative.spread, 0.01, 1e-12);
    EXPECT_NEAR(r.buoys[2].cumulative.calibration, b1.deviation.calibration, 1e-12);
    EXPECT_EQ(r.overall.kind, OverallVerdict::Kind::Within);
}

TEST(RecordCheckUncertainty, VerdictsFollowTheIntervals) {
    const UncertaintySettings settings;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(kSquare, settings);
    // Going away, buoys 2, 4, 6 keep their sign: buoy 2 at +0.19 straddles
    // 0.20; buoy 4 at +0.30 exceeds it for certain.
    const BuoySamples samples =
        centreSamples({{{0.0}, {0.19, 0.19}, {0.0}, {0.30, 0.30}, {0.0}, {0.0}}});
    const auto r = recordCheckUncertainty(figuresOf(samples, BoatDirection::AwayFromCamera), samples,
                                          BoatDirection::AwayFromCamera, kSquare.coefficients, cal, settings);
    EXPECT_EQ(r.buoys[1].individual, Verdict::Indeterminate);
    EXPECT_EQ(r.buoys[3].individual, Verdict::Exceeds);
    EXPECT_EQ(r.buoys[3].cumulativeVerdict, Verdict::Exceeds);  // 0.49 against 0.40
    EXPECT_EQ(overallVerdictText(r.overall), "Exceeds tolerance at buoy 4");
}

TEST(RecordCheckUncertainty, ABuoyWithoutSamplesLeavesEveryLaterCumulativeUndecided) {
    const UncertaintySettings settings;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(kSquare, settings);
    const BuoySamples samples = centreSamples({{{0.0}, {}, {0.0}, {0.0}, {0.0}, {0.0}}});
    const auto r = recordCheckUncertainty(figuresOf(samples, BoatDirection::TowardCamera), samples,
                                          BoatDirection::TowardCamera, kSquare.coefficients, cal, settings);
    EXPECT_EQ(r.buoys[0].cumulativeOutcome, UncertaintyOutcome::Ok);
    EXPECT_EQ(r.buoys[1].outcome, UncertaintyOutcome::NoSamples);
    for (int b = 2; b <= 6; ++b) EXPECT_EQ(r.buoys[b - 1].cumulativeOutcome, UncertaintyOutcome::NoSamples);
    EXPECT_EQ(r.buoys[2].outcome, UncertaintyOutcome::Ok);
    EXPECT_EQ(overallVerdictText(r.overall), "Cannot be decided at buoy 2: no samples");
}

TEST(FullPathUncertainty, AnOffsetOfTheWholePathIsAbsorbedByTheBestFitLine) {
    const UncertaintySettings settings;
    const CalibrationUncertainty cal = CalibrationUncertainty::of(kSquare, settings);
    std::vector<PointReading> points;
    auto state = std::make_unique<PassState>();
    state->StartFrame = 1;
    state->EndFrame = 5;
    state->FrameStep = 1;
    for (int f = 1; f <= 5; ++f) {
        const double y = 0.01 * f;  // a straight path
        points.push_back({{6000, 6000}, y});
        state->Deviation[f] = y;
    }
    const FullPathStatistics stats = fullPathStatistics(*state);
    const FullPathUncertainty u = fullPathUncertainty(stats, points, kSquare.coefficients, cal, settings);
    ASSERT_EQ(u.outcome, UncertaintyOutcome::Ok);
    // Every point shares one calibration error: it shifts the mean and the
    // largest deviation from the centre in full...
    EXPECT_NEAR(u.meanFromCenter.calibration, 0.0103208, 5e-7);
    EXPECT_NEAR(u.maxFromCenter.calibration, 0.0103208, 5e-7);
    EXPECT_NEAR(u.maxFromCenter.placement, 2.5 / 6000 * 15 / kSqrt3, 1e-9);
    EXPECT_EQ(u.maxFrameIndex, 4);
    EXPECT_DOUBLE_EQ(u.maxFromCenter.value, 0.05);
    // ...and moves the best-fit line with it, leaving the residuals as they are.
    EXPECT_NEAR(u.fitMean.calibration, 0.0, 1e-12);
    EXPECT_GT(u.fitMax.placement, 0.0);  // a single point's error is not absorbed
    EXPECT_EQ(fullPathUncertainty(stats, {}, kSquare.coefficients, cal, settings).outcome,
              UncertaintyOutcome::NoSamples);
}

}  // namespace
}  // namespace wl
