// "Open Pass" and the offer to resume on the start screen: a finished pass
// shows its results as they were, marked when its video is missing or has
// changed; a damaged or resultless file says why; an unfinished pass is
// offered for resuming, and can be set aside.
#include "frames/fselect.h"
#include "measure/measure.h"
#include "model/pass.h"
#include "model/pass_file.h"
#include "model/video_fingerprint.h"
#include "results/results.h"
#include "sample_pass.h"
#include "start/form1.h"
#include "test_session.h"

#include <QAction>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using namespace wl;
using test::child;

namespace {

// A video file of a few bytes: its size and SHA-256 are all a pass file checks.
QString writeVideo(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A measured pass whose video is `video` as it is now.
QString writePass(const QString& path, const QString& video, MeasurementRun::Status status = MeasurementRun::Status::Complete) {
    const FileFingerprint f = fingerprintFile(video);
    PassRecord r = test::measuredPass(video, f.sha256, f.size);
    r.measurements[0].status = status;
    if (status == MeasurementRun::Status::Measuring) r.measurements[0].ended.reset();
    if (const QString error = savePassFile(path, r); !error.isEmpty()) qFatal("%s", qPrintable(error));
    return path;
}

void openPass(test::TestSession& t, const QString& path) {
    t.dialogs.answerOpen(path);
    child<QAction>(t->form1(), "mnuOpenPass")->trigger();
}

// The video of a pass gone, or changed at the same size (one byte: only the
// SHA-256 tells them apart), with what the program says of it.
void addVideoStates() {
    QTest::addColumn<bool>("remove");
    QTest::addColumn<QString>("note");
    QTest::newRow("gone") << true << "is missing";
    QTest::newRow("changed, same size") << false << "the video differs from the one measured";
}

}  // namespace

class OpenPassTest : public QObject {
    Q_OBJECT

private slots:
    void aFinishedPassShowsItsResultsAsTheyWere() {
        test::TestSession t;
        t->start();
        const QString video = writeVideo(t.path("anna.avi"), "frames of a pass");
        const QString pass = writePass(t.path("Anna_Smith_2026-12-13_1433.wlpass"), video);
        openPass(t, pass);
        const FileRequest& asked = t.dialogs.calls().back().file;
        QCOMPARE(asked.filter, QStringLiteral("Pass Files (*.wlpass)|*.wlpass|All Files (*.*)|*.*|"));
        QCOMPARE(asked.folder, t.folder());

        Results* r = t->results();
        QVERIFY(r && r->isVisible());
        const QString shown = child<QPlainTextEdit>(*r, "txtResults")->toPlainText();
        QVERIFY2(shown.startsWith("Slalom Pass Results\nSkier Name: Anna Smith\n"), qPrintable(shown));
        // The date and time of its own report, not of today.
        QVERIFY(shown.contains("Date of Measurement: 12-13-2026\nTime of Measurement: 14:34:30\n"));
        QVERIFY(shown.contains("Buoy  1 Sample  2 Deviation -0.10 Boat pos:  258.7"));
        auto* label = child<QLabel>(*r, "lblPassFile");
        QTRY_VERIFY(t->pass().videoCheck() == VideoCheck::Same);
        QCOMPARE(label->text(), QStringLiteral("Pass file: Anna_Smith_2026-12-13_1433.wlpass"));
        QVERIFY(!label->isHidden());
        // Showing it writes nothing: no log entry, no statistics file, the pass file as it was.
        QVERIFY(!QFile::exists(t.path("ResultLog1207.txt")));
        QVERIFY(!QFile::exists(t.path("ResultLog1213.txt")));
        QCOMPARE(loadPassFile(pass).record->measurements[0].events.size(), std::size_t{2});
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        // "Return" goes back to the start screen it came from.
        child<QPushButton>(*r, "Command1")->click();
        QVERIFY(t->form1().isVisible());
        QVERIFY(!t->hasFrameSelection() || !t->frameSelection().isVisible());
    }

    void aVideoThatIsGoneOrHasChangedMarksTheResults_data() { addVideoStates(); }
    void aVideoThatIsGoneOrHasChangedMarksTheResults() {
        QFETCH(bool, remove);
        QFETCH(QString, note);
        test::TestSession t;
        t->start();
        const QString video = writeVideo(t.path("anna.avi"), "frames of a pass");
        const QString pass = writePass(t.path("anna.wlpass"), video);
        if (remove) QFile::remove(video);
        else writeVideo(video, "frames of a PASS");
        openPass(t, pass);
        Results* r = t->results();
        QVERIFY(r && r->isVisible());
        QVERIFY(child<QPlainTextEdit>(*r, "txtResults")->toPlainText().contains("Skier Name: Anna Smith"));
        auto* label = child<QLabel>(*r, "lblPassFile");
        QTRY_VERIFY2(label->text().contains(note), qPrintable(label->text()));
        QVERIFY(label->styleSheet().contains("color"));
    }

