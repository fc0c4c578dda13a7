/*
 * Owns the pass model and every screen, making each screen on first use and destroying them in a
 * fixed order. It moves the operator between screens and remembers whether the results and
 * comparison screens return to the start screen or to frame selection. At start it checks that the
 * application folder can be written and lets the operator pick another folder. A pass file can be
 * opened for viewing, resumed, re-measured blind by a second official, or set aside. Each of these
 * paths reads the file, makes sure no other program holds it and checks the video before the pass
 * changes.
 */
#include "app/session.h"

#include "calibration/grid_setup.h"
#include "compare/compare.h"
#include "frames/fselect.h"
#include "manual/manual.h"
#include "measure/measure.h"
#include "model/measurement_loop.h"
#include "model/pass_comparison.h"
#include "model/pass_file.h"
#include "model/pass_lock.h"
#include "model/video_fingerprint.h"
#include "platform/app_folder.h"
#include "platform/dialogs.h"
#include "platform/grey_picture.h"
#include "platform/player.h"
#include "platform/player_control.h"
#include "platform/signing_keys.h"
#include "platform/video_source.h"
#include "results/results.h"
#include "start/form1.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QSettings>
#include <random>

namespace wl {

namespace {

const QString kCannotResume = QStringLiteral("It cannot be resumed here while that program has it.");
const QString kCannotRemeasure = QStringLiteral("It cannot be re-measured while that program has it.");
// QSettings key for the folder the operator chose; rememberedApplicationFolder gives an empty
// string when it was never set.
const QString kChosenFolderKey = QStringLiteral("applicationFolder");

// Who holds a pass file that this program may not write, and what is refused.
void tellHeld(Dialogs& dialogs, const QString& path, const PassHolder& holder, const QString& refused) {
    // The file name comes first, then the holder's description; the refused text is added after a
    // blank line only when one is given, and setOfferedPassAside gives none.
    dialogs.inform(QStringLiteral("%1 is in use by another program: %2.%3")
                       .arg(QFileInfo(path).fileName(), holder.describe(),
                            refused.isEmpty() ? QString() : QStringLiteral("\n\n") + refused),
                   MessageIcon::Exclamation);
}

}  // namespace

QString rememberedApplicationFolder() { return QSettings().value(kChosenFolderKey).toString(); }

// The pass model gets its own ModelServices, built from the same dialogs, clock, application
// folder and signing key folder as the session's.
Session::Session(Services services)
    : pass_(std::make_unique<Pass>(ModelServices{services.dialogs, services.clock,
                                                 ApplicationFolder(services.applicationFolder),
                                                 services.signingKeyFolder})),
      state(pass_->state),
      services_(std::move(services)),
      frames_(services_.clipboard) {
    // After the "complete" message of the loop: queued.
    QObject::connect(
        pass_.get(), &Pass::secondMeasurementEnded, pass_.get(),
        [this](bool complete) {
            // Because the connection is queued, this runs from the event loop after the emitting
            // call has returned. A complete second measurement opens the comparison of the record
            // just measured, with frame selection as the screen to return to.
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

// Delegates to the pass services, so the path follows the folder set by chooseApplicationFolder
// through setPath.
QString Session::pathInApplicationFolder(const QString& name) const {
    return pass_->services().pathInApplicationFolder(name);
}

// The start screen shows before the folder check, so any dialog comes up over it. The folder note
// and the resume offer are refreshed even when the folder is fine.
void Session::start() {
    form1().show();
    const QString problem = folderWriteProblem(applicationFolder());
    if (!problem.isEmpty()) {
        const MessageAnswer a = dialogs().message(
            {QStringLiteral("Wakeline cannot save files in its folder %1: %2.\n\nThe pass file, which keeps every "
                            "recorded point so that a measurement survives a crash, cannot be saved there, nor the "
                            "logs and the result files. Setup data files still load.\n\nChoose another folder "
                            "for these files now? (\"Choose Folder\" on the start screen does it later.)")
                 .arg(QDir::toNativeSeparators(applicationFolder()), problem),
             MessageIcon::Exclamation, {}, MessageButtons::YesNo, MessageAnswer::Yes});
        // Told once: the files that cannot be written are not told again one by one.
        pass_->services().folder.setUnwritableTold(true);
        // On No, or when the folder dialog is cancelled, the unwritable folder stays in use, and
        // showFolderProblem then puts the note on the start screen.
        if (a == MessageAnswer::Yes) chooseApplicationFolder();
    }
    showFolderProblem();
    offerUnfinishedPass();
}

// Asks again until a writable folder is picked, or returns false on cancel. A refused folder
// becomes the starting folder of the next dialog. On success, the pass services, the state and the
// settings all take the new path. The start screen's note and resume offer are then redone for
// that folder.
bool Session::chooseApplicationFolder() {
    FileRequest request;
    request.title = QStringLiteral("Choose a Folder for Wakeline's Files");
    request.folder = QDir::homePath();
    for (;;) {
        const auto chosen = dialogs().chooseFolder(request);
        if (!chosen) return false;
        const QString folder = QDir(*chosen).absolutePath();
        if (const QString problem = folderWriteProblem(folder); !problem.isEmpty()) {
            dialogs().inform(QStringLiteral("Wakeline cannot save files in %1 either: %2. Choose another folder.")
                                 .arg(QDir::toNativeSeparators(folder), problem),
                             MessageIcon::Exclamation);
            request.folder = folder;
            continue;
        }
        pass_->services().folder.setPath(folder);
        state.ApplicationFolder = folder.toStdString();
        // The next start uses it when the usual folder still cannot be written.
        QSettings().setValue(kChosenFolderKey, folder);
        showFolderProblem();
        offerUnfinishedPass();
        return true;
    }
}

// An empty problem passes an empty text, which clears the note on the start screen.
void Session::showFolderProblem() {
    const QString problem = folderWriteProblem(applicationFolder());
    form1().showFolderProblem(
        problem.isEmpty() ? QString()
                          : QStringLiteral("Files cannot be saved in %1 (%2): the pass file, the logs and the "
                                           "result files are not kept.")
                                .arg(QDir::toNativeSeparators(applicationFolder()), problem));
}

// Pending saves are waited for and retried before p.behind() is asked, so only points still
// unsaved after that lead to the question. A false return makes closeEvent ignore the close: that
// happens on Cancel, and on Yes when saveElsewhere fails.
bool Session::endProgram() {
    Pass& p = pass();
    p.waitForSaves();
    p.retrySave();
    if (p.behind()) {
        const MessageAnswer a = dialogs().message(
            {p.unsavedText() +
                 QStringLiteral("\n\nSave the pass in another folder before the program ends?\n\nYes: choose the "
                                "folder. No: end the program; what is only in memory is lost. Cancel: go back."),
             MessageIcon::Exclamation, {}, MessageButtons::YesNoCancel});
        if (a == MessageAnswer::Cancel || (a == MessageAnswer::Yes && !p.saveElsewhere())) return false;
    }
    if (services_.endProgram) services_.endProgram();
    return true;
}

// ---------------------------------------------------------------- the screens

Form1& Session::form1() {
    // Like every screen accessor below, this creates the window on first call and reuses it after
    // that.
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

// Creating the loop also creates the frame selection and measure screens, because the loop takes
// the frame selection player's control and the measure screen.
MeasurementLoop& Session::measurement() {
    if (!loop_) loop_ = std::make_unique<MeasurementLoop>(pass(), frameSelection().player().control(), measure());
    return *loop_;
}

// ---------------------------------------------------------------- navigation

void Session::loadMeasureScreen() { measure().hide(); }

void Session::showStartScreen() { form1().show(); }

void Session::showFrameSelection() { frameSelection().show(); }

// Hides only a window that already exists; it never creates one just to hide it.
void Session::hideFrameSelection() {
    if (fSelect_) fSelect_->hide();
}

void Session::frameSelectionToNormalSize() { frameSelection().toNormalSize(); }

// The pass's video is reopened in frame selection. When frame limits are already set, the sample
// plan is rebuilt before the window shows.
void Session::handVideoToFrameSelection() {
    fSelect& frames = frameSelection();
    frames.openVideo(pass().details().videoFile);
    if (pass().frames().limitsSet()) pass().rebuildSamplePlan();
    frames.show();
    form1().hide();
}

void Session::closeVideo() { frameSelection().player().setFileName(QString()); }

void Session::captureFrame() {
    // The clipboard-backed frames_ is cleared before the desktop is captured to desktop1.bmp in
    // the application folder.
    frames_.clear();
    frameSelection().Capture_Desktop(pathInApplicationFolder(QStringLiteral("desktop1.bmp")));
}

void Session::showCalibration() { gridSetup().show(); }

void Session::startMeasurement() { measurement().start(); }

// Each call replaces any earlier results screen with a new one and resets the return target to
// frame selection. openPassFile sets the return target to the start screen afterwards.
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
    // results_ is empty from here, so openResults can make a new screen at once while the old one
    // waits for deferred deletion.
    results_.release()->deleteLater();
}

void Session::showManual() { manual().showManual(); }

// ---------------------------------------------------------------- pass files

void Session::checkVideoOfPass(const VideoIdentity& video, std::function<void(VideoCheck)> done) {
    // A quick answer calls done at once. Otherwise done is called later, from the fingerprint's
    // finished signal. A new check replaces videoCheck_, and destroying the earlier fingerprint
    // object drops its connection, so its done is never called.
    if (const auto quick = quickVideoCheck(video)) {
        done(*quick);
        return;
    }
    videoCheck_ = std::make_unique<VideoFingerprint>();
    QObject::connect(videoCheck_.get(), &VideoFingerprint::finished, videoCheck_.get(),
                     [video, done = std::move(done)](const FileFingerprint& found) { done(compareVideo(video, found)); });
    videoCheck_->start(video.path);
}

std::optional<PassRecord> Session::readPassFile(const QString& path) {
    removeInterruptedSaves(path);
    PassFileRead read = loadPassFile(path);
    // A failed read is described to the operator, and nullopt tells the caller to stop.
    if (!read.ok()) {
        dialogs().inform(describe(read.error, path), MessageIcon::Exclamation);
        return std::nullopt;
    }
    return std::move(read.record);
}

// Writing is allowed when this program holds the lock on path itself or when no holder is found.
// Otherwise the holder is named along with the refused text.
bool Session::mayWrite(const QString& path, const QString& refused) {
    if (pass().lockedFile() == path) return true;  // this program's own pass
    const auto holder = passHolder(path);
    if (!holder) return true;
    tellHeld(dialogs(), path, *holder, refused);
    return false;
}

// A running measurement is refused first; the current pass must then be saved or let go, and the
// file must be read. The first measurement run decides what follows: none or aborted gives a
// message, Measuring offers a resume, and anything else opens the pass view-only in the results
// screen.
void Session::openPassFile(const QString& path) {
    if (loop_ && loop_->running()) {
        dialogs().inform(QStringLiteral("A measurement is running; finish or abort it before opening a pass."),
                         MessageIcon::Exclamation);
        return;
    }
    if (!pass().saveBeforeLeaving(QStringLiteral("before another pass is opened"))) return;
    const auto read = readPassFile(path);
    if (!read) return;
    const PassRecord& record = *read;
    const MeasurementRun* run = record.measurements.empty() ? nullptr : &record.measurements.front();
    if (!run || run->status == MeasurementRun::Status::Aborted) {
        dialogs().inform(QStringLiteral("%1 holds no results: its measurement was %2.")
                             .arg(QFileInfo(path).fileName(), run ? QStringLiteral("aborted") : QStringLiteral("never started")),
                         MessageIcon::Exclamation);
        return;
    }
    if (run->status == MeasurementRun::Status::Measuring) {
        // A resume writes to the file, so the lock is checked before the operator is asked.
        if (!mayWrite(path, kCannotResume)) return;
        const MessageAnswer a = dialogs().message(
            {QStringLiteral("The measurement of %1 was not finished: %2 points are recorded.\n\nResume it at its "
                            "next point?")
                 .arg(QFileInfo(path).fileName())
                 .arg(run->points.size()),
             MessageIcon::Question, {}, MessageButtons::YesNo});
        if (a == MessageAnswer::Yes) resumePassFile(path);
        return;
    }
    // The third argument is true only here; resume passes false.
    pass().load(record, path, true);
    pass().setVideoCheck(VideoCheck::Checking);
    showResults();
    // Set after showResults because openResults resets it to false.
    resultsReturnToStart_ = true;
    // The results show at once with the check still pending. The later answer is applied only
    // while the same file is still open view-only, so a pass opened or resumed in the meantime is
    // not marked with it.
    checkVideoOfPass(record.video, [this, path](VideoCheck check) {
        if (pass().viewOnly() && pass().filePath() == path) pass().setVideoCheck(check);
    });
}

bool Session::resumePassFile(const QString& path) {
    if (!mayWrite(path, kCannotResume)) return false;
    if (!pass().saveBeforeLeaving(QStringLiteral("before another pass is resumed"))) return false;
    const auto read = readPassFile(path);
    if (!read) return false;
    const PassRecord& record = *read;
    // A resume looks at the last measurement run, while openPassFile looked at the first.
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

    // A returned holder names the program that has the file, and the resume stops there.
    if (const auto holder = pass().load(record, path, false)) {
        tellHeld(dialogs(), path, *holder, kCannotResume);
        return false;
    }
    // Resuming the offered pass withdraws the offer from the start screen.
    if (offeredPass_ == path) {
        offeredPass_.clear();
        form1().showResumeOffer({});
    }
    pass().setVideoCheck(VideoCheck::Same);
    readCameraReference(record);
    frameSelectionToNormalSize();
    fSelect& frames = frameSelection();
    frames.openVideo(record.video.path);
    frames.show();
    form1().hide();
    // When the loop refuses to resume, frame selection stays on screen and the start screen stays
    // hidden.
    if (!measurement().resume()) return false;
    // Looked at as before the crash: the zoom and the loupe.
    measure().restoreRememberedView();
    return true;
}

// A frame number of zero or less means there is no reference. When the calibration was kept from
// another video, that video is checked and read; otherwise the pass's video is. The frame size is
// compared only when the calibration recorded a width. For example, a 1280 x 720 frame against
// 1920 x 1080 gives "it is 1280 x 720, not 1920 x 1080". Only a frame that passes every test
// reaches referencePictureRead.
void Session::readCameraReference(const PassRecord& record) {
    const CalibrationRecord& c = record.calibration;
    const int frame = c.driftReferenceFrame;
    if (frame <= 0) return;  // camera movement was never measured on this pass
    const bool kept = !c.madeOnVideo.path.isEmpty();
    const VideoIdentity& video = kept ? c.madeOnVideo : record.video;
    QString why;
    // The video measured was checked before; a kept setup's video is checked here.
    if (kept) {
        const VideoCheck check =
            checkVideoNow(video, QStringLiteral("Checking the video the calibration was made on..."));
        if (check == VideoCheck::Missing) why = QStringLiteral("the file is missing");
        else if (check != VideoCheck::Same) why = QStringLiteral("the file is not the one it was made on");
    }
    if (why.isEmpty()) {
        const OpenedVideo opened = openVideoFile(video.path);
        if (!opened.source) {
            why = describeVideoError(opened.error, video.path, opened.detail);
        } else {
            const VideoFrame read = opened.source->frame(frame);
            if (!read.ok()) why = describeVideoError(read.error, video.path, read.detail);
            else if (c.frameWidth > 0 && (read.image.width() != c.frameWidth || read.image.height() != c.frameHeight))
                why = QStringLiteral("it is %1 x %2, not %3 x %4")
                          .arg(read.image.width())
                          .arg(read.image.height())
                          .arg(c.frameWidth)
                          .arg(c.frameHeight);
            else {
                pass().calibration().referencePictureRead(rednessOf(read.image));
                return;
            }
        }
    }
    // Reached only when why is set, since success returns above.
    dialogs().inform(QStringLiteral("Frame %1 of %2, the setup frame the calibration was made on, cannot be read "
                                    "again: %3.\n\nCamera movement is not measured on the frames measured from "
                                    "now on, and the report says on how many it was.")
                         .arg(frame)
                         .arg(video.path, why),
                     MessageIcon::Exclamation);
}

// A quick answer is returned directly. Otherwise a nested QEventLoop spins until finished fires;
// the lambda writes into the local found before quitting, and the start screen shows the doing
// text until then.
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

// Without a seed, std::random_device provides the one for the shuffled order. Unlike a resume,
// this needs a first measurement run whose status is Complete.
bool Session::remeasurePassFile(const QString& path, std::optional<std::uint32_t> seed) {
    if (loop_ && loop_->running()) {
        dialogs().inform(QStringLiteral("A measurement is running; finish or abort it before re-measuring a pass."),
                         MessageIcon::Exclamation);
        return false;
    }
    if (!mayWrite(path, kCannotRemeasure)) return false;
    if (!pass().saveBeforeLeaving(QStringLiteral("before another pass is re-measured"))) return false;
    const auto read = readPassFile(path);
    if (!read) return false;
    const PassRecord& record = *read;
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
    // The second official is another official: the first one's name is
    // asked for again (names compared without case and extra blanks).
    const QString first = record.measurements.front().official.simplified();
    QString official;
    for (;;) {
        const auto name = dialogs().input({QStringLiteral("The name of the second official, who measures the pass "
                                                          "again without seeing the first measurement:"),
                                           QStringLiteral("Re-measure Blind"), {}, {}});
        // A cancelled input or an empty name ends the re-measure; only a repeat of the first
        // official's name is asked again.
        if (!name) return false;
        official = name->simplified();
        if (official.isEmpty()) {
            dialogs().inform(QStringLiteral("A blind re-measure needs the second official's name."),
                             MessageIcon::Exclamation);
            return false;
        }
        if (first.isEmpty() || official.compare(first, Qt::CaseInsensitive) != 0) break;
        dialogs().inform(QStringLiteral("%1 measured this pass first; a blind re-measure is made by another official. "
                                        "Type the second official's name.")
                             .arg(first),
                         MessageIcon::Exclamation);
    }
    const MessageAnswer order = dialogs().message(
        {QStringLiteral("Show the measuring frames in a shuffled order?\n\nYes: shuffled, so that one point does "
                        "not lead to the next. No: in the order of the pass. Cancel: no re-measure."),
         MessageIcon::Question, QStringLiteral("Re-measure Blind"), MessageButtons::YesNoCancel});
    // Anything but Yes or No, such as Cancel or a closed box, ends here before the pass changes.
    if (order != MessageAnswer::Yes && order != MessageAnswer::No) return false;
    const bool shuffled = order == MessageAnswer::Yes;

    // This is the first step that changes the pass; every refusal above leaves it as it was.
    if (const auto holder = pass().takeForBlindRemeasure(record, path)) {
        tellHeld(dialogs(), path, *holder, kCannotRemeasure);
        return false;
    }
    pass().setVideoCheck(VideoCheck::Same);
    readCameraReference(record);
    // The results and comparison screens go away, so only frame selection is showing when the
    // second measurement starts.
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
    if (const auto read = readPassFile(path)) showComparisonOf(*read, path, true);
}

void Session::showComparisonOf(const PassRecord& record, const QString& path, bool returnToStart) {
    // comparePass gives either a PassComparison or a QString reason. A reason is shown, and
    // nothing else changes.
    const auto compared = comparePass(record);
    if (const auto* why = std::get_if<QString>(&compared)) {
        dialogs().inform(QStringLiteral("%1 has nothing to compare: %2.").arg(QFileInfo(path).fileName(), *why),
                         MessageIcon::Exclamation);
        return;
    }
    // The comparison screen is made once and reused. returnToStart is true from showComparison and
    // false after a second measurement ends.
    if (!compare_) compare_ = std::make_unique<Compare>(*this);
    compare_->showComparison(std::get<PassComparison>(compared), path);
    comparisonReturnToStart_ = returnToStart;
    if (returnToStart) form1().hide();
    compare_->show();
    compare_->raise();
}

void Session::closeComparison() {
    // The screen is only hidden, and the remembered target decides which screen comes back.
    if (compare_) compare_->hide();
    if (comparisonReturnToStart_) form1().show();
    else frameSelection().show();
}

// The first unfinished pass that no other program holds is offered, and offeredPass_ records its
// path. When there is none, the offer is cleared.
void Session::offerUnfinishedPass() {
    // Not those another program measures now.
    for (const UnfinishedPass& u : findUnfinishedPasses(applicationFolder()))
        if (!passHolder(u.path)) {
            offeredPass_ = u.path;
            form1().showResumeOffer(describeUnfinished(u));
            return;
        }
    offeredPass_.clear();
    form1().showResumeOffer({});
}

void Session::resumeOfferedPass() {
    // A copy is needed because resumePassFile clears offeredPass_.
    const QString path = offeredPass_;  // (resuming clears the offer)
    if (!path.isEmpty()) resumePassFile(path);
}

// When another program holds the file, the operator is told and the offer is redone. Otherwise a
// ResumeDeclined event is appended to the last run, the saved time is updated and the file is
// written again. When the file cannot be read or has no runs, nothing is written, but the offer is
// still refreshed.
void Session::setOfferedPassAside() {
    if (offeredPass_.isEmpty()) return;
    // Written only while no other program has it.
    PassLock lock;
    if (lock.take(offeredPass_) == PassLock::Outcome::HeldElsewhere) {
        tellHeld(dialogs(), offeredPass_, *lock.holder(), {});
        offerUnfinishedPass();
        return;
    }
    PassFileRead read = loadPassFile(offeredPass_);
    if (read.ok() && !read.record->measurements.empty()) {
        read.record->measurements.back().events.push_back({PassEvent::Kind::ResumeDeclined, clock().now(), 0});
        read.record->saved = clock().now();
        // Signed again by its official, when this user holds the key (none is made for it).
        PassSigner signer{{}, clock().now()};
        if (!services_.signingKeyFolder.isEmpty())
            signer.key = findSigningKey(services_.signingKeyFolder, read.record->measurements.back().official).key;
        if (const QString error = savePassFile(offeredPass_, *read.record, signer); !error.isEmpty())
            dialogs().inform(error, MessageIcon::Exclamation);
    }
    // The next unfinished pass, if any, is offered in its place.
    offerUnfinishedPass();
}

}  // namespace wl
