// The playback sequences as the player receives them, the review and its
// abort, the panel switch, the settings boxes that correct themselves, and the
// start-time log that the start sequence arms.
#include "start/form1.h"
#include "frames/fselect.h"
#include "test_session.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace wl;
using wl::test::child;

namespace {

const QString kVideo = test::kTestVideo;


// Builds n copies of one command to stand for the pauses. An n of zero or less gives an empty
// list, which the rows expecting no holds rely on.
QStringList times(int n, const QString& command) {
    QStringList list;
    for (int i = 0; i < n; ++i) list << command;
    return list;
}

// Types into a box as the operator does after selecting its text.
void typeInto(QLineEdit* box, const QString& text) {
    // selectAll makes the typed keys replace the default instead of adding to it. keyClicks sends
    // one key event per character, so the box corrects each partial value as it would for the
    // operator.
    box->selectAll();
    QTest::keyClicks(box, text);
}

}  // namespace

// Each slot builds its own TestSession and opens the frame selection through it, then drives the
// window only through named child controls.
class FSelectPlaybackTest : public QObject {
    Q_OBJECT

private slots:
    void startSequenceRepeatsWithAPauseBetweenButNotAfter() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 345"));
        child<QLineEdit>(s, "txtStartRepeatCount")->setText(QStringLiteral("2"));
        child<QLineEdit>(s, "txtStartStopDelay")->setText(QStringLiteral("10"));
        child<QLineEdit>(s, "txtStartVidSpeed")->setText(QStringLiteral("50"));
        // Clearing both logs drops what opening the window sent, so only the traffic of the
        // sequence under test is compared.
        t.player().commands.clear();
        t.player().calls.clear();
        child<QPushButton>(s, "btnStart")->click();
        // Speed 50 is sent as 500, ten times the box value. Repeat count 2 plays 1 to 345 twice,
        // and the stop delay of 10 becomes ten single-frame plays of 345 between the runs, none
        // after the last. The speed is then set back to 1000. Spacing inside each string is
        // compared exactly.
        const QStringList expected = QStringList{"set speed  500 wait", "status speed wait", "play from  1 to  345 wait"} +
                                     times(10, "play from  345 to  345 wait") +
                                     QStringList{"play from  1 to  345 wait", "set speed 1000 wait"};
        QCOMPARE(t.player().commands, expected);
        // The player receives a Stop call before any command of the sequence.
        QCOMPARE(t.player().calls.first(), QStringLiteral("Stop"));
        // The start sequence arms the start-time log. A later btnStartOK or Play Thru writes the
        // line, as the log test below expects.
        QCOMPARE(s.startLogFlag(), std::int16_t{1});
        // Position tracking stays on after a start sequence. The confirm click and Play Thru leave
        // it off, as tests below check.
        QVERIFY(s.trackPosition());
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral(" 345"));  // followed the playback
    }

    void startSequenceGoesToTheNearestWholeFrame() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral("344.5"));  // halves to even
        t.player().commands.clear();
        child<QPushButton>(s, "btnStart")->click();
        // The default speed box of 100 gives 1000, and the default repeat of 1 gives one play with
        // no holds.
        QCOMPARE(t.player().commands,
                 (QStringList{"set speed  1000 wait", "status speed wait", "play from  1 to  344 wait",
                              "set speed 1000 wait"}));
    }

    void aLoopCountNoCounterCanHoldIsRefusedBeforeAnythingIsSent() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 345"));
        // 99999 lies outside the 16-bit range named in the message. Validation therefore stops the
        // sequence before the Stop call, before any command and before the log flag is armed.
        child<QLineEdit>(s, "txtStartStopDelay")->setText(QStringLiteral("99999"));
        child<QLineEdit>(s, "txtStartRepeatCount")->setText(QStringLiteral("2"));
        t.player().commands.clear();
        t.player().calls.clear();
        child<QPushButton>(s, "btnStart")->click();
        QVERIFY(t.player().commands.isEmpty());
        QVERIFY(t.player().calls.isEmpty());
        QCOMPARE(s.startLogFlag(), std::int16_t{0});
        QCOMPARE(t.dialogs.messageTexts(), QStringList{"Stop Delay must be a number from -32768 to 32767."});
    }

    void confirmingTheStartWritesOneLogLinePerStartSequence() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        // With no start sequence the flag is still 0, so confirming creates no log file.
        child<QPushButton>(s, "btnStartOK")->click();  // no start sequence yet: nothing to log
        QVERIFY(!QFile::exists(t.path("StartTimes.txt")));

        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 1034"));
        child<QPushButton>(s, "btnStart")->click();
        // Commands are cleared after the start sequence, so only the two confirm clicks are
        // compared.
        t.player().commands.clear();
        child<QLineEdit>(s, "txtEndVidSpeed")->setText(QStringLiteral("25"));
        child<QPushButton>(s, "btnStartOK")->click();
        child<QPushButton>(s, "btnStartOK")->click();
        // Each confirm click sends only the speed pair at 250 (ten times the end speed box of 25)
        // and then the reset to 1000.
        QCOMPARE(t.player().commands, (QStringList{"set speed  250 wait", "status speed wait", "set speed 1000 wait"} +
                                       QStringList{"set speed  250 wait", "status speed wait", "set speed 1000 wait"}));
        QVERIFY(!s.trackPosition());
        // The first confirm clears the flag, so the second click adds no line.
        QCOMPARE(s.startLogFlag(), std::int16_t{0});
        // A line joins the clock time, the Text2 contents, the start frame and the file name, and
        // ends with CRLF.
        QCOMPARE(t.readFile("StartTimes.txt"),
                 QByteArray("09:41:03  Enter Skier Name Start at:  1034 File: /passes/pass12.avi\r\n"));

        // The next start sequence arms it again; Play Thru writes the line too.
        t.clock.set({2026, 12, 7, 10, 15, 42});
        // Changing Text2 and the clock before the next start shows each line takes both as they
        // stand for its own sequence.
        child<QLineEdit>(s, "Text2")->setText(QStringLiteral("J. Doe"));
        child<QPushButton>(s, "btnStart")->click();
        child<QPushButton>(s, "btnPlayThru")->click();
        // Only the first Play Thru after the start writes. The file is added to, keeping the
        // earlier line.
        child<QPushButton>(s, "btnPlayThru")->click();
        QCOMPARE(t.readFile("StartTimes.txt"),
                 QByteArray("09:41:03  Enter Skier Name Start at:  1034 File: /passes/pass12.avi\r\n"
                            "10:15:42  J. Doe Start at:  1034 File: /passes/pass12.avi\r\n"));
    }

    void playThruHoldsTheCurrentFrame_data() {
        QTest::addColumn<QString>("repeats");
        QTest::addColumn<QString>("pause");
        QTest::addColumn<int>("holds");
        // Holds equal repeats times pause: 2 x 3 gives 6 and 1 x 10 gives 10. A negative or
        // non-numeric pause gives none.
        QTest::newRow("2 x 3") << "2" << "3" << 6;
        QTest::newRow("defaults 1 x 10") << "1" << "10" << 10;
        QTest::newRow("negative pause") << "3" << "-4" << 0;
        QTest::newRow("non-numeric pause") << "2" << "x" << 0;
    }
    void playThruHoldsTheCurrentFrame() {
        QFETCH(QString, repeats);
        QFETCH(QString, pause);
        QFETCH(int, holds);
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 700"));
        child<QLineEdit>(s, "txtEndRepeatCount")->setText(repeats);
        child<QLineEdit>(s, "txtEndStopDelay")->setText(pause);
        t.player().commands.clear();
        child<QPushButton>(s, "btnPlayThru")->click();
        // Play Thru only holds frame 700 from Text1, without the full-run plays that the start and
        // review sequences put between pauses.
        const QStringList expected = QStringList{"set speed  1000 wait", "status speed wait"} +
                                     times(holds, "play from  700 to  700 wait") + QStringList{"set speed 1000 wait"};
        QCOMPARE(t.player().commands, expected);
        // Play Thru leaves tracking off. With no start sequence before it, it creates no log file.
        QVERIFY(!s.trackPosition());
        QVERIFY(!QFile::exists(t.path("StartTimes.txt")));
    }

    void reviewPlaysBetweenThePointsWithPauses() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QPushButton>(s, "btnReview")->click();
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 100"));
        // btnSelectBeginning and btnSelectEnd copy the current Text1 value, leading space
        // included, into the review boxes.
        child<QPushButton>(s, "btnSelectBeginning")->click();
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 120"));
        child<QPushButton>(s, "btnSelectEnd")->click();
        QCOMPARE(child<QLineEdit>(s, "txtSelectedReviewStart")->text(), QStringLiteral(" 100"));
        QCOMPARE(child<QLineEdit>(s, "txtSelectedReviewEnd")->text(), QStringLiteral(" 120"));
        child<QLineEdit>(s, "txtReviewRepeatCount")->setText(QStringLiteral("2"));
        child<QLineEdit>(s, "txtReviewStopDelay")->setText(QStringLiteral("3"));
        child<QLineEdit>(s, "txtReviewVidSpeed")->setText(QStringLiteral("200"));
        t.player().commands.clear();
        child<QPushButton>(s, "btnPlayReview")->click();
        // Speed 200 sends 2000. Repeat 2 plays 100 to 120 twice, and stop delay 3 gives three
        // holds of the end frame 120 between the runs and none after.
        const QStringList expected =
            QStringList{"set speed  2000 wait", "status speed wait", "play from  100 to  120 wait"} +
            times(3, "play from  120 to  120 wait") + QStringList{"play from  100 to  120 wait", "set speed 1000 wait"};
        QCOMPARE(t.player().commands, expected);
    }

    void emptyReviewPointsPlayFrameZero() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        t.player().commands.clear();
        child<QPushButton>(s, "btnPlayReview")->click();
        // With both review boxes empty, start and end read as frame 0. The defaults, speed 100 and
        // repeat 1, give one play.
        QCOMPARE(t.player().commands,
                 (QStringList{"set speed  1000 wait", "status speed wait", "play from  0 to  0 wait", "set speed 1000 wait"}));
    }

    void abortingAReviewStopsAfterTheCurrentCommandAndKeepsItsSpeed() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QPushButton>(s, "btnReview")->click();
        child<QLineEdit>(s, "txtSelectedReviewStart")->setText(QStringLiteral(" 100"));
        child<QLineEdit>(s, "txtSelectedReviewEnd")->setText(QStringLiteral(" 120"));
        child<QLineEdit>(s, "txtReviewRepeatCount")->setText(QStringLiteral("3"));
        child<QLineEdit>(s, "txtReviewVidSpeed")->setText(QStringLiteral("50"));
        // The operator presses "Abort Review" while frame 110 is shown.
        bool pressed = false;
        // The test player emits PositionChange while it plays, so the handler presses Abort in the
        // middle of the run. The pressed flag keeps a later pass over frame 110 from pressing
        // again.
        connect(&s.player(), &Player::PositionChange, &s, [&](int frame) {
            if (frame == 110 && !pressed) {
                pressed = true;
                child<QPushButton>(s, "btnAbortReview")->click();
                // The caption shows "Aborting" at once, while the current play command is still
                // running.
                QCOMPARE(child<QPushButton>(s, "btnAbortReview")->text(), QStringLiteral("Aborting"));
            }
        });
        t.player().commands.clear();
        child<QPushButton>(s, "btnPlayReview")->click();
        // Repeat 3 would play the range three times. The abort lets the first play finish and
        // sends nothing after it, not even the speed reset.
        QCOMPARE(t.player().commands,
                 (QStringList{"set speed  500 wait", "status speed wait", "play from  100 to  120 wait"}));
        QCOMPARE(child<QPushButton>(s, "btnAbortReview")->text(), QStringLiteral("Abort Review"));
        QCOMPARE(t.player().Speed(), 500);  // no reset after an abort
        // The running flag is cleared and the caption restored, so the window takes new sequences
        // again.
        QVERIFY(!s.sequenceRunning());

        // Any later sequence sets its own speed and ends by setting 1000 again.
        child<QPushButton>(s, "btnStartOK")->click();  // the next sequence resets the speed
        QCOMPARE(t.player().Speed(), 1000);
    }

    void abortWithoutARunningReviewAbortsNothing() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QPushButton>(s, "btnReview")->click();
        // Abort with nothing running leaves the caption as it was. It is not held over to stop the
        // next review, which still ends with the speed reset.
        child<QPushButton>(s, "btnAbortReview")->click();
        QCOMPARE(child<QPushButton>(s, "btnAbortReview")->text(), QStringLiteral("Abort Review"));
        t.player().commands.clear();
        child<QPushButton>(s, "btnPlayReview")->click();
        QCOMPARE(t.player().commands.last(), QStringLiteral("set speed 1000 wait"));
    }

    void aSecondSequenceCannotStartWhileOneRuns() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 50"));
        int presses = 0;
        connect(&s.player(), &Player::PositionChange, &s, [&](int frame) {
            // At frame 25 of the 1 to 50 run, this presses every sequence button and btnGoToSetup.
            // presses++ limits this to the first time frame 25 is reported.
            if (frame == 25 && presses++ == 0) {
                child<QPushButton>(s, "btnStart")->click();
                child<QPushButton>(s, "btnPlayThru")->click();
                child<QPushButton>(s, "btnPlayReview")->click();
                child<QPushButton>(s, "btnGoToSetup")->click();
            }
        });
        t.player().commands.clear();
        child<QPushButton>(s, "btnStart")->click();
        // The list holds exactly one start sequence, so none of the presses started another. The
        // later checks show btnGoToSetup neither hid the window nor raised a message.
        QCOMPARE(t.player().commands,
                 (QStringList{"set speed  1000 wait", "status speed wait", "play from  1 to  50 wait", "set speed 1000 wait"}));
        QVERIFY(s.isVisible());
        QVERIFY(t.dialogs.messageTexts().isEmpty());
    }

    void reviewSwitchesThePanels() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        const QList<QWidget*> start{child<QPushButton>(s, "btnStart"),         child<QPushButton>(s, "btnStartOK"),      child<QPushButton>(s, "btnPlayThru"),        child<QLineEdit>(s, "txtStartVidSpeed"),
                                    child<QLineEdit>(s, "txtStartRepeatCount"), child<QLineEdit>(s, "txtStartStopDelay"), child<QLineEdit>(s, "txtStartFrames"), child<QLineEdit>(s, "txtEndVidSpeed"),
                                    child<QLineEdit>(s, "txtEndRepeatCount"), child<QLineEdit>(s, "txtEndStopDelay"), child<QLineEdit>(s, "txtEndFrames"),       child<QPushButton>(s, "btnBack"),
                                    child<QPushButton>(s, "btnForward")};
        const QList<QWidget*> review{child<QPushButton>(s, "btnSelectBeginning"), child<QLineEdit>(s, "txtSelectedReviewStart"), child<QPushButton>(s, "btnSelectEnd"),
                                     child<QLineEdit>(s, "txtSelectedReviewEnd"), child<QPushButton>(s, "btnPlayReview"),        child<QPushButton>(s, "btnAbortReview"),
                                     child<QLineEdit>(s, "txtReviewVidSpeed"),  child<QLineEdit>(s, "txtReviewRepeatCount"),   child<QLineEdit>(s, "txtReviewStopDelay")};
        // Returns true only when every control in the list matches visible. One mismatch fails the
        // whole group.
        auto shown = [](const QList<QWidget*>& controls, bool visible) {
            for (QWidget* w : controls)
                if (w->isVisible() != visible) return false;
            return true;
        };
        QCOMPARE(child<QPushButton>(s, "btnReview")->text(), QStringLiteral("Review"));
        QVERIFY(shown(start, true) && shown(review, false));
        child<QPushButton>(s, "btnReview")->click();
        // The caption alternates between Review and Timer as the panels switch, and two clicks
        // restore the opening state.
        QCOMPARE(child<QPushButton>(s, "btnReview")->text(), QStringLiteral("Timer"));
        QVERIFY(shown(start, false) && shown(review, true));
        child<QPushButton>(s, "btnReview")->click();
        QCOMPARE(child<QPushButton>(s, "btnReview")->text(), QStringLiteral("Review"));
        QVERIFY(shown(start, true) && shown(review, false));
    }

    void settingsBoxesCorrectThemselvesAsTheOperatorTypes_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Limits shown by the rows: start repeat 1 to 5, end frames up to 20, start frames 1 to 3,
        // review repeat up to 99, and speed at least 1 with no maximum, where text reads as 1.
        // Stop delays are kept as typed.
        QTest::newRow("start repeat above 5") << "txtStartRepeatCount" << "7" << "5";
        QTest::newRow("start repeat 0") << "txtStartRepeatCount" << "0" << "1";
        QTest::newRow("end repeat 3 stays") << "txtEndRepeatCount" << "3" << "3";
        QTest::newRow("end frames 25") << "txtEndFrames" << "25" << "20";
        QTest::newRow("end frames 12 stays") << "txtEndFrames" << "12" << "12";
        QTest::newRow("start frames 4") << "txtStartFrames" << "4" << "3";
        QTest::newRow("start frames 0") << "txtStartFrames" << "0" << "1";
        QTest::newRow("review repeat 150") << "txtReviewRepeatCount" << "150" << "99";
        QTest::newRow("speed 0") << "txtStartVidSpeed" << "0" << "1";
        QTest::newRow("speed has no maximum") << "txtEndVidSpeed" << "400" << "400";
        QTest::newRow("review speed text") << "txtReviewVidSpeed" << "x" << "1";
        QTest::newRow("stop delay takes anything") << "txtStartStopDelay" << "-5" << "-5";
        QTest::newRow("review stop delay") << "txtReviewStopDelay" << "250" << "250";
    }
    void settingsBoxesCorrectThemselvesAsTheOperatorTypes() {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        auto* edit = child<QLineEdit>(s, box);
        // Typing goes one character at a time, so "150" passes through "1" and "15" before the
        // last key brings it down to 99.
        typeInto(edit, typed);
        QCOMPARE(edit->text(), shown);
    }

    void settingsBoxDefaults() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        const std::pair<QLineEdit*, const char*> defaults[] = {
            {child<QLineEdit>(s, "txtStartVidSpeed"), "100"}, {child<QLineEdit>(s, "txtStartRepeatCount"), "1"}, {child<QLineEdit>(s, "txtStartStopDelay"), "10"},
            {child<QLineEdit>(s, "txtStartFrames"), "2"},     {child<QLineEdit>(s, "txtEndVidSpeed"), "100"},    {child<QLineEdit>(s, "txtEndRepeatCount"), "1"},
            {child<QLineEdit>(s, "txtEndStopDelay"), "10"},   {child<QLineEdit>(s, "txtEndFrames"), "3"},        {child<QLineEdit>(s, "txtReviewVidSpeed"), "100"},
            {child<QLineEdit>(s, "txtReviewRepeatCount"), "1"}, {child<QLineEdit>(s, "txtReviewStopDelay"), "10"}};
        // These are the values as the window opens, before anything is typed.
        for (const auto& [box, text] : defaults) QCOMPARE(box->text(), QString::fromLatin1(text));
        // Captions are compared exactly, the double space and the trailing space included.
        QCOMPARE(child<QPushButton>(s, "btnStartOK")->text(), QStringLiteral("Start Selected,  Play to End Frame"));
        QCOMPARE(child<QPushButton>(s, "btnSelectLast")->text(), QStringLiteral("Select Ending "));
    }
};

QTEST_MAIN(FSelectPlaybackTest)
#include "fselect_playback_test.moc"
