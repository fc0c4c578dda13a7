// The layout of the report's uncertainty section, byte for byte, and that a
// saved result file that carries it still reads back as before.
#include "core/uncertainty_report.h"

#include "core/deviation_graph.h"
#include "test_data.h"

#include <gtest/gtest.h>

namespace wl {
namespace {

FigureUncertainty figure(double value, double expanded) {
    FigureUncertainty f;
    f.value = value;
    f.expanded = expanded;
    return f;
}

// Six buoys of a pass coming toward the camera: within, straddling the limit,
// without samples (and every cumulative after it undecided), exceeding.
RecordCheckUncertainty recordCheck() {
    RecordCheckUncertainty u;
    const double deviation[6] = {0.123, -0.031, 0, 0.185, -0.004, 0.262};
    const double cumulative[6] = {0.123, 0.092, 0.092, 0.277, 0.273, 0.535};
    const double expanded[6] = {0.024, 0.019, 0, 0.031, 0.018, 0.105};
    for (int b = 1; b <= 6; ++b) {
        BuoyUncertainty& x = u.buoys[static_cast<std::size_t>(b - 1)];
        x.buoy = b;
        x.deviation = figure(deviation[b - 1], expanded[b - 1]);
        x.cumulative = figure(cumulative[b - 1], expanded[b - 1] + 0.007);
        x.individual = x.cumulativeVerdict = Verdict::Within;
        x.samples = 4;
    }
    u.buoys[2].outcome = UncertaintyOutcome::NoSamples;
    u.buoys[2].samples = 0;
    for (int b = 3; b <= 6; ++b) u.buoys[static_cast<std::size_t>(b - 1)].cumulativeOutcome = UncertaintyOutcome::NoSamples;
    u.buoys[3].individual = Verdict::Indeterminate;
    u.buoys[5].individual = Verdict::Exceeds;
    u.overall = overallVerdict(u.buoys);
    return u;
}

UncertaintyContext context() {
    UncertaintyContext c;
    CalibrationCheck check;
    check.clicked = 14;
    check.rmsAcross = 0.0134;
    check.flagged = 2;
    c.check = check;
    CameraMovementSummary camera;
    camera.framesMeasured = 40;
    camera.framesNotMeasured = 2;
    camera.largestPixels = 1.08;
    camera.largestEffect = 0.0142;
    for (int f = 101; f <= 117; ++f) camera.framesMoved.push_back(f);
    c.camera = camera;
    return c;
}

TEST(UncertaintyReport, RecordCheckLayout) {
    EXPECT_SAME_TEXT(recordCheckUncertaintyText(recordCheck(), context()), "uncertainty_record_check.txt");
}

TEST(UncertaintyReport, FullPathLayout) {
    FullPathUncertainty u;
    u.fitMean = figure(0.012, 0.004);
    u.fitMax = figure(0.034, 0.011);
    u.meanFromCenter = figure(0.056, 0.015);
    u.maxFromCenter = figure(0.18, 0.022);
    UncertaintyContext c;  // defaults: no check buoys, camera not measured
    c.largestLineStep = 3.75;
    EXPECT_SAME_TEXT(fullPathUncertaintyText(u, c), "uncertainty_full_path.txt");
}

TEST(UncertaintyReport, HeadLinesOfOtherCases) {
    UncertaintyContext c;
    CameraMovementSummary still;
    still.framesMeasured = 42;
    c.camera = still;
    CalibrationCheck clean;
    clean.clicked = 3;
    clean.rmsAcross = 0.021;
    c.check = clean;
    const std::string text = fullPathUncertaintyText(FullPathUncertainty{}, c);
    EXPECT_NE(text.find("\r\nCheck buoys: 3 clicked, RMS across the course 2.1 cm, none over 10 cm\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\nCamera movement: none over 0.5 pixel on 42 frames\r\n"), std::string::npos);
    // A click on the wrong buoy is named beside the residuals.
    clean.wrongBuoys = 1;
    c.check = clean;
    EXPECT_NE(fullPathUncertaintyText(FullPathUncertainty{}, c)
                  .find("\r\nCheck buoys: 3 clicked, RMS across the course 2.1 cm, none over 10 cm, 1 probably on "
                        "the wrong buoy (metres off along the course)\r\n"),
              std::string::npos);
    FullPathUncertainty none;
    none.outcome = UncertaintyOutcome::NoSamples;
    EXPECT_TRUE(fullPathUncertaintyText(none, c).ends_with("\r\n\r\nNo frames measured\r\n"));
}

// A measurement resumed after the program ended: one line last in the
// camera movement's lines, whatever they are; none when it was not resumed,
// so the section of every pass before stays as it was.
TEST(UncertaintyReport, AResumedMeasurementSaysSoWithTheFramesChecked) {
    UncertaintyContext c = context();
    const std::string before = recordCheckUncertaintyText(recordCheck(), c);
    c.resumed = ResumedMeasuring{1, 42, 42};
    std::string expected = before;
    const std::string last = "              116, 117\r\n";
    const std::size_t at = expected.find(last);
    ASSERT_NE(at, std::string::npos);
    expected.insert(at + last.size(), "Measuring was resumed once after the program ended; camera movement was "
                                      "checked on 42 of 42 frames\r\n");
    EXPECT_EQ(recordCheckUncertaintyText(recordCheck(), c), expected);

    UncertaintyContext unmeasured;
    unmeasured.resumed = ResumedMeasuring{2, 19, 42};
    const std::string text = fullPathUncertaintyText(FullPathUncertainty{}, unmeasured);
    EXPECT_NE(text.find("\r\nCamera movement: not measured\r\nMeasuring was resumed 2 times after the program ended; "
                        "camera movement was checked on 19 of 42 frames\r\n\r\n"),
              std::string::npos)
        << text;
}

TEST(UncertaintyReport, CameraMovementOfAPassSummarised) {
    const auto frame = [](int n, int found, PlanePoint shift, double effect) {
        FrameMovement f;
        f.frame = n;
        f.drift.found = found;
        f.drift.shift = shift;
        f.effect = effect;
        return f;
    };
    const CameraMovementSummary m = summariseCameraMovement({
        frame(40, 4, {0.1, 0.0}, 0.001),
        frame(57, 3, {0.8, 0.6}, -0.021),  // 1 pixel
        frame(41, 2, {0.0, 0.5}, 0.009),   // exactly half a pixel: not moved
        frame(42, 1, {3.0, 0.0}, 0.05),    // one mark: not measured
        frame(44, 4, {-0.6, 0.0}, 0.012),
        frame(57, 3, {0.8, 0.6}, -0.021),  // the same frame measured again
    });
    EXPECT_EQ(m.framesMeasured, 5);
    EXPECT_EQ(m.framesNotMeasured, 1);
    EXPECT_EQ(m.framesMoved, (std::vector<int>{44, 57}));
    EXPECT_DOUBLE_EQ(m.largestPixels, 1.0);
    EXPECT_DOUBLE_EQ(m.largestEffect, 0.021);
}

// The drift-corrected measurement after the section: the record check's
// figures of recordCheck() and a full path's.
TEST(UncertaintyReport, DriftCorrectedLayout) {
    std::array<BuoyFigures, 6> figures;
    const double deviation[6] = {0.123, -0.031, 0, 0.185, -0.004, 0.262};
    double cumulative = 0;
    for (int b = 1; b <= 6; ++b) {
        BuoyFigures& f = figures[static_cast<std::size_t>(b - 1)];
        f.buoy = b;
        if (b != 3) f.deviation = deviation[b - 1];
        cumulative += deviation[b - 1];
        f.cumulative = cumulative;
    }
    FullPathStatistics stats;
    stats.fitMeanDeviation = 0.012;
    stats.fitMaxDeviation = 0.034;
    stats.meanFromCenter = 0.056;
    stats.maxFromCenter = -0.18;
    EXPECT_SAME_TEXT(driftCorrectedRecordCheckText(figures, 17, 40) + driftCorrectedFullPathText(stats, 0, 87),
                     "uncertainty_drift_corrected.txt");
}

// A saved record check with the section after it reads back with the same
// samples as without it.
TEST(UncertaintyReport, ASavedReportStillReadsBack) {
    const std::string report =
        "Slalom Pass Results\r\nBoat is coming toward the camera\r\n\r\n"
        "Buoy  1 Sample  1 Deviation 0.12 Boat pos:  27.5\r\n"
        "Buoy  1 Sample  2 Deviation 0.13 Boat pos:  28\r\n";
    const SavedReport plain = readSavedReport(report);
    const SavedReport withSection =
        readSavedReport(report + recordCheckUncertaintyText(recordCheck(), context()) +
                        driftCorrectedRecordCheckText({}, 0, 2) + "\r\n\r\nEnd of Pass Analysis\r\n");
    ASSERT_EQ(plain.points.size(), 2u);
    EXPECT_EQ(withSection.points, plain.points);
    EXPECT_EQ(withSection.kind, SavedReportKind::RecordCheck);
    EXPECT_EQ(withSection.direction, BoatDirection::TowardCamera);
}

}  // namespace
}  // namespace wl
