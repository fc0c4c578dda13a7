/*
 * Checks how a sample plan picks frames and course distances for six buoys. buildSamplePlan
 * returns either a SamplePlan or a PlanRefusal. The tests recover each buoy's window from runs of
 * consecutive frames and compare it with values derived from the line length, the start frame and
 * the run length. steps_calculation applies the same plan to a PassState from index 1, and
 * stepsFileText writes it out; when a plan is refused, the state keeps its previous plan.
 */
#include "core/number_text.h"
#include "core/sample_plan.h"
#include "core/text_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace wl {
namespace {

// Turns a refusal into an exception, so the test stops with a message instead of reading a variant
// alternative that is not held.
SamplePlan planOf(std::variant<SamplePlan, PlanRefusal> built) {
    auto* plan = std::get_if<SamplePlan>(&built);
    if (!plan) throw std::runtime_error("the plan was refused");
    return std::move(*plan);
}

// The first and last sample (1-based) of buoy b in a plan: buoys follow one
// another and each window is a run of consecutive frames.
struct BuoyWindow {
    std::size_t first = 0, last = 0;
};
std::vector<BuoyWindow> windowsOf(const SamplePlan& plan) {
    std::vector<BuoyWindow> w;
    for (std::size_t i = 0; i < plan.count(); ++i) {
        // A new window starts at the first sample and wherever a frame is not one more than the
        // frame before it; window bounds are 1-based sample numbers.
        if (i == 0 || plan.frame[i] != plan.frame[i - 1] + 1) w.push_back({i + 1, i + 1});
        w.back().last = i + 1;
    }
    return w;
}

TEST(SamplePlan, WorkedExampleOfTheDefaultLine) {
    const SamplePlan plan = planOf(buildSamplePlan(12.5, 1000, 800));
    // leadDistance(12.5) is sqrt(12.5² - 11.5²) = sqrt(24) ≈ 4.899.
    EXPECT_NEAR(leadDistance(12.5), 4.899, 0.0005);
    ASSERT_EQ(plan.count(), 80u);
    const auto w = windowsOf(plan);
    ASSERT_EQ(w.size(), 6u);
    // Buoy 1: frames 1086..1098, 13 samples from 27.899 to exactly B = 31.899.
    EXPECT_EQ(w[0].first, 1u);
    EXPECT_EQ(w[0].last, 13u);
    // Buoy 1 starts at 1000 + floor(27.899 * 800 / 259) = 1000 + 86 = 1086 and ends at 1000 +
    // floor(31.899 * 800 / 259) = 1000 + 98 = 1098.
    EXPECT_EQ(plan.frame[0], 1086);
    EXPECT_EQ(plan.frame[12], 1098);
    EXPECT_EQ(numberText(roundTo(plan.distance[0], 3)), " 27.899");
    // Successive distances step by (31.899 - 27.899) / 12 ≈ 0.333 m across buoy 1's twelve frame
    // steps.
    EXPECT_EQ(numberText(roundTo(plan.distance[1], 3)), " 28.232");
    EXPECT_EQ(numberText(roundTo(plan.distance[12], 3)), " 31.899");
    // The window end must be exactly 27 + D, not just close to it.
    EXPECT_EQ(plan.distance[12], 27 + leadDistance(12.5));
    // Sample 14 starts buoy 2 at frame 1212; buoy 2 ends at 1225, buoy 6 runs 1719..1731.
    EXPECT_EQ(plan.frame[13], 1212);
    EXPECT_EQ(plan.frame[w[1].last - 1], 1225);
    EXPECT_EQ(plan.frame[w[5].first - 1], 1719);
    EXPECT_EQ(plan.frame[w[5].last - 1], 1731);
}

// One line length with its run, together with the lead distance and buoy 1 window end as
// numberText prints them, leading blank included.
struct LineCase {
    const char* name;
    double lineLength, start, runFrames;
    const char* lead;            // D to three decimals
    const char* buoy1WindowEnd;  // B of buoy 1 to three decimals
};

// Lets gtest show a failing case by its name rather than by its bytes.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class SamplePlanLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SamplePlanLines, LeadDistanceAndWindows) {
    const LineCase& c = GetParam();
    const double d = leadDistance(c.lineLength);
    EXPECT_EQ(numberText(roundTo(d, 3)), c.lead);
    // 18.25 gives sqrt(200.8125) ≈ 14.171, and 11.65 gives sqrt(3.4725) ≈ 1.863.
    EXPECT_NEAR(d, std::sqrt(c.lineLength * c.lineLength - 11.5 * 11.5), 1e-9);

