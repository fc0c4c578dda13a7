// An application folder that cannot be written (a read-only home, a folder
// that cannot be made): one message at start names it and says what cannot
// be saved, and offers another folder; then the work goes on without a box
// for every file, and setup data files still load.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "calibration_helpers.h"
#include "core/setup_file.h"
#include "frames/fselect.h"
#include "model/measurement_loop.h"
#include "start/form1.h"
#include "test_session.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace wl;
using test::child;

namespace {

// A folder that cannot be made, whoever runs the test: its parent is a file.
QString unwritableFolder(const QTemporaryDir& dir) {
    QFile blocker(dir.filePath(QStringLiteral("home")));
    if (!blocker.open(QIODevice::WriteOnly)) qFatal("cannot write the test's file");
    return dir.filePath(QStringLiteral("home/.local/share/Wakeline"));
}

// A setup data file of a calibration clicked on the screen, saved elsewhere.
QString setupFileIn(const QTemporaryDir& dir) {
    SetupData data;
    data.path = "elsewhere.ipt";
    data.description = "north tower";
    for (int k = 1; k <= 4; ++k) {
        const QPoint pixel = test::kMarkPixels[static_cast<std::size_t>(k == 1 ? 1 : k == 2 ? 3 : k == 3 ? 0 : 2)];
        data.values.buoy(k) = {pixel.x() * 15.0, pixel.y() * 15.0, k <= 2 ? 0.0 : 2.5, k % 2 ? 0.0 : -259.0};
    }
    data.values.coefficients = test::coefficientsOf(data.values);
    const QString path = dir.filePath(QStringLiteral("elsewhere.ipt"));
    if (writeSetupFile(path.toStdString(), data) != FileError::None) qFatal("cannot write the setup file");
    return path;
}

void selectFrames(fSelect& f) {
    auto* selected = child<QLineEdit>(f, "Text1");
    for (const auto& [frame, button] : {std::pair{"1", "btnSelectSetup"}, std::pair{" 100", "btnSelectStart"},
                                        std::pair{" 400", "btnSelectLast"}}) {
        selected->setText(QString::fromLatin1(frame));
        child<QPushButton>(f, button)->click();
    }
}

}  // namespace

class ReadOnlyFolderTest : public QObject {
    Q_OBJECT

private slots:
    // Declined: one message, and then none per file; a setup file loads.
    void oneMessageAtStartAndTheWorkGoesOn() {
        QTemporaryDir dir;
        const QString folder = unwritableFolder(dir);
        const QString setupFile = setupFileIn(dir);
        test::TestSession t(test::InFolder{folder});
        t.dialogs.answerMessage(MessageAnswer::No);
        t->start();
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        const QString said = t.dialogs.lastMessage();
        for (const QString& part : {folder, QStringLiteral("pass file"), QStringLiteral("cannot be saved")})
            QVERIFY2(said.contains(part), qPrintable(said));

        // The frame selection window writes its logs, the frames their plan:
        // nothing is said again.
        fSelect& f = test::openFrameSelection(t);
        selectFrames(f);
        child<QPushButton>(f, "btnGoToSetup")->click();
        Grid_Setup& g = t->gridSetup();
        QVERIFY(g.isVisible());
        t.dialogs.answerOpen(setupFile);
        child<QAction>(g, "gridLoad")->trigger();
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
        QCOMPARE(t->state.SetupValid, 1.0);
        QVERIFY2(t.dialogs.messageTexts().size() == 1, qPrintable(t.dialogs.messageTexts().join(QStringLiteral(" | "))));
        // The start screen keeps saying it, with the way out.
        QVERIFY(child<QWidget>(t->form1(), "frameFolder")->isVisibleTo(&t->form1()));
        QVERIFY(child<QLabel>(t->form1(), "lblFolder")->text().contains(folder));

        // Measuring: the pass file cannot be saved, and that was said.
        child<QAction>(g, "gridExit")->trigger();
        child<QPushButton>(f, "btnGoToMeasure")->click();
        QVERIFY(QTest::qWaitFor([&] { return t->measurement().state() == MeasurementLoop::State::Waiting; }, 5000));
        QVERIFY2(t.dialogs.messageTexts().size() == 1, qPrintable(t.dialogs.messageTexts().join(QStringLiteral(" | "))));
        t->measurement().answer(MeasurementLoop::Answer::Abort);
        QVERIFY(!QDir(folder).exists());
    }

    // Chosen: at the start, or later on the start screen; a folder that
    // cannot be written either is refused. Files go there from then on.
    void anotherFolderIsChosen() {
        QTemporaryDir dir;
        const QString folder = unwritableFolder(dir);
        const QString chosen = dir.filePath(QStringLiteral("wakeline files"));
        QVERIFY(QDir().mkpath(chosen));
        test::TestSession t(test::InFolder{folder});
        t.dialogs.answerMessage(MessageAnswer::Yes).answerFolder(dir.filePath(QStringLiteral("home"))).answerFolder(chosen);
        t->start();
        QCOMPARE(t.dialogs.messageTexts().size(), 2);
        QVERIFY2(t.dialogs.lastMessage().contains(QStringLiteral("either")), qPrintable(t.dialogs.lastMessage()));
        QVERIFY(t.dialogs.errors().isEmpty());
        QCOMPARE(t->applicationFolder(), chosen);
        QVERIFY(!child<QWidget>(t->form1(), "frameFolder")->isVisibleTo(&t->form1()));
        fSelect& f = test::openFrameSelection(t);
        selectFrames(f);
        QVERIFY(QFile::exists(QDir(chosen).filePath(QStringLiteral("steps.txt"))));
        QVERIFY(QFile::exists(QDir(chosen).filePath(QStringLiteral("RecordLog.txt"))));

        // Declined at the start, chosen later with "Choose Folder...".
        test::TestSession later(test::InFolder{folder});
        later.dialogs.answerMessage(MessageAnswer::No);
        later->start();
        later.dialogs.answerFolder(chosen);
        child<QPushButton>(later->form1(), "btnChooseFolder")->click();
        QCOMPARE(later->applicationFolder(), chosen);
        QVERIFY(!child<QWidget>(later->form1(), "frameFolder")->isVisibleTo(&later->form1()));
    }
};

QTEST_MAIN(ReadOnlyFolderTest)
#include "read_only_folder_test.moc"
