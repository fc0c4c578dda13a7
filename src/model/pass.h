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
#include "core/pass_state.h"
#include "model/calibration.h"
#include "model/model_services.h"
#include "model/pass_details.h"
#include "model/pass_record.h"
#include "model/video_check.h"

#include <QObject>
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
    // The player has opened `path` with this many frames, codec and rate. Its
    // size is taken now and its SHA-256 is computed on a worker thread; the
    // pass file gets it as soon as it is known.
    void videoOpened(const QString& path, int frameCount, const QString& codec, double frameRate);
    // Waits for the SHA-256 of the video being hashed.
    void waitForVideoHash();
    // Waits for it only when the pass file being measured still lacks it (the end of the program).
    void completeVideoHash();
    // Whether the video of a pass read from a file is the one measured (set
    // by whoever opens the file; the results screen marks its report).
    VideoCheck videoCheck() const { return videoCheck_; }
    void setVideoCheck(VideoCheck check);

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

    // Each of these changes the current measurement and saves the pass file.
    // The result is empty, or the operator's words for why the file could not
    // be saved (the measurement itself goes on).
    //
    // A measurement starts: a new pass file with the details, the video, the
    // frames, the sample plan, the calibration and the plan.
    QString beginMeasurement(const MeasurementPlan& plan);

    // Each of these changes the current measurement and starts saving the
    // pass file; a save that fails is told by saveFailed().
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
    QString addEvent(PassEvent::Kind kind, int point = 0, std::optional<LocalDateTime> time = {});
    // The measurement is complete, or aborted (which adds the abort event).
    QString endMeasurement(MeasurementRun::Status status);
    // The operator asks for the drift-corrected measurement beside the
    // measurement (the report then shows both): kept for the measurement being
    // made, or the next one.
    bool driftCorrected() const { return driftCorrected_; }
    QString setDriftCorrected(bool on);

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
    void takeForBlindRemeasure(const PassRecord& record, const QString& path);
    // The points of the first measurement, in its order, without their values.
    MeasurementPlan blindPlan() const;
    QString beginSecondMeasurement(const MeasurementPlan& plan, const QString& official, bool shuffled);

    // The pass as its file holds it now.
    PassRecord record() const;
    // Takes a pass read from `path`: details, frames, the sample plan, the
    // calibration, the video and the measurements. `viewOnly` for "Open Pass".
    void load(const PassRecord& record, const QString& path, bool viewOnly);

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
    // A save started by recordPoint, withdrawLastPoint or replacePoint failed:
    // the operator's words for why.
    void saveFailed(const QString& error);

private:
    QString save();
    void saveSoon();
    CalibrationRecord calibrationRecord() const;
    void startHashing(const QString& path);
    MeasurementRun* activeRun();

    ModelServices services_;
    Calibration calibration_;
    PassDetails details_;
    FrameChoice frames_;
    VideoIdentity video_;
    std::unique_ptr<VideoFingerprint> fingerprint_;
    std::unique_ptr<PassWriter> writer_;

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
};

// Text as part of a file name: letters, digits and "-" kept, every run of
// anything else one "_", at most 60 characters; empty when nothing is left.
QString fileNamePart(const QString& text);

// The sample plan held in a state, and back.
SamplePlanRecord samplePlanOf(const PassState& state);
void restoreSamplePlan(PassState& state, const SamplePlanRecord& plan);

}  // namespace wl