    const SamplePlan plan = planOf(buildSamplePlan(c.lineLength, c.start, c.runFrames));
    const auto w = windowsOf(plan);
    ASSERT_EQ(w.size(), 6u);
    EXPECT_EQ(numberText(roundTo(plan.distance[w[0].last - 1], 3)), c.buoy1WindowEnd);
    for (std::size_t b = 0; b < 6; ++b) {
        // Buoy stations lie 41 m apart from 27 m: 27, 68, 109, 150, 191 and 232.
        const double station = 27 + 41.0 * static_cast<double>(b);
        const std::size_t steps = w[b].last - w[b].first;
        EXPECT_GE(steps, 1u) << "buoy " << b + 1;
        // Each window is the last 4 m before the buoy's line, evenly spread.
        EXPECT_NEAR(plan.distance[w[b].first - 1], station + d - 4, 1e-9);
        EXPECT_NEAR(plan.distance[w[b].last - 1], station + d, 1e-9);
        // A frame is the start frame plus the floor, not the rounding, of its distance times
        // runFrames / 259.
        const double f0 = c.start + std::floor((station + d - 4) * c.runFrames / 259);
        const double f1 = c.start + std::floor((station + d) * c.runFrames / 259);
        EXPECT_EQ(plan.frame[w[b].first - 1], f0) << "buoy " << b + 1;
        EXPECT_EQ(plan.frame[w[b].last - 1], f1) << "buoy " << b + 1;
    }
    // At 102 frames a 4 m window spans 4 * 102 / 259 ≈ 1.58 frames, so it holds one or two frame
    // steps.
    if (c.runFrames == 102) {  // the shortest run allowed: one or two frame steps per window
        for (const auto& window : w) EXPECT_LE(window.last - window.first, 2u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SamplePlanLines,
    ::testing::Values(LineCase{"DefaultLine", 12.5, 1000, 800, " 4.899", " 31.899"},
                      LineCase{"Line18_25", 18.25, 1000, 800, " 14.171", " 41.171"},
                      LineCase{"Line9_25Stored11_65", 11.65, 1000, 800, " 1.863", " 28.863"},
                      LineCase{"ShortestRun", 12.5, 200, 102, " 4.899", " 31.899"},
                      LineCase{"ShortestRunLongLine", 18.25, 1, 102, " 14.171", " 41.171"}),
    [](const ::testing::TestParamInfo<LineCase>& row) { return std::string(row.param.name); });

TEST(StepsCalculation, FillsThePassStateAndWritesTheWorkedExampleByteForByte) {
    PassState s;
    s.LineLength = 12.5;
    s.RunFrames = 800;
    ASSERT_FALSE(steps_calculation(s, 1000).has_value());
    EXPECT_EQ(s.SampleCount, 80);
    // Because samples count from 1, entries 13 and 14 are buoy 1's last frame and buoy 2's first.
    EXPECT_EQ(s.SampleFrame[13], 1098);
    EXPECT_EQ(s.SampleFrame[14], 1212);
    EXPECT_EQ(s.SampleFrame[0], 0);  // samples count from 1

    std::string expected;
    ASSERT_EQ(readWholeFile(std::string(WAKELINE_TEST_DATA) + "/steps_worked_example.txt", expected), FileError::None);
    EXPECT_EQ(stepsFileText(s), expected);

    // The same inputs again give the same plan and the same file.
    const PassState first = s;
    ASSERT_FALSE(steps_calculation(s, 1000).has_value());
    EXPECT_EQ(s.SampleFrame, first.SampleFrame);
    EXPECT_EQ(s.SampleDistance, first.SampleDistance);
    EXPECT_EQ(stepsFileText(s), expected);
}

TEST(StepsCalculation, AShorterPlanReplacesTheCountButLeavesLaterEntries) {
    PassState s;
    s.RunFrames = 800;
    ASSERT_FALSE(steps_calculation(s, 1000).has_value());
    const double sample80 = s.SampleFrame[80];
    s.RunFrames = 102;
    ASSERT_FALSE(steps_calculation(s, 200).has_value());
    // At 102 frames each of the six windows has at most two steps, or three samples, so the count
    // is at most 18.
    EXPECT_LT(s.SampleCount, 20);
    // Entry 80 stays in the table, but the file is written only up to SampleCount, so sample 80 no
    // longer appears in it.
    EXPECT_EQ(s.SampleFrame[80], sample80);
    EXPECT_EQ(stepsFileText(s).find(" 80 "), std::string::npos);
}

TEST(StepsCalculation, RefusedPlansLeaveThePreviousPlanInPlace) {
    struct Case {
        const char* name;
        double lineLength, runFrames;
        PlanRefusal::Reason reason;
    };
    // At 20 frames a 4 m window spans only about 0.31 frames, too little for a frame step. A
    // negative run ends before it starts. A line of 11.5 m is not longer than 11.5, so it has no
    // lead distance.
    const Case cases[] = {
        // About 250 samples per buoy at 16,200 frames: more than the 1,500 the tables hold.
        {"too many samples", 12.5, 16200, PlanRefusal::Reason::TooManySamples},
        {"far too many samples", 12.5, 1e12, PlanRefusal::Reason::TooManySamples},
        {"window without a frame step", 12.5, 20, PlanRefusal::Reason::WindowTooShort},
        {"ending before starting", 12.5, -300, PlanRefusal::Reason::WindowTooShort},
        {"line not longer than the buoy offset", 11.5, 800, PlanRefusal::Reason::NoLeadDistance},
    };
    for (const Case& c : cases) {
        PassState s;
        s.RunFrames = 800;
        ASSERT_FALSE(steps_calculation(s, 1000).has_value());
        const PassState before = s;
        s.LineLength = c.lineLength;
        s.RunFrames = c.runFrames;
        const auto refusal = steps_calculation(s, 1000);
        ASSERT_TRUE(refusal.has_value()) << c.name;
        EXPECT_EQ(refusal->reason, c.reason) << c.name;
        // The refused call must leave the count, the frames and the distances exactly as the
        // accepted plan before it set them.
        EXPECT_EQ(s.SampleCount, before.SampleCount) << c.name;
        EXPECT_EQ(s.SampleFrame, before.SampleFrame) << c.name;
        EXPECT_EQ(s.SampleDistance, before.SampleDistance) << c.name;
    }
}

TEST(StepsCalculation, TheLargestPlanTheTablesHoldIsAccepted) {
    // Find the longest run whose plan still fits, and check the next one is refused.
    double fits = 102;
    // Tries longer and longer runs until the first refusal; fits keeps the last accepted run, or
    // 19999 if no run is refused.
    for (double n = 102; n < 20000; ++n) {
        const auto built = buildSamplePlan(12.5, 1, n);
        if (std::holds_alternative<PlanRefusal>(built)) {
            EXPECT_EQ(std::get<PlanRefusal>(built).reason, PlanRefusal::Reason::TooManySamples);
            // The refusal reports the number of samples the plan would have needed, which is above
            // the limit.
            EXPECT_GT(std::get<PlanRefusal>(built).sampleCount, kMaxSamples);
            break;
        }
        fits = n;
    }
    PassState s;
    s.RunFrames = fits;
    ASSERT_FALSE(steps_calculation(s, 1).has_value());
    EXPECT_LE(s.SampleCount, kMaxSamples);
    // The largest accepted plan comes within eight samples of the table limit.
    EXPECT_GT(s.SampleCount, kMaxSamples - 8);
}

}  // namespace
}  // namespace wl
