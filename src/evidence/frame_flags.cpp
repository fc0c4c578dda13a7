/*
 * Walks the run's recorded points and pairs each point's number with the audit's sentence on its
 * frame, keeping only frames the audit flags.
 */
#include "evidence/frame_flags.h"

#include <cmath>

namespace wl {

std::vector<FlaggedPoint> flaggedMeasuringFrames(const MeasurementRun& run, const FrameAuditResult& audit) {
    std::vector<FlaggedPoint> flagged;
    if (audit.outcome != AuditOutcome::Complete) return flagged;
    for (const RecordedPoint& p : run.points) {
        // Point frames are reals rounded to the nearest frame, so 340.6 looks up frame 341.
        const int frame = static_cast<int>(std::lround(p.frame));
        QString s = describeFrameFlags(frame, audit.flagsOf(frame));
        if (!s.isEmpty()) flagged.push_back({p.number, std::move(s)});
    }
    return flagged;
}

}  // namespace wl
