// wakeline [VIDEO]                       start with VIDEO named on the start screen
// wakeline --export-frame VIDEO N OUT    write frame N of VIDEO as the picture OUT (.png, .jpg, .bmp)
// wakeline --help | --version
#include "app/desktop_identity.h"
#include "app/form1.h"
#include "app/frame_export.h"
#include "app/session.h"
#include "platform/app_folder.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/qt_dialogs.h"
#include "platform/video_player.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <cstdio>
#include <cstring>

namespace {

const char* kUsage =
    "Usage: wakeline [VIDEO]\n"
    "       wakeline --export-frame VIDEO N OUT.png\n"
    "       wakeline --help | --version\n"
    "\n"
    "Checks from an AVI recording of a slalom pass how straight the tow boat was driven.\n"
    "VIDEO names the pass video on the start screen.\n"
    "--export-frame writes frame N of VIDEO (the first frame is 1), exactly as the player\n"
    "shows it at zoom 100, as OUT.png, OUT.jpg or OUT.bmp (the extension names the format).\n";

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--export-frame") == 0) {
        if (argc != 5) {
            std::fprintf(stderr, "wakeline: --export-frame needs VIDEO N OUT.png\n%s", kUsage);
            return 2;
        }
        const wl::FrameExport result = wl::exportFrame(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                                       QString::fromLocal8Bit(argv[4]));
        if (result.exitCode != 0) std::fprintf(stderr, "%s\n", result.message.toLocal8Bit().constData());
        return result.exitCode;
    }
    QString video;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Wakeline Version 20.0");
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "wakeline: unknown option %s\n%s", argv[i], kUsage);
            return 2;
        }
        if (!video.isEmpty()) {
            std::fprintf(stderr, "wakeline: only one video may be named\n%s", kUsage);
            return 2;
        }
        video = QString::fromLocal8Bit(argv[i]);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wakeline"));
    QApplication::setApplicationDisplayName(QStringLiteral("Wakeline"));
    wl::applyDesktopIdentity();

    wl::QtDialogs dialogs;
    wl::SystemClock clock;
    wl::SystemClipboard clipboard;
    wl::ArrowKeyTracker keys;
    const QRect screen = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry() : QRect(0, 0, 1024, 768);

    wl::Services services{dialogs,
                          clock,
                          clipboard,
                          keys,
                          [&dialogs](QWidget* parent) -> wl::Player* { return new wl::VideoPlayer(dialogs, parent); },
                          wl::chooseApplicationFolder(QApplication::applicationDirPath()),
                          screen.width(),
                          screen.height(),
                          [] { QCoreApplication::exit(0); }};
    wl::Session session(services);
    session.start();
    if (!video.isEmpty()) session.form1().txtCapturedFiles->setText(video);
    return QApplication::exec();
}
