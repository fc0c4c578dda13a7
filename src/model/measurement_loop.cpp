#include "model/measurement_loop.h"

#include "core/number_text.h"
#include "core/setup_file.h"
#include "core/text_file.h"
#include "core/transform.h"
#include "model/measurement_view.h"
#include "model/pass.h"
#include "model/pass_record.h"
#include "platform/player_control.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>

namespace wl {

namespace {

const QString kSetupNotOk =
    QStringLiteral("The setup must be OK to proceed.  Return to the setup screen and create a valid setup");
const QString kFramesNotSet = QStringLiteral("Starting and Ending Frames must be set to measure");
const QString kComplete = QStringLiteral("Measurement Complete - See Results on Results Screen");
const QString kSecondComplete =
    QStringLiteral("Second Measurement Complete - See the Comparison of the Two Officials");

constexpr double kTwipsPerPixel = 15;

QString text(const std::string& s) { return QString::fromStdString(s); }
QString plain(double v) { return text(plainNumberText(v)); }
std::filesystem::path filePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The course y at which the measuring line is first placed: the start of the
// centre line the boat comes from.
double initialLineCourseY(BoatDirection direction) {
    return direction == BoatDirection::TowardCamera ? 0.0 : kCourseLength;
}

MeasurementRequest requestOf(const PassDetails& details, const FrameChoice& frames) {
    MeasurementRequest request;
    request.method = details.method;
    request.direction = details.direction;
    request.startFrameText = frames.start.toStdString();
    request.endFrameText = frames.end.toStdString();
    if (details.frameInterval > 0) request.frameInterval = details.frameInterval;
    return request;
}

}  // namespace

MeasurementLoop::MeasurementLoop(Pass& pass, PlayerControl& player, MeasurementView& view, QObject* parent)
    : QObject(parent), pass_(pass), player_(player), view_(view) {
    frameWait_.setSingleShot(true);
    frameWait_.setInterval(kPositionWaitMs);
    frameWait_.setTimerType(Qt::PreciseTimer);  // a coarse timer may give up 5 % early
    connect(&frameWait_, &QTimer::timeout, this, &MeasurementLoop::positionTimedOut);
    // Queued: a play may end inside the call that starts it.
    connect(&player_, &PlayerControl::playEnded, this, &MeasurementLoop::onPlayEnded, Qt::QueuedConnection);
    connect(&player_, &PlayerControl::positionChanged, this, &MeasurementLoop::onPosition, Qt::QueuedConnection);
    // Points are saved while the next one is shown; a failure comes afterwards.
    connect(&pass_, &Pass::saveStateChanged, this, &MeasurementLoop::saveStateChanged);
}

void MeasurementLoop::enter(State s) {
    state_ = s;
    emit stateChanged(s);
}

double MeasurementLoop::currentFrame() const { return plan_.points[static_cast<std::size_t>(point_)].frame; }

// ---------------------------------------------------------------- checking

void MeasurementLoop::start() {
    if (running()) return;
    // The pass file of the last measurement must not be left behind unsaved.
    if (!pass_.saveBeforeLeaving(QStringLiteral("before a new measurement starts"))) return;
    enter(State::Checking);
    if (!check(requestOf(pass_.details(), pass_.frames())) || !confirmReplacingResults()) {
        enter(State::Idle);
        return;
    }
    beginPlan([this] { return pass_.beginMeasurement(plan_); });
}

// The plan is checked: the line goes where every measurement starts it, the
// tables are emptied, the pass file gets the measurement, and the first point comes.
void MeasurementLoop::beginPlan(const std::function<QString()>& recordInPass) {
    PassState& s = pass_.state;
    s.MeasurementDone = 0;
    const auto line = courseToImage(s.TransformCoefficients, {kCentreLineX, initialLineCourseY(plan_.direction)});
    if (line) placeLine(line->x);
    startMeasurement(s, plan_);
    loopCounts_.assign(plan_.points.size(), 0);
    saveFailureShown_ = false;
    resumeAt_.reset();
    startCameraTracking();
    recordInPass();
    point_ = 0;
    enter(State::Showing);
    showPoint();
}

bool MeasurementLoop::startSecondMeasurement(const QString& official, bool shuffled, std::uint32_t seed) {
    if (running() || !pass_.blind()) return false;
    enter(State::Checking);
    plan_ = pass_.blindPlan();
    if (shuffled) std::shuffle(plan_.points.begin(), plan_.points.end(), std::mt19937(seed));
    std::optional<QString> refusal;
    if (plan_.points.empty()) refusal = QStringLiteral("Its first measurement has no points.");
    if (!refusal) refusal = checkVideo();
    if (!refusal) refusal = checkCalibration();
    if (refusal) {
        pass_.services().dialogs.inform(QStringLiteral("The pass cannot be re-measured. ") + *refusal,
                                        MessageIcon::Exclamation);
        enter(State::Idle);
        return false;
    }
    second_ = true;
    beginPlan([&] { return pass_.beginSecondMeasurement(plan_, official, shuffled); });
    return true;
}

bool MeasurementLoop::check(MeasurementRequest request) {
    Dialogs& dialogs = pass_.services().dialogs;
    if (!pass_.calibration().valid()) {
        dialogs.inform(kSetupNotOk);
        return false;
    }
    // A calibration measures only frames of the size it was made on.
    if (const QString problem = pass_.calibrationProblem(); !problem.isEmpty()) {
        dialogs.inform(problem, MessageIcon::Exclamation);
        return false;
    }
    if (!pass_.frames().limitsSet()) {
        dialogs.inform(kFramesNotSet);
        return false;
    }
    plan_ = planMeasurement(pass_.state, request);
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
    const int count = player_.frameCount();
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
    const Coefficients& c = pass_.state.TransformCoefficients;
    auto cannotPlace = [](double y) {
        return QStringLiteral("The calibration cannot place the course point 1.25, %1 on the picture, so it "
                              "cannot be measured. Check the setup on the setup screen.")
            .arg(plain(y));
    };
    const double first = initialLineCourseY(plan_.direction);
    if (!courseToImage(c, {kCentreLineX, first})) return cannotPlace(first);
    for (const MeasuringPoint& p : plan_.points) {
        const double y = nominalCourseY(p.distance, plan_.direction);
        if (!courseToImage(c, {kCentreLineX, y})) return cannotPlace(y);
    }
    return std::nullopt;
}

// Starting again over a completed measurement takes its results off the
// results screen: the operator decides. Its pass file keeps it either way.
bool MeasurementLoop::confirmReplacingResults() {
    if (!pass_.measurementDone()) return true;
    QString file;
    if (!pass_.filePath().isEmpty())
        file = QStringLiteral(" Its pass file %1 keeps it.").arg(QFileInfo(pass_.filePath()).fileName());
    const MessageAnswer a = pass_.services().dialogs.message(
        {QStringLiteral("The last measurement is complete and its results are on the results screen.\n\n"
                        "Start a new measurement? Its results will take their place.%1")
             .arg(file),
         MessageIcon::Question, {}, MessageButtons::YesNo});
    return a == MessageAnswer::Yes;
}

bool MeasurementLoop::confirmAbort() {
    const MeasurementRun* run = pass_.currentRun();
    const std::size_t recorded = run ? run->points.size() : 0;
    if (recorded == 0) return true;
    QString file;
    if (!pass_.filePath().isEmpty())
        file = QStringLiteral(" The pass file %1 keeps them.").arg(QFileInfo(pass_.filePath()).fileName());
    const MessageAnswer a = pass_.services().dialogs.message(
        {QStringLiteral("Abort the measurement?\n\nThe %1 recorded so far will not count for the results.%2")
             .arg(recorded == 1 ? QStringLiteral("point") : QStringLiteral("%1 points").arg(recorded), file),
         MessageIcon::Question, {}, MessageButtons::YesNo, MessageAnswer::No});
    return a == MessageAnswer::Yes;
}

void MeasurementLoop::placeLine(double imageX) {
    // The line stands on the whole pixel nearest to the position and moves by
    // whole pixels: the column on which it is drawn is the one that is
    // measured, so the operator measures what he sees.
    view_.placeMeasuringLine(std::round(imageX / kTwipsPerPixel) * kTwipsPerPixel);
}

bool MeasurementLoop::resume() {
    if (running()) return false;
    const MeasurementRun* run = pass_.currentRun();
    if (!run || run->status != MeasurementRun::Status::Measuring) return false;
    MeasurementRequest request;
    request.method = run->method;
    request.direction = run->direction;
    request.startFrameText = std::to_string(run->startFrame);
    request.endFrameText = std::to_string(run->endFrame);
    request.frameInterval = run->frameStep;
    enter(State::Checking);
    plan_ = planMeasurement(pass_.state, request);
    std::optional<QString> refusal;
    if (!plan_.canMeasure()) refusal = text(plan_.refusal);
    if (!refusal && run->points.size() > plan_.points.size())
        refusal = QStringLiteral("The pass file holds more points than its plan.");
    for (std::size_t j = 0; !refusal && j < run->points.size(); ++j)
        if (run->points[j].index != plan_.points[j].index || run->points[j].frame != plan_.points[j].frame)
            refusal = QStringLiteral("Point %1 of the pass file is not the point its plan has there.").arg(j + 1);
    if (!refusal) refusal = checkVideo();
    if (!refusal) refusal = checkCalibration();
    if (refusal) {
        pass_.services().dialogs.inform(QStringLiteral("The measurement cannot be resumed. ") + *refusal,
                                        MessageIcon::Exclamation);
        enter(State::Idle);
        return false;
    }

    PassState& s = pass_.state;
    s.MeasurementDone = 0;
    startMeasurement(s, plan_);
    loopCounts_.assign(plan_.points.size(), 0);
    for (std::size_t j = 0; j < run->points.size(); ++j) {
        const RecordedPoint& p = run->points[j];
        recordPoint(s, plan_, plan_.points[j], p.deviation, p.course.y);
        loopCounts_[j] = static_cast<std::int16_t>(p.loopCount);
    }
    double lineX = 0;
    if (!run->points.empty()) {
        lineX = run->points.back().line.x;
    } else if (const auto line = courseToImage(s.TransformCoefficients,
                                               {kCentreLineX, initialLineCourseY(plan_.direction)})) {
        lineX = line->x;
    }
    placeLine(lineX);
    saveFailureShown_ = false;
    startCameraTracking();
    point_ = static_cast<int>(run->points.size());
    pass_.addEvent(PassEvent::Kind::Resumed, 0, std::nullopt, tracker_.has_value());
    if (static_cast<std::size_t>(point_) == plan_.points.size()) {
        // Every point was recorded; only the files and the end were missing.
        view_.leaveMeasurement();
        enter(State::Writing);
        QTimer::singleShot(0, this, &MeasurementLoop::writeFiles);
        return true;
    }
    enter(State::Showing);
    showPoint();
    return true;
}

// ---------------------------------------------------------------- showing

void MeasurementLoop::showPoint() {
    if (state_ != State::Showing) return;
    const double frame = currentFrame();
    // The turns count from 0 each time the point is shown.
    loopCounts_[static_cast<std::size_t>(point_)] = 0;
    // Coming to the frame from two frames after it makes the player show
    // exactly that frame. Nobody watches these plays: they run as fast as the
    // frames are decoded.
    step_ = Step::FromAfter;
    play_ = player_.playUnwatched(static_cast<int>(frame) + 2, static_cast<int>(frame));
    if (play_ == 0) {
        // The video is gone: nothing will come.
        step_ = Step::WaitingForFrame;
        frameWait_.start();
    }
}

void MeasurementLoop::onPlayEnded(int play) {
    if (state_ != State::Showing || play != play_) return;
    const int frame = static_cast<int>(currentFrame());
    if (step_ == Step::FromAfter) {
        step_ = Step::OnFrame;
        play_ = player_.playUnwatched(frame, frame);
        return;
    }
    if (step_ != Step::OnFrame) return;
    step_ = Step::WaitingForFrame;
    if (player_.position() == frame) return present();
    frameWait_.start();
}

void MeasurementLoop::onPosition(int frame) {
    if (state_ != State::Showing || step_ != Step::WaitingForFrame) return;
    if (frame == static_cast<int>(currentFrame())) return present();
    std::int16_t& turns = loopCounts_[static_cast<std::size_t>(point_)];
    if (turns < std::numeric_limits<std::int16_t>::max()) ++turns;
}

void MeasurementLoop::positionTimedOut() {
    if (state_ != State::Showing) return;
    step_ = Step::None;
    MessageRequest question;
    question.text = QStringLiteral("The video player has not shown frame %1 after %2 seconds.\n\n"
                                   "Choose Retry to ask the player for the frame again, or Cancel to abort "
                                   "the measurement.")
                        .arg(plain(currentFrame()))
                        .arg(kPositionWaitMs / 1000);
    question.icon = MessageIcon::Exclamation;
    question.buttons = MessageButtons::RetryCancel;
    const MessageAnswer a = pass_.services().dialogs.message(question);
    if (state_ != State::Showing) return;
    if (a == MessageAnswer::Retry) return showPoint();
    abortMeasurement();
}

void MeasurementLoop::present() {
    frameWait_.stop();
    step_ = Step::None;
    const MeasuringPoint& p = plan_.points[static_cast<std::size_t>(point_)];
    pass_.state.MeasureResult = 0;
    // Position rule: the reference line crosses the centre line at the
    // point's nominal course position.
    view_.presentPoint(p, courseToImage(pass_.state.TransformCoefficients,
                                        {kCentreLineX, nominalCourseY(p.distance, plan_.direction)}));
    measureCameraMovement();
    enter(State::Waiting);
    // Let the player decode the next point's frame while the operator works,
    // once the frame shown is painted: decoding meanwhile would take the
    // processor from the painting.
    const auto next = static_cast<std::size_t>(resumeAt_ ? *resumeAt_ : point_ + 1);
    if (next >= plan_.points.size()) return;
    QTimer::singleShot(0, this, [this, shown = point_, frame = static_cast<int>(plan_.points[next].frame)] {
        if (state_ == State::Waiting && point_ == shown) player_.prefetch(frame);
    });
}

// ---------------------------------------------------------------- camera movement

// The gate buoy marks of the calibration, found again on each frame in the
// picture of the setup frame the calibration was made on (of this video, or of
// the video a kept setup was made on).
void MeasurementLoop::startCameraTracking() {
    tracker_.reset();
    drift_.reset();
    const SetupPicture* setup = pass_.calibration().reference();
    if (!setup) return;
    const PassState& s = pass_.state;
    std::array<PlanePoint, 4> marks;
    for (int k = 1; k <= 4; ++k) marks[static_cast<std::size_t>(k - 1)] = {s.BuoyImageX[k], s.BuoyImageY[k]};
    tracker_.emplace(setup->picture, marks);
}

void MeasurementLoop::measureCameraMovement() {
    drift_.reset();
    std::optional<DriftCorrection> correction;
    if (tracker_)
        if (const auto picture = view_.presentedPicture(); picture && !picture->pixels.empty()) {
            drift_ = tracker_->measure(*picture);
            correction = driftCorrection(workingCalibration(pass_.state, kTrailingOfComplete), *drift_);
        }
    view_.showCameraMovement(drift_, correction);
}

// ---------------------------------------------------------------- answers

void MeasurementLoop::answer(Answer a, bool autoAdvance) {
    pass_.state.MeasureResult = static_cast<std::int16_t>(a);
    if (!running()) return;
    if (a == Answer::Abort) {
        if (state_ != State::Showing && state_ != State::Waiting) return;
        if (!confirmAbort()) return;
        // The question may have waited while the point came up: abort whatever it is now.
        if (state_ == State::Showing || state_ == State::Waiting) abortMeasurement();
        return;
    }
    if (state_ != State::Waiting) return;
    if (a == Answer::Resample) {
        pass_.addEvent(PassEvent::Kind::Resample, plan_.points[static_cast<std::size_t>(point_)].index);
        enter(State::Showing);
        showPoint();
    } else if (a == Answer::Record) {
        record(autoAdvance);
    }
}

void MeasurementLoop::record(bool autoAdvance) {
    enter(State::Recording);
    Dialogs& dialogs = pass_.services().dialogs;
    const PlanePoint image = view_.measuringPoint();
    const auto measured = measureLine(pass_.state.TransformCoefficients, image);
    if (!measured) {
        dialogs.inform(QStringLiteral("The measuring line meets the reference line where the calibration has no "
                                      "course position, so there is no deviation to record. Move the line onto "
                                      "the boat and record again."),
                       MessageIcon::Exclamation);
        enter(State::Waiting);
        return;
    }
    const MeasuringPoint& p = plan_.points[static_cast<std::size_t>(point_)];
    RecordedPoint rp;
    rp.number = p.number;
    rp.index = p.index;
    rp.frame = p.frame;
    rp.distance = p.distance;
    rp.line = image;
    rp.deviation = measured->deviation;
    rp.course = measured->course;
    rp.autoAdvance = autoAdvance;
    rp.loopCount = loopCounts_[static_cast<std::size_t>(point_)];
    rp.time = pass_.services().clock.now();
    rp.drift = drift_;
    rp.lineStep = view_.measuringStep();
    if (resumeAt_) return replaceRecorded(rp);
    const RecordResult r = recordPoint(pass_.state, plan_, p, measured->deviation, measured->course.y);
    if (!r.recorded) {
        dialogs.inform(text(r.refusal) + QStringLiteral("\n\nThe measurement is stopped and no file is written."),
                       MessageIcon::Exclamation);
        abortMeasurement();
        return;
    }
    rp.buoy = plan_.everyFrame() ? 0 : r.buoy;
    pass_.recordPoint(rp);

    if (static_cast<std::size_t>(point_) + 1 < plan_.points.size()) {
        ++point_;
        enter(State::Showing);
        showPoint();
        return;
    }
    view_.leaveMeasurement();
    enter(State::Writing);
    QTimer::singleShot(0, this, &MeasurementLoop::writeFiles);
}

bool MeasurementLoop::undoLastPoint() {
    const MeasurementRun* run = pass_.currentRun();
    if (state_ != State::Waiting || point_ == 0 || !run || run->points.size() != static_cast<std::size_t>(point_))
        return false;
    const RecordedPoint last = run->points.back();
    pass_.withdrawLastPoint();
    retable();
    --point_;
    view_.restoreMeasuringLine(last.line.x, last.lineStep);
    enter(State::Showing);
    showPoint();
    return true;
}

bool MeasurementLoop::remeasurePoint(int recorded) {
    const MeasurementRun* run = pass_.currentRun();
    if (state_ != State::Waiting || resumeAt_ || !run || run->points.size() != static_cast<std::size_t>(point_) ||
        recorded < 0 || recorded >= point_)
        return false;
    const RecordedPoint& p = run->points[static_cast<std::size_t>(recorded)];
    resumeAt_ = point_;
    resumeLine_ = {view_.measuringPoint().x, view_.measuringStep()};
    point_ = recorded;
    view_.restoreMeasuringLine(p.line.x, p.lineStep);
    enter(State::Showing);
    showPoint();
    return true;
}

// The tables are made again from the recorded points with the new one in its
// place, so that every sample after it goes to the buoy the band rule gives now.
void MeasurementLoop::replaceRecorded(const RecordedPoint& point) {
    const MeasurementRun* run = pass_.currentRun();
    if (!run) return;
    std::vector<RecordedPoint> points = run->points;
    points[static_cast<std::size_t>(point_)] = point;
    PassState& s = pass_.state;
    startMeasurement(s, plan_);
    for (std::size_t j = 0; j < points.size(); ++j) {
        const RecordResult r = recordPoint(s, plan_, plan_.points[j], points[j].deviation, points[j].course.y);
        if (!r.recorded) {
            retable();
            pass_.services().dialogs.inform(text(r.refusal) + QStringLiteral("\n\nThe point keeps its earlier values."),
                                            MessageIcon::Exclamation);
            enter(State::Waiting);
            return;
        }
        if (!plan_.everyFrame()) points[j].buoy = r.buoy;
    }
    pass_.replacePoint(static_cast<std::size_t>(point_), points);
    point_ = *resumeAt_;
    resumeAt_.reset();
    view_.restoreMeasuringLine(resumeLine_.first, resumeLine_.second);
    enter(State::Showing);
    showPoint();
}

void MeasurementLoop::retable() {
    PassState& s = pass_.state;
    startMeasurement(s, plan_);
    const MeasurementRun* run = pass_.currentRun();
    if (!run) return;
    for (std::size_t j = 0; j < run->points.size() && j < plan_.points.size(); ++j)
        recordPoint(s, plan_, plan_.points[j], run->points[j].deviation, run->points[j].course.y);
}

// A pass file that cannot be saved is told once while it lags; measuring goes
// on, and the measurement screen keeps saying since when the file lags.
void MeasurementLoop::saveStateChanged() {
    if (!pass_.behind()) {
        saveFailureShown_ = false;
        if (state_ == State::Saving) complete();
        return;
    }
    if (saveFailureShown_ || !running() || !pass_.services().tellsWriteFailure(pass_.filePath())) return;
    saveFailureShown_ = true;
    pass_.services().dialogs.inform(
        pass_.saveMessage() +
            QStringLiteral("\n\nMeasuring goes on. Every point is kept in memory and saved as soon as the folder "
                           "takes the pass file again; until then the measurement screen says since which point "
                           "the file lags, and the measurement is not complete. Free space, or save the pass in "
                           "another folder with \"Save Pass As…\"."),
        MessageIcon::Exclamation);
}

// ---------------------------------------------------------------- the end

void MeasurementLoop::writeFiles() {
    if (state_ != State::Writing) return;
    // A second official's measurement leaves the first official's files alone.
    if (second_) return finish();
    PassState& s = pass_.state;
    const ModelServices& services = pass_.services();
    QString path;
    FileError error = FileError::None;
    if (plan_.everyFrame()) {
        summariseFrames(s, plan_);
        path = services.pathInApplicationFolder(QStringLiteral("boatpath.txt"));
        error = appendToFile(filePath(path), boatPathFileText(s));
    } else {
        path = services.pathInApplicationFolder(QStringLiteral("deviation.txt"));
        error = writeFileAtomically(filePath(path), deviationFileText(s, plan_, loopCounts_));
    }
    // The file is a listing; the measurement lives in the pass state, so it
    // counts as complete and the results screen can report it.
    if (error != FileError::None && services.tellsWriteFailure(path))
        services.dialogs.inform(text(describe(error, filePath(path))) +
                                    QStringLiteral("\n\nThe measurement itself is complete: its results are "
                                                   "on the results screen."),
                                MessageIcon::Exclamation);
    finish();
}

void MeasurementLoop::finish() {
    view_.measurementComplete();
    // Ending a second measurement brings the first one's tables back.
    pass_.endMeasurement(MeasurementRun::Status::Complete);
    if (pass_.behind()) {
        // Recorded to its end, but only in memory: not complete until saved.
        enter(State::Saving);
        view_.waitForSave();
        return;
    }
    complete();
}

void MeasurementLoop::complete() {
    if (state_ == State::Saving) view_.leaveMeasurement();
    pass_.services().dialogs.inform(second_ ? kSecondComplete : kComplete);
    second_ = false;
    pass_.state.MeasurementDone = 1;
    enter(State::Done);
}

void MeasurementLoop::abortMeasurement() {
    frameWait_.stop();
    resumeAt_.reset();
    step_ = Step::None;
    play_ = 0;
    view_.leaveMeasurement();
    pass_.endMeasurement(MeasurementRun::Status::Aborted);
    second_ = false;
    enter(State::Idle);
}

}  // namespace wl
