#include "evidence/frame_flags.h"

#include <cmath>

namespace wl {

QStringList flaggedMeasuringFrames(const MeasurementRun& run, const FrameAuditResult& audit) {
    QStringList flagged;
    if (audit.outcome != AuditOutcome::Complete) return flagged;
    for (const RecordedPoint& p : run.points) {
        const int frame = static_cast<int>(std::lround(p.frame));
        const QString s = describeFrameFlags(frame, audit.flagsOf(frame));
        if (!s.isEmpty()) flagged << QStringLiteral("Point %1: %2").arg(p.number).arg(s);
    }
    return flagged;
}

}  // namespace wl
