/*
 * Shrinks a window, frame included, to fit a rectangle as far as its minimum size allows, then
 * moves its frame inside; a window not yet framed is given the assumed frame.
 */
#include "platform/window_fit.h"

#include <QWidget>
#include <algorithm>

namespace wl {

void keepWindowWithin(QWidget& w, const QRect& room) {
    if (room.isEmpty() || !w.isWindow() || w.isMaximized() || w.isFullScreen()) return;
    QSize frame = w.frameGeometry().size() - w.size();
    if (frame.width() <= 0 && frame.height() <= 0) frame = kAssumedWindowFrame;
    const QSize most = (room.size() - frame).expandedTo(w.minimumSize());
    if (w.width() > most.width() || w.height() > most.height()) w.resize(w.size().boundedTo(most));
    const QRect outer(w.frameGeometry().topLeft(), w.size() + frame);
    // The std::max keeps the clamp's upper bound no lower than its lower bound when the frame is
    // wider than the room; the window then sits at the room's left edge.
    const int x = std::clamp(outer.left(), room.left(), std::max(room.left(), room.right() + 1 - outer.width()));
    const int y = std::clamp(outer.top(), room.top(), std::max(room.top(), room.bottom() + 1 - outer.height()));
    // A window's position is that of its frame.
    if (x != outer.left() || y != outer.top()) w.move(x, y);
}

}  // namespace wl
