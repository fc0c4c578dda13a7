// A measurement killed with SIGKILL in the middle, and taken up again.
//
// The test runs itself a second time as the program: that process names a
// pass on the start screen, selects its frames, measures five points through
// the measurement screen with the program's own player, and is then killed
// with SIGKILL, which leaves no chance to save anything. A new session in the
// same application folder offers the unfinished pass on its start screen;
// "Resume" brings back the video, the frames, the calibration and every
// recorded point, and the measurement goes on at the sixth point to its end.
#include "core/number_text.h"
#include "exact_calibration.h"
#include "measure/measure.h"
#include "model/pass_file.h"
#include "model/pass_replay.h"
#include "platform/canvas.h"
#include "platform/player.h"
#include "start/form1.h"
#include "frames/fselect.h"
#include "test_session.h"
#include "test_videos.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <cstdio>

using namespace wl;
using State = MeasurementLoop::State;
using test::child;

namespace {

constexpr int kKilledAfter = 5;  // points recorded before the kill

bool waitForPoint(MeasurementLoop& loop, int index, int ms = 10000) {
    return QTest::qWaitFor([&] { return loop.state() == State::Waiting && loop.pointIndex() == index; }, ms);
}

// Where the operator puts the line for point j: a few pixels either side of the start.
double lineFor(int j) { return test::kLineStartX + 15.0 * ((j * 7) % 5 - 2); }

// The first life of the program: measures kKilledAfter points, says so on
// standard output and waits to be killed.
int measureUntilKilled(const QString& folder, const QString& video) {
    test::TestSession t(test::ProgramPlayerAndKeys{}, folder);
    t->start();
    Form1& start = t->form1();
    child<QLineEdit>(start, "txtSkierName")->setText(QStringLiteral("Anna Smith"));
    child<QLineEdit>(start, "txtCapturedFiles")->setText(video);
    child<QPushButton>(start, "Command1")->click();
    fSelect& frames = t->frameSelection();
    test::calibrateExactly(t->state);
    auto* selected = child<QLineEdit>(frames, "Text1");
    selected->setText(QStringLiteral(" 100"));
    child<QPushButton>(frames, "btnSelectStart")->click();
    selected->setText(QStringLiteral(" 400"));
    child<QPushButton>(frames, "btnSelectLast")->click();
    child<QPushButton>(frames, "btnGoToMeasure")->click();
    Measure& m = t->measure();
    for (int j = 0; j < kKilledAfter; ++j) {
        if (!waitForPoint(m.loop(), j)) return 3;
        if (j == 2) {
            // The official looks closer: 200 %, the loupe on at 12x.
            child<QToolButton>(m, "btnZoomActual")->click();
            child<QToolButton>(m, "btnZoomIn")->click();
            child<QToolButton>(m, "btnZoomIn")->click();
            child<QComboBox>(m, "cboLoupe")->setCurrentIndex(2);
            child<QCheckBox>(m, "chkLoupe")->setChecked(true);
        }
        m.placeMeasuringLine(lineFor(j));
        child<QPushButton>(m, "Command1")->click();
    }
    if (!waitForPoint(m.loop(), kKilledAfter)) return 3;
    t->pass().waitForSaves();  // the last point's save may still be under way
    std::puts("RECORDED");
    std::fflush(stdout);
    for (;;) QTest::qWait(1000);
}

}  // namespace

