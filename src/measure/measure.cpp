#include "measure/measure.h"

namespace wl {

Measure::Measure(Session& session) : ScreenWindow(session, QStringLiteral("Measure"), OnClose::EndProgram) {
    setWindowTitle(QStringLiteral("Measure Boat Path Deviation"));
}

// The measurement loop over the measuring points fills this.
void Measure::runMeasurementLoop() {}

}  // namespace wl
