// A measurement killed with SIGKILL in the middle, and taken up again; and
// a second process that finds the pass being measured.
//
// The test runs itself a second time as the program: that process names a
// pass on the start screen, selects its frames, measures five points through
// the measurement screen with the program's own player, and is then killed
// with SIGKILL, which leaves no chance to save anything. A new session in the
// same application folder offers the unfinished pass on its start screen;
// "Resume" brings back the video, the frames, the calibration and every
// recorded point, and the measurement goes on at the sixth point to its end.
// The setup frame camera movement is measured against is read again from the
// video, so every frame after the resume has its movement measured too, and
// the report says that the measurement was resumed and on how many frames the
// camera was checked.
#include "buoy_pictures.h"
#include "calibration/grid_setup.h"
#include "core/number_text.h"
#include "exact_calibration.h"
#include "measure/measure.h"
#include "model/pass_file.h"
#include "model/pass_signature.h"
#include "model/pass_replay.h"
#include "platform/canvas.h"
#include "platform/player.h"
#include "start/form1.h"
#include "frames/fselect.h"
#include "test_session.h"
#include "test_videos.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPainter>
#include <QPushButton>
#include <QSysInfo>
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

// A video whose frames carry their number (frame_code.h) and the four gate
// buoys of the test calibration (exact_calibration.h) as red discs, where the
// camera stands still.
QString writeVideoWithBuoys(const QString& path, int frames) {
    QString error;
    auto writer = AviWriter::create(path, test::videoSettings(AviCodec::Mjpeg, {320, 400}), &error);
    if (!writer) return error;
    const QPointF* b = test::kExactGateBuoys;
    for (int n = 1; n <= frames; ++n)
        if (!writer->write(test::withBuoys(test::frameWithCode(n, {320, 400}), {b[0], b[1], b[2], b[3]}, {}, 6)))
            return writer->error();
    return writer->finish() ? QString() : writer->error();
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
    auto* selected = child<QLineEdit>(frames, "Text1");
    // Frame 1 taken to the setup screen: camera movement is measured against it.
    selected->setText(QStringLiteral("1"));
    child<QPushButton>(frames, "btnSelectSetup")->click();
    child<QPushButton>(frames, "btnGoToSetup")->click();
    t.dialogs.answerMessage(MessageAnswer::Yes);  // leave the setup screen without a calibration of its own
    child<QAction>(t->gridSetup(), "gridExit")->trigger();
    test::calibrateExactly(t->state);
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

// The first life of the program: a video in `folder`, measured until the
// program says it has recorded its points. Empty, or what went wrong.
QString startFirstLife(QProcess& program, const QTemporaryDir& folder) {
    const QString video = folder.filePath(QStringLiteral("anna.avi"));
    const QString error = writeVideoWithBuoys(video, 420);
    if (!error.isEmpty()) return error;
    program.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure-until-killed"), folder.path(), video});
    if (!QTest::qWaitFor([&] { return program.canReadLine() || program.state() == QProcess::NotRunning; }, 60000))
        return QStringLiteral("the first life did not answer");
    const QByteArray said = program.readLine().trimmed();
    return said == "RECORDED" ? QString() : QStringLiteral("the first life said %1").arg(QString::fromLocal8Bit(said));
}

}  // namespace

class ResumeTest : public QObject {
    Q_OBJECT

private slots:
    void aMeasurementKilledInTheMiddleIsResumedAtItsNextPoint() {
        QTemporaryDir folder;
        const QString video = folder.filePath(QStringLiteral("anna.avi"));

        // ---- the first life, killed after five points -------------------------------
        QProcess program;
        const QString started = startFirstLife(program, folder);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        program.kill();  // SIGKILL
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);

        const QStringList passFiles = QDir(folder.path()).entryList({QStringLiteral("*.wlpass")});
        QCOMPARE(passFiles, QStringList{QStringLiteral("Anna_Smith_2026-12-07_0941.wlpass")});
        const QString passFile = folder.filePath(passFiles.first());
        QByteArray killedText;
        const PassFileRead before = loadPassFile(passFile, &killedText);
        QVERIFY2(before.ok(), qPrintable(describe(before.error, passFile)));
        // Killed at any moment, the file's signature holds over what it holds.
        const auto killedSignatures = checkPassSignatures(killedText, before.record->signatures);
        QVERIFY(killedSignatures.size() == 1 && killedSignatures[0].holds());
        const MeasurementRun& killed = before.record->measurements.back();
        QCOMPARE(killed.status, MeasurementRun::Status::Measuring);
        QCOMPARE(killed.points.size(), std::size_t{kKilledAfter});
        QCOMPARE(before.record->calibration.driftReferenceFrame, 1);
        for (const RecordedPoint& p : killed.points) QVERIFY(p.drift && p.drift->measured() && !p.drift->moved());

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