    void filesWithoutResultsSayWhy_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("damaged") << "damaged" << "is not a complete pass file";
        QTest::newRow("aborted") << "aborted" << "holds no results: its measurement was aborted.";
        QTest::newRow("missing") << "missing" << "the file does not exist.";
    }
    void filesWithoutResultsSayWhy() {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        test::TestSession t;
        t->start();
        const QString video = writeVideo(t.path("anna.avi"), "frames");
        const QString pass = t.path("anna.wlpass");
        if (kind == "damaged") writeVideo(pass, "{\"format\": \"wakeline-pass\", ");
        if (kind == "aborted") writePass(pass, video, MeasurementRun::Status::Aborted);
        openPass(t, pass);
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY2(t.dialogs.lastMessage().contains(message), qPrintable(t.dialogs.lastMessage()));
        QVERIFY(!t.dialogs.lastMessage().contains('\n'));
        QVERIFY(t->results() == nullptr);
        QVERIFY(t->form1().isVisible());
    }

    void anUnfinishedPassIsOfferedAndCanBeSetAside() {
        QTemporaryDir folder;
        const QString video = writeVideo(folder.filePath("anna.avi"), "frames");
        const QString pass = writePass(folder.filePath("anna.wlpass"), video, MeasurementRun::Status::Measuring);
        {
            test::TestSession t(test::ProgramPlayerAndKeys{}, folder.path());
            t->start();
            QVERIFY(child<QFrame>(t->form1(), "frameResume")->isVisible());
            const QString offer = child<QLabel>(t->form1(), "lblResume")->accessibleName();
            QCOMPARE(offer, QStringLiteral("An unfinished pass can be resumed: Anna Smith, measured 2026-12-13 14:33, "
                                           "2 of 2 points recorded."));
            // Opened with "Open Pass", it is offered for resuming too; "No" leaves it.
            openPass(t, pass);
            QVERIFY(t.dialogs.lastMessage().contains("Resume it at its next point?"));
            QCOMPARE(t.dialogs.lastMessageRequest()->buttons, MessageButtons::YesNo);
            QVERIFY(t->results() == nullptr);

            child<QPushButton>(t->form1(), "btnSetAside")->click();
            QVERIFY(!child<QFrame>(t->form1(), "frameResume")->isVisible());
            const auto events = loadPassFile(pass).record->measurements[0].events;
            QCOMPARE(events.back().kind, PassEvent::Kind::ResumeDeclined);
        }
        test::TestSession again(test::ProgramPlayerAndKeys{}, folder.path());
        again->start();
        QVERIFY(!child<QFrame>(again->form1(), "frameResume")->isVisible());
        QVERIFY(again->offeredPass().isEmpty());
    }

    void anUnfinishedPassWhoseVideoIsGoneOrHasChangedCannotBeResumed_data() { addVideoStates(); }
    void anUnfinishedPassWhoseVideoIsGoneOrHasChangedCannotBeResumed() {
        QFETCH(bool, remove);
        QFETCH(QString, note);
        QTemporaryDir folder;
        const QString video = writeVideo(folder.filePath("anna.avi"), "frames");
        const QString pass = writePass(folder.filePath("anna.wlpass"), video, MeasurementRun::Status::Measuring);
        if (remove) QFile::remove(video);
        else writeVideo(video, "frameS");
        test::TestSession t(test::ProgramPlayerAndKeys{}, folder.path());
        t->start();
        child<QPushButton>(t->form1(), "btnResume")->click();
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY2(t.dialogs.lastMessage().startsWith("anna.wlpass cannot be resumed: the video ") &&
                     t.dialogs.lastMessage().contains(note) &&
                     t.dialogs.lastMessage().endsWith(". Its recorded points stay in the pass file."),
                 qPrintable(t.dialogs.lastMessage()));
        QVERIFY(t->form1().isVisible());
        QVERIFY(!t->measure().isVisible());
        QCOMPARE(loadPassFile(pass).record->measurements[0].status, MeasurementRun::Status::Measuring);
    }

    // A kill inside a save can leave its temporary file beside the pass file
    // (NAME.wlpass and six random letters and digits): opening the pass
    // removes it. Files the operator may have made are left alone.
    void aTemporaryFileOfAnInterruptedSaveIsRemovedWhenThePassIsOpened() {
        test::TestSession t;
        t->start();
        const QString video = writeVideo(t.path("anna.avi"), "frames of a pass");
        const QString pass = writePass(t.path("anna.wlpass"), video);
        QFile original(pass);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray text = original.readAll();
        const QStringList leftovers{"anna.wlpass.Xq3ZkP", "anna.wlpass.a1b2c3", "anna.wlpass.AAAAAA"};
        const QStringList kept{"anna.wlpass.backup", "anna.wlpass.bak", "anna.wlpass.Xq3ZkP7", "other.wlpass.Xq3ZkP"};
        for (const QString& name : leftovers + kept) {
            QFile f(t.path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(name == "anna.wlpass.AAAAAA" ? QByteArray() : text.left(text.size() / 2));
        }
        openPass(t, pass);
        QVERIFY(t->results());
        for (const QString& name : leftovers) QVERIFY2(!QFile::exists(t.path(name)), qPrintable(name));
        for (const QString& name : kept) QVERIFY2(QFile::exists(t.path(name)), qPrintable(name));
        QVERIFY(QFile::exists(pass));
    }
};

QTEST_MAIN(OpenPassTest)
#include "open_pass_test.moc"
