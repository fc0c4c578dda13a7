/*
 * Stands in for the video player in screen tests by logging each property write and command to
 * calls, commands or plays, and by moving through frames at once. setFileName resets the position
 * and, unless the name is in missing, opens the video and shows frame 1. show is the one place
 * that changes the position and raises PositionChange. displayedFrame fills the picture with a
 * colour from which frameOf recovers the frame number.
 */
#include "recording_player.h"

#include <QPainter>

namespace wl {

RecordingPlayer::RecordingPlayer(QWidget* parent) : Player(parent) { resize(videoSize_); }

void RecordingPlayer::setFileName(const QString& path) {
    calls << QStringLiteral("FileName=%1").arg(path);
    fileName_ = path;
    openError_.clear();
    position_ = 0;
    // An empty name leaves frameCount at 0, so show, Play and playRange change nothing.
    if (path.isEmpty()) return;
    if (missing.contains(path)) {
        openError_ = QStringLiteral("Could not open %1").arg(path);
        fileName_.clear();
        return;
    }
    autoSize();
    show(1);
}

void RecordingPlayer::setZoom(int percent) {
    zoom_ = percent;
    calls << QStringLiteral("Zoom=%1").arg(percent);
}

void RecordingPlayer::autoSize() {
    if (autoSize_) resize(videoSize_.width() * zoom_ / 100, videoSize_.height() * zoom_ / 100);
}

void RecordingPlayer::Play() {
    calls << QStringLiteral("Play");
    if (frameCount() > 0) show(frameCount());
}

void RecordingPlayer::show(int frame) {
    if (frameCount() == 0) return;
    const int f = qBound(1, frame, frameCount());
    // Returning early on an unchanged frame means a seek to the frame already shown raises no
    // second PositionChange.
    if (f == position_) return;
    position_ = f;
    update();
    emit PositionChange(f);
}

QString RecordingPlayer::SendMCIString(const QString& text) {
    commands << text;
    return Player::SendMCIString(text);
}

void RecordingPlayer::seekFrame(int frame) {
    if (!stalled) show(frame);
}

int RecordingPlayer::playRange(int from, int to) {
    plays << qMakePair(from, to);
    if (frameCount() == 0) return 0;
    // Each play gets a new number, and playEnded raises it even when stalled ends the play before
    // any frame is shown. For example, playRange(5, 3) shows 5, 4 and 3.
    const int play = ++play_;
    const int step = from <= to ? 1 : -1;
    for (int f = from; !stalled; f += step) {
        // Every frame is shown, also when it is the one already shown.
        position_ = 0;
        show(f);
        if (f == to) break;
    }
    emit playEnded(play);
    return play;
}

void RecordingPlayer::OpenFile(const QString& initialName, const QString& title) {
    calls << QStringLiteral("OpenFile(%1, %2)").arg(initialName, title);
    setFileName(nextOpenFileChoice);
}

// Frame 300 gives red 44 and green 1, and frameOf turns these back into 44 + 256 = 300. Frame
// numbers wrap above 65535.
QRgb RecordingPlayer::colourOf(int frame) { return qRgb(frame & 0xff, (frame >> 8) & 0xff, 128); }
int RecordingPlayer::frameOf(QRgb colour) { return qRed(colour) | (qGreen(colour) << 8); }

QImage RecordingPlayer::displayedFrame() const {
    QImage image(size(), QImage::Format_RGB32);
    image.fill(frameCount() > 0 ? colourOf(position_) : qRgb(0, 0, 0));
    return image;
}

void RecordingPlayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.drawImage(0, 0, displayedFrame());
}

}  // namespace wl
