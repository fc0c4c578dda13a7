// wakeline [VIDEO | PASS]                   start; VIDEO named on the start screen, or PASS opened
// wakeline --export-frame VIDEO N OUT       write frame N of VIDEO as the picture OUT (.png, .jpg, .bmp)
// wakeline replay PASS --out DIR            write every output file of PASS again
// wakeline report PASS                      print the report of PASS
// wakeline --help | --version
#include "app/command_line.h"
#include "app/desktop_identity.h"
#include "app/session.h"
#include "model/pass.h"
#include "platform/app_folder.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/key_state.h"
#include "platform/picture_memory.h"
#include "platform/qt_dialogs.h"
#include "platform/signing_keys.h"
#include "platform/video_player.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

void write(std::FILE* to, const QByteArray& bytes) {
    if (!bytes.isEmpty()) std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

}  // namespace

int main(int argc, char** argv) {
    wl::keepFreedPictureMemory();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    wl::CommandLineResult command = wl::runCommandLine(arguments, [](const QByteArray& out, const QByteArray& err) {
        write(stdout, out);
        std::fflush(stdout);
        write(stderr, err);
        std::fflush(stderr);
    });
    write(stdout, command.out);
    write(stderr, command.err);
    if (command.exitCode) return *command.exitCode;

    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Wakeline"));  // settings in ~/.config/Wakeline/
    QApplication::setApplicationName(QStringLiteral("Wakeline"));
    // No display name: the window system would add it to every caption, and
    // the start screen's "Wakeline Version 20.0" would read "... - Wakeline".
    // Message boxes without a title of their own are titled "Wakeline" by QtDialogs.
    wl::applyDesktopIdentity();

    wl::QtDialogs dialogs;
    wl::SystemClock clock;
    wl::SystemClipboard clipboard;
    wl::ArrowKeyTracker keys;
    const QScreen* primary = QApplication::primaryScreen();
    const QRect screen = primary ? primary->geometry() : QRect(0, 0, 1024, 768);
    const QRect available = primary ? primary->availableGeometry() : screen;
    // The usual folder, or the one the official chose when it could not be
    // written (WAKELINE_HOME always wins).
    QString folder = wl::chooseApplicationFolder(QApplication::applicationDirPath());
    if (qEnvironmentVariableIsEmpty("WAKELINE_HOME") && !wl::folderWriteProblem(folder).isEmpty())
        if (const QString chosen = wl::rememberedApplicationFolder();
            !chosen.isEmpty() && wl::folderWriteProblem(chosen).isEmpty())
            folder = chosen;

    wl::Services services{dialogs,
                          clock,
                          clipboard,
                          keys,
                          [&dialogs](QWidget* parent) -> wl::Player* { return new wl::VideoPlayer(dialogs, parent); },
                          folder,
                          screen.width(),
                          screen.height(),
                          [] { QCoreApplication::exit(0); },
                          available};
    services.signingKeyFolder = wl::defaultSigningKeyFolder();
    wl::Session session(services);
    session.start();
    const wl::Launch& launch = command.launch;
    if (!launch.video.isEmpty()) session.pass().setDetailText(wl::DetailText::VideoFile, launch.video);
    // Once the start screen is up: a pass file opens as with "Open Pass"; a
    // setup data file belongs on the calibration screen, which needs the
    // video and its setup frame first.
    QTimer::singleShot(0, [&session, launch] {
        if (!launch.passFile.isEmpty()) session.openPassFile(QFileInfo(launch.passFile).absoluteFilePath());
        if (!launch.setupFile.isEmpty()) session.dialogs().inform(wl::setupFileNotice(launch.setupFile));
    });
    const int code = QApplication::exec();
    // A pass file still waiting for its video's SHA-256 gets it before the program ends.
    session.pass().completeVideoHash();
    return code;
}
