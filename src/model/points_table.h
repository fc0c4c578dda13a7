#pragma once
// The recorded points of a measurement as the CSV table of core/points_csv.h
// ("Export CSV", `wakeline evidence`), with each point's uncertainty, and
// the uncertainty section they give.
#include "model/pass_record.h"
#include "model/pass_uncertainty.h"

#include <string>
#include <vector>

namespace wl {

// The CSV text of the run's points: a header and one row a point.
std::string pointsCsvOf(const MeasurementRun& run, const CalibrationRecord& calibration);

// The uncertainty and verdict section of the pass's original (first)
// measurement, replayed from its points; empty when it has none (no complete
// measurement, or a calibration without a solution).
std::string uncertaintySectionOf(const PassRecord& record);

}  // namespace wl
