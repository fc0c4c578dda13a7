#pragma once
// The loop over the measuring points behind "Proceed to Measure", as a state
// machine driven by events: the player's position notifications, the
// measurement screen's answers and timers. Nothing in it waits in a nested
// loop, so every screen stays live and each step can be driven by a test.
//
//   Idle / Done --start()--> Checking --refused--> Idle (a message says why)
//                               |
//                               v
//             +-----------> Showing   player commands, wait for the frame,
//             |                |       capture, Measure shows the frame
//             |  resample      v
//             +----------- Waiting    for the operator's (or auto-advance's)
//             |                |       answer in MeasureResult
//             |  next point    v
//             +----------- Recording  --abort, or a point the tables cannot
//                              |         hold--> Idle (nothing written,
//                              v         MeasurementDone stays 0)
//                           Writing    deviation.txt / boatpath.txt
//                              |
//                              v
//                            Done      "Measurement Complete - ...",
//                                      MeasurementDone = 1
//
// Showing a point for frame F sends "play from F+2 to F wait" then "play from
// F to F wait" and waits, at most kPositionWaitMs, for the player to report F
// (PlayerPosition); each poll is a turn, and the turns of a record-path
// sample's last showing go into deviation.txt. When the frame does not come
// the operator chooses between sending it again and aborting. While a point
// waits for its answer the player is told which frame comes next, so that it
// can be decoded ahead.
//
// The measurement screen stays on screen from the first point to the last;
// the frame selection window comes back after the last point or an abort.
#include "core/measurement_record.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <vector>

namespace wl {

class Measure;
class Session;

class MeasurementLoop final : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Checking, Showing, Waiting, Recording, Writing, Done };
    Q_ENUM(State)

    static constexpr int kPositionWaitMs = 2000;
    static constexpr int kPositionPollMs = 10;

    MeasurementLoop(Session& session, Measure& screen);

    // "Proceed to Measure". Ignored while a measurement runs.
    void start();
    // The measurement screen has put its answer into MeasureResult. Record
    // and resample count only while a point waits for its answer; abort
    // counts at any time while the loop runs.
    void answer();

    State state() const { return state_; }
    bool running() const { return state_ != State::Idle && state_ != State::Done; }
    const MeasurementPlan& plan() const { return plan_; }
    // The point being shown or waiting, an index into plan().points.
    int pointIndex() const { return point_; }
    // The turns waited for the player's position, by point of the plan
    // (the last showing of each point).
    const std::vector<std::int16_t>& loopCounts() const { return loopCounts_; }

signals:
    void stateChanged(wl::MeasurementLoop::State state);

private:
    void enter(State s);
    bool check();
    std::optional<QString> checkVideo() const;
    std::optional<QString> checkCalibration() const;
    void prepare();
    void showPoint();
    void pollPosition();
    void positionTimedOut();
    void present();
    void record();
    void writeFiles();
    void finish();
    void abortMeasurement();
    void backToFrameSelection();
    void later(void (MeasurementLoop::*step)());

    Session& session_;
    Measure& screen_;
    State state_ = State::Idle;
    MeasurementPlan plan_;
    int point_ = 0;
    std::vector<std::int16_t> loopCounts_;
    bool abortRequested_ = false;
    QTimer positionPoll_;
    QElapsedTimer positionWaited_;
};

}  // namespace wl
