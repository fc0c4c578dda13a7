/*
 * Builds the pass results report as lines in a TextLines. A header of the typed pass details comes
 * first, then one of two sections. The record-check section lists each buoy's deviation from
 * recordCheckFigures. The full-path section runs the full-path statistics, writes them into the
 * pass state, and also returns the text of the original measurements. The remaining functions wrap
 * a finished report for the day's result log and for a saved result file.
 */
#include "core/report.h"

#include "core/measurement_record.h"
#include "core/number_text.h"
#include "core/statistics.h"
#include "core/text_file.h"

#include <array>
#include <cmath>

namespace wl {
namespace {

std::string text(double v) { return numberText(v); }

void writeRecordCheck(TextLines& out, const ReportInput& input, const PassState& state) {
    out.line("Record Check Measurement").line("+ is towards buoy, - is away").line();
    out.line("Start Frame: " + input.startFrameText).line("End Frame: " + input.endFrameText);
    // The figures are computed once and walked twice: all buoy summaries come first, and every
    // sample line follows after them.
    const auto figures = recordCheckFigures(state, input.direction);
    for (const BuoyFigures& f : figures) {
        const std::string buoy = "Buoy " + text(f.buoy);
        // A buoy with no deviation value shows kNoSamplesText in its place. The cumulative value
        // is rounded to three decimals in either case.
        out.line(buoy + " Deviation: " + (f.deviation ? text(*f.deviation) : std::string(kNoSamplesText)));
        out.line(buoy + " Cumulative Deviation: " + text(roundTo(f.cumulative, 3)));
        if (f.buoyWarning) out.line(kBuoyWarningText);
        if (f.cumulativeWarning) out.line(cumulativeWarningText(f.buoy));
        out.line();
    }
    // Sample lines read BuoyDeviation and BuoyPosition at indices 1 to f.samples, so index 0 of
    // each buoy is never printed.
    for (const BuoyFigures& f : figures)
        for (int k = 1; k <= f.samples; ++k)
            out.line("Buoy " + text(f.buoy) + " Sample " + text(k) + " Deviation " +
                     format0_00(state.BuoyDeviation[f.buoy][k]) + " Boat pos: " +
                     text(roundTo(state.BuoyPosition[f.buoy][k], 1)));
}

std::string writeFullPath(TextLines& out, const ReportInput& input, PassState& state) {
    out.line("Full Path Deviation Measurement").line().line("Boat Path Deviation").line();
    out.line("Boat Statistics: ");
    const FullPathStatistics stats = fullPathStatistics(state);
    // The statistics are stored in the state before the lines below read FitMeanDeviation,
    // FitMaxDeviation, MeanAbsDeviation and MaxDeviationFrame back from it, so this call must stay
    // ahead of them.
    storeFullPathStatistics(state, stats);
    const auto shares = reportShares(state, input.direction);
    // The pass needs both measured frames and shares. Missing either, every value line shows
    // kNoFramesText and the three shares in the state are not overwritten.
    const bool measured = stats.frames > 0 && shares.has_value();
    const std::string none(kNoFramesText);

    out.line("Mean Boat Deviation from best fit line: " + (measured ? text(roundTo(state.FitMeanDeviation, 3)) : none));
    out.line("Maximum Deviation from best fit line: " + (measured ? text(roundTo(state.FitMaxDeviation, 3)) : none));
    out.line().line("Driver Statistics");
    out.line("Mean Absolute Deviation (from center): " + (measured ? text(roundTo(state.MeanAbsDeviation, 3)) : none));
    if (measured)
        out.line("Max deviation (from center) of " + text(state.MaxAbsDeviation) + " at frame " +
                 text(state.MaxDeviationFrame));
    else
        out.line("Max deviation (from center): " + none);
    // The shares are copied into the state first, and the line is printed from the state, so the
    // stored shares and the printed percentages are the same numbers.
    if (measured) {
        state.LeftShare = shares->left;
        state.CenterShare = shares->center;
        state.RightShare = shares->right;
        out.line("Left: " + text(state.LeftShare) + "%  Center: " + text(state.CenterShare) + "%  Right: " +
                 text(state.RightShare) + "%");
    } else {
        out.line("Left, Center, Right: " + none);
    }
    out.line().line("Frames Measured: " + text(state.FramesMeasured)).line();
    // Each frame line takes its course position from frameCoursePosition with the state's start
    // and end frames, and its deviation from Deviation indexed by frame number.
    for (int f : measuredFrames(state))
        out.line("Frame " + text(f) + "   Course Position: " +
                 format000_0(frameCoursePosition(f, state.StartFrame, state.EndFrame)) + "   Deviation: " +
                 text(state.Deviation[f]));
    return originalMeasurementsText(stats);
}

}  // namespace

// Option n selects texts[n - 1], so option 9 gives " 9.75m". Any other number gives an empty view,
// which buildReport treats as no option selected.
std::string_view lineLengthText(int option) {
    static constexpr std::array<std::string_view, 10> texts{"18.25m", "16.00m", "14.25m", "13.00m", "12.00m",
                                                            "11.25m", "10.75m", "10.25m", " 9.75m", " 9.25m"};
    if (option < 1 || option > 10) return {};
    return texts[static_cast<std::size_t>(option - 1)];
}

Report buildReport(const ReportInput& typed, const LocalDateTime& now, PassState& state) {
    // What the operator typed stays on its line: a line end inside it would let
    // it pass for a direction or a detail line when the report is read back.
    ReportInput input = typed;
    for (std::string* text : {&input.skierName, &input.tournament, &input.location, &input.date, &input.driver,
                              &input.videoFile, &input.startFrameText, &input.endFrameText})
        *text = oneLine(*text);
    TextLines out;
    out.line("Slalom Pass Results")
        .line("Skier Name: " + input.skierName)
        .line("Tournament: " + input.tournament)
        .line("Location: " + input.location)
        .line("Date: " + input.date)
        .line("Driver: " + input.driver)
        .line("Date of Measurement: " + dateText(now))
        .line("Time of Measurement: " + timeText(now));
    // Without a selected option the direction follows on the same line.
    out.raw("Line Length: ");
    if (input.lineLengthOption && !lineLengthText(*input.lineLengthOption).empty())
        out.line(lineLengthText(*input.lineLengthOption));
    // Every direction other than AwayFromCamera is reported as coming toward the camera.
    out.line(input.direction == BoatDirection::AwayFromCamera ? "Boat is going away from camera"
                                                              : "Boat is coming toward the camera");
    out.line("File used: ").line(input.videoFile).line();

    Report report;
    // Only EveryFrame fills originalMeasurements. Both record-path methods take the record-check
    // section and leave it empty.
    if (input.method == MeasurementMethod::EveryFrame) report.originalMeasurements = writeFullPath(out, input, state);
    else writeRecordCheck(out, input, state);
    report.text = out.str();
    return report;
}

std::string resultLogName(const LocalDateTime& now) { return "ResultLog" + monthDayText(now) + ".txt"; }

std::string resultLogEntry(std::string_view report) { return std::string(report) + std::string(kLineEnd); }

// raw adds the report without a line end. The first line() ends its last line and the second
// leaves an empty line; the closing text and one more empty line follow.
std::string savedResultFileText(std::string_view report) {
    return TextLines().raw(report).line().line().line("End of Pass Analysis").line().str();
}

}  // namespace wl
