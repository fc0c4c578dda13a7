/*
 * Builds a Session over the test doubles. Each constructor chooses how players are made and which
 * KeyState the session reads, then hands both to `startSession`. That method points the user
 * settings and the cache into the test's folders and wraps the player factory so every player made
 * is kept in `players`. The Session is created last, from members already set up.
 */
#include "test_session.h"

#include "start/form1.h"
#include "frames/fselect.h"
#include "platform/video_player.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace wl::test {

// An empty `makePlayer` falls back to the recording player, and the scripted `keys` drive the
// session.
TestSession::TestSession(std::function<Player*(QWidget*)> makePlayer) {
    if (!makePlayer)
        makePlayer = [](QWidget* parent) -> Player* { return new RecordingPlayer(parent); };
    startSession(std::move(makePlayer), keys);
}

// The tracker is made in the initializer list, so it exists before `startSession` takes a
// reference to it. The lambda captures `this` so the VideoPlayer sends its messages to the
// scripted dialogs.
TestSession::TestSession(ProgramPlayerAndKeys) : tracker(std::make_unique<ArrowKeyTracker>()) {
    startSession([this](QWidget* parent) -> Player* { return new VideoPlayer(dialogs, parent); }, *tracker);
}

TestSession::TestSession(ProgramPlayerAndKeys, const QString& folder)
    : tracker(std::make_unique<ArrowKeyTracker>()), folder_(folder) {
    startSession([this](QWidget* parent) -> Player* { return new VideoPlayer(dialogs, parent); }, *tracker);
}

TestSession::TestSession(RecordingPlayerAndProgramKeys) : tracker(std::make_unique<ArrowKeyTracker>()) {
    startSession([](QWidget* parent) -> Player* { return new RecordingPlayer(parent); }, *tracker);
}

// Sets `screen_` and `available_` before `startSession` reads them; an empty `available` stays
// empty.
TestSession::TestSession(OnScreen screen) : screen_(screen.size), available_(screen.available) {
    startSession([](QWidget* parent) -> Player* { return new RecordingPlayer(parent); }, keys);
}

// A non-empty `folder_` makes `folder()` return this path instead of the temporary directory.
TestSession::TestSession(InFolder folder) : folder_(folder.path) {
    startSession([](QWidget* parent) -> Player* { return new RecordingPlayer(parent); }, keys);
}

void TestSession::startSession(std::function<Player*(QWidget*)> makePlayer, KeyState& sessionKeys) {
    // Remembered settings (the folders of the file dialogs, the measurement's
    // zoom) stay in this test's application folder: a later session in the
    // same folder is the same user's next start. The cache of the videos'
    // SHA-256 stays in this test's folder.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QDir(folder()).filePath(QStringLiteral(".settings")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".cache"))));
    // Aggregate order matters here: dialogs, clock, clipboard, keys, player factory, folder,
    // screen width and height, end callback, free area.
    Services services{dialogs,
                      clock,
                      clipboard,
                      sessionKeys,
                      [this, makePlayer](QWidget* parent) {
                          Player* p = makePlayer(parent);
                          players.push_back(p);
                          return p;
                      },
                      folder(),
                      screen_.width(),
                      screen_.height(),
                      [this] { ++programEnded; },
                      available_};
    // The officials' signing keys too.
    services.signingKeyFolder = dir.filePath(QStringLiteral(".config/Wakeline/keys"));
    session = std::make_unique<Session>(services);
}

// `session` is reset explicitly because the private members are declared after it and would
// otherwise be destroyed first, while the Session still exists.
TestSession::~TestSession() { session.reset(); }

QByteArray TestSession::readFile(const QString& name) const {
    QFile f(path(name));
    // A file that cannot be opened also gives an empty array, the same as an empty file.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

RecordingPlayer& TestSession::player() {
    auto* p = qobject_cast<RecordingPlayer*>(&session->frameSelection().player());
    // Stops the test outright when the session was built with a player other than RecordingPlayer.
    if (!p) qFatal("the frame selection window has no recording player");
    return *p;
}

fSelect& openFrameSelection(TestSession& t, const QString& video) {
    child<QLineEdit>(t->form1(), "txtCapturedFiles")->setText(video);
    t->form1().show();
    child<QPushButton>(t->form1(), "Command1")->click();
    return t->frameSelection();
}

// `i` is the length of the common prefix. For example, expected "ab\ncd" and actual "ab\ncx" give
// i = 4 and lineStart = 3, so both show up to 200 bytes from offset 3: "cd" and "cx". `difference`
// may be null.
bool sameBytes(const QByteArray& actual, const QByteArray& expected, QString* difference) {
    if (actual == expected) return true;
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i]) ++i;
    const qsizetype lineStart = expected.lastIndexOf('\n', i - 1) + 1;
    if (difference)
        *difference = QStringLiteral("first difference at byte %1\n--- expected from its line:\n%2\n--- actual:\n%3")
                          .arg(i)
                          .arg(QString::fromLatin1(expected.mid(lineStart, 200)),
                               QString::fromLatin1(actual.mid(lineStart, 200)));
    return false;
}

}  // namespace wl::test
