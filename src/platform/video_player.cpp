/*
 * A widget that shows one frame of a video at a time and plays ranges of frames. setFileName opens
 * a VideoSource and shows frame 1. showFrame decodes a frame at once, shownPicture converts it
 * only when asked, and paintEvent caches the result scaled to the picture rectangle. Playing
 * chains single-shot timer ticks: startPlay fixes the range and direction, scheduleNext computes
 * each wait from clock_, tick shows the next frame, and endPlay stops and emits playEnded. The
 * play_ counter numbers each play, so code that runs during a PositionChange can replace a play
 * without the old one going on.
 */
#include "platform/video_player.h"

#include "platform/dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <cmath>

namespace wl {

namespace {
const QString kVideoFilter = QStringLiteral("Video Files (*.avi)|*.avi|All Files (*.*)|*.*|");
constexpr double kDefaultFps = 25.0;  // for a video that does not say its rate
}  // namespace

VideoPlayer::VideoPlayer(Dialogs& dialogs, QWidget* parent, VideoSourceOptions options)
    : Player(parent), dialogs_(dialogs), options_(options) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(320, 240);
    // Single-shot, so each frame's delay is recomputed from the play's start time rather than
    // repeated as a fixed interval, and timing errors do not build up.
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &VideoPlayer::tick);

    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("playerControls"));
    controls_->setAutoFillBackground(true);
    auto* row = new QHBoxLayout(controls_);
    row->setContentsMargins(4, 2, 4, 2);
    // Each button calls the given member function when clicked; its visible text also serves as
    // its accessible name.
    auto button = [&](const QString& name, const QString& text, void (VideoPlayer::*action)()) {
        auto* b = new QToolButton(controls_);
        b->setObjectName(name);
        b->setText(text);
        b->setAccessibleName(text);
        connect(b, &QToolButton::clicked, this, action);
        row->addWidget(b);
    };
    button(QStringLiteral("playerPlay"), QStringLiteral("Play"), &VideoPlayer::Play);
    button(QStringLiteral("playerStop"), QStringLiteral("Stop"), &VideoPlayer::Stop);
    button(QStringLiteral("playerReverse"), QStringLiteral("Reverse"), &VideoPlayer::Reverse);
    controlsPosition_ = new QLabel(controls_);
    controlsPosition_->setObjectName(QStringLiteral("playerPosition"));
    row->addWidget(controlsPosition_, 1);
    // The strip stays hidden until setShowControls(true).
    controls_->hide();
}

VideoPlayer::~VideoPlayer() {
    // A " wait" command still running in a nested loop returns once it sees this.
    if (playing_) endPlay();
}

// ---------------------------------------------------------------- file

void VideoPlayer::setFileName(const QString& path) {
    // Everything is reset before the open, so a failed open leaves an empty player whose only
    // state is openError_.
    if (playing_) endPlay();
    source_.reset();
    fileName_.clear();
    openError_.clear();
    frameError_.clear();
    frame_ = QImage();
    unconverted_ = 0;
    scaled_ = QImage();
    position_ = 0;
    if (!path.isEmpty()) {
        OpenedVideo opened = openVideoFile(path, options_);
        if (!opened.source) {
            openError_ = describeVideoError(opened.error, path, opened.detail);
        } else {
            source_ = std::move(opened.source);
            fileName_ = path;
            if (autoSize_) {
                // A zoom of 0 or less counts as 100. A border adds one pixel per side, matching
                // pictureRect: a 640x480 video at zoom 50 with a border gives 322x242.
                const int zoom = zoom_ > 0 ? zoom_ : 100;
                const int border = borderStyle_ != 0 ? 2 : 0;
                resize(videoSize().width() * zoom / 100 + border, videoSize().height() * zoom / 100 + border);
            }
            // Frames are numbered from 1.
            showFrame(1);
        }
    }
    // Repaints even on failure, so the error text shows in place of the picture.
    update();
}

void VideoPlayer::OpenFile(const QString& initialName, const QString& title) {
    FileRequest request;
    request.title = title;
    request.filter = kVideoFilter;
    request.filterIndex = 1;
    request.initialName = initialName;
    if (!initialName.isEmpty()) request.folder = QFileInfo(initialName).absolutePath();
    const std::optional<QString> chosen = dialogs_.openFile(request);
    // A cancelled dialog yields an empty path, which closes the current file.
    setFileName(chosen.value_or(QString()));
}

int VideoPlayer::frameCount() const { return source_ ? source_->info().frameCount : 0; }

