#pragma once
// One run of the program: the shared pass state, the platform services the
// screens use, and the six screens. Screens are created on first use and kept
// until the end (Results is built anew at every opening); each screen holds the
// Session and reaches the others through it.
//
//   Services   the seams to the outside world: real ones in main.cpp, scripted
//              ones in tests (tests/support/test_session.h)
//   state      the shared pass state, the one instance
#include "core/pass_state.h"
#include "platform/clipboard.h"

#include <QString>
#include <functional>
#include <memory>

class QWidget;

namespace wl {

class Clock;
class Dialogs;
class KeyState;
class Player;

class Form1;
class fSelect;
class Grid_Setup;
class Measure;
class Results;
class Manual;

struct Services {
    Dialogs& dialogs;
    Clock& clock;
    Clipboard& clipboard;
    KeyState& keys;
    std::function<Player*(QWidget* parent)> makePlayer;
    QString applicationFolder;   // absolute; every file of the program is written under it
    int screenWidthPixels = 1024;
    int screenHeightPixels = 768;
    std::function<void()> endProgram;  // closing a main screen ends the program at once
};

class Session {
public:
    explicit Session(Services services);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    PassState state;

    Dialogs& dialogs() { return services_.dialogs; }
    Clock& clock() { return services_.clock; }
    FrameHandOver& frames() { return frames_; }
    KeyState& keys() { return services_.keys; }
    Player* makePlayer(QWidget* parent) { return services_.makePlayer(parent); }
    const QString& applicationFolder() const { return services_.applicationFolder; }
    // An absolute path of a file in the application folder ("RecordLog.txt").
    QString pathInApplicationFolder(const QString& name) const;
    int screenWidthPixels() const { return services_.screenWidthPixels; }
    int screenHeightPixels() const { return services_.screenHeightPixels; }

    // Program start: the start screen loads (which creates Measure hidden) and shows.
    void start();
    // Closing the start, frame selection, calibration or measurement screen.
    void endProgram();

    Form1& form1();
    fSelect& frameSelection();
    bool hasFrameSelection() const { return fSelect_ != nullptr; }
    Grid_Setup& gridSetup();
    bool hasGridSetup() const { return gridSetup_ != nullptr; }
    Measure& measure();
    Manual& manual();
    // Results is destroyed by its "Return" and rebuilt at each opening.
    Results& openResults();
    Results* results() { return results_.get(); }
    void destroyResults();

private:
    Services services_;
    FrameHandOver frames_;
    std::unique_ptr<Form1> form1_;
    std::unique_ptr<fSelect> fSelect_;
    std::unique_ptr<Grid_Setup> gridSetup_;
    std::unique_ptr<Measure> measure_;
    std::unique_ptr<Manual> manual_;
    std::unique_ptr<Results> results_;
};

}  // namespace wl
