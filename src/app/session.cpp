#include "app/session.h"

#include "calibration/grid_setup.h"
#include "frames/fselect.h"
#include "manual/manual.h"
#include "measure/measure.h"
#include "model/measurement_loop.h"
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

namespace wl {

Session::Session(Services services)
    : pass_(std::make_unique<Pass>(ModelServices{services.dialogs, services.clock, services.applicationFolder})),
      state(pass_->state),
      services_(std::move(services)),
      frames_(services_.clipboard) {}

Session::~Session() {
    // The loop and the screens that reach into others go first.
    loop_.reset();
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
    VideoCheck check = VideoCheck::Checking;
    if (const auto quick = quickVideoCheck(record.video)) {
        check = *quick;
    } else {
        form1().showResumeProgress(QStringLiteral("Checking the video of the unfinished pass..."));
        VideoFingerprint fingerprint;
        QEventLoop wait;
        FileFingerprint found;
        QObject::connect(&fingerprint, &VideoFingerprint::finished, &wait, [&](const FileFingerprint& r) {
            found = r;
            wait.quit();
        });
        fingerprint.start(record.video.path);
        wait.exec();
        check = compareVideo(record.video, found);
        form1().showResumeProgress({});
    }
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
    return measurement().resume();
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
