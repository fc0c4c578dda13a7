#pragma once
// The results report of a pass, line by line, and the files it goes into: the
// day's result log (each report followed by an empty line) and a saved result
// file (the report closed by "End of Pass Analysis"). Every line ends with CR LF.
#include "core/date_time.h"
#include "core/pass_options.h"
#include "core/pass_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace wl {

// The pass details as they stand on the start screen and the frame selection
// window when the report is built.
struct ReportInput {
    std::string skierName, tournament, location, date, driver;
    std::string videoFile;                 // txtCapturedFiles
    std::optional<int> lineLengthOption;   // 1..10 for Option1..Option10; none (or any other number): no option selected
    BoatDirection direction = BoatDirection::TowardCamera;
    MeasurementMethod method = MeasurementMethod::FullRecordPath;  // EveryFrame builds the full-path report
    std::string startFrameText, endFrameText;                     // txtStartFrame, txtLastFrame
};

// What a buoy without samples and a full path without frames show in place of a value.
inline constexpr std::string_view kNoSamplesText = "no samples";
inline constexpr std::string_view kNoFramesText = "no frames measured";

struct Report {
    std::string text;
    // Full path only: the text of originalmeasurements.txt, which the caller
    // writes anew each time a full-path report is built.
    std::optional<std::string> originalMeasurements;
};

// Builds the report of the last measurement. Line ends inside the typed texts
// are written as blanks. A full-path report also runs the
// full-path statistics: FitMeanDeviation, FitMaxDeviation and the three shares
// of the state are overwritten (the shares end as the report's percentages).
Report buildReport(const ReportInput& input, const LocalDateTime& now, PassState& state);

// "18.25m", "16.00m", ..., " 9.75m", " 9.25m" for options 1..10; empty otherwise.
std::string_view lineLengthText(int option);

// "ResultLog" + MMDD + ".txt": ResultLog1207.txt on 7 December.
std::string resultLogName(const LocalDateTime& now);
// What is appended to the result log for one report: the report and one more
// line end, so that each report is followed by an empty line.
std::string resultLogEntry(std::string_view report);
// A saved result file: the report shown, a line end, an empty line,
// "End of Pass Analysis" and an empty line.
std::string savedResultFileText(std::string_view report);

}  // namespace wl
