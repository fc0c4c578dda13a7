// The frame selection window's load, stepping, the three frame selections with
// the rule between the starting and ending frames, the way to the calibration
// screen with the frame capture, and the other ways out.
#include "start/form1.h"
#include "calibration/grid_setup.h"
#include "core/number_text.h"
#include "frames/fselect.h"
#include "results/results.h"
#include "test_session.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QLabel>
#include <QtTest>

using namespace wl;
using wl::test::child;

namespace {

// Tests the frame selection window fSelect, opened through test::openFrameSelection on a test
// session whose recording player logs the property calls and the play commands sent to it. The
// tests type into the Selected Frame box (Text1) and press buttons. They then check the frame
// boxes, the session state (RunFrames, SampleCount, SampleFrame, PlayerPosition), the dialogs
// raised, and the files RecordLog.txt, StartTimes.txt and steps.txt. Some files are compared byte
// for byte with expected files from the test data folder. Unless a test sets another video, the
// session's video has 1500 frames of 320 by 240, as the expected captions and sizes show.
const QString kVideo = test::kTestVideo;
// The refusal for any start and ending pair that is not more than 100 frames apart, an ending
// before the start included.
const QString kTooClose = QStringLiteral("The ending frame must be 100 greater than the starting frame");


// Reads an expected file from the test data folder. A missing file stops the whole run, since no
// comparison could be made.
QByteArray expectedFile(const char* name) {
    QFile f(QStringLiteral(WAKELINE_TEST_DATA "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing test data %s", name);
    return f.readAll();
}

// Types the frame into Selected Frame without pressing Enter, then clicks the given button, as an
// official does.
void selectAt(fSelect& s, const QString& frame, QPushButton* button) {
    child<QLineEdit>(s, "Text1")->setText(frame);
    button->click();
}

}  // namespace

class FSelectFramesTest : public QObject {
    Q_OBJECT

private slots:
    void loadSetsUpThePlayerInOrderAndWritesTheRunBanner() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        const QStringList& calls = t.player().calls;
        // The player must be set up in this order: auto size, display mode, zoom, and only then
        // the file name. A missing call has index -1 and fails the first comparison.
        const auto autoSize = calls.indexOf(QStringLiteral("AutoSize=1"));
        const auto mode = calls.indexOf(QStringLiteral("DisplayMode=3"));
        const auto zoom = calls.indexOf(QStringLiteral("Zoom=100"));
        const auto open = calls.indexOf(QStringLiteral("FileName=") + kVideo);
        QVERIFY(autoSize >= 0 && autoSize < mode && mode < zoom && zoom < open);
        QVERIFY(child<QCheckBox>(s, "chkAutoSize")->isChecked());
        QVERIFY(!child<QCheckBox>(s, "chkShowCtls")->isChecked() && !child<QCheckBox>(s, "chkRepeat")->isChecked() && !child<QCheckBox>(s, "chkBorder")->isChecked());
        QVERIFY(child<QRadioButton>(s, "optZoom0")->isChecked() && !child<QRadioButton>(s, "optZoom1")->isChecked());
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->text(), kVideo);
        QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("320"));
        QCOMPARE(child<QLineEdit>(s, "txtHeight")->text(), QStringLiteral("240"));
        QCOMPARE(child<QLineEdit>(s, "txtZoom")->text(), QStringLiteral("100"));
        QCOMPARE(child<QLineEdit>(s, "txtUTimer")->text(), QStringLiteral("500"));
        QVERIFY(s.trackPosition());
        QCOMPARE(s.startLogFlag(), std::int16_t{0});
        // No name yet: the box is empty and asks for one in grey.
        QCOMPARE(child<QLineEdit>(s, "Text2")->text(), QString());
        QCOMPARE(child<QLineEdit>(s, "Text2")->placeholderText(), QStringLiteral("Enter Skier Name"));
        QCOMPARE(child<QLineEdit>(s, "txtMCIString")->text(), QStringLiteral("status position"));
        QCOMPARE(s.windowTitle(), QStringLiteral("Start and End Frame Selection Window"));
        // The file-name box sits under the player.
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->x(), s.player().x());
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->y(), s.player().y() + s.player().height() + 20);
        // Loading leaves the recorded player position at 1.
        QCOMPARE(t->state.PlayerPosition, 1.0);

        QString difference;
        // The banner written to RecordLog.txt on load must match the expected file byte for byte,
        // line endings included.
        QVERIFY2(test::sameBytes(t.readFile("RecordLog.txt"), expectedFile("RecordLog_banner.txt"), &difference),
                 qPrintable(difference));
        // Going back and forth between the screens adds nothing.
        child<QPushButton>(s, "cmdExit")->click();
        // Leaving for the start screen and opening the window again, twice, must not write the
        // banner a second time.
        child<QPushButton>(t->form1(), "Command1")->click();
        child<QPushButton>(s, "cmdExit")->click();
        child<QPushButton>(t->form1(), "Command1")->click();
        QVERIFY(test::sameBytes(t.readFile("RecordLog.txt"), expectedFile("RecordLog_banner.txt"), &difference));
        QVERIFY(t.dialogs.messageTexts().isEmpty());
    }

    void theRunBannerIsAppendedToAnEarlierRunsLog() {
        test::TestSession t;
        // A log left by an earlier run: the banner is appended after its contents rather than
        // written over them.
        QFile earlier(t.path("RecordLog.txt"));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run\r\n");
        earlier.close();
        test::openFrameSelection(t);
        QCOMPARE(t.readFile("RecordLog.txt"), QByteArray("earlier run\r\n") + expectedFile("RecordLog_banner.txt"));
    }

    void anUnwritableLogIsReportedOnceAndWorkGoesOn() {
        test::TestSession t;
        // A folder with the log's name makes the log impossible to open as a file, and
        // StartTimes.txt is blocked the same way.
        QVERIFY(QDir(t.folder()).mkdir("RecordLog.txt"));  // a folder where the log should be
        QVERIFY(QDir(t.folder()).mkdir("StartTimes.txt"));
        fSelect& s = test::openFrameSelection(t);
        QVERIFY(s.isVisible());
        // The window still opens, and the failed log gives exactly one message.
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY(t.dialogs.lastMessage().contains(QStringLiteral("RecordLog.txt")));

        for (int i = 0; i < 2; ++i) {  // two start lines that cannot be written: one message
            child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 20"));
            child<QPushButton>(s, "btnStart")->click();
            child<QPushButton>(s, "btnStartOK")->click();
        }
        // One message for the log and one for the start times, however many start lines fail. The
        // start log flag stays 0.
        QCOMPARE(t.dialogs.messageTexts().size(), 2);
        QVERIFY(t.dialogs.lastMessage().contains(QStringLiteral("StartTimes.txt")));
        QCOMPARE(s.startLogFlag(), std::int16_t{0});
    }

    void positionNotificationsFollowTheTrackFlag() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 7"));
        emit s.player().PositionChange(0);
        QCOMPARE(t->state.PlayerPosition, 0.0);
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral(" 7"));  // 0 never reaches the frame box
        // While tracking is on, a non-zero position is written into the frame box with a leading
        // space.
        emit s.player().PositionChange(42);
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral(" 42"));

        child<QPushButton>(s, "btnStartOK")->click();  // clears the track flag
        // With tracking off, the position is still recorded, but the frame box keeps 42.
        emit s.player().PositionChange(43);
        QCOMPARE(t->state.PlayerPosition, 43.0);
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral(" 42"));
        child<QPushButton>(s, "cmdControl0")->click();  // "Play" sets it again
        QVERIFY(s.trackPosition());
        QVERIFY(t.player().calls.contains(QStringLiteral("Play")));
    }

    void stepButtonsSendTheFrameAsTheBoxHoldsIt_data() {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("back");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("after");
        // Stepping back never goes below frame 1, and a box holding 0 or no number steps back to
        // 1.
        QTest::newRow("back on 1 stays on 1") << "1" << true << "play from 1 to 1" << " 1";
        QTest::newRow("back on 0 goes to 1") << " 0" << true << "play from 1 to 1" << " 1";
        QTest::newRow("back on text goes to 1") << "abc" << true << "play from 1 to 1" << " 1";
        // A frame reached by stepping carries a leading space, giving two spaces after "from" and
        // "to". When stepping back is held at 1, the command has a bare 1, yet the box always
        // shows the spaced form.
        QTest::newRow("back") << " 345" << true << "play from  344 to  344" << " 344";
        QTest::newRow("forward") << " 345" << false << "play from  346 to  346" << " 346";
        QTest::newRow("forward from empty") << "" << false << "play from  1 to  1" << " 1";
    }
    void stepButtonsSendTheFrameAsTheBoxHoldsIt() {
        QFETCH(QString, frame);
        QFETCH(bool, back);
        QFETCH(QString, command);
        QFETCH(QString, after);
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        t.player().commands.clear();
        child<QLineEdit>(s, "Text1")->setText(frame);
        (back ? child<QPushButton>(s, "btnBack") : child<QPushButton>(s, "btnForward"))->click();
        QCOMPARE(t.player().commands, QStringList{command});
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), after);
        // The player ends on the frame the box now shows, read back as a number.
        QCOMPARE(t.player().position(), readNumber(after.toStdString()));
    }

    void stopShowsTheSelectedFrameAgain() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        t.player().commands.clear();
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 42"));
        // Stop also plays the frame in the box once, so the picture returns to the selected frame.
        child<QPushButton>(s, "cmdControl1")->click();
        QCOMPARE(t.player().calls.last(), QStringLiteral("Stop"));
        QCOMPARE(t.player().commands, QStringList{QStringLiteral("play from  42 to  42")});
    }

    // Frames are set in order by typing into "Selected Frame" and pressing the
    // button: "S" for Select Start, "E" for Select Ending.
    void theEndingFrameMustBeMoreThan100AfterTheStart_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<double>("runFrames");
        // Steps are applied in order. Each row gives the boxes expected afterwards, whether the
        // refusal came, and the RunFrames of the plan.
        QTest::newRow("200/300: exactly 100 is refused") << QStringList{"S 200", "E 300"} << " 200" << "" << true << 0.0;
        // The run counts both ends, 301 - 200 + 1 = 102 frames, while a pair exactly 100 apart
        // (200 to 300) is refused.
        QTest::newRow("200/301 accepted") << QStringList{"S 200", "E 301"} << " 200" << " 301" << false << 102.0;
        QTest::newRow("ending first, accepted") << QStringList{"E 301", "S 200"} << " 200" << " 301" << false << 102.0;
        // With the ending set first, the refusal empties the start box, the one just pressed, and
        // keeps the ending.
        QTest::newRow("ending first, refusal empties the start")
            << QStringList{"E 300", "S 200"} << "" << " 300" << true << 0.0;
        QTest::newRow("ending before starting") << QStringList{"S 500", "E 300"} << " 500" << "" << true << 0.0;
        // A refused ending empties its own box but leaves the plan of the earlier accepted pair,
        // 102 frames.
        QTest::newRow("a refused pair keeps the accepted one")
            << QStringList{"S 200", "E 301", "E 250"} << " 200" << "" << true << 102.0;
        // With only the start set there is no pair to check and no plan.
        QTest::newRow("one box alone checks nothing") << QStringList{"S 200"} << " 200" << "" << false << 0.0;
    }
    void theEndingFrameMustBeMoreThan100AfterTheStart() {
        QFETCH(QStringList, steps);
        QFETCH(QString, start);
        QFETCH(QString, ending);
        QFETCH(bool, refused);
        QFETCH(double, runFrames);
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        double samplesBefore = 0;
        for (const QString& step : steps) {
            // The sample count before the last step, to show that a refused step leaves the plan
            // as it was.
            samplesBefore = t->state.SampleCount;
            // The first character of a step picks the button, and the rest, such as " 200", is the
            // frame typed.
            selectAt(s, step.mid(1), step.startsWith('S') ? child<QPushButton>(s, "btnSelectStart") : child<QPushButton>(s, "btnSelectLast"));
        }
        QCOMPARE(child<QLineEdit>(s, "txtStartFrame")->text(), start);
        QCOMPARE(child<QLineEdit>(s, "txtLastFrame")->text(), ending);
        QCOMPARE(t->state.RunFrames, runFrames);
        if (refused) {
            QCOMPARE(t.dialogs.messageTexts(), QStringList{kTooClose});
            const MessageRequest* m = t.dialogs.lastMessageRequest();
            QCOMPARE(m->icon, MessageIcon::Exclamation);
            QVERIFY(m->title.isEmpty());
            QCOMPARE(t->state.SampleCount, samplesBefore);  // the last plan stays
        } else {
            QVERIFY(t.dialogs.messageTexts().isEmpty());
        }
        if (runFrames == 102) {
            QVERIFY(t->state.SampleCount > 0);
            // Worked value: (27 + 4.898979485566356 - 4) × 102 / 259 = 10.99, floored to 10, so
            // SampleFrame[1] is 200 + 10 = 210.
            QCOMPARE(t->state.SampleFrame[1], 200 + std::floor((27 + 4.898979485566356 - 4) * 102 / 259));
        }
    }

    void acceptedFramesWriteTheSamplePlanListing() {
        test::TestSession t;
        t.player().setVideo(2000, QSize(320, 240));  // frames 1000 to 1799 lie in the video
        fSelect& s = test::openFrameSelection(t);
        selectAt(s, QStringLiteral(" 1000"), child<QPushButton>(s, "btnSelectStart"));
        selectAt(s, QStringLiteral(" 1799"), child<QPushButton>(s, "btnSelectLast"));
        // The run is 1799 - 1000 + 1 = 800 frames, with a plan of 80 samples. Its listing in
        // steps.txt must match the expected file byte for byte.
        QCOMPARE(t->state.RunFrames, 800.0);
        QCOMPARE(t->state.SampleCount, 80.0);
        QString difference;
        QVERIFY2(test::sameBytes(t.readFile("steps.txt"), expectedFile("steps_worked_example.txt"), &difference),
                 qPrintable(difference));
    }

    void aPlanBeyondTheTablesIsRefusedLikeABadPair() {
        test::TestSession t;
        t.player().setVideo(32767, QSize(320, 240));  // a video long enough for frame 30000
        fSelect& s = test::openFrameSelection(t);
        selectAt(s, QStringLiteral(" 1000"), child<QPushButton>(s, "btnSelectStart"));
        selectAt(s, QStringLiteral(" 1799"), child<QPushButton>(s, "btnSelectLast"));
        const QByteArray listing = t.readFile("steps.txt");
        // Frame 30000 lies in this video, but the plan it would make is refused, with a message
        // containing "at most 1500".
        selectAt(s, QStringLiteral(" 30000"), child<QPushButton>(s, "btnSelectLast"));
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY(t.dialogs.lastMessage().contains(QStringLiteral("at most 1500")));
        QCOMPARE(child<QLineEdit>(s, "txtLastFrame")->text(), QString());
        // Refused like a bad pair: the ending box empties, while the plan from 1000 to 1799 and
        // its listing stay.
        QCOMPARE(t->state.RunFrames, 800.0);
        QCOMPARE(t->state.SampleCount, 80.0);
        QCOMPARE(t.readFile("steps.txt"), listing);
    }

    void anUnwritableListingKeepsThePlanAndThePair() {
        test::TestSession t;
        // A folder named steps.txt makes the listing unwritable. The pair and the plan are still
        // kept, and one message names the file.
        QVERIFY(QDir(t.folder()).mkdir("steps.txt"));
        t.player().setVideo(2000, QSize(320, 240));  // frames 1000 to 1799 lie in the video
        fSelect& s = test::openFrameSelection(t);
        selectAt(s, QStringLiteral(" 1000"), child<QPushButton>(s, "btnSelectStart"));
        selectAt(s, QStringLiteral(" 1799"), child<QPushButton>(s, "btnSelectLast"));
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY(t.dialogs.lastMessage().contains(QStringLiteral("steps.txt")));
        QCOMPARE(child<QLineEdit>(s, "txtLastFrame")->text(), QStringLiteral(" 1799"));
        QCOMPARE(t->state.SampleCount, 80.0);
    }

    // A frame typed without Enter and then taken with a select button is the
    // frame the picture shows afterwards: the official sees what was taken.
    void aFrameTakenIsTheFrameShown() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        auto* shown = child<QLabel>(s, "lblCurrentFrame");
        const std::pair<const char*, const char*> takes[] = {
            {"btnSelectSetup", "12"}, {"btnSelectStart", "40"}, {"btnSelectLast", "450"}};
        for (const auto& [button, frame] : takes) {
            selectAt(s, QString::fromLatin1(frame), child<QPushButton>(s, button));
            // Each take moves the player to the taken frame, and the caption shows it out of the
            // video's 1500 frames.
            QCOMPARE(t.player().position(), QString::fromLatin1(frame).toInt());
            QCOMPARE(shown->text(), QStringLiteral("Frame %1 of 1500").arg(QLatin1String(frame)));
        }
        // Taking the frame already shown plays nothing more.
        t.player().commands.clear();
        // The player already shows 450, so pressing again sends no command.
        child<QPushButton>(s, "btnSelectLast")->click();
        QCOMPARE(t.player().commands, QStringList());
        // A refused frame is not shown: the picture stays on the last one.
        selectAt(s, QStringLiteral("100"), child<QPushButton>(s, "btnSelectLast"));
        // An ending of 100 is not more than 100 frames after the start of 40, so it is refused and
        // the player stays on 450.
        QCOMPARE(t.dialogs.lastMessage(), kTooClose);
        QCOMPARE(t.player().position(), 450);
    }

    void selectSetupCopiesTheFrameBox() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        selectAt(s, QStringLiteral(" 17"), child<QPushButton>(s, "btnSelectSetup"));
        QCOMPARE(child<QLineEdit>(s, "txtSetupFrame")->text(), QStringLiteral(" 17"));
    }

    void proceedToSetupWithoutASetupFrameSaysSoAndStays_data() {
        QTest::addColumn<QString>("setup");
        // Empty, 0 and text are each taken as no setup frame.
        QTest::newRow("empty") << "";
        QTest::newRow("0") << "0";
        QTest::newRow("text") << "none";
    }
    void proceedToSetupWithoutASetupFrameSaysSoAndStays() {
        QFETCH(QString, setup);
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "txtSetupFrame")->setText(setup);
        t.player().commands.clear();
        child<QPushButton>(s, "btnGoToSetup")->click();
        QCOMPARE(t.dialogs.messageTexts(),
                 QStringList{QStringLiteral("You must select a setup frame before you can proceed to this selection")});
        // This message has no icon, unlike the frame refusals, which use the exclamation icon.
        QCOMPARE(t.dialogs.lastMessageRequest()->icon, MessageIcon::None);
        // Nothing is played, the window stays open and no grid setup window is made.
        QVERIFY(t.player().commands.isEmpty());
        QVERIFY(s.isVisible());
        QVERIFY(!t->hasGridSetup());
    }

    void proceedToSetupShowsExactlyTheSetupFrameAndCapturesIt() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        // The older picture must be replaced on the clipboard by the capture.
        t.clipboard.setPicture(QImage(8, 8, QImage::Format_RGB32));  // something older on the clipboard
        selectAt(s, QStringLiteral(" 17"), child<QPushButton>(s, "btnSelectSetup"));
        t.player().commands.clear();
        child<QPushButton>(s, "btnGoToSetup")->click();
        // Before the capture the player is sent from 19 to 17 and then from 17 to 17, both with
        // wait; 19 is the setup frame plus 2.
        QCOMPARE(t.player().commands,
                 (QStringList{QStringLiteral("play from  19 to  17 wait"), QStringLiteral("play from  17 to  17 wait")}));
        const QImage captured = t->frames().capturedFrame();
        QCOMPARE(captured.size(), QSize(320, 240));
        // frameOf turns a captured pixel back into a frame number, showing that frame 17 itself
        // was captured.
        QCOMPARE(RecordingPlayer::frameOf(captured.pixel(5, 5)), 17);
        QCOMPARE(t.clipboard.picture(), captured);
        QVERIFY(!s.isVisible());
        QVERIFY(t->gridSetup().isVisible());
    }

    void theSetupFrameBoxGoesIntoTheCommandAsItIs() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "txtSetupFrame")->setText(QStringLiteral("1"));  // as "Browse" leaves it
        t.player().commands.clear();
        child<QPushButton>(s, "btnGoToSetup")->click();
        // The box text goes into the command unchanged, so "1" gives "to 1" with one space, while
        // the computed 3 carries the leading space.
        QCOMPARE(t.player().commands,
                 (QStringList{QStringLiteral("play from  3 to 1 wait"), QStringLiteral("play from 1 to 1 wait")}));
    }

    void theCaptureIsScaledAsTheSizeBoxesSay_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QSize>("playerSize");
        QTest::addColumn<QSize>("captured");
        // With no size box checked, the capture has the player's own size. Each checked box scales
        // it to that size instead.
        QTest::newRow("no box: the player's size") << "" << QSize(320, 240) << QSize(320, 240);
        QTest::newRow("1024x768") << "cb1024x768" << QSize(320, 240) << QSize(1024, 768);
        QTest::newRow("800x600") << "cb800x600" << QSize(320, 240) << QSize(800, 600);
        QTest::newRow("640x480") << "cb640x480" << QSize(320, 240) << QSize(640, 480);
        // A frame larger than the screen is taken whole: the screens that
        // show it fit it to their windows and scroll it.
        QTest::newRow("higher than the screen: whole") << "" << QSize(400, 1000) << QSize(400, 1000);
        QTest::newRow("wider than the screen: whole") << "" << QSize(1500, 200) << QSize(1500, 200);
    }
    void theCaptureIsScaledAsTheSizeBoxesSay() {
        QFETCH(QString, box);
        QFETCH(QSize, playerSize);
        QFETCH(QSize, captured);
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        if (!box.isEmpty()) child<QCheckBox>(s, box)->click();
        s.player().setPlayerWidth(static_cast<float>(playerSize.width()));
        s.player().setPlayerHeight(static_cast<float>(playerSize.height()));
        // Capture_Desktop is given a bitmap path, but no file is left there. The picture goes to
        // the session's captured frame and to the clipboard.
        QVERIFY(s.Capture_Desktop(t.path("desktop1.bmp")));
        QCOMPARE(t->frames().capturedFrame().size(), captured);
        QCOMPARE(t.clipboard.picture().size(), captured);
        QVERIFY(!QFile::exists(t.path("desktop1.bmp")));
    }

    void atMostOneCaptureSizeIsChecked() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        // The size boxes act like radio buttons that can all be off: checking one clears the
        // others, and clicking the checked one clears it.
        child<QCheckBox>(s, "cb1024x768")->click();
        child<QCheckBox>(s, "cb800x600")->click();
        QVERIFY(!child<QCheckBox>(s, "cb1024x768")->isChecked() && child<QCheckBox>(s, "cb800x600")->isChecked() && !child<QCheckBox>(s, "cb640x480")->isChecked());
        child<QCheckBox>(s, "cb640x480")->click();
        QVERIFY(!child<QCheckBox>(s, "cb1024x768")->isChecked() && !child<QCheckBox>(s, "cb800x600")->isChecked() && child<QCheckBox>(s, "cb640x480")->isChecked());
        child<QCheckBox>(s, "cb640x480")->click();
        QVERIFY(!child<QCheckBox>(s, "cb1024x768")->isChecked() && !child<QCheckBox>(s, "cb800x600")->isChecked() && !child<QCheckBox>(s, "cb640x480")->isChecked());
    }

    void theOtherWaysOutHideTheWindow() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        // Command1 hides this window and opens the results window.
        child<QPushButton>(s, "Command1")->click();
        QVERIFY(!s.isVisible());
        QVERIFY(t->results() && t->results()->isVisible());

        s.show();
        child<QPushButton>(s, "cmdExit")->click();
        QVERIFY(!s.isVisible());
        QVERIFY(t->form1().isVisible());

        s.show();
        child<QPushButton>(s, "btnGoToMeasure")->click();  // the measurement loop's own checks decide what follows
        // None of these ways out ends the program.
        QCOMPARE(t.programEnded, 0);
    }

    // The title bar's close button acts as "Return to Start": the frames and
    // the calibration stay, and the program goes on.
    void closingTheWindowReturnsToTheStartScreen() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 100"));
        child<QPushButton>(s, "btnSelectStart")->click();
        // close() returns false, so the close is refused. The window still hides and the start
        // screen shows, with start frame 100 kept in the pass.
        QVERIFY(!s.close());
        QCOMPARE(t.programEnded, 0);
        QVERIFY(!s.isVisible());
        QVERIFY(t->form1().isVisible());
        QCOMPARE(t->pass().frames().start, QStringLiteral(" 100"));
    }

    void gettingTheFocusShowsTheFullPathAgain() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        QVERIFY(QTest::qWaitForWindowActive(&s));
        // The player's open dialog is scripted to choose this file, and the box then shows only
        // the file name.
        t.player().nextOpenFileChoice = QStringLiteral("/videos/other pass.avi");
        child<QPushButton>(s, "cmdOpenFile")->click();
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->text(), QStringLiteral("other pass.avi"));
        QWidget elsewhere;  // the operator works in another window, then comes back
        elsewhere.show();
        elsewhere.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        // Coming back to the window puts the full path in the box again.
        s.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->text(), QStringLiteral("/videos/other pass.avi"));
    }

    // A frame box takes only a frame of the video: anything else is refused
    // before the box, the plan or steps.txt change, whichever button is pressed.
    void aSelectedFrameThatIsNoFrameOfTheVideoIsRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // Every message names the video's range, 1 to 1500. Non-numbers are quoted without the
        // leading space, as the " 48abc" row shows.
        const QString notANumber = QStringLiteral("\"%1\" is not a frame number. Type a whole frame number from 1 to 1500 in \"Selected Frame\".");
        QTest::newRow("letters") << "abc" << notANumber.arg("abc");
        QTest::newRow("a number, then letters") << " 48abc" << notANumber.arg("48abc");
        QTest::newRow("a fraction") << "12.5" << notANumber.arg("12.5");
        QTest::newRow("empty") << "" << "\"Selected Frame\" is empty. Type a whole frame number from 1 to 1500.";
        // Zero, negative and past-the-end numbers get a range message instead.
        QTest::newRow("zero") << " 0" << "Frame 0 is not in the video, which has frames 1 to 1500.";
        QTest::newRow("negative") << "-5" << "Frame -5 is not in the video, which has frames 1 to 1500.";
        QTest::newRow("after the last frame") << "1501" << "Frame 1501 is not in the video, which has frames 1 to 1500.";
    }
    void aSelectedFrameThatIsNoFrameOfTheVideoIsRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        selectAt(s, QStringLiteral(" 17"), child<QPushButton>(s, "btnSelectSetup"));
        selectAt(s, QStringLiteral(" 200"), child<QPushButton>(s, "btnSelectStart"));
        selectAt(s, QStringLiteral(" 400"), child<QPushButton>(s, "btnSelectLast"));
        // The state and the listing after three accepted frames, to show that a refused frame
        // changes neither.
        const PassState before = t->state;
        const QByteArray listing = t.readFile("steps.txt");
        t.dialogs.clearCalls();
        // The same bad text is taken with all three select buttons, and each gives the same
        // message.
        for (const char* button : {"btnSelectSetup", "btnSelectStart", "btnSelectLast"})
            selectAt(s, typed, child<QPushButton>(s, button));
        QCOMPARE(t.dialogs.messageTexts(), QStringList(3, message));
        QCOMPARE(t.dialogs.lastMessageRequest()->icon, MessageIcon::Exclamation);
        QCOMPARE(child<QLineEdit>(s, "txtSetupFrame")->text(), QStringLiteral(" 17"));
        QCOMPARE(child<QLineEdit>(s, "txtStartFrame")->text(), QStringLiteral(" 200"));
        QCOMPARE(child<QLineEdit>(s, "txtLastFrame")->text(), QStringLiteral(" 400"));
        QCOMPARE(t->state.RunFrames, before.RunFrames);
        QCOMPARE(t->state.SampleCount, before.SampleCount);
        QCOMPARE(t->state.SampleFrame[1], before.SampleFrame[1]);
        QCOMPARE(t.readFile("steps.txt"), listing);
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), typed);  // the operator can correct it
    }

    void enterInSelectedFrameShowsThatFrame() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        auto* box = child<QLineEdit>(s, "Text1");
        t.player().commands.clear();
        box->setText(QStringLiteral("40"));
        // Return shows the typed frame: it is played, written back with a leading space, and shown
        // on the caption and the slider.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(t.player().commands, QStringList{QStringLiteral("play from  40 to  40")});
        QCOMPARE(box->text(), QStringLiteral(" 40"));
        QCOMPARE(child<QLabel>(s, "lblCurrentFrame")->text(), QStringLiteral("Frame 40 of 1500"));
        QCOMPARE(child<QSlider>(s, "sldFrame")->value(), 40);
        // Not a frame: told, nothing played.
        box->setText(QStringLiteral("abc"));
        // Enter on text that is no frame gives a message and plays nothing, so there is still one
        // command.
        QTest::keyClick(box, Qt::Key_Enter);
        QCOMPARE(t.player().commands.size(), 1);
        QVERIFY(t.dialogs.lastMessage().startsWith(QStringLiteral("\"abc\" is not a frame number")));
        QCOMPARE(child<QLabel>(s, "lblCurrentFrame")->text(), QStringLiteral("Frame 40 of 1500"));
    }

    // The slider covers the whole video; on the picture the keys step.
    void theSliderAndThePictureKeysShowFrames() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        auto* slider = child<QSlider>(s, "sldFrame");
        // The slider runs over frames 1 to 1500, and moving it puts the frame in the box and plays
        // it.
        QCOMPARE(slider->minimum(), 1);
        QCOMPARE(slider->maximum(), 1500);
        slider->setValue(100);
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral(" 100"));
        QCOMPARE(t.player().commands.last(), QStringLiteral("play from  100 to  100"));
        // Right and Left step by 1, Page Down and Page Up by 10, and End and Home go to the last
        // and first frames. No key goes below frame 1.
        const std::pair<Qt::Key, const char*> keys[] = {
            {Qt::Key_Right, " 101"}, {Qt::Key_PageDown, " 111"}, {Qt::Key_PageUp, " 101"}, {Qt::Key_Left, " 100"},
            {Qt::Key_End, " 1500"},  {Qt::Key_Home, " 1"},       {Qt::Key_Left, " 1"},     {Qt::Key_PageUp, " 1"}};
        for (const auto& [key, frame] : keys) {
            QTest::keyClick(&s.player(), key);
            QCOMPARE(child<QLineEdit>(s, "Text1")->text(), QString::fromLatin1(frame));
            QCOMPARE(child<QLabel>(s, "lblCurrentFrame")->text(),
                     QStringLiteral("Frame %1 of 1500").arg(QString::fromLatin1(frame).trimmed()));
            QCOMPARE(slider->value(), QString::fromLatin1(frame).toInt());
        }
        // The step buttons' keys work wherever the focus is in the window.
        s.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s));
        child<QLineEdit>(s, "Text2")->setFocus();
        // Alt with an arrow steps like the step buttons, even while the skier name box has the
        // focus.
        QTest::keyClick(child<QLineEdit>(s, "Text2"), Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral(" 2"));
        QTest::keyClick(child<QLineEdit>(s, "Text2"), Qt::Key_Left, Qt::AltModifier);
        QTRY_COMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral(" 1"));
    }

    // The step buttons stay on the review panel, and the panel button says where it leads.
    void everyPanelKeepsTheStepsAndAWayBack() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        auto* review = child<QPushButton>(s, "btnReview");
        const QString startTip = review->toolTip();
        review->click();
        // On the review panel both step buttons stay visible, and the panel button becomes Timer
        // with a tooltip leading back.
        QVERIFY(child<QPushButton>(s, "btnBack")->isVisible() && child<QPushButton>(s, "btnForward")->isVisible());
        QCOMPARE(review->text(), QStringLiteral("Timer"));
        QVERIFY(review->toolTip().startsWith(QStringLiteral("Back to the start panel")));
        QVERIFY(child<QLabel>(s, "lblPanel")->text().contains(QStringLiteral("goes back to the start panel")));
        review->click();
        // Clicking again restores the start panel's tooltip.
        QCOMPARE(review->toolTip(), startTip);
        QVERIFY(startTip.startsWith(QStringLiteral("Show the review panel")));
    }

    // "Skier Name" is not asked twice: it follows the start screen's name
    // until the operator types another one here.
    void theSkierNameFollowsTheStartScreen() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        auto* name = child<QLineEdit>(s, "Text2");
        QCOMPARE(name->text(), QString());
        QCOMPARE(name->placeholderText(), QStringLiteral("Enter Skier Name"));
        // A name typed on the start screen is copied into this window's box each time it changes.
        child<QLineEdit>(t->form1(), "txtSkierName")->setText(QStringLiteral("Anna Smith"));
        QCOMPARE(name->text(), QStringLiteral("Anna Smith"));
        child<QLineEdit>(t->form1(), "txtSkierName")->setText(QStringLiteral("Anna Smyth"));
        QCOMPARE(name->text(), QStringLiteral("Anna Smyth"));
        // Once the operator types a name here, later changes on the start screen no longer reach
        // it.
        name->setText(QStringLiteral("J. Doe"));
        child<QLineEdit>(t->form1(), "txtSkierName")->setText(QStringLiteral("Bob"));
        QCOMPARE(name->text(), QStringLiteral("J. Doe"));
    }
};

QTEST_MAIN(FSelectFramesTest)
#include "fselect_frames_test.moc"
