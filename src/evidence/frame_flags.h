#pragma once
// The measuring points whose frames the frame audit flags: a duplicated
// picture, a picture missing, or a frame after a gap. Each is a sentence for
// the results screen and the evidence:
//
//   "Point 12: Frame 341 repeats the picture of frame 340 (a duplicated frame)."
#include "model/pass_record.h"
#include "platform/frame_audit.h"

#include <QStringList>

namespace wl {

// Empty when the audit did not look at every frame, or flags none measured.
QStringList flaggedMeasuringFrames(const MeasurementRun& run, const FrameAuditResult& audit);

}  // namespace wl
