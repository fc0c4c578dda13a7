// wakeline-screenshots OUTDIR [VIDEO]
// Opens the screens in typical states on the current display (run it under
// xvfb-run) and writes one PNG per screen into OUTDIR, for looking at the
// layout without clicking through a pass.
#include "app/form1.h"
#include "app/session.h"
#include "frames/fselect.h"
#include "results/results.h"
#include "manual/manual.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/recording_player.h"
#include "platform/scripted_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRadioButton>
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
    session.manual().hide();

    // Results of a record check, with an earlier pass of the same skier drawn over it.
    form.txtCapturedFiles->setText("/home/official/passes/doe_pass3.avi");
    form.lineLengthOptions[8]->setChecked(true);
    session.frameSelection().txtStartFrame->setText("1000");
    session.frameSelection().txtLastFrame->setText("1799");
    wl::PassState& s = session.state;
    const double samples[6][3][2] = {{{0.05, 27.9}, {0.06, 28.23}, {0.06, 28.56}},
                                     {{0.05, 68.9}, {-0.04, 69.23}, {-0.02, 69.56}},
                                     {{0.22, 109.9}, {0.23, 110.25}, {0.21, 110.56}},
                                     {{-0.10, 150.9}, {-0.12, 151.23}, {-0.09, 151.56}},
                                     {{0.1, 191.9}, {0.08, 192.23}, {0.07, 192.56}},
                                     {{0.0, 232.9}, {0.01, 233.23}, {0.03, 233.56}}};
    for (int b = 1; b <= 6; ++b) {
        s.BuoySampleCount[b] = 3;
        for (int k = 1; k <= 3; ++k) {
            s.BuoyDeviation[b][k] = samples[b - 1][k - 1][0];
            s.BuoyPosition[b][k] = samples[b - 1][k - 1][1];
        }
    }
    s.MeasurementDone = 1;
    // The earlier pass, saved as "Save Result File" writes it.
    const QString earlier = QDir(out).filePath("doe_pass2.txt");
    {
        wl::PassState before;
        const double deviations[6] = {-0.04, 0.09, 0.12, -0.03, 0.15, 0.05};
        for (int b = 1; b <= 6; ++b) {
            before.BuoySampleCount[b] = 2;
            for (int k = 1; k <= 2; ++k) {
                before.BuoyDeviation[b][k] = deviations[b - 1] + 0.01 * k;
                before.BuoyPosition[b][k] = 27.9 + 41 * (b - 1) + 0.4 * k;
            }
        }
        wl::ReportInput input;
        input.skierName = "J. Doe";
        input.tournament = "Autumn Classic";
        input.location = "Lake Serene";
        input.date = "12-06-2026";
        input.driver = "A. Driver";
        input.videoFile = "/home/official/passes/doe_pass2.avi";
        input.lineLengthOption = 9;
        input.startFrameText = "980";
        input.endFrameText = "1770";
        const std::string text = wl::savedResultFileText(wl::buildReport(input, clock.now(), before).text);
        QFile f(earlier);
        if (f.open(QIODevice::WriteOnly)) f.write(text.data(), static_cast<qint64>(text.size()));
    }
    wl::Results& results = session.openResults();
    results.show();
    QTest::qWait(700);  // the graph timer
    dialogs.answerOpen(earlier).answerInput("1");
    results.btnDisplay_Click();
    save(results, out + "/results.png");
    results.graphImage().save(out + "/results_graph.png");
    return 0;
}
