#pragma once
// Windows kept within the part of the screen the desktop's panels leave free
// (QScreen::availableGeometry, or what the program was told it is).
#include <QRect>

class QWidget;

namespace wl {

// The title bar and borders a window manager adds, taken until a window has
// been framed and its frame can be measured.
inline constexpr QSize kAssumedWindowFrame(8, 38);

// Makes the window `window`, title bar and borders included, fit into `room`
// as far as its minimum size allows, and moves it inside. Nothing for a
// maximised or full-screen window, or an empty room.
void keepWindowWithin(QWidget& window, const QRect& room);

}  // namespace wl
