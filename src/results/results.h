#pragma once
// The results screen: the pass report, its files and the deviation graph.
#include "app/screen_window.h"

namespace wl {

class Results final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Results(Session& session);
};

}  // namespace wl