class ResumeTest : public QObject {
    Q_OBJECT

private slots:
    void aMeasurementKilledInTheMiddleIsResumedAtItsNextPoint() {
        QTemporaryDir folder;
        const QString video = folder.filePath(QStringLiteral("anna.avi"));
        const QString error = test::writeCodedVideo(video, test::videoSettings(AviCodec::Mjpeg, {160, 120}), 420);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // ---- the first life, killed after five points -------------------------------
        QProcess program;
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--measure-until-killed"), folder.path(), video});
        QVERIFY(QTest::qWaitFor([&] { return program.canReadLine() || program.state() == QProcess::NotRunning; },
                                60000));
        QCOMPARE(program.readLine().trimmed(), QByteArray("RECORDED"));
        program.kill();  // SIGKILL
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        const QStringList passFiles = QDir(folder.path()).entryList({QStringLiteral("*.wlpass")});
        QCOMPARE(passFiles, QStringList{QStringLiteral("Anna_Smith_2026-12-07_0941.wlpass")});
        const QString passFile = folder.filePath(passFiles.first());
        const PassFileRead before = loadPassFile(passFile);
        QVERIFY2(before.ok(), qPrintable(describe(before.error, passFile)));
        const MeasurementRun& killed = before.record->measurements.back();
        QCOMPARE(killed.status, MeasurementRun::Status::Measuring);
        QCOMPARE(killed.points.size(), std::size_t{kKilledAfter});

        // ---- the second life: the start screen offers it ------------------------------
        test::TestSession t(test::ProgramPlayerAndKeys{}, folder.path());
        t->start();
        Form1& start = t->form1();
        QVERIFY(child<QFrame>(start, "frameResume")->isVisible());
        const QString offer = child<QLabel>(start, "lblResume")->accessibleName();
        QVERIFY2(offer.contains(QStringLiteral("Anna Smith")) && offer.contains(QStringLiteral("5 of ")),
                 qPrintable(offer));
        QCOMPARE(t->offeredPass(), passFile);
        child<QPushButton>(start, "btnResume")->click();

        Measure& m = t->measure();
        MeasurementLoop& loop = m.loop();
        QVERIFY(waitForPoint(loop, kKilledAfter));
        QVERIFY(!child<QFrame>(start, "frameResume")->isVisible());
        QVERIFY(m.isVisible());
        QVERIFY(!start.isVisible());
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        // The video, the frames, the calibration and the points are back.
        QCOMPARE(t->frameSelection().player().FileName(), video);
        QCOMPARE(t->pass().frames().start, QStringLiteral(" 100"));
        QCOMPARE(t->pass().frames().end, QStringLiteral(" 400"));
        QCOMPARE(t->state.SetupValid, 1.0);
        const MeasuringPoint& next = loop.plan().points[kKilledAfter];
        QCOMPARE(child<QLineEdit>(m, "txtSample")->text(), QString::fromStdString(numberText(next.number)));
        QCOMPARE(test::frameCodeOf(child<PictureCanvas>(m, "picture")->picture()), int(next.frame));
        QCOMPARE(child<CanvasLine>(m, "lnMeasure")->X1(), killed.points.back().line.x);  // the line where it was left
        // Looked at as before: 200 % and the loupe at 12x.
        const PictureViewState view = m.viewState();
        QVERIFY(!view.fit);
        QCOMPARE(view.zoom, 2.0);
        QVERIFY(view.loupe);
        QCOMPARE(view.loupeZoom, 12.0);
        QVERIFY(child<QWidget>(m, "loupe")->isVisible());
        double recorded = 0;
        for (int b = 0; b <= 6; ++b) recorded += t->state.BuoySampleCount[b];
        QCOMPARE(recorded, double(kKilledAfter));
        for (const RecordedPoint& p : killed.points) QCOMPARE(t->state.Deviation[p.index], p.deviation);

        // ---- on to the end --------------------------------------------------------------
        const int total = int(loop.plan().points.size());
        for (int j = kKilledAfter; j < total; ++j) {
            QVERIFY(waitForPoint(loop, j));
            m.placeMeasuringLine(lineFor(j));
            child<QPushButton>(m, "Command1")->click();
        }
        QVERIFY(QTest::qWaitFor([&] { return loop.state() == State::Done; }, 10000));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{QStringLiteral("Measurement Complete - See Results on Results Screen")});
        QCOMPARE(t->state.MeasurementDone, 1.0);

        const PassFileRead after = loadPassFile(passFile);
        QVERIFY(after.ok());
        const MeasurementRun& run = after.record->measurements.back();
        QCOMPARE(run.status, MeasurementRun::Status::Complete);
        QCOMPARE(int(run.points.size()), total);
        for (int j = 0; j < kKilledAfter; ++j) QVERIFY(run.points[std::size_t(j)] == killed.points[std::size_t(j)]);
        QVERIFY(std::any_of(run.events.begin(), run.events.end(),
                            [](const PassEvent& e) { return e.kind == PassEvent::Kind::Resumed; }));
        // deviation.txt holds every point, as a replay of the pass file gives it.
        const auto outputs = replayPass(*after.record);
        QVERIFY(std::holds_alternative<PassOutputs>(outputs));
        QString difference;
        QVERIFY2(test::sameBytes(t.readFile(QStringLiteral("deviation.txt")),
                                 QByteArray::fromStdString(*std::get<PassOutputs>(outputs).deviation), &difference),
                 qPrintable(difference));
        // Nothing unfinished is offered any more.
        QVERIFY(findUnfinishedPasses(folder.path()).empty());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--measure-until-killed")
        return measureUntilKilled(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    ResumeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "resume_test.moc"
