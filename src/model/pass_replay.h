#pragma once
// A measured pass computed again from its file alone: the tables the
// measurement filled, the report, and every file the program wrote while the
// pass was measured, byte for byte.
//
//   PassFileRead read = loadPassFile(path);          // pass_file.h
//   auto outputs = replayPass(*read.record);
//   if (auto* o = std::get_if<PassOutputs>(&outputs)) writePassOutputs(*o, dir);
//
// The report shows the date and time of the last report the results screen
// built (or, if it never did, of the measurement's end), so the result log
// entry and the saved result file are those the program wrote.
#include "core/measurement_record.h"
#include "core/pass_state.h"
#include "core/report.h"
#include "model/pass_record.h"

#include <QString>
#include <optional>
#include <string>
#include <variant>

namespace wl {

// The report's view of the details and frames.
ReportInput reportInput(const PassDetails& details, const FrameChoice& frames);

// The plan of a measurement as it was measured: its points are the recorded
// ones, in their order.
MeasurementPlan recordedPlan(const MeasurementRun& run);

// Records the run's points into `state` as the measurement loop did (the
// per-buoy tables, or the deviations by frame and their summary); the sample
// plan and LineLength are the caller's. The run counts as complete
// (MeasurementDone 1) when it is. The operator's words when a point cannot be
// recorded where it was (a damaged file).
std::optional<QString> replayRun(PassState& state, const MeasurementRun& run);

struct PassOutputs {
    std::string report;                              // the report as the results screen showed it
    std::string resultLogName;                       // "ResultLog1207.txt"
    std::string resultLogEntry;                      // what the report appended to that log
    std::string savedResult;                         // a "Save Result File" of that report
    std::string steps;                               // steps.txt of the sample plan (empty without one)
    std::optional<std::string> deviation;            // deviation.txt of a record path
    std::optional<std::string> boatPath;             // the lines a full path appended to boatpath.txt
    std::optional<std::string> originalMeasurements; // originalmeasurements.txt of a full-path report
};

// The outputs of the pass's original (first) measurement, which must be
// complete; otherwise the operator's words for why there are none.
std::variant<PassOutputs, QString> replayPass(const PassRecord& record);

// Writes the outputs into `folder` under their program names (the saved result
// as "result.txt", the report alone as "report.txt"), each atomically. The
// operator's words for the first file that could not be written, or nothing.
std::optional<QString> writePassOutputs(const PassOutputs& outputs, const QString& folder);

}  // namespace wl
