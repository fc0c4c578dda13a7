// "Next Screen" hands the video to the frame selection window: the player at
// its normal size however often the operator comes back, the sample plan
// rebuilt for the current line length when both frames are set.
#include "start/form1.h"
#include "frames/fselect.h"
#include "test_session.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace wl;
using wl::test::child;

namespace {
// The path is only handed to the player, and no file is written for it.
const QString kVideo = QStringLiteral("/passes/pass12.avi");
// Next Screen shows this exact text when the captured-file field is empty, and the tests compare
// against it and count how often it appears.
const QString kNoVideo = QStringLiteral("You must indicate a captured video file before you can proceed.");
}  // namespace

// Most slots first pass kVideo through Next Screen, so the frame selection window exists with the
// video loaded.
class NextScreenTest : public QObject {
    Q_OBJECT

    static void comeBackAndGoOn(test::TestSession& t) {
        // Leaves the frame selection window with cmdExit and presses Next Screen again. A failing
        // QVERIFY here returns only from this helper, so the calling test keeps running.
        child<QPushButton>(t->frameSelection(), "cmdExit")->click();
        QVERIFY(t->form1().isVisible());
        child<QPushButton>(t->form1(), "Command1")->click();
    }

private slots:
    // The four rows cross zooming before each return with turning auto size off once. In every row
    // the player must come back at zoom 100 and 320 by 240.
    void comingBackAgainAndAgainKeepsThePlayersSize_data() {
        QTest::addColumn<bool>("zoomFirst");
        QTest::addColumn<bool>("autoSize");
        QTest::newRow("normal") << false << true;
        QTest::newRow("zoomed before returning") << true << true;
        QTest::newRow("without auto size") << false << false;
        QTest::newRow("zoomed, without auto size") << true << false;
    }
    void comingBackAgainAndAgainKeepsThePlayersSize() {
        QFETCH(bool, zoomFirst);
        QFETCH(bool, autoSize);
        test::TestSession t;
        Form1& f = t->form1();
        f.show();
        child<QLineEdit>(f, "txtCapturedFiles")->setText(kVideo);
        child<QPushButton>(f, "Command1")->click();
        fSelect& s = t->frameSelection();
        // 320 by 240 is the size the first hand-over gives the player, and every later round
        // compares against it.
        QCOMPARE(s.player().size(), QSize(320, 240));
        if (!autoSize) {
            // Text2 is filled before the checkbox click, and the click turns AutoSize off, as the
            // check after it confirms.
            child<QLineEdit>(s, "Text2")->setText(QStringLiteral("wideview"));
            child<QCheckBox>(s, "chkAutoSize")->click();
            QVERIFY(!s.player().AutoSize());
        }
        // Three rounds show the size holds on repeated returns, not only the first. A zoom chosen
        // with optZoom1 must come back as optZoom0 and 100.
        for (int round = 0; round < 3; ++round) {
            if (zoomFirst) child<QRadioButton>(s, "optZoom1")->click();
            comeBackAndGoOn(t);
            QVERIFY(s.isVisible());
            QVERIFY(child<QRadioButton>(s, "optZoom0")->isChecked());
            QCOMPARE(s.player().Zoom(), 100);
            QCOMPARE(s.player().size(), QSize(320, 240));
            // The width and height fields must agree with the player's actual size.
            QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("320"));
            QCOMPARE(child<QLineEdit>(s, "txtHeight")->text(), QStringLiteral("240"));
        }
    }

    void anEmptyFileNameNeitherShrinksThePlayerNorLeaves() {
        test::TestSession t;
        Form1& f = t->form1();
        f.show();
        child<QLineEdit>(f, "txtCapturedFiles")->setText(kVideo);
        child<QPushButton>(f, "Command1")->click();
        fSelect& s = t->frameSelection();
        child<QPushButton>(s, "cmdExit")->click();
        child<QLineEdit>(f, "txtCapturedFiles")->clear();
        child<QPushButton>(f, "Command1")->click();
        child<QPushButton>(f, "Command1")->click();
        // Each of the two presses is refused on its own, giving two identical messages. The player
        // hidden with the window keeps its size.
        QCOMPARE(t.dialogs.messageTexts(), (QStringList{kNoVideo, kNoVideo}));
        QVERIFY(f.isVisible());
        QVERIFY(!s.isVisible());
        QCOMPARE(s.player().size(), QSize(320, 240));
        QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("320"));
    }

    void thePlanFollowsTheLineLengthWhenBothFramesAreSet() {
        test::TestSession t;
        Form1& f = t->form1();
        f.show();
        child<QLineEdit>(f, "txtCapturedFiles")->setText(kVideo);
        child<QPushButton>(f, "Command1")->click();
        fSelect& s = t->frameSelection();
        // Text1 sets the frame each select button takes: start 1000 and last 1799, 800 frames in
        // all.
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 1000"));
        child<QPushButton>(s, "btnSelectStart")->click();
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 1799"));
        child<QPushButton>(s, "btnSelectLast")->click();
        // At the default length 12.5, sample 13 lies at 27 + sqrt(156.25 - 132.25) = 27 +
        // sqrt(24), about 31.90.
        QVERIFY(qAbs(t->state.SampleDistance[13] - (27 + std::sqrt(12.5 * 12.5 - 11.5 * 11.5))) < 1e-9);

        child<QPushButton>(s, "cmdExit")->click();
        child<QRadioButton>(f, "Option1")->click();  // "18.25"
        // Both frames are set, so this Next Screen rebuilds the plan for 18.25.
        child<QPushButton>(f, "Command1")->click();
        // Traced: lead = sqrt(333.0625 - 132.25), about 14.171. f1 = 1000 + floor(41.171 × 800 /
        // 259) = 1127, and f0 = 1000 + floor(37.171 × 800 / 259) = 1114, so last is 14 and samples
        // 1 to 14 take consecutive frames.
        const double lead = std::sqrt(18.25 * 18.25 - 11.5 * 11.5);
        const double f1 = 1000 + std::floor((27 + lead) * 800 / 259);
        const double f0 = 1000 + std::floor((27 + lead - 4) * 800 / 259);
        const auto last = static_cast<long long>(f1 - f0 + 1);  // buoy 1's last sample
        QCOMPARE(t->state.SampleFrame[1], f0);
        QCOMPARE(t->state.SampleFrame[last], f1);
        QVERIFY(qAbs(t->state.SampleDistance[last] - (27 + lead)) < 1e-9);
        // steps.txt starts with sample 1 and its frame, 1114 in the trace above.
        QVERIFY(t.readFile("steps.txt").startsWith(" 1             " + QByteArray::number(f0)));

        // With one frame missing the plan is left alone.
        child<QPushButton>(s, "cmdExit")->click();
        // Only the start frame is left set.
        child<QLineEdit>(s, "txtLastFrame")->clear();
        child<QRadioButton>(f, "Option10")->click();  // "9.25", stored 11.65
        child<QPushButton>(f, "Command1")->click();
        // Sample 1 still holds 1114 from the 18.25 plan, and no message is raised.
        QCOMPARE(t->state.SampleFrame[1], f0);
        QVERIFY(t.dialogs.messageTexts().isEmpty());
    }

    void theFirstHandOverOpensTheVideoOnce() {
        test::TestSession t;
        Form1& f = t->form1();
        f.show();
        child<QLineEdit>(f, "txtCapturedFiles")->setText(kVideo);
        child<QPushButton>(f, "Command1")->click();
        fSelect& s = t->frameSelection();
        QCOMPARE(s.player().FileName(), kVideo);
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->text(), kVideo);
        // Counting exact entries for kVideo shows the video is set on the player no more times
        // than these two.
        QCOMPARE(t.player().calls.count(QStringLiteral("FileName=") + kVideo), 2);  // the load, then the hand-over
        // The first hand-over leaves RecordLog.txt with seven lines ending in CR LF.
        QCOMPARE(t.readFile("RecordLog.txt").count("\r\n"), 7);
    }
};

QTEST_MAIN(NextScreenTest)
#include "next_screen_test.moc"
