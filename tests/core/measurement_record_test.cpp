/*
 * Tests the measurement steps: planMeasurement turns a PassState and a MeasurementRequest into a
 * list of points or a refusal, without changing the state's buoy counts or frame step;
 * startMeasurement puts the plan's frames and step into the state; recordPoint files one deviation
 * per point under its index and under the buoy whose band holds the measured position;
 * summariseFrames derives the every-frame statistics. The file text builders are checked against
 * expected files. Each test builds its own PassState, so no state is shared between tests.
 */
#include "core/measurement_record.h"

#include "test_data.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace wl {
namespace {

using enum BoatDirection;

// A sample plan of (frame, distance) pairs, numbered from 1.
void setSamplePlan(PassState& s, const std::vector<std::pair<double, double>>& samples) {
    s.SampleCount = static_cast<double>(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        s.SampleFrame[static_cast<long long>(i + 1)] = samples[i].first;
        s.SampleDistance[static_cast<long long>(i + 1)] = samples[i].second;
    }
}

// n samples at the same distance, frames from 1000 on.
void setUniformPlan(PassState& s, int n, double distance) {
    std::vector<std::pair<double, double>> samples;
    // Frames one apart let a plan's frame numbers show directly which samples it picked: the short
    // path's second point is frame 1002, sample 3.
    for (int i = 0; i < n; ++i) samples.emplace_back(1000 + i, distance);
    setSamplePlan(s, samples);
}

MeasurementRequest recordPath(BoatDirection direction = TowardCamera, bool shortPath = false) {
    MeasurementRequest r;
    r.method = shortPath ? MeasurementMethod::ShortRecordPath : MeasurementMethod::FullRecordPath;
    r.direction = direction;
    return r;
}

// Frames go in as text and are parsed by planMeasurement, so blanks and fractions get exercised;
// std::nullopt stands for no frame interval option chosen.
MeasurementRequest everyFrame(std::string start, std::string end, std::optional<int> interval) {
    MeasurementRequest r;
    r.method = MeasurementMethod::EveryFrame;
    r.startFrameText = std::move(start);
    r.endFrameText = std::move(end);
    r.frameInterval = interval;
    return r;
}

// On a record path the point numbers are the sample numbers; for the every-frame method they count
// 1, 2, 3 in plan order.
std::vector<int> numbersOf(const MeasurementPlan& plan) {
    std::vector<int> n;
    for (const auto& p : plan.points) n.push_back(p.number);
    return n;
}

TEST(BuoyBands, ClosedBandsKeepTheBuoyInGapsAndReverseGoingAway) {
    struct Case {
        double position;
        BoatDirection direction;
        int currentBuoy;
        int buoy;
    };
    // Toward the camera the closed bands are 5-47, 48-88, 89-129, 130-170, 171-211 and 212-252 m,
    // and a position in a gap keeps currentBuoy (47.5 after buoy 3 stays 3). Going away the same
    // bands are numbered from the far end, band k giving buoy 7 - k: 68 m lies in 48-88 and gives
    // 5.
    const Case cases[] = {
        {5, TowardCamera, 0, 1},      {47, TowardCamera, 0, 1},     {47.5, TowardCamera, 1, 1},
        {47.5, TowardCamera, 3, 3},   {48, TowardCamera, 1, 2},     {88, TowardCamera, 0, 2},
        {88.5, TowardCamera, 2, 2},   {89, TowardCamera, 0, 3},     {129, TowardCamera, 0, 3},
        {130, TowardCamera, 0, 4},    {170, TowardCamera, 0, 4},    {171, TowardCamera, 0, 5},
        {211, TowardCamera, 0, 5},    {212, TowardCamera, 0, 6},    {252, TowardCamera, 0, 6},
        {252.01, TowardCamera, 6, 6}, {4.99, TowardCamera, 0, 0},   {0, TowardCamera, 0, 0},
        {259, TowardCamera, 0, 0},    {27, AwayFromCamera, 0, 6},   {47, AwayFromCamera, 0, 6},
        {68, AwayFromCamera, 0, 5},   {109, AwayFromCamera, 0, 4},  {150, AwayFromCamera, 0, 3},
        {191, AwayFromCamera, 0, 2},  {232, AwayFromCamera, 0, 1},  {47.5, AwayFromCamera, 6, 6},
        {2, AwayFromCamera, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(buoyOf(c.position, c.direction, c.currentBuoy), c.buoy)
            << "position " << c.position << (c.direction == AwayFromCamera ? " going away" : " coming toward")
            << " after buoy " << c.currentBuoy;
}

TEST(MeasurementRecord, SamplesGoToTheirBuoyByTheMeasuredPosition) {
    for (BoatDirection direction : {TowardCamera, AwayFromCamera}) {
        PassState s;
        // Nominal distances 2 (before every band), 30, 47.5 (in the gap) and 50 m.
        setSamplePlan(s, {{1000, 2}, {1001, 30}, {1002, 47.5}, {1003, 50}});
        s.CurrentBuoy = 4;  // left over from an earlier pass
        s.BuoySampleCount[0] = 50;
        const MeasurementPlan plan = planMeasurement(s, recordPath(direction));
        ASSERT_TRUE(plan.canMeasure()) << plan.refusal;
        startMeasurement(s, plan);

        const double deviations[] = {0.01, 0.05, -0.04, 0.12};
        std::vector<int> buoys;
        for (std::size_t j = 0; j < plan.points.size(); ++j) {
            const MeasuringPoint& p = plan.points[j];
            // nominalCourseY gives each point the course y of its planned distance, so the
            // measured position equals the plan's; going away a distance d lies at 259 - d m, so
            // 30 becomes 229 m, band 6, numbered as buoy 1.
            const RecordResult r = recordPoint(s, plan, p, deviations[j], nominalCourseY(p.distance, direction));
            ASSERT_TRUE(r.recorded) << r.refusal;
            buoys.push_back(r.buoy);
        }
        // Going away the positions are 257 (no band), 229 (band 6), 211.5 (gap) and
        // 209 m (band 5): the buoys come in the same order as the boat passes them.
        EXPECT_EQ(buoys, (std::vector<int>{0, 1, 1, 2}));
        // The plan says the same before anything is recorded (the measurement
        // screen's progress line); the every-frame method has no buoys.
        EXPECT_EQ(plannedBuoys(plan), buoys);
        // Frames 100, 150 and 200 give three points; 201 is not reached by a step of 50.
        EXPECT_EQ(plannedBuoys(planMeasurement(s, everyFrame("100", "201", 50))), (std::vector<int>{0, 0, 0}));
        EXPECT_EQ(s.BuoySampleCount[0], 1) << "a new measurement starts buoy 0 afresh";
        EXPECT_EQ(s.BuoySampleCount[1], 2);
        EXPECT_EQ(s.BuoySampleCount[2], 1);
        EXPECT_EQ(s.CurrentBuoy, 2);
        // BuoyDeviation[b][k] and BuoyPosition[b][k] hold buoy b's k-th sample, counted from 1:
        // sample 3 is buoy 1's second and sample 4 is buoy 2's first. Deviation is keyed by the
        // point's index, here the sample number.
        EXPECT_EQ(s.BuoyDeviation[1][2], -0.04);
        EXPECT_EQ(s.BuoyPosition[1][2], direction == TowardCamera ? 47.5 : 211.5);
        EXPECT_EQ(s.BuoyDeviation[2][1], 0.12);
        EXPECT_EQ(s.Deviation[3], -0.04);
        EXPECT_EQ(s.Deviation[4], 0.12);
    }
}

TEST(MeasurementRecord, ThePositionIsTheMeasuredOneNotTheNominal) {
    PassState s;
    setSamplePlan(s, {{1000, 30}, {1001, 47.5}});
    const MeasurementPlan plan = planMeasurement(s, recordPath());
    startMeasurement(s, plan);
    // The last argument is the course y, and the position filed is its negation, 30 m here, so
    // buoy 1 is current before the next point.
    recordPoint(s, plan, plan.points[0], 0.02, -30);
    // Nominally in the gap, measured at 48.2 m: buoy 2.
    EXPECT_EQ(recordPoint(s, plan, plan.points[1], 0.03, -48.2).buoy, 2);
    EXPECT_EQ(s.BuoyPosition[2][1], 48.2);
}

TEST(MeasurementPlan, ShortRecordPathVisitsEverySecondSample) {
    PassState s;
    setUniformPlan(s, 7, 30);
    // Seven samples give the odd ones, 1, 3, 5 and 7, so the last sample is kept.
    const MeasurementPlan shortPlan = planMeasurement(s, recordPath(TowardCamera, true));
    EXPECT_EQ(numbersOf(shortPlan), (std::vector<int>{1, 3, 5, 7}));
    EXPECT_EQ(shortPlan.frameStep, 2);
    EXPECT_EQ(shortPlan.points[1].frame, 1002);
    EXPECT_EQ(shortPlan.points[1].index, 3);

    const MeasurementPlan fullPlan = planMeasurement(s, recordPath());
    EXPECT_EQ(numbersOf(fullPlan), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(fullPlan.frameStep, 1);

    startMeasurement(s, shortPlan);
    EXPECT_EQ(s.FrameStep, 2);
}

TEST(MeasurementPlan, EveryFrameVisitsTheFramesAtTheirDistances) {
    PassState s;
    const MeasurementPlan plan = planMeasurement(s, everyFrame("100", "358", 1));
    ASSERT_TRUE(plan.canMeasure()) << plan.refusal;
    ASSERT_EQ(plan.points.size(), 259u);
    EXPECT_EQ(plan.points.front().number, 1);
    EXPECT_EQ(plan.points.front().index, 100);
    // Distance grows by one per frame from 0 at the starting frame, so frame 358 lies at 358 - 100
    // = 258.
    EXPECT_EQ(plan.points.front().distance, 0.0);
    EXPECT_EQ(plan.points.back().number, 259);
    EXPECT_EQ(plan.points.back().index, 358);
    EXPECT_EQ(plan.points.back().distance, 258.0);

    const MeasurementPlan step2 = planMeasurement(s, everyFrame("100", "358", 2));
    // Step 2 from 100 to 358 visits (358 - 100) / 2 + 1 = 130 frames, ending exactly on 358.
    ASSERT_EQ(step2.points.size(), 130u);
    EXPECT_EQ(step2.points[1].number, 2);
    EXPECT_EQ(step2.points[1].frame, 102);
    EXPECT_EQ(step2.points.back().frame, 358);

    // With no interval option selected the frame step of the state is kept.
    s.FrameStep = 3;
    // " 100.4" reads as frame 100; the kept step of 3 visits 100, 103, 106 and 109, because 112 is
    // past 110.
    const MeasurementPlan kept = planMeasurement(s, everyFrame(" 100.4", "110", std::nullopt));
    EXPECT_EQ(numbersOf(kept), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(kept.points.back().frame, 109);

    startMeasurement(s, step2);
    EXPECT_EQ(s.StartFrame, 100);
    EXPECT_EQ(s.EndFrame, 358);
    EXPECT_EQ(s.FrameStep, 2);
}

TEST(MeasurementPlan, RefusesWhatTheTablesCannotHoldBeforeTheLoopStarts) {
    struct Case {
        const char* what;
        int samples;            // record path: samples at 30 m (band 1)
        MeasurementRequest request;
        const char* message;    // expected refusal, empty when the plan may be measured
    };
    // Worked limits: 51 samples halved by the short path give 26, within 50, but 101 give 51, so
    // both refusals for 101 samples omit the short-path hint. Going away, 30 m lies at 229 m in
    // band 6, still buoy 1. From 1494 a step of 6 reaches 1500 and stops, but from 1495 it reaches
    // 1501, and the message then names the ending frame, 1503.
    const Case cases[] = {
        {"50 samples for one buoy", 50, recordPath(), ""},
        {"51 samples for one buoy", 51, recordPath(),
         "Buoy 1 would get 51 samples, but at most 50 samples can be recorded for one buoy. "
         "Choose \"Short Record Path\" to measure every second sample."},
        {"51 samples, every second one", 51, recordPath(TowardCamera, true), ""},
        {"51 samples going away, 30 m from the start", 51, recordPath(AwayFromCamera),
         "Buoy 1 would get 51 samples, but at most 50 samples can be recorded for one buoy. "
         "Choose \"Short Record Path\" to measure every second sample."},
        {"101 samples, every second one", 101, recordPath(TowardCamera, true),
         "Buoy 1 would get 51 samples, but at most 50 samples can be recorded for one buoy."},
        {"101 samples", 101, recordPath(),
         "Buoy 1 would get 101 samples, but at most 50 samples can be recorded for one buoy."},
        {"no sample", 0, recordPath(),
         "The sample plan is empty, so there is nothing to measure. Select the starting and ending frames again."},
        {"frames 0..1500", 0, everyFrame("0", "1500", 1), ""},
        {"ending frame 1501", 0, everyFrame("100", "1501", 1),
         "The every-frame method can measure frames 0 to 1500 only, but the ending frame is 1501. "
         "Use \"Full Record Path\" or \"Short Record Path\" for this stretch of video."},
        {"last frame visited 1500", 0, everyFrame("1494", "1503", 6), ""},
        {"last frame visited 1501", 0, everyFrame("1495", "1503", 6),
         "The every-frame method can measure frames 0 to 1500 only, but the ending frame is 1503. "
         "Use \"Full Record Path\" or \"Short Record Path\" for this stretch of video."},
        {"negative starting frame", 0, everyFrame("-1", "300", 1),
         "The every-frame method can measure frames 0 to 1500 only, but the starting frame is -1. "
         "Use \"Full Record Path\" or \"Short Record Path\" for this stretch of video."},
        {"frame beyond 16 bits", 0, everyFrame("100", " 40000 ", 1),
         "The every-frame method can measure frames 0 to 1500 only, but the ending frame is 40000. "
         "Use \"Full Record Path\" or \"Short Record Path\" for this stretch of video."},
        {"no frame interval", 0, everyFrame("100", "300", std::nullopt),
         "No frame interval is selected. Choose 1, 2, 3 or 6 under \"Frame Interval\"."},
        {"ending before starting", 0, everyFrame("300", "100", 1),
         "The ending frame comes before the starting frame, so there is nothing to measure."},
    };
    // Each case gets a fresh state and a copy of it, so the comparison shows that planning leaves
    // the buoy counts and frame step alone even when it refuses.
    for (const Case& c : cases) {
        PassState s;
        setUniformPlan(s, c.samples, 30);
        const PassState before = s;
        const MeasurementPlan plan = planMeasurement(s, c.request);
        EXPECT_EQ(plan.refusal, c.message) << c.what;
        // A plan can be measured exactly when it has points, so a refused plan lists none.
        EXPECT_EQ(plan.canMeasure(), plan.points.size() > 0) << c.what;
        EXPECT_TRUE(s.BuoySampleCount == before.BuoySampleCount && s.FrameStep == before.FrameStep) << c.what;
    }

    PassState early;
    setUniformPlan(early, 51, 2);  // before every band: buoy 0
    EXPECT_EQ(planMeasurement(early, recordPath()).refusal,
              "51 samples lie before the first buoy area, but at most 50 samples can be recorded there. "
              "Choose \"Short Record Path\" to measure every second sample.");

    PassState s;
    // Only the count is set, one above the 1500 the message allows, and the refusal names that
    // count.
    s.SampleCount = 1501;
    EXPECT_EQ(planMeasurement(s, recordPath()).refusal,
              "The sample plan has 1501 samples, but at most 1500 can be measured. Choose a shorter stretch of video.");
}

TEST(MeasurementRecord, ASampleTheTablesCannotHoldIsRefusedAndNothingIsStored) {
    PassState s;
    // Planned: 50 samples for buoy 1 and one for buoy 2; measured: all 51 in buoy 1's band.
    setUniformPlan(s, 50, 30);
    s.SampleCount = 51;
    s.SampleFrame[51] = 1050;
    s.SampleDistance[51] = 50;
    const MeasurementPlan plan = planMeasurement(s, recordPath());
    ASSERT_TRUE(plan.canMeasure()) << plan.refusal;
    startMeasurement(s, plan);
    for (int j = 0; j < 50; ++j) ASSERT_TRUE(recordPoint(s, plan, plan.points[static_cast<std::size_t>(j)], 0.01, -30).recorded);

    const PassState before = s;
    // The 51st point, planned at 50 m for buoy 2, is measured at 30.5 m in buoy 1's band, which
    // already holds 50. The refusal therefore comes from the measured position rather than from
    // the plan, and comparing the state with its copy shows that nothing was written.
    const RecordResult r = recordPoint(s, plan, plan.points[50], 0.07, -30.5);
    EXPECT_FALSE(r.recorded);
    EXPECT_EQ(r.refusal, "Buoy 1 already holds 50 samples, the most that can be recorded for one buoy.");
    EXPECT_EQ(s.Deviation[51], before.Deviation[51]);
    EXPECT_TRUE(s.BuoySampleCount == before.BuoySampleCount);
    EXPECT_TRUE(s.BuoyDeviation == before.BuoyDeviation);

    // A point outside the table of deviations, as no checked plan ever lists it.
    MeasurementPlan frames = planMeasurement(s, everyFrame("100", "101", 1));
    // A hand-built point at frame 1501, one past the table's last entry, is refused with the
    // table's range in the message.
    const RecordResult outside = recordPoint(s, frames, {3, 1501, 1501, 0}, 0.1, 0);
    EXPECT_FALSE(outside.recorded);
    EXPECT_EQ(outside.refusal, "Frame 1501 lies outside the table of deviations (0 to 1500).");
}

TEST(FrameSummary, MeanMaximumAndTheFirstOfEqualMaxima) {
    PassState s;
    const MeasurementPlan plan = planMeasurement(s, everyFrame("100", "112", 3));
    startMeasurement(s, plan);
    const double deviations[] = {0.05, -0.2, 0.1, 0.2, -0.15};  // frames 100, 103, 106, 109, 112
    for (std::size_t j = 0; j < plan.points.size(); ++j) recordPoint(s, plan, plan.points[j], deviations[j], 0);
    // Absolute values sum to 0.05 + 0.2 + 0.1 + 0.2 + 0.15 = 0.7 over 5 frames. The -0.2 at frame
    // 103 and the 0.2 at frame 109 tie, and the first one found is kept.
    summariseFrames(s, plan);
    EXPECT_EQ(s.FramesMeasured, 5);
    EXPECT_DOUBLE_EQ(s.MeanAbsDeviation, 0.7 / 5);
    EXPECT_EQ(s.MaxAbsDeviation, 0.2);
    EXPECT_EQ(s.MaxDeviationFrame, 103) << "the earlier of two equal maxima";

    // With every visited deviation zero, all frames tie and the maximum is reported at the plan's
    // first frame.
    for (long long f = 100; f <= 112; ++f) s.Deviation[f] = 0;
    summariseFrames(s, plan);
    EXPECT_EQ(s.MaxAbsDeviation, 0.0);
    EXPECT_EQ(s.MaxDeviationFrame, 100) << "all equal: the first frame measured";
}

TEST(MeasurementFiles, DeviationFileOfAShortRecordPath) {
    PassState s;
    setSamplePlan(s, {{1086, 27.899}, {1087, 28.232}, {1088, 28.565}, {1212, 68.899}, {1213, 69.232},
                      {1214, 69.565}, {1215, 69.899}});
    const MeasurementPlan plan = planMeasurement(s, recordPath(TowardCamera, true));
    ASSERT_TRUE(plan.canMeasure()) << plan.refusal;
    startMeasurement(s, plan);
    const double deviations[] = {0.05, -0.04, 0.12, 0};
    // Measured course y for samples 1, 3, 5 and 7: the first two fall in buoy 1's band, and the
    // last two, near 69 m, fall in buoy 2's.
    const double courseY[] = {-27.91, -28.56, -69.24, -69.9};
    for (std::size_t j = 0; j < plan.points.size(); ++j)
        ASSERT_TRUE(recordPoint(s, plan, plan.points[j], deviations[j], courseY[j]).recorded);
    // One loop count for each of the plan's four points, passed to the file builder as given.
    const std::vector<std::int16_t> loopCounts{3, 0, 12, 1};
    EXPECT_SAME_TEXT(deviationFileText(s, plan, loopCounts), "deviation_short_record_path.txt");
}

TEST(MeasurementFiles, BoatPathLinesOfAnEveryFramePass) {
    PassState s;
    const MeasurementPlan plan = planMeasurement(s, everyFrame("100", "112", 6));
    startMeasurement(s, plan);
    const double deviations[] = {0.1, -0.25, 0.25};  // frames 100, 106, 112
    for (std::size_t j = 0; j < plan.points.size(); ++j) recordPoint(s, plan, plan.points[j], deviations[j], 0);
    // Frames 100, 106 and 112 are visited. The summary is taken before the text is built; -0.25
    // and 0.25 tie, so it makes 106, the first of the tie, the frame of the largest deviation.
    summariseFrames(s, plan);
    EXPECT_SAME_TEXT(boatPathFileText(s), "boatpath_every_frame.txt");
}

}  // namespace
}  // namespace wl
