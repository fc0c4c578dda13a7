/*
 * Checks the pass report built from a finished pass. The helpers fill a PassState in one of two
 * ways: directly, as a record check with samples per buoy, or by running an every-frame
 * measurement through planMeasurement, startMeasurement, recordPoint and summariseFrames in that
 * order. buildReport then turns the state and a ReportInput into CR LF text, which the tests
 * compare whole with stored files or search for single lines. It also writes its shares and fit
 * figures back into the state.
 */
#include "core/report.h"

#include "core/measurement_record.h"
#include "core/number_text.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace wl {
namespace {

using enum BoatDirection;

// A fixed time passed to every buildReport call, so a report's text is the same on every run and
// can match its stored file.
const LocalDateTime kNow{2026, 12, 7, 9, 41, 3};

// Fills every header text of the report, so tests vary only the line length option, the boat
// direction and the method.
ReportInput passDetails(std::optional<int> lineLength, BoatDirection direction, MeasurementMethod method) {
    ReportInput in;
    in.skierName = "Jane Doe";
    in.tournament = "Spring Classic";
    in.location = "Lake Eloise";
    in.date = "06/14/2026";
    in.driver = "J. Smith";
    in.videoFile = "/home/official/passes/doe_pass3.avi";
    in.lineLengthOption = lineLength;
    in.direction = direction;
    in.method = method;
    in.startFrameText = "1000";
    in.endFrameText = "1799";
    return in;
}

struct Sample {
    double deviation, position;
};

// A completed record check with the given samples per buoy (index 0 = buoy 1).
PassState recordCheckPass(const std::vector<std::vector<Sample>>& buoys) {
    // Buoys and samples are stored from index 1, so vector element b becomes buoy b + 1 and sample
    // k becomes sample k + 1; an empty inner vector leaves that buoy's count at 0.
    PassState s;
    for (std::size_t b = 0; b < buoys.size(); ++b) {
        const auto buoy = static_cast<long long>(b + 1);
        s.BuoySampleCount[buoy] = static_cast<double>(buoys[b].size());
        for (std::size_t k = 0; k < buoys[b].size(); ++k) {
            s.BuoyDeviation[buoy][static_cast<long long>(k + 1)] = buoys[b][k].deviation;
            s.BuoyPosition[buoy][static_cast<long long>(k + 1)] = buoys[b][k].position;
        }
    }
    s.MeasurementDone = 1;
    return s;
}

// A completed every-frame measurement run through the plan, the recording and the summary.
PassState everyFramePass(const char* start, const char* end, int step, const std::vector<double>& deviations) {
    PassState s;
    MeasurementRequest request;
    request.method = MeasurementMethod::EveryFrame;
    request.startFrameText = start;
    request.endFrameText = end;
    request.frameInterval = step;
    // The request carries the frame box texts as a user types them; if the plan is refused, the
    // EXPECT prints the reason from plan.refusal.
    const MeasurementPlan plan = planMeasurement(s, request);
    EXPECT_TRUE(plan.canMeasure()) << plan.refusal;
    EXPECT_EQ(plan.points.size(), deviations.size());
    // The calls follow the order a measurement runs in: start, then one recordPoint per planned
    // point with its deviation, then the summary over what was recorded.
    startMeasurement(s, plan);
    for (std::size_t j = 0; j < plan.points.size() && j < deviations.size(); ++j)
        recordPoint(s, plan, plan.points[j], deviations[j], 0);
    summariseFrames(s, plan);
    s.MeasurementDone = 1;
    return s;
}

// Splits CR LF text into lines without their line ends; text that does not end in CR LF fails the
// check, and its tail after the last CR LF is not returned.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the text ends with CR LF";
    return lines;
}

