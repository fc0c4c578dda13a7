#pragma once
// What a measurement's results must say about auto-advance: how many of its
// points the timer recorded rather than the official, and how many of those
// with the measuring line where the point before left it. Shown beside the
// report (whose layout is fixed) and noted by `wakeline report` and `replay`.
#include "model/pass_record.h"

#include <QString>

namespace wl {

// "Auto-advance recorded 41 of 42 points, 40 of them with the measuring line
// where the point before left it."; empty when the official recorded every point.
QString autoAdvanceNote(const MeasurementRun& run);

}  // namespace wl
