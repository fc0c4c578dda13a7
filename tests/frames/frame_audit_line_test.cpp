// The frame selection window's frame check: it runs in the background with a
// progress bar while the window stays usable, then shows its one line (red
// when it found a fault) and keeps the result for the measurement screen,
// which flags a measuring frame that follows a gap or repeats the frame before.
#include "app/session.h"
#include "frames/frame_audit_line.h"
#include "measure/frame_flag.h"
#include "model/pass.h"
#include "test_session.h"
#include "test_videos.h"

#include <QLabel>
#include <QProgressBar>
#include <QtTest>

using namespace wl;
using test::child;

// Drives a FrameAuditLine placed on a bare window over a test session. start runs the audit of a
// video while a progress bar shows, and the label then settles on one summary line. The result is
// kept in the session's frameAudit together with the video's path. frameFlagText reads it to flag
// measuring frames, but only while the pass has that same video open. Each row writes its video
// into dir_ with chosen dropped and duplicated frames.
class FrameAuditLineTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    void theCheckShowsItsLineAndTheMeasuringFramesAreFlagged_data() {
        QTest::addColumn<QList<int>>("dropped");
        QTest::addColumn<QList<int>>("duplicated");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("red");
        // A clean 30-frame video gives a summary in the default colour.
        QTest::newRow("clean") << QList<int>{} << QList<int>{} << "Frame check: 30 frames, no gaps, no duplicates" << false;
        // Dropping frame 10 and duplicating frame 20 gives the fault summary, drawn red.
        QTest::newRow("a gap and a duplicate")
            << QList<int>{10} << QList<int>{20} << "Frame check: 30 frames, 1 gap (frame 10 missing), 1 duplicate (frame 20)"
            << true;
    }
    void theCheckShowsItsLineAndTheMeasuringFramesAreFlagged() {
        QFETCH(QList<int>, dropped);
        QFETCH(QList<int>, duplicated);
        QFETCH(QString, line);
        QFETCH(bool, red);
        // Each row writes its own video, named by its data tag.
        const QString video = dir_.filePath(QStringLiteral("%1.avi").arg(QTest::currentDataTag()));
        QCOMPARE(test::writeFaultyCodedVideo(video, test::videoSettings(AviCodec::Mjpeg, QSize(160, 120)), 30, dropped,
                                             duplicated),
                 QString());
        test::TestSession t;
        QWidget window;
        auto* audit = new FrameAuditLine(*t, &window);
        // The pass is told this video is open before the audit starts, since flags are given only
        // for the video the pass has open.
        t->pass().videoOpened(video, 30, QStringLiteral("mjpeg"), 25);
        audit->start(video);
        // Right after start the progress bar is shown, so the audit is still running and the label
        // has to be waited for.
        QVERIFY(child<QProgressBar>(window, "prgFrameAudit")->isVisibleTo(&window));
        auto* label = child<QLabel>(window, "lblFrameAudit");
        QTRY_COMPARE_WITH_TIMEOUT(label->text(), line, 20000);
        // Red is judged by a colour in the label's style sheet.
        QCOMPARE(label->styleSheet().contains(QStringLiteral("color")), red);
        QVERIFY(!child<QProgressBar>(window, "prgFrameAudit")->isVisibleTo(&window));
        QVERIFY(t->frameAudit.result && t->frameAudit.path == video);

        // Frame 11 follows the dropped frame 10, and frame 20 repeats frame 19. Frame 5 lies
        // before both faults and has no flag in either row.
        QCOMPARE(frameFlagText(*t, 11), dropped.isEmpty() ? QString() : QStringLiteral("Frame 11 follows a gap of 1 missing frame."));
        QCOMPARE(frameFlagText(*t, 20),
                 duplicated.isEmpty() ? QString() : QStringLiteral("Frame 20 repeats the picture of frame 19 (a duplicated frame)."));
        QCOMPARE(frameFlagText(*t, 5), QString());
        // Another video measured: this check says nothing about it.
        t->pass().videoOpened(dir_.filePath(QStringLiteral("other.avi")), 30, QStringLiteral("mjpeg"), 25);
        // Once the pass has another video open, the stored result no longer flags frame 20.
        QCOMPARE(frameFlagText(*t, 20), QString());
    }

    void aFileThatIsNotAVideoIsToldOnTheLine() {
        const QString path = dir_.filePath(QStringLiteral("notes.avi"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a video at all") > 0);
        f.close();
        test::TestSession t;
        QWidget window;
        auto* audit = new FrameAuditLine(*t, &window);
        audit->start(path);
        auto* label = child<QLabel>(window, "lblFrameAudit");
        // Waits until the label leaves its checking text. The final line must then name the file
        // that could not be read.
        QTRY_VERIFY_WITH_TIMEOUT(!label->text().contains(QStringLiteral("checking")), 20000);
        const QString text = label->text();
        QVERIFY2(text.startsWith(QStringLiteral("Frame check: ")) && text.contains(path), qPrintable(text));
    }
};

QTEST_MAIN(FrameAuditLineTest)
#include "frame_audit_line_test.moc"
