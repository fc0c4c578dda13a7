#pragma once
// The calibration screen: the setup frame, the four gate buoy marks, their
// survey positions, the solve, the setup data files and the accuracy check.
#include "app/screen_window.h"

namespace wl {

class Grid_Setup final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Grid_Setup(Session& session);
};

}  // namespace wl
