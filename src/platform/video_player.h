#pragma once
// The real player: shows the frames of a video file exactly (video_source.h),
// plays them at the video's rate x Speed / 1000, and runs the text commands of
// mci_command.h. The picture fills the widget (less a one-pixel border when
// BorderStyle is 1); with AutoSize the widget takes the video's size x Zoom /
// 100 whenever a file opens. A file that cannot be opened, or a frame that
// cannot be decoded, shows its error text in place of the picture.
//
// Playing runs on a timer of the interface thread and shows every frame in
// turn (none is skipped), raising PositionChange for each: at the video's
// rate, or as fast as the frames are decoded while positioning. A " wait"
// command runs a nested event loop until its play ends: when its last frame
// is shown, or when it is stopped, replaced by another play, the file is
// closed or the player is destroyed.
//
// A frame shown is decoded at once (so that a frame that cannot be decoded
// shows its error at once); its picture is converted only when it is painted
// or captured, so that frames passed over unseen cost no conversion.
#include "platform/player.h"
#include "platform/video_source.h"

#include <QElapsedTimer>
#include <QTimer>
#include <memory>

class QLabel;

namespace wl {

class Dialogs;

class VideoPlayer final : public Player {
    Q_OBJECT
public:
    // `dialogs` serves OpenFile; `options` sets the decoded-frame cache.
    explicit VideoPlayer(Dialogs& dialogs, QWidget* parent = nullptr, VideoSourceOptions options = {});
    ~VideoPlayer() override;

    QString FileName() const override { return fileName_; }
    void setFileName(const QString& path) override;
    QString openError() const override { return openError_; }

    int DisplayMode() const override { return displayMode_; }
    void setDisplayMode(int mode) override { displayMode_ = mode; }  // positions always count frames
    int Zoom() const override { return zoom_; }
    void setZoom(int percent) override { zoom_ = percent; }
    int Speed() const override { return speed_; }
    void setSpeed(int speed) override;
    int Volume() const override { return volume_; }
    void setVolume(int volume) override { volume_ = volume; }  // kept only: no sound is played
    int UpdateTimer() const override { return updateTimer_; }
    void setUpdateTimer(int ms) override { updateTimer_ = ms; }  // kept only: every frame change is announced
    bool ShowControls() const override { return showControls_; }
    void setShowControls(bool show) override;
    bool Repeat() const override { return repeat_; }
    void setRepeat(bool repeat) override { repeat_ = repeat; }
    bool AutoSize() const override { return autoSize_; }
    void setAutoSize(bool autoSize) override { autoSize_ = autoSize; }
    int BorderStyle() const override { return borderStyle_; }
    void setBorderStyle(int style) override;

    void Play() override;
    void Stop() override;
    void Reverse() override;
    void OpenFile(const QString& initialName, const QString& title) override;

    int position() const override { return position_; }
    int frameCount() const override;
    double framesPerSecond() const override;
    QString codecName() const override;
    QString frameError() const override { return frameError_; }
    void seekFrame(int frame) override;
    int playRange(int from, int to) override;
    int playUnwatchedRange(int from, int to) override;
    bool isPlaying() const override { return playing_; }
    QImage displayedFrame() const override;
    void prefetch(int frame) override;
    void setPositioning(bool positioning) override { positioning_ = positioning; }

    QSize videoSize() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showFrame(int frame);
    int startPlay(int from, int to, bool whole, bool unwatched = false);
    void endPlay();
    void tick();
    void scheduleNext();
    QRect pictureRect() const;
    QImage picture(QSize size) const;
    const QImage& shownPicture() const;
    void placeControls();

    Dialogs& dialogs_;
    VideoSourceOptions options_;
    std::unique_ptr<VideoSource> source_;
    QString fileName_, openError_;
    mutable QString frameError_;
    mutable QImage frame_;    // the frame shown, at the video's size, once converted
    mutable int unconverted_ = 0;  // the frame shown, while its picture is not converted yet
    mutable QImage scaled_;   // the frame at the picture's size, drawn by paintEvent
    int position_ = 0;

    int displayMode_ = 0, zoom_ = 100, speed_ = 1000, volume_ = 1000, updateTimer_ = 500, borderStyle_ = 0;
    bool showControls_ = false, repeat_ = false, autoSize_ = true;

    // Playing.
    QTimer timer_;
    QElapsedTimer clock_;
    bool playing_ = false;
    bool positioning_ = false;  // every play is unwatched (setPositioning)
    bool unwatched_ = false;    // this play is
    bool whole_ = false;  // Play / Reverse: to the end of the video, and round again with Repeat
    int play_ = 0;        // the number of the current (or last) play
    int from_ = 0, to_ = 0, step_ = 1, shown_ = 0;  // shown_: frames of this play shown so far
    qint64 startedAt_ = 0;

    QWidget* controls_ = nullptr;
    QLabel* controlsPosition_ = nullptr;
};

}  // namespace wl
