#pragma once
// One run of the program: the platform services, the pass (the model every
// screen reads and writes), the measurement loop and the six screens. Screens
// are created on first use and kept until the end (Results is built anew at
// every opening).
//
// A screen never includes another screen's headers: what one screen needs of
// another goes through the session's navigation below, and everything they
// share lives in the pass.
//
//   Services    the seams to the outside world: real ones in main.cpp, scripted
//               ones in tests (tests/support/test_session.h)
//   pass()      the model: details, frames, calibration, measurement, pass file
//   state       pass().state, the shared pass state
#include "core/pass_state.h"
#include "model/pass.h"
#include "platform/clipboard.h"
#include "platform/frame_audit.h"

#include <QRect>
#include <QString>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

class QWidget;

namespace wl {

class Clock;
class Dialogs;
class KeyState;
class MeasurementLoop;
class Player;
class VideoFingerprint;

class Form1;
class fSelect;
class Grid_Setup;
class Measure;
class Results;
class Manual;
class Compare;

// The folder the official chose when the usual one could not be written
// (remembered between runs when the settings can be saved); empty when none.
QString rememberedApplicationFolder();

struct Services {
    Dialogs& dialogs;
    Clock& clock;
    Clipboard& clipboard;
    KeyState& keys;
    std::function<Player*(QWidget* parent)> makePlayer;
    QString applicationFolder;   // absolute; every file of the program is written under it (until the official chooses another)
    int screenWidthPixels = 1024;
    int screenHeightPixels = 768;
    std::function<void()> endProgram;  // closing a main screen ends the program (once nothing is left unsaved)
    // The part of the screen that windows may take: the screen without the
    // desktop's panels and docks. Empty: the whole screen.
    QRect availableGeometry = {};
    // The officials' signing keys (platform/signing_keys.h); empty: passes are not signed.
    QString signingKeyFolder = {};
};

class Session {
public:
    explicit Session(Services services);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Pass& pass() { return *pass_; }

private:
    std::unique_ptr<Pass> pass_;  // (declared before `state`, which refers into it)

public:
    PassState& state;

    Dialogs& dialogs() { return services_.dialogs; }
    Clock& clock() { return services_.clock; }
    FrameHandOver& frames() { return frames_; }
    KeyState& keys() { return services_.keys; }
    Player* makePlayer(QWidget* parent) { return services_.makePlayer(parent); }
    const QString& applicationFolder() const { return pass_->services().applicationFolder(); }
    // An absolute path of a file in the application folder ("RecordLog.txt").
    QString pathInApplicationFolder(const QString& name) const;
    int screenWidthPixels() const { return services_.screenWidthPixels; }
    int screenHeightPixels() const { return services_.screenHeightPixels; }
    // Where windows may lie: the screen without the desktop's panels.
    QRect availableGeometry() const {
        return services_.availableGeometry.isEmpty()
                   ? QRect(0, 0, services_.screenWidthPixels, services_.screenHeightPixels)
                   : services_.availableGeometry;
    }

    // The frame-integrity audit of the video the frame selection window opened
    // (frames/frame_audit_line.h): its path, and its result once complete.
    struct FrameAudit {
        QString path;
        std::optional<FrameAuditResult> result;
    };
    FrameAudit frameAudit;

    // Program start: the start screen loads (which creates Measure hidden) and
    // shows, offering to resume the newest unfinished pass of the application
    // folder. An application folder that cannot be written is told once, with
    // what cannot be saved, and another can be chosen.
    void start();
    // "Choose Folder": the official chooses another application folder (one
    // that can be written); false when none was chosen.
    bool chooseApplicationFolder();
    // Closing the start, frame selection, calibration or measurement screen.
    // While recorded points are only in memory (the pass file lags behind) it
    // asks first: save the pass elsewhere, end all the same, or go back.
    // False when the program goes on.
    bool endProgram();

    // --- the screens, for the session and the tests ---------------------------------
    Form1& form1();
    fSelect& frameSelection();
    bool hasFrameSelection() const { return fSelect_ != nullptr; }
    Grid_Setup& gridSetup();
    bool hasGridSetup() const { return gridSetup_ != nullptr; }
    Measure& measure();
    Manual& manual();
    Results* results() { return results_.get(); }
    Compare* comparison() { return compare_.get(); }
    // The loop behind "Proceed to Measure" (creates the frame selection window
    // for its player and the measurement screen for its view).
    MeasurementLoop& measurement();

