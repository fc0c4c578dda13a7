#pragma once
// The loop over the measuring points behind "Proceed to Measure", as a state
// machine driven by events: the player's position and end-of-play signals,
// the measurement screen's answers, and a timer. Nothing in it waits in a
// nested loop, so every screen stays live and each step can be driven by a
// test.
//
//   Idle / Done --start()--> Checking --refused--> Idle (a message says why)
//                               |       (a completed measurement is replaced
//                               |        only when the operator says so)
//                               v
//             +-----------> Showing   play F+2..F, then F..F, then wait at most
//             |                |       kPositionWaitMs for the player to show F;
//             |  resample      v       the screen presents the frame
//             +----------- Waiting    for the operator's (or auto-advance's)
//             |                |       answer
//             |  next point    v
//             +----------- Recording  --abort (asked first), or a point the
//                              |         tables cannot hold--> Idle (nothing
//                              v         written, MeasurementDone stays 0)
//                           Writing    deviation.txt / boatpath.txt
//                              |
//                              v        the pass file lags behind: the
//                           (Saving)    measurement screen stays, says since
//                              |        when and why, until a save catches up
//                              v
//                            Done      "Measurement Complete - ...",
//                                      MeasurementDone = 1
//
// The turns of a point are the position notifications of other frames that
// came while it waited for its frame; those of each record-path sample's last
// showing go into deviation.txt. When the frame does not come in time the
// operator chooses between asking the player again and aborting. While a
// point waits for its answer the player is told which frame comes next.
//
// Every recorded point, resample and the end are saved in the pass file at
// once (Pass), so resume() can take an unfinished measurement up again at its
// next point. A save that fails is told once and measuring goes on; the
// points stay in memory and Pass saves them as soon as it can. The
// measurement is complete only once its file holds it.
//
// Camera movement: when the calibration holds the picture of the setup frame
// it was made on (Calibration::reference), the four gate buoy marks are found
// again on every frame presented (core/camera_drift.h); the view shows the
// drift, and the point recorded on the frame keeps it. A resumed measurement
// says in its pass file whether camera movement goes on being measured.
//
// A calibration made on frames of another size is refused at the start
// (Pass::calibrationProblem).
#include "core/camera_drift.h"
#include "core/measurement_record.h"
#include "model/line_measurement.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <optional>
#include <functional>
#include <vector>

namespace wl {

class MeasurementView;
class Pass;
struct RecordedPoint;
class PlayerControl;

class MeasurementLoop final : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Checking, Showing, Waiting, Recording, Writing, Saving, Done };
    Q_ENUM(State)
    // The answers of the measurement screen (MeasureResult).
    enum class Answer : std::int16_t { Record = 1, Resample = 2, Abort = 3 };

    static constexpr int kPositionWaitMs = 2000;

    MeasurementLoop(Pass& pass, PlayerControl& player, MeasurementView& view, QObject* parent = nullptr);

    // "Proceed to Measure". Ignored while a measurement runs.
    void start();
    // Takes up the pass's unfinished measurement (its file says "measuring")
    // at its next point: the recorded points go back into the tables, the line
    // where it was last. False, with the operator told why, when it cannot.
    bool resume();
    // A second official's blind re-measure of the pass the Pass holds for it
    // (Pass::takeForBlindRemeasure): the first measurement's points, in its
    // order or shuffled by `seed`; the line placed as at any start, never where
    // the first official left it. The first official's files are not written.
    // False, with the operator told why, when it cannot start.
    bool startSecondMeasurement(const QString& official, bool shuffled, std::uint32_t seed);
    // The measurement screen's answer. Record and resample count only while a
    // point waits for its answer; abort counts while a point is shown or
    // waits, once the operator confirms it when points have been recorded.
    void answer(Answer answer, bool autoAdvance = false);
    // "Undo Last Point": while a point waits for its answer, takes back the
    // point recorded before it (the pass file keeps it among the withdrawn
    // points), and shows that point's frame again with the measuring line
    // where it was recorded. False when there is nothing to take back.
    bool undoLastPoint();
    // "Re-measure Point": while a point waits for its answer, shows the
    // recorded point `recorded` (an index into the recorded points) again,
    // with the measuring line where it was recorded. Recording replaces that
    // point only (the pass file keeps the one replaced among the withdrawn
    // points, and a later sample whose buoy the new position changes follows
    // it); then the point that waited comes back, the line where it was.
    // False when that point cannot be re-measured now.
    bool remeasurePoint(int recorded);
    // True while a recorded point is shown again to be re-measured.
    bool remeasuring() const { return resumeAt_.has_value(); }

    State state() const { return state_; }
    bool running() const { return state_ != State::Idle && state_ != State::Done; }
    const MeasurementPlan& plan() const { return plan_; }
    // The point being shown or waiting, an index into plan().points.
    int pointIndex() const { return point_; }
    // The turns waited for the player's position, by point of the plan (the
    // last showing of each point).
    const std::vector<std::int16_t>& loopCounts() const { return loopCounts_; }
    // The camera movement of the frame presented; none when not measured.
    const std::optional<FrameDrift>& frameDrift() const { return drift_; }

signals:
    void stateChanged(wl::MeasurementLoop::State state);

private:
    enum class Step { None, FromAfter, OnFrame, WaitingForFrame };

    void enter(State s);
    bool check(MeasurementRequest request);
    void beginPlan(const std::function<QString()>& recordInPass);
    std::optional<QString> checkVideo() const;
    std::optional<QString> checkCalibration() const;
    bool confirmReplacingResults();
    bool confirmAbort();
    void placeLine(double imageX);
    void showPoint();
    void onPlayEnded(int play);
    void onPosition(int frame);
    void positionTimedOut();
    void present();
    void record(bool autoAdvance);
    // Records the point being re-measured in place of its earlier values.
    void replaceRecorded(const RecordedPoint& point);
    // The tables of the pass state again from the recorded points.
    void retable();
    void writeFiles();
    void finish();
    // The end once the pass file holds it: "Measurement Complete".
    void complete();
    void abortMeasurement();
    // The pass file fell behind (told once) or caught up.
    void saveStateChanged();
    double currentFrame() const;
    void startCameraTracking();
    void measureCameraMovement();

    Pass& pass_;
    PlayerControl& player_;
    MeasurementView& view_;
    State state_ = State::Idle;
    Step step_ = Step::None;
    int play_ = 0;  // the play the loop waits for
    MeasurementPlan plan_;
    int point_ = 0;
    std::vector<std::int16_t> loopCounts_;
    QTimer frameWait_;
    bool saveFailureShown_ = false;
    std::optional<DriftTracker> tracker_;  // from the setup picture, for this measurement
    std::optional<FrameDrift> drift_;      // of the frame presented
    bool second_ = false;  // a blind re-measure runs
    // While a recorded point is re-measured: the point that waited, and
    // where the measuring line stood on it (x and step).
    std::optional<int> resumeAt_;
    std::pair<double, double> resumeLine_{0, 15};
};

}  // namespace wl