QSize VideoPlayer::videoSize() const {
    return source_ ? QSize(source_->info().width, source_->info().height) : QSize();
}

double VideoPlayer::framesPerSecond() const {
    const double fps = source_ ? source_->info().fps : 0.0;
    // A rate of 0 or less, or no file, gives 25.
    return fps > 0 ? fps : kDefaultFps;
}

QString VideoPlayer::codecName() const { return source_ ? source_->info().codecName : QString(); }

void VideoPlayer::prefetch(int frame) {
    // The measurement shows a frame coming from two frames after it.
    if (source_ && frame >= 1) source_->prefetch(frame + 2, frame);
}

// ---------------------------------------------------------------- showing

void VideoPlayer::showFrame(int frame) {
    if (!source_) return;
    // The decode happens now, so its error shows at once; conversion to a QImage waits for
    // shownPicture through unconverted_.
    const FrameStatus f = source_->decode(frame);
    position_ = frame;
    // Clearing frame_ and scaled_ means no earlier frame's picture can be drawn for this position.
    frame_ = QImage();
    if (f.ok()) {
        unconverted_ = frame;
        frameError_.clear();
    } else {
        unconverted_ = 0;
        frameError_ = describeVideoError(f.error, fileName_, f.detail);
    }
    scaled_ = QImage();
    if (showControls_) controlsPosition_->setText(QStringLiteral("Frame %1 of %2").arg(position_).arg(frameCount()));
    update();
    // Handlers may start or stop plays; startPlay and tick check play_ afterwards.
    emit PositionChange(frame);
}

QRect VideoPlayer::pictureRect() const {
    return borderStyle_ != 0 ? rect().adjusted(1, 1, -1, -1) : rect();
}

const QImage& VideoPlayer::shownPicture() const {
    // Converts at most once per frame shown: unconverted_ goes back to 0, so later calls return
    // frame_. On failure frame_ stays null, and picture draws frameError_ instead.
    if (unconverted_ != 0 && source_) {
        const VideoFrame f = source_->frame(unconverted_);
        if (f.ok()) frame_ = f.image;
        else frameError_ = describeVideoError(f.error, fileName_, f.detail);
        unconverted_ = 0;
    }
    return frame_;
}

