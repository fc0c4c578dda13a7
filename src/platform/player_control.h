#pragma once
// The video player as the program drives it: a small typed interface. It
// opens a file, tells its length and the frame shown, shows one frame, plays
// a range of frames and stops, at a speed, and reports each frame shown and
// the end of each play.
//
//   int play = control.play(1236, 1234);       // returns at once
//   connect(&control, &PlayerControl::playEnded, ...);   // play's number
//   connect(&control, &PlayerControl::positionChanged, ...);
//
// Positions are frame numbers; the first frame is 1. The text command language
// of the frame selection window (mci_command.h) runs on top of it.
#include <QObject>
#include <QString>

namespace wl {

class PlayerControl : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens `path` (the empty text closes the file); false, with error() saying
    // why, when it cannot be opened.
    virtual bool open(const QString& path) = 0;
    virtual QString fileName() const = 0;
    // Why the file could not be opened or the last frame could not be shown;
    // empty when all is well.
    virtual QString error() const = 0;
    virtual int frameCount() const = 0;     // 0 without a file
    virtual double frameRate() const = 0;   // frames per second; 0 without a file
    virtual QString codecName() const = 0;  // the decoder's name; empty without a file
    virtual int position() const = 0;       // the frame shown; 0 without a file

    // Shows `frame` (kept within 1..frameCount) at once, ending any play.
    virtual void showFrame(int frame) = 0;
    // Shows the frames from `from` to `to` in turn (backwards when from > to,
    // each kept within 1..frameCount) at the video's rate x speed / 1000, and
    // returns at once with the play's number. playEnded(number) follows when
    // its last frame is shown, or when it is stopped, replaced by another play
    // or the file is closed. Without a file it returns 0 and nothing follows.
    virtual int play(int from, int to) = 0;
    // A play that only brings the player to a frame and that nobody watches
    // (the measurement comes to a frame from two frames after it): the same,
    // but its frames follow each other as fast as they are decoded.
    virtual int playUnwatched(int from, int to) { return play(from, to); }
    virtual bool isPlaying() const = 0;
    virtual void stop() = 0;
    virtual int speed() const = 0;  // 1000 is normal speed
    virtual void setSpeed(int speed) = 0;
    // A hint that `frame` will be asked for soon, so that it can be decoded ahead.
    virtual void prefetch(int frame) { Q_UNUSED(frame); }

signals:
    void positionChanged(int frame);
    void playEnded(int play);
};

}  // namespace wl
