#pragma once
// The measurement screen: the captured frame, the measuring line moved with
// the arrow keys, the deviation shown and recorded.
#include "app/screen_window.h"

namespace wl {

class Measure final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Measure(Session& session);

    // "Proceed to Measure" on the frame selection window.
    void runMeasurementLoop();
};

}  // namespace wl
