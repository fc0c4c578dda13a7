// wakeline-screenshots OUTDIR [VIDEO]
// Opens the screens in typical states on the current display (run it under
// xvfb-run) and writes one PNG per screen into OUTDIR, for looking at the
// layout without clicking through a pass.
#include "app/form1.h"
#include "app/session.h"
#include "manual/manual.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/recording_player.h"
#include "platform/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <cstdio>

namespace {

void save(QWidget& w, const QString& path) {
    w.show();
    w.raise();
    QTest::qWait(200);
    if (!w.grab().save(path)) std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else std::printf("%s\n", qPrintable(path));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wakeline-screenshots OUTDIR\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    wl::ScriptedDialogs dialogs;
    wl::FixedClock clock;
    wl::MemoryClipboard clipboard;
    wl::ScriptedKeys keys;
    wl::Services services{dialogs,  clock, clipboard, keys,
                          [](QWidget* parent) -> wl::Player* { return new wl::RecordingPlayer(parent); },
                          QDir::tempPath(), 1280, 1024, [] {}};
    wl::Session session(services);

    wl::Form1& form = session.form1();
    form.txtSkierName->setText("J. Doe");
    form.txtTournament->setText("Autumn Classic");
    form.txtLocation->setText("Lake Serene");
    form.txtDate->setText("12-07-2026");
    form.txtBoat->setText("Tournament 200");
    form.txtDriver->setText("A. Driver");
    form.txtCapturedFiles->setText("/home/official/passes/pass12.avi");
    save(form, out + "/start.png");
    form.hide();

    session.manual().showManual();
    save(session.manual(), out + "/manual.png");
    return 0;
}
