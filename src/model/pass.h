#pragma once
// The pass: one object that holds everything the screens exchange, and the
// file that keeps it.
//
//   details()      the start screen's pass details and options
//   frames()       the setup, starting and ending frames of the frame selection window
//   state          the shared pass state: the sample plan, the calibration tables,
//                  the measurement tables and the statistics (core/pass_state.h)
//   calibration()  the calibration, the only place where SetupValid changes
//   video()        the video file opened, with its SHA-256 once computed
//   runs()         the measurements of the pass file, the last one current
//   secondMeasurements()  blind re-measures of the first measurement by other officials
//
// Screens write details and frames as their controls change and listen to
// detailsChanged() and framesChanged() to show values set elsewhere (a "Browse",
// an opened pass file). The sample plan, the measurement loop and the results
// read them here, never from another screen's controls.
//
// The pass file (docs/pass-file.md) is made when a measurement starts, in the
// application folder, named from the skier and the time
// ("Anna_Smith_2026-12-13_1432.wlpass"), and saved atomically after every
// change of the measurement: a kill at any moment loses at most the point
// being placed, or one recorded a moment before whose save was still being
// made. Points recorded, withdrawn and measured again are saved on a thread
// of their own (PassWriter), so that the next point does not wait for the
// disk; every other save waits for those and is made at once. Details and frames in the file are those of the last save (the
// report's); the video, the sample plan and the calibration are those the
// measurement used.
//
// A save that fails never stops the saving: every later change saves the
// whole pass again, and a timer retries while the failure lasts (behind(),
// saveStateChanged()). Nothing recorded is dropped meanwhile; saveElsewhere()
// saves the pass under another name when its folder cannot take it.
//
// The pass file being written is locked (pass_lock.h) for as long as this
// pass may write it: another process shows it read-only.
//
// Every save is signed with the key of the official
// measuring (pass_signature.h), taken, or made, when the measurement starts
// or is resumed; an official whose key cannot be used is told, and the pass is
// saved unsigned.
#include "core/pass_state.h"
#include "model/calibration.h"
#include "model/model_services.h"
#include "model/pass_details.h"
#include "model/pass_lock.h"
#include "model/pass_record.h"
#include "model/pass_signature.h"
#include "model/video_check.h"

#include <QHash>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <QSize>
#include <memory>

namespace wl {

class PassWriter;
class VideoFingerprint;

class Pass final : public QObject {
    Q_OBJECT
public:
    explicit Pass(ModelServices services, QObject* parent = nullptr);
    ~Pass() override;

    PassState state;

    Calibration& calibration() { return calibration_; }
    const Calibration& calibration() const { return calibration_; }
    const ModelServices& services() const { return services_; }

    // --- details and options ------------------------------------------------------
    const PassDetails& details() const { return details_; }
    void setDetailText(DetailText field, const QString& text);
    // Option 1..10: LineLength becomes the option's stored value. 0: none selected.
    void setLineLengthOption(int option);
    void setDirection(BoatDirection direction);
    void setMethod(MeasurementMethod method);
    void setFrameInterval(int step);  // 1, 2, 3, 6; 0 when none is selected
    // "Browse" chose a new video: the video file, the setup frame "1", no
    // starting or ending frame, and the calibration is no longer valid.
    void chooseVideo(const QString& path);

    // --- frames ---------------------------------------------------------------------
    const FrameChoice& frames() const { return frames_; }
    // A frame box written as it is, without any rule.
    void setFrameText(FrameRole role, const QString& text);
    // "Select Setup", "Select Start", "Select Ending ": the selected frame, as
    // its box holds it, becomes the `role` frame. The starting and ending
    // frames must then lie more than 100 frames apart and give a sample plan;
    // when they do not, the operator is told, the frame just set is emptied
    // and the last accepted RunFrames and plan stay. False when refused.
    // A text that is not a whole frame number of the video ("abc", "12.5",
    // 0, a frame after the last) is refused with a message before anything
    // changes: the box and the plan stay as they were.
    bool selectFrame(FrameRole role, const QString& selectedText);
    // Why `text` is not a frame of the video: not one whole number, below 1,
    // or after the video's last frame (when the video is known). Empty when it is.
    QString frameNumberProblem(const QString& text) const;
    // Another video is open: a frame box that names a frame this video does
    // not have is emptied, and the operator is told which frame and why (so
    // no later message names a frame of the plan the operator never typed).
    // False when every frame fits.
    bool dropFramesOutsideVideo();
    // steps_calculation for the current starting frame, RunFrames and
    // LineLength, and steps.txt. False, with the operator told why, when the
    // plan is refused (the previous plan stays).
    bool rebuildSamplePlan();

