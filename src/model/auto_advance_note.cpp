/*
 * Builds the sentence about auto-advance from the run's counts of points the timer recorded and of
 * those recorded with the line unmoved.
 */
#include "model/auto_advance_note.h"

namespace wl {

QString autoAdvanceNote(const MeasurementRun& run) {
    const int automatic = run.autoAdvancedPoints();
    if (automatic == 0) return {};
    const int total = static_cast<int>(run.points.size());
    QString note = QStringLiteral("Auto-advance recorded %1 of %2 point%3").arg(automatic).arg(total).arg(total == 1 ? "" : "s");
    const int unmoved = run.autoAdvancedWithLineUnmoved();
    if (unmoved > 0) {
        // A count is given only when just some of them had the line unmoved; when all did, "each"
        // appears only for more than one point.
        if (unmoved < automatic) note += QStringLiteral(", %1 of them").arg(unmoved);
        else if (automatic > 1) note += QStringLiteral(", each");
        note += QStringLiteral(" with the measuring line where the point before left it");
    }
    return note + QStringLiteral(".");
}

}  // namespace wl