    // --- navigation: what one screen asks of another ----------------------------------
    // The start screen's load: the measurement screen exists, hidden, from now on.
    void loadMeasureScreen();
    void showStartScreen();     // "Return to Start"
    void showFrameSelection();  // back from the calibration, the measurement, the results
    void hideFrameSelection();
    // "Next Screen", first part: the frame selection window's player goes back
    // to its normal size, also when no video is named.
    void frameSelectionToNormalSize();
    // "Next Screen" with a video named: the player reopens it, the sample plan
    // follows the line length when both frames are set, and the frame
    // selection window takes the start screen's place.
    void handVideoToFrameSelection();
    // "Browse", first part: the player lets go of its file.
    void closeVideo();
    // The frame shown by the player, as the measurement and calibration
    // screens take it ("Capture_Desktop").
    void captureFrame();
    void showCalibration();  // "Proceed to Setup", after the capture
    void startMeasurement();  // "Proceed to Measure"
    // "Display Results": a new results screen, shown in front of the screen that asked.
    void showResults();
    // A new results screen (built, not shown yet).
    Results& openResults();
    // "Return" on the results screen: back to the screen that opened it.
    void closeResults();
    void destroyResults();
    void showManual();

    // --- pass files -----------------------------------------------------------------------
    // A pass file that another program holds (it measures it) is only ever
    // shown: never resumed, re-measured or written; the operator is told who
    // holds it.
    //
    // "Open Pass": shows a finished pass's results as they were, marking them
    // when its video is missing or differs; offers to resume an unfinished one.
    void openPassFile(const QString& path);
    // Takes the unfinished pass of `path` up again at its next point: the
    // video (which must be the one measured), the frames, the calibration and
    // the recorded points. False when it cannot (the operator is told why).
    bool resumePassFile(const QString& path);
    // The unfinished pass the start screen offers to resume; empty when none.
    const QString& offeredPass() const { return offeredPass_; }
    // The start screen's answers to the offer.
    void resumeOfferedPass();
    void setOfferedPassAside();

    // --- a second official ------------------------------------------------------------
    // "Re-measure Blind": a second official measures the finished pass of
    // `path` again, on its video (which must be the one measured), with its
    // calibration and points, without seeing the first measurement. The
    // official's name and the order of the frames are asked first; `seed`
    // shuffles the frames (a random one when not given). The comparison shows
    // when the second measurement is complete. False when it cannot start.
    bool remeasurePassFile(const QString& path, std::optional<std::uint32_t> seed = std::nullopt);
    // "Compare Officials": the comparison of the pass file `path`.
    void showComparison(const QString& path);
    // "Return" on the comparison screen.
    void closeComparison();

private:
    void offerUnfinishedPass();
    // A pass file read, with what an interrupted save left beside it removed;
    // the operator is told when it cannot be read.
    std::optional<PassRecord> readPassFile(const QString& path);
    // False, with the operator told who holds it, when another program writes `path`.
    bool mayWrite(const QString& path, const QString& refused);
    // The application folder's problem on the start screen; empty hides it.
    void showFolderProblem();
    void checkVideoOfPass(const VideoIdentity& video, std::function<void(VideoCheck)> done);
    // Whether the video of a pass is the one measured, waiting for its
    // SHA-256 when needed (the start screen says what it is doing).
    VideoCheck checkVideoNow(const VideoIdentity& video, const QString& doing);
    // The setup frame a pass's calibration was made on, read again from its
    // video (the video measured, checked before, or the video of a kept
    // setup, checked here), as the reference of camera movement when the pass
    // is measured again (resumed, or re-measured blind). The official is told
    // when it cannot be read.
    void readCameraReference(const PassRecord& record);
    // The comparison of a pass record on the comparison screen, or why there is none.
    void showComparisonOf(const PassRecord& record, const QString& path, bool returnToStart);

    Services services_;
    FrameHandOver frames_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<fSelect> fSelect_;
    std::unique_ptr<Grid_Setup> gridSetup_;
    std::unique_ptr<Measure> measure_;
    std::unique_ptr<Manual> manual_;
    std::unique_ptr<Results> results_;
    std::unique_ptr<Compare> compare_;
    bool comparisonReturnToStart_ = false;
    std::unique_ptr<MeasurementLoop> loop_;
    std::unique_ptr<VideoFingerprint> videoCheck_;
    bool resultsReturnToStart_ = false;
    QString offeredPass_;
};

}  // namespace wl