    // --- the video ------------------------------------------------------------------
    const VideoIdentity& video() const { return video_; }
    // The player has opened `path` with this many frames, codec, rate and
    // frame size (pixels; empty when unknown). Its size in bytes is taken now
    // and its SHA-256 is computed on a worker thread; the pass file gets it as
    // soon as it is known.
    void videoOpened(const QString& path, int frameCount, const QString& codec, double frameRate,
                     QSize frameSize = {});
    // Waits for the SHA-256 of the video being hashed.
    void waitForVideoHash();
    // Waits for it only when the pass file being measured still lacks it (the end of the program).
    void completeVideoHash();
    // Whether the video of a pass read from a file is the one measured (set
    // by whoever opens the file; the results screen marks its report).
    VideoCheck videoCheck() const { return videoCheck_; }
    void setVideoCheck(VideoCheck check);

    // --- the calibration and the video ----------------------------------------------
    // Why the calibration cannot measure the video open now: it was made on
    // frames of another size (the operator's words, naming both). Empty when
    // it can, or when either size is unknown.
    QString calibrationProblem() const;
    // The video the calibration was made on, when it is not the video open
    // now (a setup kept for a later pass); empty otherwise.
    QString calibrationFromOtherVideo() const;

    // --- the measurements and the pass file ---------------------------------------
    bool measurementDone() const { return state.MeasurementDone != 0; }
    const QString& filePath() const { return filePath_; }
    // Empty during a blind re-measure: no screen may see the first official's values.
    const std::vector<MeasurementRun>& runs() const;
    // The measurement being recorded: the second official's during a blind re-measure.
    const MeasurementRun* currentRun() const;
    // Shown from a pass file with "Open Pass": its results are shown as they
    // were; nothing is written until a new measurement starts.
    bool viewOnly() const { return viewOnly_; }
    // The key that signs the saves of the measurement being made; none when
    // nothing is being measured, or the key could not be used.
    const SigningKey* signingKey() const { return signingKey_.get(); }

    // Each of these changes the current measurement and saves the pass file.
    // The result is empty, or the operator's words for why the file could not
    // be saved (the measurement itself goes on).
    //
    // A measurement starts: a new pass file with the details, the video, the
    // frames, the sample plan, the calibration and the plan.
    QString beginMeasurement(const MeasurementPlan& plan);

    // Each of these changes the current measurement and starts saving the
    // pass file; a save that fails is told by saveStateChanged().
    void recordPoint(const RecordedPoint& point);
    // Takes back the last recorded point of the current measurement: it goes
    // to the measurement's withdrawn points, and the file is saved.
    void withdrawLastPoint();
    // Point `j` of the current measurement was measured again: the measurement's
    // points become `points` (the new point at j, and any later buoy it
    // changed), and its earlier values go to the withdrawn points.
    void replacePoint(std::size_t j, const std::vector<RecordedPoint>& points);
    // Returns once the pass file holds every change made so far.
    void waitForSaves();
    // An event now, or at `time` (a report notes the time the report shows).
    // A resumed measurement says whether camera movement goes on being measured.
    QString addEvent(PassEvent::Kind kind, int point = 0, std::optional<LocalDateTime> time = {},
                     std::optional<bool> cameraChecked = {});
    // The measurement is complete, or aborted (which adds the abort event).
    QString endMeasurement(MeasurementRun::Status status);
    // The operator asks for the drift-corrected measurement beside the
    // measurement (the report then shows both): kept for the measurement being
    // made, or the next one.
    bool driftCorrected() const { return driftCorrected_; }
    QString setDriftCorrected(bool on);

    // --- a file that lags behind ------------------------------------------------------
    //
    // behind()       a save failed, and the file lacks changes made since
    // savedPoints()  the points of the measurement being made that the file holds
    // saveProblem()  why the last save failed: "the folder is full"
    // A timer saves again every kRetryMs while the pass is behind; any change does too.
    static constexpr int kRetryMs = 3000;
    bool behind() const { return failedChange_ > savedChange_; }
    int savedPoints() const { return savedPoints_; }
    const QString& saveProblem() const { return saveProblem_; }
    // "Could not save the pass file /a/b.wlpass: the folder is full."
    const QString& saveMessage() const { return saveMessage_; }
    // The lasting line while behind: "Not saved since point 15: the folder is
    // full. ..."; empty when the file holds everything.
    QString lagText() const;
    // Saves the pass as `path` (in another folder) and goes on there: its lock
    // and every later save. The earlier file, which holds a part of it, is
    // removed when it can be. Empty, or why not.
    QString saveAs(const QString& path);
    // Asks for a file name (the save dialog) and saves the pass there; false
    // when the operator cancels or it fails (the operator is told).
    bool saveElsewhere();
    // Before leaving a pass that lags behind (`leaving`: "before another pass
    // is opened"): asks whether to save it elsewhere first. True when nothing
    // lags any more; false when the operator stays.
    bool saveBeforeLeaving(const QString& leaving);
    // Saves again now (the retry timer's tick).
    void retrySave();
    // The pass file whose lock this pass holds; empty when none.
    QString lockedFile() const { return lock_.passPath(); }
    // "Points 16 to 20 are only in memory: the pass file /a/b.wlpass could not be saved (the folder is full)."
    QString unsavedText() const;

