#pragma once
// How the desktop knows Wakeline's windows: the window icon (drawn from the
// same SVG that is installed as the menu icon) and the desktop entry's name,
// which Wayland compositors and task bars use to find the icon and the name.
#include <QIcon>

namespace wl {

// The icon rendered at the usual sizes (16 to 256 pixels).
QIcon applicationIcon();

// Sets the application's window icon and desktop file name. Call once, after
// the QApplication is made.
void applyDesktopIdentity();

}  // namespace wl
