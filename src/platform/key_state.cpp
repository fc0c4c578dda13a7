/*
 * Tracks the four arrow keys through an event filter installed on the application object, so key
 * events of every window pass it. The filter records whether each key is down, whether it was
 * pressed since the last poll, and the time of that press from the injected clock. poll consumes
 * the press flag, or reports a key held since its press for at least the repeat delay on every
 * call. releaseAll clears the down and press flags.
 */
#include "platform/key_state.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace wl {

namespace {
int arrowIndex(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Left: return 0;
        case Qt::Key_Up: return 1;
        case Qt::Key_Right: return 2;
        case Qt::Key_Down: return 3;
        default: return -1;
    }
}
}  // namespace

ArrowKeyTracker::ArrowKeyTracker(QObject* parent, std::function<qint64()> now)
    : QObject(parent), now_(std::move(now)) {
    clock_.start();
    // Without an injected clock, time is the milliseconds since construction, so the press times
    // and now_ share one origin.
    if (!now_) now_ = [this] { return clock_.elapsed(); };
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

ArrowKeyTracker::~ArrowKeyTracker() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
}

bool ArrowKeyTracker::poll(ArrowKey key) {
    const auto i = static_cast<std::size_t>(key);
    // A press since the last poll counts once, even when the key was released before this poll, so
    // a quick tap is not lost.
    if (pressedSincePoll_[i]) {
        pressedSincePoll_[i] = false;
        return true;
    }
    return down_[i] && now_() - pressedAt_[i] >= kRepeatDelayMs;
}

void ArrowKeyTracker::releaseAll() {
    down_ = {};
    pressedSincePoll_ = {};
}

bool ArrowKeyTracker::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int i = arrowIndex(key->key());
        // Ctrl and the keypad flag still let the event through as an arrow key. Ctrl only sets
        // fine_, and any other modifier leaves the event alone.
        const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ControlModifier | Qt::KeypadModifier);
        if (i >= 0 && others == Qt::NoModifier) {
            // A key event reaches the filter once per object on its way up the
            // parent chain; only the first delivery (to the focus widget or the
            // window) changes the state, which is idempotent anyway.
            const auto slot = static_cast<std::size_t>(i);
            if (type == QEvent::KeyPress) {
                fine_ = key->modifiers().testFlag(Qt::ControlModifier);
                // Auto-repeat presses, and presses of a key already down, neither restart the hold
                // time nor mark a new press.
                if (!key->isAutoRepeat() && !down_[slot]) {
                    pressedSincePoll_[slot] = true;
                    pressedAt_[slot] = now_();
                }
                down_[slot] = true;
            } else if (type == QEvent::KeyRelease && !key->isAutoRepeat()) {
                down_[slot] = false;
            }
            // While swallow_ answers true, press, release and ShortcutOverride events of an arrow
            // key all stop here.
            if (swallow_ && swallow_()) return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace wl
