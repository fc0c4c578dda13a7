#pragma once
// A player for screen tests. It records every command, every play and every
// property write, answers the status commands, and moves through frames like
// the real player, only at once: a play from A to B raises PositionChange for
// each frame from A to B (clamped to 1..frameCount), ends on B and then ends
// the play. Its frames are plain pictures whose colour encodes the frame
// number, at videoSize x Zoom.
//
// With `stalled` set the player shows nothing: plays are recorded and end, but
// the frame shown stays and no position is notified; emitShown() then raises a
// position notification by hand.
#include "platform/player.h"

#include <QSize>
#include <QStringList>
#include <functional>

namespace wl {

class RecordingPlayer final : public Player {
    Q_OBJECT
public:
    explicit RecordingPlayer(QWidget* parent = nullptr);

    // The video that setting FileName "opens": any non-empty name opens a
    // video of this many frames and this size, unless the name is in `missing`.
    void setVideo(int frameCount, QSize size) { frames_ = frameCount; videoSize_ = size; }
    QStringList missing;

    QStringList commands;     // every SendMCIString text, in order
    QList<QPair<int, int>> plays;  // every play from..to of the typed interface, in order
    bool stalled = false;
    void emitShown(int frame) { emit PositionChange(frame); }
    QStringList calls;        // "Play", "Stop", "Reverse", "FileName=...", "Zoom=200", ...
    QString nextOpenFileChoice;  // what OpenFile "chooses"; empty: cancelled

    QString FileName() const override { return fileName_; }
    void setFileName(const QString& path) override;
    QString openError() const override { return openError_; }
    int DisplayMode() const override { return displayMode_; }
    void setDisplayMode(int mode) override { displayMode_ = mode; calls << QStringLiteral("DisplayMode=%1").arg(mode); }
    int Zoom() const override { return zoom_; }
    void setZoom(int percent) override;
    int Speed() const override { return speed_; }
    void setSpeed(int speed) override { speed_ = speed; calls << QStringLiteral("Speed=%1").arg(speed); }
    int Volume() const override { return volume_; }
    void setVolume(int volume) override { volume_ = volume; calls << QStringLiteral("Volume=%1").arg(volume); }
    int UpdateTimer() const override { return updateTimer_; }
    void setUpdateTimer(int ms) override { updateTimer_ = ms; calls << QStringLiteral("UpdateTimer=%1").arg(ms); }
    bool ShowControls() const override { return showControls_; }
    void setShowControls(bool v) override { showControls_ = v; calls << QStringLiteral("ShowControls=%1").arg(v); }
    bool Repeat() const override { return repeat_; }
    void setRepeat(bool v) override { repeat_ = v; calls << QStringLiteral("Repeat=%1").arg(v); }
    bool AutoSize() const override { return autoSize_; }
    void setAutoSize(bool v) override { autoSize_ = v; calls << QStringLiteral("AutoSize=%1").arg(v); }
    int BorderStyle() const override { return borderStyle_; }
    void setBorderStyle(int v) override { borderStyle_ = v; calls << QStringLiteral("BorderStyle=%1").arg(v); }

    void Play() override;
    void Stop() override { calls << QStringLiteral("Stop"); }
    void Reverse() override { calls << QStringLiteral("Reverse"); }
    QString SendMCIString(const QString& command) override;
    void OpenFile(const QString& initialName, const QString& title) override;

    int position() const override { return position_; }
    int frameCount() const override { return fileName_.isEmpty() ? 0 : frames_; }
    QSize videoSize() const override { return fileName_.isEmpty() ? QSize() : videoSize_; }
    double framesPerSecond() const override { return 25; }
    QString codecName() const override { return fileName_.isEmpty() ? QString() : QStringLiteral("recording"); }
    void seekFrame(int frame) override;
    int playRange(int from, int to) override;
    bool isPlaying() const override { return false; }
    QImage displayedFrame() const override;
    void prefetch(int frame) override { prefetched << frame; }
    QList<int> prefetched;

    // When set, draws the frame shown in place of the plain colour (for
    // pictures with content, such as buoys that move with the camera).
    std::function<QImage(int frame, QSize size)> drawFrame;

    // The colour that encodes a frame number in displayedFrame().
    static QRgb colourOf(int frame);
    static int frameOf(QRgb colour);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void show(int frame);
    void autoSize();

    QString fileName_, openError_;
    int frames_ = 1500;
    QSize videoSize_{320, 240};
    int displayMode_ = 0, zoom_ = 100, speed_ = 1000, volume_ = 1000, updateTimer_ = 500, borderStyle_ = 0;
    bool showControls_ = false, repeat_ = false, autoSize_ = true;
    int position_ = 0;
    int play_ = 0;
};

}  // namespace wl
