#pragma once
// The video player that the frame selection window shows: the picture, the
// properties the screens set and read, Play/Stop/Reverse, the text commands of
// mci_command.h through SendMCIString, and the PositionChange notification,
// raised every time the displayed frame changes. Positions are frame numbers,
// the first frame is 1.
//
// control() is the same player as the small typed interface of
// player_control.h, which the measurement loop and the text commands drive.
//
// VideoPlayer is the real one (FFmpeg, frame-exact); tests have a recording
// player (tests/support) that records every command and moves its position the
// way the real one would.
#include <QImage>
#include <QPointer>
#include <QWidget>

namespace wl {

class PlayerControl;

class Player : public QWidget {
    Q_OBJECT
public:
    explicit Player(QWidget* parent = nullptr);
    ~Player() override;

    // The typed interface to this player.
    PlayerControl& control() { return *control_; }

    // The open video: setting a path opens it, the empty text closes it.
    virtual QString FileName() const = 0;
    virtual void setFileName(const QString& path) = 0;
    // Why the last opening failed; empty while a file is open or none was named.
    virtual QString openError() const = 0;

    virtual int DisplayMode() const = 0;
    virtual void setDisplayMode(int mode) = 0;
    virtual int Zoom() const = 0;  // percent of the video's own size
    virtual void setZoom(int percent) = 0;
    virtual int Speed() const = 0;  // 1000 is normal speed
    virtual void setSpeed(int speed) = 0;
    virtual int Volume() const = 0;  // 0..1000, kept only
    virtual void setVolume(int volume) = 0;
    virtual int UpdateTimer() const = 0;
    virtual void setUpdateTimer(int milliseconds) = 0;
    virtual bool ShowControls() const = 0;
    virtual void setShowControls(bool show) = 0;
    virtual bool Repeat() const = 0;
    virtual void setRepeat(bool repeat) = 0;
    virtual bool AutoSize() const = 0;  // size to the video x Zoom when a file opens
    virtual void setAutoSize(bool autoSize) = 0;
    virtual int BorderStyle() const = 0;  // 0 none, 1 single
    virtual void setBorderStyle(int style) = 0;

    // The player's rectangle in its window, in screen pixels: its size as
    // set (by AutoSize, Zoom or the width and height), which is also the size
    // of the captured frame. On the screen it is shown smaller, keeping its
    // shape, when it does not fit the room its window gives it.
    float playerLeft() const { return static_cast<float>(x()); }
    float playerTop() const { return static_cast<float>(y()); }
    float playerWidth() const { return static_cast<float>(playerSize().width()); }
    float playerHeight() const { return static_cast<float>(playerSize().height()); }
    void setPlayerWidth(float w) { setPlayerSize({qMax(0, qRound(w)), playerSize().height()}); }
    void setPlayerHeight(float h) { setPlayerSize({playerSize().width(), qMax(0, qRound(h))}); }
    void setPlayerSize(QSize size);
    // Without a display room the widget's own size; with one, the size set.
    QSize playerSize() const { return room_.isEmpty() ? size() : nominal_; }
    // The largest size the player may take on the screen; empty: no limit.
    void setDisplayRoom(QSize room);
    // Shown size / player size (1 when it fits).
    double displayScale() const;

    virtual void Play() = 0;
    virtual void Stop() = 0;
    virtual void Reverse() = 0;
    // Runs one command (mci_command.h) on control() and returns its answer; an
    // unknown or malformed command returns an error text. " wait" commands
    // return once the last frame is shown, processing the interface's events
    // meanwhile.
    virtual QString SendMCIString(const QString& command);
    // Lets the operator choose a file and opens it; FileName is empty when
    // nothing was chosen.
    virtual void OpenFile(const QString& initialName, const QString& title) = 0;

    virtual int position() const = 0;    // the frame shown; 0 without a file
    virtual int frameCount() const = 0;  // 0 without a file
    // The size of the video's frames, pixels; empty without a file.
    virtual QSize videoSize() const { return {}; }
    virtual double framesPerSecond() const = 0;  // of the open video
    virtual QString codecName() const = 0;       // the decoder's name; empty without a file
    // Why the frame shown could not be decoded; empty when it is shown.
    virtual QString frameError() const { return {}; }
    // Shows one frame at once, ending any play (PlayerControl::showFrame).
    virtual void seekFrame(int frame) = 0;
    // Starts playing from..to and returns the play's number (PlayerControl::play).
    virtual int playRange(int from, int to) = 0;
    // The same for a play that nobody watches (PlayerControl::playUnwatched).
    virtual int playUnwatchedRange(int from, int to) { return playRange(from, to); }
    virtual bool isPlaying() const = 0;
    // The frame shown, at the player's displayed size.
    virtual QImage displayedFrame() const = 0;
    // A hint that `frame` will be asked for soon (the next measuring point):
    // the player decodes in the background the frames that showing it takes.
    virtual void prefetch(int frame) { Q_UNUSED(frame); }
    // While set, plays only bring the player to a frame and nobody watches
    // them: they show their frames in order, each with its PositionChange,
    // as fast as the frames are decoded instead of at the video's rate.
    // Plays that the operator watches keep the video's rate.
    virtual void setPositioning(bool positioning) { Q_UNUSED(positioning); }

signals:
    void PositionChange(int position);
    // A play ended (shown to its end, stopped, replaced or closed); `play` counts plays.
    void playEnded(int play);

private:
    void showAtDisplaySize();
    QSize nominal_{320, 240};
    QSize room_;

    PlayerControl* control_;
};

// Positioning plays for as long as it lives (the player may go meanwhile).
//
//   const PositioningPlays positioning(*player);
//   player->SendMCIString("play from  347 to  345 wait");
class PositioningPlays {
public:
    explicit PositioningPlays(Player& player) : player_(&player) { player.setPositioning(true); }
    ~PositioningPlays() {
        if (player_) player_->setPositioning(false);
    }
    PositioningPlays(const PositioningPlays&) = delete;
    PositioningPlays& operator=(const PositioningPlays&) = delete;

private:
    QPointer<Player> player_;
};

}  // namespace wl
