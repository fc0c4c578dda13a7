/*
 * Reads the local date and time from the system.
 */
#include "platform/clock.h"

#include <QDateTime>

namespace wl {

LocalDateTime SystemClock::now() const {
    // One reading for both, so date and time agree across midnight.
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime h = t.time();
    return {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second()};
}

}  // namespace wl
