#pragma once
// The report's uncertainty section of a measured pass, from what its pass file
// holds alone: the calibration with its check buoys, survey uncertainty and
// mark step, and each recorded point's line position, step and camera
// movement. The results screen and `wakeline replay` / `wakeline report` use
// the same function, so the section on the screen and in every file is the
// one a replay gives.
//
//   const Report report = buildReport(input, time, state);        // core/report.h
//   const std::string text = report.text + uncertaintySection(record.calibration, run, input, state);
//
// The section follows the report's own lines (core/uncertainty_report.h has
// its layout and why it leaves every reader of the report as it was). Where
// the report's figures are not the measurement's (the method or the tables
// differ from the recorded points), or nothing was recorded, there is no
// section.
#include "core/report.h"
#include "core/uncertainty_report.h"
#include "model/pass_record.h"

#include <optional>
#include <string>
#include <vector>

namespace wl {

// The line's step a point was recorded with, twips: the step of the line's
// last move before it was recorded (15, one pixel, unless it was moved by a
// fraction of a pixel).
double lineStepOf(const RecordedPoint& point);

// A recorded point as the uncertainty reads it: its line position, value,
// step and the camera movement's effect there (0 where not measured).
PointReading pointReading(const CalibrationValues& calibration, const RecordedPoint& point);

// The deviation of a point by the drift-corrected calibration (the marks
// moved as its frame shows them), as the measurement screen shows it; none
// when its frame's movement was not measured.
std::optional<double> driftCorrectedDeviation(const CalibrationValues& calibration, const RecordedPoint& point);

// The camera movement of each point whose frame had it measured, with its
// effect at the point (the drift-corrected calibration's course x there minus
// the calibration's).
std::vector<FrameMovement> cameraMovements(const CalibrationValues& calibration, const MeasurementRun& run);

// What the section says about the model, the check buoys and the camera.
UncertaintyContext uncertaintyContext(const CalibrationRecord& calibration, const MeasurementRun& run);

// The section, starting with its empty line; empty when there is none.
// `state` holds the tables the report was built from. When the operator asked
// for the drift-corrected measurement, it follows the section, labelled.
std::string uncertaintySection(const CalibrationRecord& calibration, const MeasurementRun& run,
                               const ReportInput& report, const PassState& state);

// Each point's expanded uncertainty (k = 2, whole millimetres up), metres, in
// the order recorded; none where the calibration gives none at that point.
std::vector<std::optional<double>> pointUncertainties(const CalibrationRecord& calibration, const MeasurementRun& run);

// The report followed by its uncertainty section (none without a run).
std::string reportWithUncertainty(const Report& report, const CalibrationRecord& calibration,
                                  const MeasurementRun* run, const ReportInput& input, const PassState& state);

}  // namespace wl
