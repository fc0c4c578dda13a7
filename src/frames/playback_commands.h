#pragma once
// The player command strings that the frame selection window builds. Frames
// and speeds taken from numbers are written as number text (" 345"); a frame
// taken from a text box goes in exactly as the box holds it.
//
//   playCommand(" 5", " 5")          "play from  5 to  5"
//   playCommand(" 1", " 345", true)  "play from  1 to  345 wait"
//   speedCommand(500)                "set speed  500 wait"
#include <QString>

namespace wl {

inline QString playCommand(const QString& from, const QString& to, bool wait = false) {
    return QStringLiteral("play from ") + from + QStringLiteral(" to ") + to +
           (wait ? QStringLiteral(" wait") : QString());
}
QString playCommand(double from, double to, bool wait);
QString speedCommand(double speed);
inline const QString kStatusSpeedCommand = QStringLiteral("status speed wait");
inline const QString kSpeedResetCommand = QStringLiteral("set speed 1000 wait");

// Marks a sequence as running for as long as it lives, so that a second one
// cannot start while the first waits for the player.
class SequenceGuard {
public:
    explicit SequenceGuard(bool& running) : running_(running) { running_ = true; }
    ~SequenceGuard() { running_ = false; }
    SequenceGuard(const SequenceGuard&) = delete;
    SequenceGuard& operator=(const SequenceGuard&) = delete;

private:
    bool& running_;
};

}  // namespace wl
