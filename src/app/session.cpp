#include "app/session.h"

#include "calibration/grid_setup.h"
#include "compare/compare.h"
#include "frames/fselect.h"
#include "manual/manual.h"
#include "measure/measure.h"
#include "model/measurement_loop.h"
#include "model/pass_comparison.h"
#include "model/pass_file.h"
#include "model/video_fingerprint.h"
#include "platform/dialogs.h"
#include "platform/player.h"
#include "platform/player_control.h"
#include "results/results.h"
#include "start/form1.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <random>

namespace wl {

Session::Session(Services services)
    : pass_(std::make_unique<Pass>(ModelServices{services.dialogs, services.clock, services.applicationFolder})),
      state(pass_->state),
      services_(std::move(services)),
      frames_(services_.clipboard) {
    // After the "complete" message of the loop: queued.
    QObject::connect(
        pass_.get(), &Pass::secondMeasurementEnded, pass_.get(),
        [this](bool complete) {
            if (complete) showComparisonOf(pass().record(), pass().filePath(), false);
        },
        Qt::QueuedConnection);
}

Session::~Session() {
    // The loop and the screens that reach into others go first.
    loop_.reset();
    compare_.reset();
    results_.reset();
    gridSetup_.reset();
    measure_.reset();
    fSelect_.reset();
    manual_.reset();
    form1_.reset();
}

QString Session::pathInApplicationFolder(const QString& name) const {
    return QDir(services_.applicationFolder).absoluteFilePath(name);
}

void Session::start() {
    form1().show();
    offerUnfinishedPass();
}

void Session::endProgram() {
    if (services_.endProgram) services_.endProgram();
}

// ---------------------------------------------------------------- the screens

Form1& Session::form1() {
    if (!form1_) form1_ = std::make_unique<Form1>(*this);
    return *form1_;
}

fSelect& Session::frameSelection() {
    if (!fSelect_) fSelect_ = std::make_unique<fSelect>(*this);
    return *fSelect_;
}

Grid_Setup& Session::gridSetup() {
    if (!gridSetup_) gridSetup_ = std::make_unique<Grid_Setup>(*this);
    return *gridSetup_;
}

Measure& Session::measure() {
    if (!measure_) measure_ = std::make_unique<Measure>(*this);
    return *measure_;
}

Manual& Session::manual() {
    if (!manual_) manual_ = std::make_unique<Manual>(*this);
    return *manual_;
}

MeasurementLoop& Session::measurement() {
    if (!loop_) loop_ = std::make_unique<MeasurementLoop>(pass(), frameSelection().player().control(), measure());
    return *loop_;
}

// ---------------------------------------------------------------- navigation

void Session::loadMeasureScreen() { measure().hide(); }

void Session::showStartScreen() { form1().show(); }

void Session::showFrameSelection() { frameSelection().show(); }

void Session::hideFrameSelection() {
    if (fSelect_) fSelect_->hide();
}

void Session::frameSelectionToNormalSize() { frameSelection().toNormalSize(); }

void Session::handVideoToFrameSelection() {
    fSelect& frames = frameSelection();
    frames.openVideo(pass().details().videoFile);
    if (pass().frames().limitsSet()) pass().rebuildSamplePlan();
    frames.show();
    form1().hide();
}

void Session::closeVideo() { frameSelection().player().setFileName(QString()); }

void Session::captureFrame() {
    frames_.clear();
    frameSelection().Capture_Desktop(pathInApplicationFolder(QStringLiteral("desktop1.bmp")));
}

void Session::showCalibration() { gridSetup().show(); }

void Session::startMeasurement() { measurement().start(); }

Results& Session::openResults() {
    destroyResults();
    resultsReturnToStart_ = false;
    results_ = std::make_unique<Results>(*this);
    return *results_;
}

void Session::showResults() { openResults().show(); }

void Session::closeResults() {
    destroyResults();
    // Back where the results were asked for: the frame selection window, or
    // the start screen after "Open Pass".
    if (resultsReturnToStart_) form1().show();
    else frameSelection().show();
    resultsReturnToStart_ = false;
}

void Session::destroyResults() {
    if (!results_) return;
    // "Return" runs inside a handler of the screen itself: let it finish first.
    results_->hide();
    results_.release()->deleteLater();
}

void Session::showManual() { manual().showManual(); }

// ---------------------------------------------------------------- pass files

void Session::checkVideoOfPass(const VideoIdentity& video, std::function<void(VideoCheck)> done) {
    if (const auto quick = quickVideoCheck(video)) {
        done(*quick);
        return;
    }
    videoCheck_ = std::make_unique<VideoFingerprint>();
    QObject::connect(videoCheck_.get(), &VideoFingerprint::finished, videoCheck_.get(),
                     [video, done = std::move(done)](const FileFingerprint& found) { done(compareVideo(video, found)); });
    videoCheck_->start(video.path);
}

void Session::openPassFile(const QString& path) {
    if (loop_ && loop_->running()) {
        dialogs().inform(QStringLiteral("A measurement is running; finish or abort it before opening a pass."),
                         MessageIcon::Exclamation);
        return;
    }
    const PassFileRead read = loadPassFile(path);
    if (!read.ok()) {
        dialogs().inform(describe(read.error, path), MessageIcon::Exclamation);
        return;
    }
    const PassRecord& record = *read.record;
    const MeasurementRun* run = record.measurements.empty() ? nullptr : &record.measurements.front();
    if (!run || run->status == MeasurementRun::Status::Aborted) {
        dialogs().inform(QStringLiteral("%1 holds no results: its measurement was %2.")
                             .arg(QFileInfo(path).fileName(), run ? QStringLiteral("aborted") : QStringLiteral("never started")),
                         MessageIcon::Exclamation);
        return;
    }
    if (run->status == MeasurementRun::Status::Measuring) {
        const MessageAnswer a = dialogs().message(
            {QStringLiteral("The measurement of %1 was not finished: %2 points are recorded.\n\nResume it at its "
                            "next point?")
                 .arg(QFileInfo(path).fileName())
                 .arg(run->points.size()),
             MessageIcon::Question, {}, MessageButtons::YesNo});
        if (a == MessageAnswer::Yes) resumePassFile(path);
        return;
    }
    pass().load(record, path, true);
    pass().setVideoCheck(VideoCheck::Checking);
    showResults();
    resultsReturnToStart_ = true;
    checkVideoOfPass(record.video, [this, path](VideoCheck check) {
        if (pass().viewOnly() && pass().filePath() == path) pass().setVideoCheck(check);
    });
}

bool Session::resumePassFile(const QString& path) {
    const PassFileRead read = loadPassFile(path);
    if (!read.ok()) {
        dialogs().inform(describe(read.error, path), MessageIcon::Exclamation);
        return false;
    }
    const PassRecord& record = *read.record;
    const MeasurementRun* run = record.measurements.empty() ? nullptr : &record.measurements.back();
    if (!run || run->status != MeasurementRun::Status::Measuring) {
        dialogs().inform(QStringLiteral("%1 holds no unfinished measurement to resume.").arg(QFileInfo(path).fileName()),
                         MessageIcon::Exclamation);
        return false;
    }
    if (measurement().running()) {
        dialogs().inform(QStringLiteral("A measurement is running; finish or abort it before resuming another."),
                         MessageIcon::Exclamation);
        return false;
    }
    // The video must be the one measured: checked before anything changes.
    const VideoCheck check = checkVideoNow(record.video, QStringLiteral("Checking the video of the unfinished pass..."));
    if (check != VideoCheck::Same) {
        dialogs().inform(QStringLiteral("%1 cannot be resumed: %2. Its recorded points stay in the pass file.")
                             .arg(QFileInfo(path).fileName(), videoCheckNote(check, record.video)),
                         MessageIcon::Exclamation);
        return false;
    }

    if (offeredPass_ == path) {
        offeredPass_.clear();
        form1().showResumeOffer({});
    }
    pass().load(record, path, false);
    pass().setVideoCheck(VideoCheck::Same);
    frameSelectionToNormalSize();
    fSelect& frames = frameSelection();
    frames.openVideo(record.video.path);
    frames.show();
    form1().hide();
    if (!measurement().resume()) return false;
    // Looked at as before the crash: the zoom and the loupe.
    measure().restoreRememberedView();
    return true;
}

VideoCheck Session::checkVideoNow(const VideoIdentity& video, const QString& doing) {
    if (const auto quick = quickVideoCheck(video)) return *quick;
    form1().showResumeProgress(doing);
    VideoFingerprint fingerprint;
    QEventLoop wait;
    FileFingerprint found;
    QObject::connect(&fingerprint, &VideoFingerprint::finished, &wait, [&](const FileFingerprint& r) {
        found = r;
        wait.quit();
    });
    fingerprint.start(video.path);
    wait.exec();
    form1().showResumeProgress({});
    return compareVideo(video, found);
}

bool Session::remeasurePassFile(const QString& path, std::optional<std::uint32_t> seed) {
    if (loop_ && loop_->running()) {
        dialogs().inform(QStringLiteral("A measurement is running; finish or abort it before re-measuring a pass."),
                         MessageIcon::Exclamation);
        return false;
    }
    const PassFileRead read = loadPassFile(path);
    if (!read.ok()) {
        dialogs().inform(describe(read.error, path), MessageIcon::Exclamation);
        return false;
    }
    const PassRecord& record = *read.record;
    if (record.measurements.empty() || record.measurements.front().status != MeasurementRun::Status::Complete) {
        dialogs().inform(QStringLiteral("%1 cannot be re-measured: only a pass whose measurement is complete can be.")
                             .arg(QFileInfo(path).fileName()),
                         MessageIcon::Exclamation);
        return false;
    }
    const VideoCheck check = checkVideoNow(record.video, QStringLiteral("Checking the video of the pass..."));
    if (check != VideoCheck::Same) {
        dialogs().inform(QStringLiteral("%1 cannot be re-measured: %2.")
                             .arg(QFileInfo(path).fileName(), videoCheckNote(check, record.video)),
                         MessageIcon::Exclamation);
        return false;
    }
    const auto name = dialogs().input({QStringLiteral("The name of the second official, who measures the pass "
                                                      "again without seeing the first measurement:"),
                                       QStringLiteral("Re-measure Blind"), {}, {}});
    if (!name) return false;
    const QString official = name->simplified();
    if (official.isEmpty()) {
        dialogs().inform(QStringLiteral("A blind re-measure needs the second official's name."),
                         MessageIcon::Exclamation);
        return false;
    }
    const MessageAnswer order = dialogs().message(
        {QStringLiteral("Show the measuring frames in a shuffled order?\n\nYes: shuffled, so that one point does "
                        "not lead to the next. No: in the order of the pass."),
         MessageIcon::Question, QStringLiteral("Re-measure Blind"), MessageButtons::YesNo});
    const bool shuffled = order == MessageAnswer::Yes;

    pass().takeForBlindRemeasure(record, path);
    pass().setVideoCheck(VideoCheck::Same);
    destroyResults();
    if (compare_) compare_->hide();
    frameSelectionToNormalSize();
    fSelect& frames = frameSelection();
    frames.openVideo(record.video.path);
    frames.show();
    form1().hide();
    return measurement().startSecondMeasurement(official, shuffled, seed ? *seed : std::random_device{}());
}

void Session::showComparison(const QString& path) {
    const PassFileRead read = loadPassFile(path);
    if (!read.ok()) {
        dialogs().inform(describe(read.error, path), MessageIcon::Exclamation);
        return;
    }
    showComparisonOf(*read.record, path, true);
}

void Session::showComparisonOf(const PassRecord& record, const QString& path, bool returnToStart) {
    const auto compared = comparePass(record);
    if (const auto* why = std::get_if<QString>(&compared)) {
        dialogs().inform(QStringLiteral("%1 has nothing to compare: %2.").arg(QFileInfo(path).fileName(), *why),
                         MessageIcon::Exclamation);
        return;
    }
    if (!compare_) compare_ = std::make_unique<Compare>(*this);
    compare_->showComparison(std::get<PassComparison>(compared), path);
    comparisonReturnToStart_ = returnToStart;
    if (returnToStart) form1().hide();
    compare_->show();
    compare_->raise();
}

void Session::closeComparison() {
    if (compare_) compare_->hide();
    if (comparisonReturnToStart_) form1().show();
    else frameSelection().show();
}

void Session::offerUnfinishedPass() {
    const std::vector<UnfinishedPass> unfinished = findUnfinishedPasses(applicationFolder());
    if (unfinished.empty()) {
        offeredPass_.clear();
        form1().showResumeOffer({});
        return;
    }
    offeredPass_ = unfinished.front().path;
    form1().showResumeOffer(describeUnfinished(unfinished.front()));
}

void Session::resumeOfferedPass() {
    const QString path = offeredPass_;  // (resuming clears the offer)
    if (!path.isEmpty()) resumePassFile(path);
}

void Session::setOfferedPassAside() {
    if (offeredPass_.isEmpty()) return;
    PassFileRead read = loadPassFile(offeredPass_);
    if (read.ok() && !read.record->measurements.empty()) {
        read.record->measurements.back().events.push_back({PassEvent::Kind::ResumeDeclined, clock().now(), 0});
        read.record->saved = clock().now();
        if (const QString error = savePassFile(offeredPass_, *read.record); !error.isEmpty())
            dialogs().inform(error, MessageIcon::Exclamation);
    }
    // The next unfinished pass, if any, is offered in its place.
    offerUnfinishedPass();
}

}  // namespace wl
