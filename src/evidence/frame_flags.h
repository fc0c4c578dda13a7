#pragma once
// The measuring points whose frames the frame audit flags: a duplicated
// picture, a picture missing, or a frame after a gap.
//
//   for (const FlaggedPoint& p : flaggedMeasuringFrames(run, audit))
//       ... p.line() ...   // "Point 12: Frame 341 repeats the picture of frame 340 (a duplicated frame)."
#include "model/pass_record.h"
#include "platform/frame_audit.h"

#include <QString>
#include <vector>

namespace wl {

struct FlaggedPoint {
    int number = 0;  // the point's "Sample Number"
    QString flags;   // the audit's sentence on its frame
    QString line() const { return QStringLiteral("Point %1: %2").arg(number).arg(flags); }
};

// Empty when the audit did not look at every frame, or flags none measured.
std::vector<FlaggedPoint> flaggedMeasuringFrames(const MeasurementRun& run, const FrameAuditResult& audit);

}  // namespace wl
