#include "measure/measurement_loop.h"

#include "app/form1.h"
#include "app/session.h"
#include "core/number_text.h"
#include "core/text_file.h"
#include "core/transform.h"
#include "frames/fselect.h"
#include "frames/playback_commands.h"
#include "measure/measure.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/player.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cmath>
#include <limits>

namespace wl {

namespace {

const QString kSetupNotOk =
    QStringLiteral("The setup must be OK to proceed.  Return to the setup screen and create a valid setup");
const QString kFramesNotSet = QStringLiteral("Starting and Ending Frames must be set to measure");
const QString kComplete = QStringLiteral("Measurement Complete - See Results on Results Screen");

QString text(const std::string& s) { return QString::fromStdString(s); }
QString plain(double v) { return text(plainNumberText(v)); }

// The course y at which the measuring line is first placed: the start of the
// centre line the boat comes from.
double initialLineCourseY(BoatDirection direction) {
    return direction == BoatDirection::TowardCamera ? 0.0 : kCourseLength;
}

}  // namespace

MeasurementLoop::MeasurementLoop(Session& session, Measure& screen) : session_(session), screen_(screen) {
    positionPoll_.setSingleShot(true);
    positionPoll_.setInterval(kPositionPollMs);
    connect(&positionPoll_, &QTimer::timeout, this, &MeasurementLoop::pollPosition);
}

void MeasurementLoop::enter(State s) {
    state_ = s;
    emit stateChanged(s);
}

void MeasurementLoop::later(void (MeasurementLoop::*step)()) { QTimer::singleShot(0, this, step); }

// ---------------------------------------------------------------- checking

void MeasurementLoop::start() {
    if (running()) return;
    // A playback sequence drives the player while it waits; the measurement
    // starts once it has ended.
    if (session_.frameSelection().sequenceRunning()) return;
    enter(State::Checking);
    if (!check()) {
        enter(State::Idle);
        return;
    }
    prepare();
    point_ = 0;
    enter(State::Showing);
    later(&MeasurementLoop::showPoint);
}

bool MeasurementLoop::check() {
    PassState& s = session_.state;
    Dialogs& dialogs = session_.dialogs();
    fSelect& frames = session_.frameSelection();
    if (s.SetupValid == 0) {
        dialogs.inform(kSetupNotOk);
        return false;
    }
    if (frames.txtStartFrame->text().isEmpty() || frames.txtLastFrame->text().isEmpty()) {
        dialogs.inform(kFramesNotSet);
        return false;
    }

    Form1& start = session_.form1();
    MeasurementRequest request;
    request.method = start.optAllFrames->isChecked()     ? MeasurementMethod::EveryFrame
                     : start.optShortRecord->isChecked() ? MeasurementMethod::ShortRecordPath
                                                         : MeasurementMethod::FullRecordPath;
    request.direction = start.goingAway() ? BoatDirection::AwayFromCamera : BoatDirection::TowardCamera;
    request.startFrameText = frames.txtStartFrame->text().toStdString();
    request.endFrameText = frames.txtLastFrame->text().toStdString();
    if (const int interval = start.selectedFrameInterval(); interval > 0) request.frameInterval = interval;
    plan_ = planMeasurement(s, request);

    std::optional<QString> refusal;
    if (!plan_.canMeasure()) refusal = text(plan_.refusal);
    if (!refusal) refusal = checkVideo();
    if (!refusal) refusal = checkCalibration();
    if (refusal) {
        dialogs.inform(*refusal, MessageIcon::Exclamation);
        return false;
    }
    return true;
}

// Every frame of the plan must be one the player can show, or the wait for
// its position could never end.
std::optional<QString> MeasurementLoop::checkVideo() const {
    const int count = session_.frameSelection().ezAVIWnd1->frameCount();
    if (count <= 0)
        return QStringLiteral("No video is open in the player, so there is no frame to measure. "
                              "Open the pass video on this window first.");
    for (const MeasuringPoint& p : plan_.points)
        if (p.frame < 1 || p.frame > count)
            return QStringLiteral("Frame %1 is not in the video, which has frames 1 to %2. "
                                  "Select the starting and ending frames again.")
                .arg(plain(p.frame))
                .arg(count);
    return std::nullopt;
}

// The lines are placed through the calibration: every point must have an
// image position, or its reference line would stay where the last one was.
std::optional<QString> MeasurementLoop::checkCalibration() const {
    const Coefficients& c = session_.state.TransformCoefficients;
    auto cannotPlace = [](double y) {
        return QStringLiteral("The calibration cannot place the course point 1.25, %1 on the picture, so it "
                              "cannot be measured. Check the setup on the setup screen.")
            .arg(plain(y));
    };
    const double first = initialLineCourseY(plan_.direction);
    if (!courseToImage(c, {1.25, first})) return cannotPlace(first);
    for (const MeasuringPoint& p : plan_.points) {
        const double y = nominalCourseY(p.distance, plan_.direction);
        if (!courseToImage(c, {1.25, y})) return cannotPlace(y);
    }
    return std::nullopt;
}

void MeasurementLoop::prepare() {
    PassState& s = session_.state;
    s.MeasurementDone = 0;
    s.CourseX = 1.25;
    s.CourseY = initialLineCourseY(plan_.direction);
    if (CourseToImage(s)) {
        // The line starts on the whole pixel nearest to the centre line and
        // moves by whole pixels: the column on which it is drawn is the one
        // that is measured, so the operator measures what he sees.
        const double x = PictureCanvas::toTwips(std::round(PictureCanvas::toPixels(s.ImageX)));
        screen_.lnMeasure->setX1(x);
        screen_.lnMeasure->setX2(x);
        screen_.lnMeasure1->setX1(x + 15);
        screen_.lnMeasure1->setX2(x + 15);
    }
    startMeasurement(s, plan_);
    loopCounts_.assign(plan_.points.size(), 0);
    abortRequested_ = false;
}

// ---------------------------------------------------------------- showing

void MeasurementLoop::showPoint() {
    if (state_ != State::Showing) return;
    if (abortRequested_) return abortMeasurement();
    const double frame = plan_.points[static_cast<std::size_t>(point_)].frame;
    Player* player = session_.frameSelection().ezAVIWnd1;
    // Coming to the frame from two frames after it makes the player show
    // exactly that frame. Nobody watches these plays: they run as fast as
    // the frames are decoded.
    const PositioningPlays positioning(*player);
    player->SendMCIString(playCommand(frame + 2, frame, true));
    if (state_ != State::Showing) return;
    player->SendMCIString(playCommand(frame, frame, true));
    if (state_ != State::Showing) return;
    if (abortRequested_) return abortMeasurement();
    // The turns count from 0 each time the point is shown.
    loopCounts_[static_cast<std::size_t>(point_)] = 0;
    positionWaited_.start();
    pollPosition();
}

// One turn of the wait for the player to report the frame.
void MeasurementLoop::pollPosition() {
    if (state_ != State::Showing) return;
    if (abortRequested_) return abortMeasurement();
    const double frame = plan_.points[static_cast<std::size_t>(point_)].frame;
    if (session_.state.PlayerPosition == frame) return present();
    if (positionWaited_.elapsed() >= kPositionWaitMs) return positionTimedOut();
    std::int16_t& turns = loopCounts_[static_cast<std::size_t>(point_)];
    if (turns < std::numeric_limits<std::int16_t>::max()) ++turns;
    positionPoll_.start();
}

void MeasurementLoop::positionTimedOut() {
    const double frame = plan_.points[static_cast<std::size_t>(point_)].frame;
    MessageRequest question;
    question.text = QStringLiteral("The video player has not shown frame %1 after %2 seconds.\n\n"
                                   "Choose Retry to ask the player for the frame again, or Cancel to abort "
                                   "the measurement.")
                        .arg(plain(frame))
                        .arg(kPositionWaitMs / 1000);
    question.icon = MessageIcon::Exclamation;
    question.buttons = MessageButtons::RetryCancel;
    const MessageAnswer a = session_.dialogs().message(question);
    if (state_ != State::Showing) return;
    if (a == MessageAnswer::Retry && !abortRequested_) return later(&MeasurementLoop::showPoint);
    abortMeasurement();
}

void MeasurementLoop::present() {
    PassState& s = session_.state;
    fSelect& frames = session_.frameSelection();
    const MeasuringPoint& p = plan_.points[static_cast<std::size_t>(point_)];

    session_.frames().clear();
    frames.Capture_Desktop(session_.pathInApplicationFolder(QStringLiteral("desktop1.bmp")));

    s.MeasureResult = 0;
    if (!screen_.isVisible()) {
        screen_.show();
        screen_.activateWindow();
    }
    frames.hide();
    screen_.Form_Activate();

    screen_.txtSample->setText(text(numberText(p.number)));
    screen_.txtFrame->setText(text(numberText(p.frame)));
    screen_.txtDistance->setText(text(numberText(roundTo(p.distance, 1))));

    // Position rule: the reference line crosses the centre line at the
    // point's nominal course position.
    s.CourseX = 1.25;
    s.CourseY = nominalCourseY(p.distance, plan_.direction);
    if (CourseToImage(s)) screen_.lnHorizPos->setPoints(s.ImageX - 200, s.ImageY, s.ImageX + 200, s.ImageY);
    // The deviation shown belongs to this point's reference line from the start.
    screen_.pointShown();

    enter(State::Waiting);
    // Let the player decode the next point's frame while the operator works.
    const auto next = static_cast<std::size_t>(point_) + 1;
    if (next < plan_.points.size()) frames.ezAVIWnd1->prefetch(static_cast<int>(plan_.points[next].frame));
}

// ---------------------------------------------------------------- answers

void MeasurementLoop::answer() {
    if (!running()) return;
    const std::int16_t result = session_.state.MeasureResult;
    if (result == 3) {
        if (state_ == State::Waiting) abortMeasurement();
        else abortRequested_ = true;  // taken up as soon as the player returns
        return;
    }
    if (state_ != State::Waiting) return;
    if (result == 2) {
        enter(State::Showing);
        later(&MeasurementLoop::showPoint);
    } else if (result == 1) {
        record();
    }
}

void MeasurementLoop::record() {
    enter(State::Recording);
    Dialogs& dialogs = session_.dialogs();
    if (!screen_.hasMeasuredPoint()) {
        dialogs.inform(QStringLiteral("The measuring line meets the reference line where the calibration has no "
                                      "course position, so there is no deviation to record. Move the line onto "
                                      "the boat and record again."),
                       MessageIcon::Exclamation);
        enter(State::Waiting);
        return;
    }
    const MeasuringPoint& p = plan_.points[static_cast<std::size_t>(point_)];
    const double deviation = readNumber(screen_.txtDeviation->text().toStdString());
    const RecordResult r = recordPoint(session_.state, plan_, p, deviation, screen_.measuredCourseY());
    if (!r.recorded) {
        dialogs.inform(text(r.refusal) + QStringLiteral("\n\nThe measurement is stopped and no file is written."),
                       MessageIcon::Exclamation);
        abortMeasurement();
        return;
    }
    if (static_cast<std::size_t>(point_) + 1 < plan_.points.size()) {
        ++point_;
        enter(State::Showing);
        later(&MeasurementLoop::showPoint);
        return;
    }
    backToFrameSelection();
    enter(State::Writing);
    later(&MeasurementLoop::writeFiles);
}

// ---------------------------------------------------------------- the end

void MeasurementLoop::writeFiles() {
    PassState& s = session_.state;
    QString path;
    FileError error = FileError::None;
    if (plan_.everyFrame()) {
        summariseFrames(s, plan_);
        path = session_.pathInApplicationFolder(QStringLiteral("boatpath.txt"));
        error = appendToFile(path.toStdString(), boatPathFileText(s));
    } else {
        path = session_.pathInApplicationFolder(QStringLiteral("deviation.txt"));
        error = writeFileAtomically(path.toStdString(), deviationFileText(s, plan_, loopCounts_));
    }
    // The file is a listing; the measurement lives in the pass state, so it
    // counts as complete and the results screen can report it.
    if (error != FileError::None)
        session_.dialogs().inform(text(describe(error, path.toStdString())) +
                                      QStringLiteral("\n\nThe measurement itself is complete: its results are "
                                                     "on the results screen."),
                                  MessageIcon::Exclamation);
    finish();
}

void MeasurementLoop::finish() {
    screen_.chkAuto->setChecked(false);
    screen_.Timer2->stop();
    session_.dialogs().inform(kComplete);
    session_.state.MeasurementDone = 1;
    enter(State::Done);
}

void MeasurementLoop::abortMeasurement() {
    positionPoll_.stop();
    screen_.Timer2->stop();
    abortRequested_ = false;
    backToFrameSelection();
    enter(State::Idle);
}

void MeasurementLoop::backToFrameSelection() {
    screen_.hide();
    session_.frameSelection().show();
}

}  // namespace wl
