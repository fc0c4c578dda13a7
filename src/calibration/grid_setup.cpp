#include "calibration/grid_setup.h"

namespace wl {

Grid_Setup::Grid_Setup(Session& session) : ScreenWindow(session, QStringLiteral("Grid_Setup"), OnClose::EndProgram) {
    setWindowTitle(QStringLiteral("Grid Setup"));
}

}  // namespace wl
