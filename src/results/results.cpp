#include "results/results.h"

namespace wl {

Results::Results(Session& session) : ScreenWindow(session, QStringLiteral("Results"), OnClose::Default) {
    setWindowTitle(QStringLiteral("Slalom Pass Deviation"));
}

}  // namespace wl