    // --- a second official's blind re-measure --------------------------------------
    //
    // takeForBlindRemeasure(record, path)   details, frames, plan, calibration, video
    //                                       of a finished pass; its measurement tables
    //                                       empty and runs() empty: blind
    // beginSecondMeasurement(plan, ...)     appends a second measurement and saves
    // recordPoint / addEvent / endMeasurement   go to the second measurement
    // endMeasurement                        ends the blindness: the first measurement's
    //                                       tables come back, the pass is view only
    //
    // The file keeps the first measurement, the details and the frames exactly as
    // they were read; only "saved", "program" and the second measurements change.
    bool blind() const { return blind_; }
    const std::vector<SecondMeasurement>& secondMeasurements() const { return seconds_; }
    // Locked first, as load(): the holder when another process holds it.
    std::optional<PassHolder> takeForBlindRemeasure(const PassRecord& record, const QString& path);
    // The points of the first measurement, in its order, without their values.
    MeasurementPlan blindPlan() const;
    QString beginSecondMeasurement(const MeasurementPlan& plan, const QString& official, bool shuffled);

    // The pass as its file holds it now.
    PassRecord record() const;
    // Takes a pass read from `path`: details, frames, the sample plan, the
    // calibration, the video and the measurements. `viewOnly` for "Open Pass".
    // A pass to be written (resumed) is locked first: when another process
    // holds it, nothing changes and the holder is returned.
    std::optional<PassHolder> load(const PassRecord& record, const QString& path, bool viewOnly);

    // A name for a new pass file in the application folder: the skier, the
    // date and the time, made safe for the file system, unique in the folder.
    QString newPassFileName(const LocalDateTime& time) const;

signals:
    void detailsChanged();
    void framesChanged();
    // "Browse" took a new video (the frame selection window's current frame goes back to 1).
    void videoChosen();
    void videoCheckChanged();
    // A blind re-measure has ended, complete or aborted; the pass is no longer blind.
    void secondMeasurementEnded(bool complete);
    // The file fell behind (a save failed) or caught up.
    void saveStateChanged();

private:
    QString save();
    void saveSoon();
    int pointsNow() const;
    // What became of the save of change `change`, which held `points` points.
    void noteSave(std::uint64_t change, int points, const QString& reason, const QString& message);
    void collectSaves();
    // A new pass file: nothing lags, and no lock of another file is kept.
    void startFile(const QString& path, PassLock lock);
    // The key of `official`, made on first use; none, with the operator told why, when it cannot be used.
    void takeSigningKey(const QString& official);
    PassSigner signer() const;
    CalibrationRecord calibrationRecord() const;
    void startHashing(const QString& path);
    MeasurementRun* activeRun();

    ModelServices services_;
    Calibration calibration_;
    PassDetails details_;
    FrameChoice frames_;
    VideoIdentity video_;
    // Every video opened in this run, by path, with its SHA-256 once known:
    // the pass file names the video a calibration was made on.
    QHash<QString, VideoIdentity> videosOpened_;
    std::unique_ptr<VideoFingerprint> fingerprint_;
    std::unique_ptr<PassWriter> writer_;
    PassLock lock_;
    // Saves: every change has a number; the last saved and the last failed.
    std::uint64_t change_ = 0, savedChange_ = 0, failedChange_ = 0;
    int savedPoints_ = 0;
    QString saveProblem_, saveMessage_;
    QTimer retry_;
    // A second measurement ended while the file lagged: told once it is saved.
    std::optional<bool> secondEnded_;

    // What the pass file holds besides the live details and frames.
    QString filePath_;
    VideoIdentity fileVideo_;
    SamplePlanRecord fileSamplePlan_;
    CalibrationRecord fileCalibration_;
    std::vector<MeasurementRun> runs_;
    bool viewOnly_ = false;
    // A blind re-measure: the file as read (written back with the second
    // measurements), and whether the first measurement is hidden now.
    std::optional<PassRecord> remeasured_;
    std::vector<SecondMeasurement> seconds_;
    bool blind_ = false;
    VideoCheck videoCheck_ = VideoCheck::Unchecked;
    bool driftCorrected_ = false;
    // The signatures the file was read with (a save keeps those that still hold).
    std::vector<PassSignature> fileSignatures_;
    std::shared_ptr<const SigningKey> signingKey_;
};

// Text as part of a file name: letters, digits and "-" kept, every run of
// anything else one "_", at most 60 characters; empty when nothing is left.
QString fileNamePart(const QString& text);

// The sample plan held in a state, and back.
SamplePlanRecord samplePlanOf(const PassState& state);
void restoreSamplePlan(PassState& state, const SamplePlanRecord& plan);

}  // namespace wl