        QByteArray finishedText;
        const PassFileRead after = loadPassFile(passFile, &finishedText);
        QVERIFY(after.ok());
        // Signed by the official who went on measuring.
        const auto signatures = checkPassSignatures(finishedText, after.record->signatures);
        QVERIFY(signatures.size() == 1 && signatures[0].holds());
        QVERIFY(t->pass().signingKey());
        QCOMPARE(signatures[0].fingerprint(), t->pass().signingKey()->fingerprint());
        const MeasurementRun& run = after.record->measurements.back();
        QCOMPARE(run.status, MeasurementRun::Status::Complete);
        QCOMPARE(int(run.points.size()), total);
        for (int j = 0; j < kKilledAfter; ++j) QVERIFY(run.points[std::size_t(j)] == killed.points[std::size_t(j)]);
        QVERIFY(std::any_of(run.events.begin(), run.events.end(),
                            [](const PassEvent& e) { return e.kind == PassEvent::Kind::Resumed; }));
        // The setup frame was read again from the video: every frame after the
        // resume had its camera movement measured, as the frames before it.
        for (const RecordedPoint& p : run.points)
            QVERIFY2(p.drift && p.drift->measured() && !p.drift->moved(), qPrintable(QString::number(p.frame)));
        // deviation.txt holds every point, as a replay of the pass file gives it.
        const auto outputs = replayPass(*after.record);
        QVERIFY(std::holds_alternative<PassOutputs>(outputs));
        QString difference;
        QVERIFY2(test::sameBytes(t.readFile(QStringLiteral("deviation.txt")),
                                 QByteArray::fromStdString(*std::get<PassOutputs>(outputs).deviation), &difference),
                 qPrintable(difference));
        // The report (on the results screen, in the files and the evidence)
        // says so, where its camera movement lines are.
        const QString report = QString::fromStdString(std::get<PassOutputs>(outputs).report);
        const QString checked = QStringLiteral("Camera movement: none over 0.5 pixel on %1 frames\r\n"
                                               "Measuring was resumed once after the program ended; camera movement "
                                               "was checked on %1 of %1 frames\r\n")
                                    .arg(total);
        QVERIFY2(report.contains(checked), qPrintable(report));
        // Nothing unfinished is offered any more.
        QVERIFY(findUnfinishedPasses(folder.path()).empty());

        // ---- a second official re-measures it blind ---------------------------------------
        // The setup frame is read again from the video for the re-measure too.
        t.dialogs.answerOpen(passFile).answerInput(QStringLiteral("Jane Roe")).answerMessage(MessageAnswer::No);
        child<QAction>(start, "mnuRemeasureBlind")->trigger();
        QVERIFY(t->pass().blind());
        for (int j = 0; j < total; ++j) {
            QVERIFY(waitForPoint(loop, j));
            m.placeMeasuringLine(lineFor(j));
            child<QPushButton>(m, "Command1")->click();
        }
        QVERIFY(QTest::qWaitFor([&] { return loop.state() == State::Done; }, 10000));
        const PassFileRead blind = loadPassFile(passFile);
        QVERIFY(blind.ok());
        QCOMPARE(blind.record->secondMeasurements.size(), std::size_t{1});
        for (const RecordedPoint& p : blind.record->secondMeasurements.front().run.points)
            QVERIFY2(p.drift && p.drift->measured() && !p.drift->moved(), qPrintable(QString::number(p.frame)));
    }

    // One writer per pass file: while the first program measures, a second one
    // in the same folder neither offers the pass nor resumes it, says which
    // process holds it, and leaves the file as it is. Once the first is killed
    // its lock is stale, and the pass can be resumed.
    void aPassThatAnotherProcessMeasuresCannotBeChangedAndSaysWhoHoldsIt() {
        QTemporaryDir folder;
        QProcess first;
        const QString started = startFirstLife(first, folder);
        QVERIFY2(started.isEmpty(), qPrintable(started));
        const QString passFile = folder.filePath(QStringLiteral("Anna_Smith_2026-12-07_0941.wlpass"));
        QFile file(passFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        {
            test::TestSession second(test::ProgramPlayerAndKeys{}, folder.path());
            second->start();
            // Not offered: another program measures it.
            QVERIFY(!child<QFrame>(second->form1(), "frameResume")->isVisible());
            QVERIFY(second->offeredPass().isEmpty());
            QVERIFY(findUnfinishedPasses(folder.path()).size() == 1);  // (it is unfinished all the same)
            // Opened, with Yes to the offer to resume it: refused, with who holds it.
            second.dialogs.answerMessage(MessageAnswer::Yes);
            second->openPassFile(passFile);
            const QString said = second.dialogs.lastMessage();
            QVERIFY2(said.contains(QStringLiteral("process %1").arg(first.processId())) &&
                         said.contains(QSysInfo::machineHostName()),
                     qPrintable(said));
            QVERIFY(!second->resumePassFile(passFile));
            QVERIFY(!second->measurement().running());
            QVERIFY(!second->measure().isVisible());
            QVERIFY(!second->remeasurePassFile(passFile));
            second->pass().waitForSaves();
        }
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
        file.close();

        // The first program is killed: its lock is left behind, stale.
        first.kill();
        QVERIFY(first.waitForFinished(10000));
        test::TestSession third(test::ProgramPlayerAndKeys{}, folder.path());
        third->start();
        QCOMPARE(third->offeredPass(), passFile);
        child<QPushButton>(third->form1(), "btnResume")->click();
        QVERIFY(waitForPoint(third->measure().loop(), kKilledAfter));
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