QImage VideoPlayer::picture(QSize size) const {
    if (size.isEmpty()) return QImage();
    shownPicture();
    if (!frame_.isNull()) {
        if (frame_.size() == size) return frame_;
        return frame_.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage image(size, QImage::Format_RGB32);
    // An open error outranks a frame error. With no text, the image is plain black.
    const QString text = !openError_.isEmpty() ? openError_ : frameError_;
    image.fill(text.isEmpty() ? QColor(Qt::black) : QColor(60, 60, 64));
    if (!text.isEmpty()) {
        QPainter p(&image);
        p.setPen(Qt::white);
        QFont font = p.font();
        // A font one sixteenth of the image height, kept within 10 to 16 pixels: 240 high gives
        // 15.
        font.setPixelSize(qBound(10, size.height() / 16, 16));
        p.setFont(font);
        p.drawText(QRect(QPoint(0, 0), size).adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, text);
    }
    return image;
}

QImage VideoPlayer::displayedFrame() const { return picture(pictureRect().size()); }

void VideoPlayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = pictureRect();
    // Rebuilt only when the size changes. Clearing scaled_ elsewhere forces a rebuild.
    if (scaled_.size() != r.size()) scaled_ = picture(r.size());
    if (!scaled_.isNull()) p.drawImage(r.topLeft(), scaled_);
    if (borderStyle_ != 0) {
        p.setPen(palette().color(QPalette::WindowText));
        // The -1 keeps the outline inside the widget, on the pixel that pictureRect leaves free.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void VideoPlayer::resizeEvent(QResizeEvent*) {
    scaled_ = QImage();
    placeControls();
}

void VideoPlayer::setBorderStyle(int style) {
    borderStyle_ = style;
    scaled_ = QImage();
    placeControls();
    update();
}

void VideoPlayer::setShowControls(bool show) {
    showControls_ = show;
    controls_->setVisible(show);
    if (show) controlsPosition_->setText(QStringLiteral("Frame %1 of %2").arg(position_).arg(frameCount()));
    placeControls();
}

void VideoPlayer::placeControls() {
    // The control strip lies over the bottom of the picture, so that showing
    // it changes neither the player's size nor the picture.
    const QRect r = pictureRect();
    const int h = controls_->sizeHint().height();
    // rect bottom() is inclusive, so bottom() + 1 - h puts the strip's last row on the picture's
    // last row.
    controls_->setGeometry(r.left(), r.bottom() + 1 - h, r.width(), h);
}

// ---------------------------------------------------------------- playing

void VideoPlayer::setSpeed(int speed) {
    speed_ = speed;
    if (playing_) {
        // Go on from the frame shown at the new rate.
        startedAt_ = clock_.elapsed();
        from_ = position_;
        shown_ = 1;
        scheduleNext();
    }
}

int VideoPlayer::startPlay(int from, int to, bool whole, bool unwatched) {
    if (playing_) endPlay();
    const int count = frameCount();
    from_ = qBound(1, from, count);
    to_ = qBound(1, to, count);
    // The direction comes from the order of the ends; from == to counts as forward.
    step_ = to_ >= from_ ? 1 : -1;
    whole_ = whole;
    unwatched_ = unwatched;
    playing_ = true;
    // Each play gets a new number, which startPlay returns and playEnded carries, so a waiter can
    // tell its own play's end.
    const int play = ++play_;
    shown_ = 1;
    clock_.start();
    startedAt_ = 0;
    showFrame(from_);
    // showFrame may have run other work (a PositionChange handler): this play
    // may be over already.
    if (playing_ && play_ == play) {
        // A one-frame play ends at once, unless it is a whole-video play with Repeat, which keeps
        // cycling.
        if (from_ == to_ && !(whole_ && repeat_)) endPlay();
        else scheduleNext();
    }
    return play;
}

void VideoPlayer::scheduleNext() {
    // Example: 25 fps at Speed 1000 gives a rate of 25, so the third frame shown is due 3 * 1000 /
    // 25 = 120 ms after the start. A zero rate or an unwatched play waits 0 ms, which shows frames
    // as fast as they decode.
    const double rate = framesPerSecond() * speed_ / 1000.0;
    qint64 wait = 0;
    if (rate > 0 && !positioning_ && !unwatched_) {
        // Frame k of the play is due k / rate seconds after its start.
        const qint64 due = startedAt_ + qRound64(shown_ * 1000.0 / rate);
        wait = qMax<qint64>(0, due - clock_.elapsed());
    }
    // Capped so the wait fits QTimer's int milliseconds.
    timer_.start(static_cast<int>(qMin<qint64>(wait, 1 << 30)));
}

void VideoPlayer::tick() {
    if (!playing_ || !source_) return;
    const int play = play_;
    int next = position_ + step_;
    if ((step_ > 0 && next > to_) || (step_ < 0 && next < to_) || position_ == to_) {
        // Only a whole-video play with Repeat gets here: round again.
        next = step_ > 0 ? 1 : frameCount();
    }
    ++shown_;
    showFrame(next);
    // The PositionChange handler ended or replaced this play, so this tick must not schedule or
    // end anything.
    if (!playing_ || play_ != play) return;
    if (next == to_) {
        if (whole_ && repeat_) scheduleNext();
        else endPlay();
        return;
    }
    scheduleNext();
}

void VideoPlayer::endPlay() {
    timer_.stop();
    playing_ = false;
    // Every end, whether natural, stopped or replaced, emits playEnded with the play's number.
    emit playEnded(play_);
}

void VideoPlayer::Play() {
    if (!source_) return;
    // At the last frame with Repeat, Play starts over from 1. Without Repeat it plays the single
    // last frame, which ends at once.
    const int from = position_ == frameCount() && repeat_ ? 1 : position_;
    startPlay(from, frameCount(), true);
}

void VideoPlayer::Reverse() {
    if (!source_) return;
    // The mirror of Play: at frame 1 with Repeat, play backward from the last frame.
    const int from = position_ == 1 && repeat_ ? frameCount() : position_;
    startPlay(from, 1, true);
}

void VideoPlayer::Stop() {
    if (playing_) endPlay();
}

// ---------------------------------------------------------------- the typed interface

void VideoPlayer::seekFrame(int frame) {
    if (!source_) return;
    if (playing_) endPlay();
    // Seeking stops any play and clamps the frame into 1..frameCount.
    showFrame(qBound(1, frame, frameCount()));
}

// Without a file this returns 0, which no play gets, since play numbers start at 1.
int VideoPlayer::playRange(int from, int to) { return source_ ? startPlay(from, to, false) : 0; }

int VideoPlayer::playUnwatchedRange(int from, int to) { return source_ ? startPlay(from, to, false, true) : 0; }

}  // namespace wl
