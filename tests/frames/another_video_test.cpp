// Another video opened after frames were chosen on the first one, with the
// program's own player: a frame box the new video does not have is emptied and
// named, the frame check of the old video goes when the new file is no video,
// and what assistive software reads on the window follows what it shows.
#include "app/session.h"
#include "frames/fselect.h"
#include "model/pass.h"
#include "start/form1.h"
#include "accessible_text.h"
#include "test_session.h"
#include "test_videos.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace wl;
using test::child;

namespace {

void nameVideo(test::TestSession& t, const QString& video) {
    child<QLineEdit>(t->form1(), "txtCapturedFiles")->setText(video);
    t->form1().show();
    child<QPushButton>(t->form1(), "Command1")->click();
}

void selectAt(fSelect& s, const QString& frame, const char* button) {
    child<QLineEdit>(s, "Text1")->setText(frame);
    child<QPushButton>(s, button)->click();
}

}  // namespace

class AnotherVideoTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    QString video(const char* name, int frames) {
        const QString path = dir_.filePath(QLatin1String(name));
        const QString error = test::writeCodedVideo(path, test::videoSettings(AviCodec::Mjpeg, QSize(160, 120)), frames);
        if (!error.isEmpty()) qFatal("%s", qPrintable(error));
        return path;
    }

private slots:
    void aNewVideoRechecksTheFramesAndTheOldFrameCheckGoes() {
        const QString first = video("first.avi", 300);
        const QString shorter = video("shorter.avi", 120);
        test::TestSession t(test::ProgramPlayerAndKeys{});
        nameVideo(t, first);
        fSelect& s = t->frameSelection();
        auto* audit = child<QLabel>(s, "lblFrameAudit");
        QTRY_COMPARE_WITH_TIMEOUT(audit->text(), QStringLiteral("Frame check: 300 frames, no gaps, no duplicates"), 20000);
        selectAt(s, QStringLiteral("5"), "btnSelectSetup");
        selectAt(s, QStringLiteral("40"), "btnSelectStart");
        selectAt(s, QStringLiteral("250"), "btnSelectLast");
        QCOMPARE(t->pass().frames().end, QStringLiteral("250"));
        QCOMPARE(test::staleAccessibleTexts(s), QStringList());

        // A shorter video: the ending frame is not in it, and the official is told so.
        t.dialogs.clearCalls();
        child<QPushButton>(s, "cmdExit")->click();
        nameVideo(t, shorter);
        QCOMPARE(t.dialogs.messageTexts(),
                 QStringList{"shorter.avi has frames 1 to 120, so the ending frame 250 is not in it. Its box is now "
                             "empty: select the frame again."});
        QCOMPARE(child<QLineEdit>(s, "txtLastFrame")->text(), QString());
        QCOMPARE(child<QLineEdit>(s, "txtStartFrame")->text(), QStringLiteral("40"));
        QCOMPARE(child<QLineEdit>(s, "txtSetupFrame")->text(), QStringLiteral("5"));
        QTRY_COMPARE_WITH_TIMEOUT(audit->text(), QStringLiteral("Frame check: 120 frames, no gaps, no duplicates"), 20000);
        QCOMPARE(test::staleAccessibleTexts(s), QStringList());

        // A file that is no video: the check of the video before says nothing about it.
        const QString notes = dir_.filePath(QStringLiteral("notes.avi"));
        QFile f(notes);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a video at all") > 0);
        f.close();
        child<QPushButton>(s, "cmdExit")->click();
        nameVideo(t, notes);
        QCOMPARE(audit->text(), QStringLiteral("Frame check: no video opened"));
        QCOMPARE(child<QLabel>(s, "lblCurrentFrame")->text(), QStringLiteral("No video"));
        QVERIFY(!t->frameAudit.result && t->frameAudit.path.isEmpty());
        QCOMPARE(test::staleAccessibleTexts(s), QStringList());
    }
};

QTEST_MAIN(AnotherVideoTest)
#include "another_video_test.moc"