// Matches whole lines only, so a line that merely contains the expected text does not count.
bool hasLine(const std::string& text, const std::string& line) {
    const auto lines = linesOf(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The buoys hold 3, 2, 3, 2, 1 and 2 samples, so the report deals with both single-sample and
// multi-sample buoys.
const std::vector<std::vector<Sample>> kRecordCheck{
    {{0.05, 27.9}, {0.06, 28.23}, {0.06, 28.56}},
    {{0.05, 68.9}, {-0.04, 69.23}},
    {{0.22, 109.9}, {0.23, 110.25}, {0.21, 110.56}},
    {{-0.10, 150.9}, {-0.12, 151.23}},
    {{0.1, 191.9}},
    {{0.0, 232.9}, {0.01, 233.23}},
};

// Frames 100, 103, ..., 358 of a full path.
const std::vector<double> kFullPath{
    0.02,  0.05,  0.07,  0.14,  0.17,  0.12,  -0.12, 0.15,  0.11,  0.04,  0.00,  -0.02, -0.09, -0.14, -0.14,
    -0.14, -0.16, -0.15, -0.09, -0.05, 0.20,  0.03,  0.10,  0.12,  0.13,  0.16,  0.18,  0.13,  0.09,  0.08,
    0.03,  -0.04, -0.09, -0.10, -0.14, -0.18, -0.16, -0.12, -0.12, -0.09, -0.02, 0.04,  0.06,  0.10,  0.16,
    0.17,  0.14,  0.14,  0.14,  0.08,  -0.20, -0.01, -0.05, -0.12, -0.15, -0.14, -0.15, -0.17, -0.13, -0.07,
    -0.04, -0.01, 0.06,  0.12,  0.13,  0.14,  0.17,  0.16,  0.11,  0.08,  0.06,  0.00,  -0.07, -0.10, -0.11,
    -0.16, -0.18, -0.14, -0.11, -0.11, -0.06, 0.01,  0.05,  0.07,  0.12,  0.17,  0.16,
};

// The record check report must match its stored file byte for byte, and a record check produces no
// originalMeasurements text.
TEST(Report, RecordCheckReportLineByLine) {
    PassState s = recordCheckPass(kRecordCheck);
    const Report r = buildReport(passDetails(9, TowardCamera, MeasurementMethod::FullRecordPath), kNow, s);
    EXPECT_SAME_TEXT(r.text, "report_record_check.txt");
    EXPECT_FALSE(r.originalMeasurements);
}

TEST(Report, FullPathReportLineByLineAndOriginalMeasurements) {
    // Frames 100 to 358 in steps of 3 give (358 - 100) / 3 + 1 = 87 planned points, one for each
    // deviation in kFullPath.
    PassState s = everyFramePass("100", "358", 3, kFullPath);
    const Report r = buildReport(passDetails(1, AwayFromCamera, MeasurementMethod::EveryFrame), kNow, s);
    EXPECT_SAME_TEXT(r.text, "report_full_path.txt");
    ASSERT_TRUE(r.originalMeasurements);
    EXPECT_SAME_TEXT(*r.originalMeasurements, "originalmeasurements_full_path.txt");
    // The state ends with the report's figures: percentages, exchanged going away.
    EXPECT_EQ(s.LeftShare, 22);
    // The three shares are whole percentages, here 22 + 58 + 20 = 100.
    EXPECT_EQ(s.CenterShare, 58);
    EXPECT_EQ(s.RightShare, 20);
    // The fit maximum holds more digits than three, so it is rounded before the comparison.
    EXPECT_EQ(roundTo(s.FitMaxDeviation, 3), 0.202);
}

TEST(Report, EdgeLines) {
    struct Case {
        const char* what;
        ReportInput input;
        PassState state;
        std::string line;
    };
    const std::vector<double> allAt20(50, 0.20);
    // Option numbers are not in order of length: 9 prints 9.75 m, 10 prints 9.25 m and 5 prints
    // 12.00 m, and with no option the line names the boat direction instead. A sample line writes
    // -0.04, while a buoy line writes -.04. A buoy without samples says so, and its cumulative
    // keeps the .25 of the buoy before it. With every deviation at +0.20, going away counts as
    // left and coming toward as right. The driver's maximum keeps all four decimals.
    const Case cases[] = {
        {"line length 9.75", passDetails(9, TowardCamera, MeasurementMethod::FullRecordPath), recordCheckPass({}),
         "Line Length:  9.75m"},
        {"line length 9.25", passDetails(10, AwayFromCamera, MeasurementMethod::FullRecordPath), recordCheckPass({}),
         "Line Length:  9.25m"},
        {"line length 12.00", passDetails(5, AwayFromCamera, MeasurementMethod::FullRecordPath), recordCheckPass({}),
         "Line Length: 12.00m"},
        {"no line length", passDetails(std::nullopt, TowardCamera, MeasurementMethod::FullRecordPath),
         recordCheckPass({}), "Line Length: Boat is coming toward the camera"},
        {"going away", passDetails(std::nullopt, AwayFromCamera, MeasurementMethod::ShortRecordPath),
         recordCheckPass({}), "Line Length: Boat is going away from camera"},
        {"-0.04 in a sample line", passDetails(6, TowardCamera, MeasurementMethod::FullRecordPath),
         recordCheckPass({{}, {}, {{0.1, 107.31}, {-0.04, 108.6}}}),
         "Buoy  3 Sample  2 Deviation -0.04 Boat pos:  108.6"},
        {"-0.04 in a buoy line", passDetails(6, TowardCamera, MeasurementMethod::FullRecordPath),
         recordCheckPass({{}, {}, {{-0.04, 108.6}}}), "Buoy  3 Deviation: -.04"},
        {"a buoy without samples", passDetails(6, TowardCamera, MeasurementMethod::FullRecordPath),
         recordCheckPass({{{0.25, 30}}, {}}), "Buoy  2 Deviation: no samples"},
        {"the cumulative carries over a buoy without samples", passDetails(6, TowardCamera, MeasurementMethod::FullRecordPath),
         recordCheckPass({{{0.25, 30}}, {}}), "Buoy  2 Cumulative Deviation:  .25"},
        {"frame 100 of 100..358", passDetails(6, TowardCamera, MeasurementMethod::EveryFrame),
         everyFramePass("100", "358", 1, std::vector<double>(259, 0.07)),
         "Frame  100   Course Position: 000.0   Deviation:  .07"},
        {"frame 131 of 100..358", passDetails(6, TowardCamera, MeasurementMethod::EveryFrame),
         everyFramePass("100", "358", 1, std::vector<double>(259, 0.07)),
         "Frame  131   Course Position: 031.0   Deviation:  .07"},
        {"frame 358 of 100..358", passDetails(6, TowardCamera, MeasurementMethod::EveryFrame),
         everyFramePass("100", "358", 1, std::vector<double>(259, 0.07)),
         "Frame  358   Course Position: 258.0   Deviation:  .07"},
        {"all +0.20 going away", passDetails(6, AwayFromCamera, MeasurementMethod::EveryFrame),
         everyFramePass("100", "149", 1, allAt20), "Left:  100%  Center:  0%  Right:  0%"},
        {"all +0.20 coming toward", passDetails(6, TowardCamera, MeasurementMethod::EveryFrame),
         everyFramePass("100", "149", 1, allAt20), "Left:  0%  Center:  0%  Right:  100%"},
        {"the driver's maximum is not rounded", passDetails(6, TowardCamera, MeasurementMethod::EveryFrame),
         everyFramePass("100", "102", 1, {0.1, -0.1234, 0.1234}), "Max deviation (from center) of  .1234 at frame  101"},
    };
    // Each case is taken by value because buildReport writes into the state it is given, and the
    // cases array is const.
    for (Case c : cases) {
        const Report r = buildReport(c.input, kNow, c.state);
        EXPECT_TRUE(hasLine(r.text, c.line)) << c.what << ": no line \"" << c.line << "\" in\n" << r.text;
    }
}

// MeasurementDone is set but no frames were recorded, so each every-frame figure must read "no
// frames measured" rather than come from dividing by a frame count of 0.
TEST(Report, AFullPathWithoutFramesSaysSoInsteadOfDividingByZero) {
    PassState s;  // the method was switched to every frame after a record check
    s.MeasurementDone = 1;
    const Report r = buildReport(passDetails(6, TowardCamera, MeasurementMethod::EveryFrame), kNow, s);
    const auto lines = linesOf(r.text);
    ASSERT_GE(lines.size(), 11u);
    // The last of the eleven lines is empty, so the report ends with a blank line after the frame
    // count.
    const std::vector<std::string> tail(lines.end() - 11, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{
                        "Boat Statistics: ",
                        "Mean Boat Deviation from best fit line: no frames measured",
                        "Maximum Deviation from best fit line: no frames measured",
                        "",
                        "Driver Statistics",
                        "Mean Absolute Deviation (from center): no frames measured",
                        "Max deviation (from center): no frames measured",
                        "Left, Center, Right: no frames measured",
                        "",
                        "Frames Measured:  0",
                        "",
                    }));
    // The originalMeasurements text is still produced, and it holds only the notice.
    EXPECT_EQ(*r.originalMeasurements, "NO FRAMES MEASURED\r\n");
}

TEST(ReportFiles, LogNameLogEntryAndSavedFile) {
    // The log name takes the month and day of the time, two digits each: December 7 gives 1207 and
    // March 5 gives 0305; the year and the time of day are left out.
    EXPECT_EQ(resultLogName(kNow), "ResultLog1207.txt");
    EXPECT_EQ(resultLogName({2027, 3, 5, 0, 0, 0}), "ResultLog0305.txt");
    // A log entry is the report text plus one CR LF, which leaves a blank line between entries.
    EXPECT_EQ(resultLogEntry("Slalom Pass Results\r\nDriver: x\r\n"), "Slalom Pass Results\r\nDriver: x\r\n\r\n");
    // A saved file adds two CR LF, then the closing line, then one more blank line after the
    // report.
    EXPECT_EQ(savedResultFileText("Slalom Pass Results\r\nDriver: x\r\n"),
              "Slalom Pass Results\r\nDriver: x\r\n\r\n\r\nEnd of Pass Analysis\r\n\r\n");
}

}  // namespace
}  // namespace wl
