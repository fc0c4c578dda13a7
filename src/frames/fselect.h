#pragma once
// The frame selection window: the player, the step buttons, the setup,
// starting and ending frames, the playback sequences and the ways on to the
// calibration, the measurement and the results.
#include "app/screen_window.h"

#include <array>

class QLineEdit;
class QRadioButton;

namespace wl {

class Player;

class fSelect final : public ScreenWindow {
    Q_OBJECT
public:
    explicit fSelect(Session& session);

    Player* ezAVIWnd1;
    std::array<QRadioButton*, 2> optZoom{};  // "Normal", "Zoom"
    QLineEdit* txtWidth;
    QLineEdit* txtHeight;
    QLineEdit* Text1;  // "Selected Frame"
    QLineEdit* txtSetupFrame;
    QLineEdit* txtStartFrame;
    QLineEdit* txtLastFrame;

    // Selects zoom option `index` as another operation does: runs the zoom
    // choice exactly as a click when the option was not selected before.
    void selectZoomOption(int index);
    // The start screen's "Next Screen": width and height x 0.5, read back.
    void halvePlayerSize();
    void show_player_settings();
};

}  // namespace wl
