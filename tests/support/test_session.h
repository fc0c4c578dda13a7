#pragma once
// A Session over scripted services for screen tests: scripted dialogs, a fixed
// clock (07 December 2026, 09:41:03), an in-memory clipboard, scripted arrow
// keys, recording players and a fresh temporary application folder.
//
// With ProgramPlayerAndKeys the session has the program's own video player
// (its messages go to the scripted dialogs) and the program's arrow key
// tracker, so key events sent to the windows move the measuring line as the
// operator's keys do. RecordingPlayerAndProgramKeys keeps the recording
// player and takes only the key tracker.
#include "app/session.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "test_doubles.h"
#include "recording_player.h"
#include "scripted_dialogs.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

namespace wl {
class fSelect;
}

namespace wl::test {

struct ProgramPlayerAndKeys {};
struct RecordingPlayerAndProgramKeys {};
// The recording player and scripted keys on a screen of this size (1024 x 768
// otherwise), of which `available` is free of the desktop's panels (all of it when empty).
struct OnScreen {
    QSize size;
    QRect available = {};
};
// The recording player and scripted keys, the application folder `path`
// (which need not exist, nor be writable).
struct InFolder {
    QString path;
};

class TestSession {
public:
    // `makePlayer` overrides the recording player (a real VideoPlayer, say).
    explicit TestSession(std::function<Player*(QWidget*)> makePlayer = {});
    explicit TestSession(ProgramPlayerAndKeys);
    // With the program's player and keys, working in `folder` (which outlives the session).
    TestSession(ProgramPlayerAndKeys, const QString& folder);
    explicit TestSession(RecordingPlayerAndProgramKeys);
    explicit TestSession(OnScreen screen);
    explicit TestSession(InFolder folder);
    ~TestSession();

    Session& operator*() { return *session; }
    Session* operator->() { return session.get(); }

    QString folder() const { return folder_.isEmpty() ? dir.path() : folder_; }
    QString path(const QString& name) const { return QDir(folder()).filePath(name); }
    QByteArray readFile(const QString& name) const;
    // The recording player of the frame selection window (creating the window).
    RecordingPlayer& player();

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    FixedClock clock;
    MemoryClipboard clipboard;
    ScriptedKeys keys;              // the session's keys unless it has the tracker
    std::unique_ptr<ArrowKeyTracker> tracker;  // with the program's keys
    std::vector<Player*> players;
    int programEnded = 0;
    std::unique_ptr<Session> session;

private:
    QString folder_;
    QSize screen_{1024, 768};
    QRect available_;
    void startSession(std::function<Player*(QWidget*)> makePlayer, KeyState& sessionKeys);
};

// A video name for screen tests that never open a real file.
inline const QString kTestVideo = QStringLiteral("/passes/pass12.avi");

// Opens the frame selection window the way the operator does: the video named
// on the start screen, then "Next Screen".
fSelect& openFrameSelection(TestSession& t, const QString& video = kTestVideo);

// The child of `parent` with this object name, failing the test when missing.
template <typename T>
T* child(QObject& parent, const QString& objectName) {
    T* found = parent.findChild<T*>(objectName);
    if (!found) qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(objectName));
    return found;
}

// Compares a file's bytes with the expected text and prints both on mismatch.
bool sameBytes(const QByteArray& actual, const QByteArray& expected, QString* difference);

}  // namespace wl::test
