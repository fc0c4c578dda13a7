/*
 * Lets the mouse drag a floating label, and an optional companion under it, over the label's
 * parent widget; until the first drag, it keeps them over a placeholder in the layout. One event
 * filter serves both jobs. On the label, press, move and release become MouseDown, MouseMove and
 * MouseUp. On the placeholder and its ancestors below the label's parent, move, resize and show
 * call followPlaceholder. The first real move sets dragged_ for good, and from then on
 * followPlaceholder does nothing.
 */
#include "calibration_edit/label_drag.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

namespace wl {

namespace {
constexpr int kCompanionGap = 2;  // pixels between the label and its companion
}

LabelDrag::LabelDrag(QLabel* label, QWidget* companion, QWidget* placeholder)
    : label_(label), companion_(companion), placeholder_(placeholder) {
    label_->setMouseTracking(true);
    label_->setCursor(Qt::SizeAllCursor);
    label_->installEventFilter(this);
    // The placeholder's place in the window changes when it or any widget
    // between it and the floating layer moves or is resized.
    for (QWidget* w = placeholder; w && w != label_->parentWidget(); w = w->parentWidget()) w->installEventFilter(this);
    followPlaceholder();
}

void LabelDrag::followPlaceholder() {
    if (dragged_ || !placeholder_ || !label_->parentWidget()) return;
    const QPoint at = placeholder_->mapTo(label_->parentWidget(), QPoint(0, 0));
    const QSize hint = label_->sizeHint();
    // With a companion, the label keeps its hinted width; without one, it is widened to at least
    // the placeholder's width.
    label_->setGeometry(at.x(), at.y(), companion_ ? hint.width() : std::max(hint.width(), placeholder_->width()),
                        hint.height());
    label_->raise();
    if (companion_) {
        companion_->setGeometry(at.x(), at.y() + hint.height() + kCompanionGap, placeholder_->width(),
                                companion_->sizeHint().height());
        companion_->raise();
    }
}

void LabelDrag::MouseDown(QPoint position) {
    start_ = position;
    dragging_ = true;
}

void LabelDrag::MouseMove(QPoint position) {
    if (!dragging_) return;
    const QPoint delta = position - start_;
    // A move that has not left the press point does not count as a drag.
    if (delta.isNull()) return;
    dragged_ = true;
    label_->move(label_->pos() + delta);
    if (companion_) companion_->move(companion_->pos() + delta);
}

void LabelDrag::MouseUp() { dragging_ = false; }

bool LabelDrag::eventFilter(QObject* watched, QEvent* event) {
    if (watched == label_) {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
                return true;
            case QEvent::MouseMove:
                MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
                // Moves are consumed only during a drag; hover moves pass on.
                return dragging_;
            case QEvent::MouseButtonRelease:
                MouseUp();
                return true;
            default: return false;
        }
    }
    switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show: followPlaceholder(); break;
        default: break;
    }
    return false;
}

}  // namespace wl
