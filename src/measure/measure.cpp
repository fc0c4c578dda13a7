#include "measure/measure.h"

namespace wl {

Measure::Measure(Session& session) : ScreenWindow(session, QStringLiteral("Measure"), OnClose::EndProgram) {
    setWindowTitle(QStringLiteral("Measure Boat Path Deviation"));
}

}  // namespace wl
