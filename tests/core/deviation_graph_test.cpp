/*
 * These tests check how deviations and course positions map onto the graph's plot coordinates, and
 * how the start point and buoy labels change with the boat's direction. They build measured paths
 * from a PassState, as record-check samples per buoy or as one deviation per measured frame. They
 * also read saved report text back into overlay points, report kind and direction. Reports made by
 * buildReport must read back to their own frames even when the operator's typed name or video name
 * looks like a report line.
 */
#include "core/deviation_graph.h"

#include "core/report.h"
#include "test_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace wl {
namespace {

using enum BoatDirection;

// The cases fit x = 7800 − 3000 · deviation and y = 300 + 22.5 · position. For example, 0.10 at 27
// m gives x = 7800 − 300 = 7500 and y = 300 + 607.5 = 907.5.
TEST(DeviationGraph, PlotMapping) {
    struct Case {
        double deviation, position;
        PlotPoint expected;
    };
    const Case cases[] = {
        {0.10, 27, {7500, 907.5}},
        {-0.20, 232, {8400, 5520}},
        {0, 0, {7800, 300}},
        {0.20, 259, {7200, 6127.5}},
    };
    for (const Case& c : cases) EXPECT_EQ(plotPoint(c.deviation, c.position), c.expected) << c.deviation << " at " << c.position;
}

TEST(DeviationGraph, StartPointAndLabelsFollowTheDirection) {
    // Going away, the path starts at the bottom of the graph and the buoy labels run 6 to 1 down
    // the page.
    EXPECT_EQ(pathStartPoint(TowardCamera), (PlotPoint{7800, 300}));
    EXPECT_EQ(pathStartPoint(AwayFromCamera), (PlotPoint{7800, 6135}));
    EXPECT_EQ(buoyLabelNumbers(TowardCamera), (std::array<int, 6>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(buoyLabelNumbers(AwayFromCamera), (std::array<int, 6>{6, 5, 4, 3, 2, 1}));
}

// Points come from buoys 1 upward, samples from index 1 to each buoy's count. Buoy 2, with no
// samples, adds nothing.
TEST(DeviationGraph, MeasuredPathOfARecordCheckFollowsTheBuoys) {
    PassState s;
    s.BuoySampleCount[1] = 2;
    s.BuoyDeviation[1][1] = 0.05;
    s.BuoyPosition[1][1] = 27.9;
    s.BuoyDeviation[1][2] = 0.06;
    s.BuoyPosition[1][2] = 28.2;
    s.BuoySampleCount[3] = 1;
    s.BuoyDeviation[3][1] = -0.04;
    s.BuoyPosition[3][1] = 108.6;
    s.BuoySampleCount[0] = 4;  // buoy 0 is never drawn
    EXPECT_EQ(measuredRecordCheckPath(s), (std::vector<GraphPoint>{{0.05, 27.9}, {0.06, 28.2}, {-0.04, 108.6}}));
}

// Frames run from StartFrame to EndFrame in FrameStep steps. The position is the frame offset (0,
// 129, 258) coming toward the camera, and 259 minus it (259, 130, 1) going away.
TEST(DeviationGraph, MeasuredFullPathRunsFromTheBottomGoingAway) {
    PassState s;
    s.StartFrame = 100;
    s.EndFrame = 358;
    s.FrameStep = 129;  // frames 100, 229, 358
    s.Deviation[100] = 0.1;
    s.Deviation[229] = -0.05;
    s.Deviation[358] = 0.02;
    EXPECT_EQ(measuredFullPath(s, TowardCamera), (std::vector<GraphPoint>{{0.1, 0}, {-0.05, 129}, {0.02, 258}}));
    EXPECT_EQ(measuredFullPath(s, AwayFromCamera), (std::vector<GraphPoint>{{0.1, 259}, {-0.05, 130}, {0.02, 1}}));
}

TEST(SavedReport, RecordCheckOverlay) {
    const std::string report = test::expectedFile("report_record_check.txt");
    const SavedReport saved = readSavedReport(savedResultFileText(report));
    EXPECT_EQ(saved.kind, SavedReportKind::RecordCheck);
    EXPECT_EQ(saved.direction, TowardCamera);
    ASSERT_EQ(saved.points.size(), 13u);
    EXPECT_EQ(saved.points[0], (GraphPoint{0.05, 27.9}));
    EXPECT_EQ(saved.points[4], (GraphPoint{-0.04, 69.2}));
    EXPECT_EQ(saved.points[12], (GraphPoint{0.01, 233.2}));
    // The box shows the report up to its last sample line, which here is all of it.
    EXPECT_EQ(saved.shownText, report);
}

// The 87 points lie at frames 100, 103 and so on up to 358, which is EndFrame. The positions are
// recomputed from those frames and match within 0.05, since the report prints one decimal.
TEST(SavedReport, FullPathOverlayLiesOnTheMeasuredPath) {
    const std::string report = test::expectedFile("report_full_path.txt");
    const SavedReport saved = readSavedReport(savedResultFileText(report));
    EXPECT_EQ(saved.kind, SavedReportKind::FullPath);
    EXPECT_EQ(saved.direction, AwayFromCamera);
    ASSERT_EQ(saved.points.size(), 87u);
    // Frame 100 is the start of a pass going away: the bottom of the graph.
    EXPECT_EQ(saved.points[0], (GraphPoint{0.02, 259}));
    EXPECT_EQ(saved.points[86], (GraphPoint{0.16, 1}));
    EXPECT_EQ(saved.shownText, report);

    PassState s;
    s.StartFrame = 100;
    s.EndFrame = 358;
    s.FrameStep = 3;
    for (std::size_t i = 0; i < saved.points.size(); ++i) s.Deviation[100 + 3 * static_cast<long long>(i)] = saved.points[i].deviation;
    const auto measured = measuredFullPath(s, AwayFromCamera);
    ASSERT_EQ(measured.size(), saved.points.size());
    for (std::size_t i = 0; i < measured.size(); ++i) EXPECT_NEAR(measured[i].position, saved.points[i].position, 0.05);
}

// Each name or video file imitates a direction line or a frame line. The saved text must still
// give the pass's own direction and exactly its three frames.
TEST(SavedReport, WhatTheOperatorTypedNeverPassesForADirectionOrADetailLine) {
    PassState pass;
    pass.StartFrame = 100;
    pass.EndFrame = 102;
    pass.FrameStep = 1;
    pass.Deviation[100] = 0.07;
    pass.Deviation[101] = -0.05;
    pass.Deviation[102] = 0.02;
    struct Case {
        const char* what;
        BoatDirection direction;
        std::optional<int> lineLength;
        std::string skierName, videoFile;
    };
    const Case cases[] = {
        {"no line length chosen", TowardCamera, std::nullopt, "Jane Doe", "/passes/p3.avi"},
        {"a name holding a line end", AwayFromCamera, 1, "Jane\r\nBoat is coming toward the camera", "/passes/p3.avi"},
        {"a name holding a frame line", TowardCamera, 1, "Jane\nFrame  1   Course Position: 000.0   Deviation: 9",
         "/passes/p3.avi"},
        {"a video named like the direction", AwayFromCamera, 1, "Jane Doe", "Boat is coming.avi"},
        {"a video named like a frame line", TowardCamera, 1, "Jane Doe", "Frame 7.avi"},
    };
    for (const Case& c : cases) {
        ReportInput in;
        in.skierName = c.skierName;
        in.videoFile = c.videoFile;
        in.lineLengthOption = c.lineLength;
        in.direction = c.direction;
        in.method = MeasurementMethod::EveryFrame;
        // buildReport gets a copy, so measuredFullPath below reads the untouched pass.
        PassState s = pass;
        const Report report = buildReport(in, {2026, 12, 7, 9, 41, 3}, s);
        const SavedReport saved = readSavedReport(savedResultFileText(report.text));
        EXPECT_EQ(saved.direction, c.direction) << c.what;
        EXPECT_EQ(saved.kind, SavedReportKind::FullPath) << c.what;
        const auto measured = measuredFullPath(pass, c.direction);
        ASSERT_EQ(saved.points.size(), measured.size()) << c.what;
        for (std::size_t i = 0; i < measured.size(); ++i) {
            EXPECT_EQ(saved.points[i].deviation, measured[i].deviation) << c.what;
            EXPECT_NEAR(saved.points[i].position, measured[i].position, 0.05) << c.what;
        }
    }
}

TEST(SavedReport, DetailLinesAndTheirLimits) {
    struct Case {
        const char* what;
        std::string file;
        SavedReportKind kind;
        BoatDirection direction;
        std::vector<GraphPoint> points;
    };
    // The summary line "Buoy 1 Deviation:" is not a sample. With no direction line the direction
    // reads as going away, and reading stops at the first line of the other kind. LF-only line
    // ends and a missing final line end are read, and a file without detail lines is NoDetails.
    const Case cases[] = {
        {"record check lines, the plot examples",
         "Boat is coming toward the camera\r\n"
         "Buoy  1 Deviation:  .1\r\n"
         "Buoy  1 Sample  1 Deviation 0.10 Boat pos:  27\r\n"
         "Buoy  6 Sample  1 Deviation -0.20 Boat pos:  232\r\n",
         SavedReportKind::RecordCheck, TowardCamera, {{0.10, 27}, {-0.20, 232}}},
        {"a report whose buoy 1 has no samples",
         "Boat is going away from camera\r\nBuoy  1 Deviation: no samples\r\n"
         "Buoy  2 Sample  1 Deviation 0.03 Boat pos:  190.4\r\n",
         SavedReportKind::RecordCheck, AwayFromCamera, {{0.03, 190.4}}},
        {"reading stops at a line of the other kind",
         "Buoy  1 Sample  1 Deviation 0.10 Boat pos:  27\r\nFrame  1   Course Position: 001.0   Deviation:  .1\r\n"
         "Buoy  1 Sample  2 Deviation 0.10 Boat pos:  28\r\n",
         SavedReportKind::RecordCheck, AwayFromCamera, {{0.10, 27}}},
        {"full path coming toward, line ends LF only",
         "Boat is coming toward the camera\nFrames Measured:  2\n\n"
         "Frame  100   Course Position: 000.0   Deviation:  .07\nFrame  101   Course Position: 003.5   Deviation: -.1",
         SavedReportKind::FullPath, TowardCamera, {{0.07, 0}, {-0.1, 3.5}}},
        {"no detail lines", "Slalom Pass Results\r\nBoat is coming toward the camera\r\n", SavedReportKind::NoDetails,
         TowardCamera, {}},
        {"an empty file", "", SavedReportKind::NoDetails, AwayFromCamera, {}},
    };
    for (const Case& c : cases) {
        const SavedReport saved = readSavedReport(c.file);
        EXPECT_EQ(saved.kind, c.kind) << c.what;
        EXPECT_EQ(saved.direction, c.direction) << c.what;
        EXPECT_EQ(saved.points, c.points) << c.what;
    }

    // The parsed samples land where the PlotMapping cases put them.
    const SavedReport examples = readSavedReport(cases[0].file);
    EXPECT_EQ(plotPoint(examples.points[0]), (PlotPoint{7500, 907.5}));
    EXPECT_EQ(plotPoint(examples.points[1]), (PlotPoint{8400, 5520}));
}

// Frames 0 to 500 fill the kMaxOverlayPoints, which is 501, and the shown text ends after the
// frame 500 line.
TEST(SavedReport, AtMost501PointsAreRead) {
    std::string file = "Boat is coming toward the camera\r\n";
    for (int f = 0; f < 600; ++f) file += "Frame " + std::to_string(f) + "   Course Position: 001.0   Deviation:  .01\r\n";
    const SavedReport saved = readSavedReport(file);
    EXPECT_EQ(saved.points.size(), kMaxOverlayPoints);
    EXPECT_EQ(saved.shownText.find("Frame 501 "), std::string::npos) << "reading stops at the limit";
    EXPECT_NE(saved.shownText.find("Frame 500 "), std::string::npos);
}

}  // namespace
}  // namespace wl
