// The real player: its properties, the command strings with their answers,
// " wait" returning only after the last frame (and always returning), and a
// PositionChange for every frame shown.
#include "scripted_dialogs.h"
#include "platform/player_control.h"
#include "platform/video_player.h"
#include "test_videos.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace wl;
using namespace wl::test;

namespace {

// The expected frame count is also the last valid position, so plays asked to go past it stop at
// 60.
constexpr int kFrames = 60;  // 30 fps, a keyframe every 25 frames, B-frames

// Collects the first argument of each recorded PositionChange, in order and with repeats, so tests
// can compare the exact sequence of frames shown.
QList<int> positions(const QSignalSpy& spy) {
    QList<int> list;
    for (const auto& args : spy) list << args.at(0).toInt();
    return list;
}

// Builds an inclusive list that counts up or down toward the end value. For example, range(6, 1)
// gives 6, 5, 4, 3, 2, 1 and range(5, 5) gives just 5. The loop ends only when n equals the end
// value, and each step moves toward it.
QList<int> range(int from, int to) {
    QList<int> list;
    for (int n = from;; n += from <= to ? 1 : -1) {
        list << n;
        if (n == to) break;
    }
    return list;
}

}  // namespace

// initTestCase writes one coded video, and every test opens it in a fresh player. Each frame of
// that video carries its own number, which frameCodeOf reads back from the picture.
class VideoPlayerTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Path of the shared video inside the temporary directory; it is set in initTestCase.
    QString video_;
    // Dialog script shared by players that are not expected to ask anything; the OpenFile test
    // uses its own so that only its calls are counted.
    ScriptedDialogs dialogs_;

    // Returns a heap-allocated player with the shared video already open, so its position starts
    // at 1 and signal spies can attach through get().
    std::unique_ptr<VideoPlayer> openPlayer() {
        auto p = std::make_unique<VideoPlayer>(dialogs_);
        p->setFileName(video_);
        return p;
    }

private slots:
    void initTestCase() {
        video_ = dir_.filePath("pass.avi");
        // writeCodedVideo returns an error text, and an empty text means success. If it fails,
        // every test would open a missing file, so the test case stops here.
        const QString error = writeCodedVideo(video_, videoSettings(AviCodec::Mpeg4, QSize(160, 120), 25, 2), kFrames);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }

    void openingShowsFrameOneAtTheZoomedSize() {
        VideoPlayer p(dialogs_);
        QSignalSpy changes(&p, &Player::PositionChange);
        // Display mode and zoom are set before the file is opened so that the first frame is shown
        // with them. A zoom of 200 turns 160 x 120 into 320 x 240.
        p.setDisplayMode(3);
        p.setZoom(200);
        p.setFileName(video_);
        QCOMPARE(p.FileName(), video_);
        QVERIFY(p.openError().isEmpty());
        QCOMPARE(p.frameCount(), kFrames);
        QCOMPARE(p.position(), 1);
        // Opening emits exactly one PositionChange, for frame 1.
        QCOMPARE(positions(changes), QList<int>{1});
        QCOMPARE(p.size(), QSize(320, 240));
        QCOMPARE(p.displayedFrame().size(), QSize(320, 240));
        QCOMPARE(frameCodeOf(p.displayedFrame()), 1);
        QCOMPARE(p.DisplayMode(), 3);

        // Without AutoSize the player keeps its size and stretches the picture into it.
        VideoPlayer fixed(dialogs_);
        // AutoSize is turned off before resize and before opening, so the 200 x 100 size set next
        // is the one kept.
        fixed.setAutoSize(false);
        fixed.resize(200, 100);
        fixed.setFileName(video_);
        QCOMPARE(fixed.size(), QSize(200, 100));
        QCOMPARE(fixed.displayedFrame().size(), QSize(200, 100));
        QCOMPARE(frameCodeOf(fixed.displayedFrame()), 1);

        // A border takes one pixel on each side; the picture keeps the video's size.
        VideoPlayer bordered(dialogs_);
        bordered.setBorderStyle(1);
        bordered.setFileName(video_);
        // 160 + 2 = 162 and 120 + 2 = 122: one pixel of border on every side.
        QCOMPARE(bordered.size(), QSize(162, 122));
        QCOMPARE(bordered.displayedFrame().size(), QSize(160, 120));
    }

    void propertiesReadBackWhatWasSet() {
        VideoPlayer p(dialogs_);
        p.setVolume(250);
        p.setUpdateTimer(40);
        p.setSpeed(1500);
        p.setRepeat(true);
        p.setShowControls(true);
        p.setBorderStyle(1);
        p.setAutoSize(false);
        QCOMPARE(p.Volume(), 250);
        QCOMPARE(p.UpdateTimer(), 40);
        QCOMPARE(p.Speed(), 1500);
        QVERIFY(p.Repeat());
        QVERIFY(p.ShowControls());
        QCOMPARE(p.BorderStyle(), 1);
        QVERIFY(!p.AutoSize());
        // Width and height are rounded to whole pixels: 321.4 becomes 321 and 99.6 becomes 100.
        p.setPlayerWidth(321.4f);
        p.setPlayerHeight(99.6f);
        QCOMPARE(p.playerWidth(), 321.0f);
        QCOMPARE(p.playerHeight(), 100.0f);
    }

    void commandsAnswerAndMove_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("position");  // after the command
        QTest::addColumn<QList<int>>("shown");  // PositionChange during the command
        // The answer column is the string SendMCIString returns, and an empty answer means
        // success. Rows with errors must leave the position at 1 and show no frame.
        QTest::newRow("status length") << "status length" << "60" << 1 << QList<int>{};
        QTest::newRow("status position") << "status position" << "1" << 1 << QList<int>{};
        QTest::newRow("status position wait") << "status position wait" << "1" << 1 << QList<int>{};
        // Runs of spaces between words are accepted as one separator.
        QTest::newRow("one frame") << "play from  45 to  45" << "" << 45 << QList<int>{45};
        QTest::newRow("one frame wait") << "play from  45 to  45 wait" << "" << 45 << QList<int>{45};
        // A play whose start is after its end runs backward, one frame at a time.
        QTest::newRow("two back then one") << "play from  27 to  25 wait" << "" << 25 << QList<int>{27, 26, 25};
        QTest::newRow("forward") << "play from 3 to 7 wait" << "" << 7 << range(3, 7);
        QTest::newRow("upper case") << "PLAY FROM 3 TO 4 WAIT" << "" << 4 << QList<int>{3, 4};
        // An end past the last frame is clamped to 60, so only 58, 59 and 60 are shown.
        QTest::newRow("past the end") << "play from  58 to  75 wait" << "" << 60 << range(58, 60);
        // An end before the first frame is clamped to 1.
        QTest::newRow("before the start") << "play from  2 to -4 wait" << "" << 1 << QList<int>{2, 1};
        QTest::newRow("seek") << "seek to 12" << "" << 12 << QList<int>{12};
        QTest::newRow("seek past the end") << "seek to 99" << "" << 60 << QList<int>{60};
        QTest::newRow("set speed") << "set speed 500 wait" << "" << 1 << QList<int>{};
        // The answer is 10000 because every row first sets that speed.
        QTest::newRow("status speed") << "status speed wait" << "10000" << 1 << QList<int>{};
        QTest::newRow("stop") << "stop" << "" << 1 << QList<int>{};
        QTest::newRow("unknown") << "jump to 5" << "Unknown command 'jump'" << 1 << QList<int>{};
        QTest::newRow("empty") << "   " << "Empty command" << 1 << QList<int>{};
        QTest::newRow("not a number") << "play from x to 5"
                                      << "Command play: argument 'from' can't be parsed: 'x' is not a number" << 1
                                      << QList<int>{};
        QTest::newRow("missing argument") << "play from 5" << "Command play: argument 'to' is missing" << 1
                                          << QList<int>{};
        QTest::newRow("missing number") << "set speed" << "Command set: argument 'speed' is missing" << 1
                                        << QList<int>{};
        QTest::newRow("extra words") << "seek to 5 wait" << "Command seek: unexpected 'wait' after the command" << 1
                                     << QList<int>{};
        QTest::newRow("unknown status") << "status volume" << "Command status: unknown form 'status volume'" << 1
                                        << QList<int>{};
        QTest::newRow("negative speed") << "set speed -5"
                                        << "Command set: argument 'speed' must be 0 or more, not -5" << 1
                                        << QList<int>{};
    }
    // Each data row runs on a newly opened player, so earlier rows cannot change its position or
    // speed.
    void commandsAnswerAndMove() {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        QFETCH(int, position);
        QFETCH(QList<int>, shown);
        auto p = openPlayer();
        // The fast speed keeps plays short. The answer to this command is not checked.
        p->SendMCIString("set speed 10000");  // fast plays
        // The spy is attached after opening, so the PositionChange for frame 1 at opening is not
        // in the list.
        QSignalSpy changes(p.get(), &Player::PositionChange);
        QCOMPARE(p->SendMCIString(command), answer);
        // Plays without wait are still running on return; QTRY_VERIFY keeps processing events
        // until the play ends.
        QTRY_VERIFY(!p->isPlaying());
        QCOMPARE(p->position(), position);
        QCOMPARE(positions(changes), shown);
        // The frame on screen must match the reported position, not just the counter.
        QCOMPARE(frameCodeOf(p->displayedFrame()), position);
    }

    void speedIsSetAndReadBack() {
        auto p = openPlayer();
        QCOMPARE(p->SendMCIString("set speed  500 wait"), QString());
        QCOMPARE(p->Speed(), 500);
        QCOMPARE(p->SendMCIString("status speed wait"), QStringLiteral("500"));
        QCOMPARE(p->SendMCIString("set speed 1000 wait"), QString());
        QCOMPARE(p->SendMCIString("status speed"), QStringLiteral("1000"));
    }

    void waitReturnsOnlyAfterTheLastFrameWhileEventsRun() {
        auto p = openPlayer();
        QSignalSpy changes(p.get(), &Player::PositionChange);
        bool timerRan = false;
        // This timer can fire only if events keep being processed while the wait is in progress.
        QTimer::singleShot(50, [&] { timerRan = true; });
        QElapsedTimer clock;
        clock.start();
        // 20 frames at 30 fps x 2: the last is due 19 / 60 s after the first.
        p->SendMCIString("set speed 2000");
        QCOMPARE(p->SendMCIString("play from 1 to 20 wait"), QString());
        // 19 * 1000 / 60 is 316 ms in integer arithmetic. The 20 ms tolerance lowers the bound to
        // 296 ms.
        QVERIFY2(clock.elapsed() >= 19 * 1000 / 60 - 20, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!p->isPlaying());
        QCOMPARE(p->position(), 20);
        QCOMPARE(positions(changes), range(1, 20));
        QCOMPARE(frameCodeOf(p->displayedFrame()), 20);
        QVERIFY2(timerRan, "the interface's events ran during the wait");
    }

    void playWithoutWaitReturnsAtOnceAndPlaysOn() {
        auto p = openPlayer();
        QSignalSpy changes(p.get(), &Player::PositionChange);
        // Without wait the command returns its empty answer at once, with the first frame already
        // shown.
        QCOMPARE(p->SendMCIString("play from 10 to 30"), QString());
        QVERIFY(p->isPlaying());
        QCOMPARE(p->position(), 10);
        QCOMPARE(p->SendMCIString("status position"), QStringLiteral("10"));
        // 21 frames at the normal rate take about 0.7 s; the 5 s timeout gives room for slow
        // machines.
        QTRY_COMPARE_WITH_TIMEOUT(p->position(), 30, 5000);
        QVERIFY(!p->isPlaying());
        QCOMPARE(positions(changes), range(10, 30));
    }

    void waitAlwaysEnds_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("file closed") << "close";
        QTest::newRow("stopped") << "stop";
        QTest::newRow("stop command") << "stop command";
        QTest::newRow("another play") << "play";
        QTest::newRow("another file") << "open";
        QTest::newRow("player destroyed") << "destroy";
    }
    void waitAlwaysEnds() {
        QFETCH(QString, what);
        // A QPointer is used so that, after the "destroy" case deletes the player, the pointer
        // reads null instead of dangling.
        QPointer<VideoPlayer> p = new VideoPlayer(dialogs_);
        p->setFileName(video_);
        // This fires 150 ms in, while the play with wait below is still in progress.
        QTimer::singleShot(150, [&] {
            if (what == "close") p->setFileName(QString());
            else if (what == "stop") p->Stop();
            else if (what == "stop command") p->SendMCIString("stop");
            else if (what == "play") p->SendMCIString("play from 5 to 5");
            else if (what == "open") p->setFileName(video_);
            else if (what == "destroy") delete p.data();
        });
        QElapsedTimer clock;
        clock.start();
        // 60 frames at 30 fps would take about two seconds. The 1500 ms bound below shows that the
        // event ended the wait early.
        p->SendMCIString("play from 1 to 60 wait");  // two seconds if nothing ends it
        QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
        if (what == "destroy") {
            QVERIFY(p.isNull());
            return;
        }
        QVERIFY(!p->isPlaying());
        if (what == "close") {
            QVERIFY(p->FileName().isEmpty());
            // With no file open, the position is 0.
            QCOMPARE(p->position(), 0);
        }
        if (what == "play") QCOMPARE(p->position(), 5);
        // The player was created with new and no parent, so it is deleted here.
        delete p.data();
    }

    void playAndReverseRunToTheEndAndRepeatGoesRound() {
        auto p = openPlayer();
        p->setSpeed(10000);
        QSignalSpy changes(p.get(), &Player::PositionChange);
        // A one-frame play at 55 moves the position there. Play then runs from the current frame
        // to the end, so 55 is reported twice.
        p->SendMCIString("play from 55 to 55");
        p->Play();
        QTRY_VERIFY(!p->isPlaying());
        QCOMPARE(p->position(), kFrames);
        QCOMPARE(positions(changes), QList<int>{55} + range(55, 60));
        changes.clear();
        p->SendMCIString("play from 6 to 6");
        // Reverse runs from the current frame back to frame 1.
        p->Reverse();
        QTRY_VERIFY(!p->isPlaying());
        QCOMPARE(p->position(), 1);
        QCOMPARE(positions(changes), QList<int>{6} + range(6, 1));

        // With Repeat on, a play that reaches 60 goes on from frame 1.
        p->setRepeat(true);
        changes.clear();
        p->SendMCIString("play from 58 to 58");
        p->Play();
        // Seeing frame 3 proves that playback wrapped around from the end.
        QTRY_VERIFY(positions(changes).contains(3));
        QVERIFY(p->isPlaying());
        p->Stop();
        QVERIFY(!p->isPlaying());
        const QList<int> shown = positions(changes);
        // The frames shown are: 58 from the one-frame play, 58 again as Play starts, then 59 and
        // 60, then 1 and 2 after the wrap.
        QCOMPARE(shown.mid(0, 6), (QList<int>{58, 58, 59, 60, 1, 2}));
        QCOMPARE(frameCodeOf(p->displayedFrame()), p->position());
    }

    void aFileThatCannotBeOpenedShowsWhy() {
        VideoPlayer p(dialogs_);
        // No video sets the size here, so the resize gives the error picture its 320 x 240.
        p.resize(320, 240);
        const QString missing = dir_.filePath("missing.avi");
        QSignalSpy changes(&p, &Player::PositionChange);
        p.setFileName(missing);
        QVERIFY(p.FileName().isEmpty());
        // The expected text is built by the same function from the missing path, so only the kind
        // of error and the path are checked.
        QCOMPARE(p.openError(), describeVideoError(VideoError::FileNotFound, missing));
        QCOMPARE(p.frameCount(), 0);
        QCOMPARE(p.position(), 0);
        QVERIFY(changes.isEmpty());
        QCOMPARE(p.SendMCIString("play from 1 to 1 wait"), QStringLiteral("Command play: no video is open"));
        QCOMPARE(p.SendMCIString("seek to 3"), QStringLiteral("Command seek: no video is open"));
        // Status commands still answer when no file is open, with 0 for both position and length.
        QCOMPARE(p.SendMCIString("status position"), QStringLiteral("0"));
        QCOMPARE(p.SendMCIString("status length"), QStringLiteral("0"));
        p.Play();
        p.Reverse();
        QVERIFY(!p.isPlaying());
        // The error text is drawn where the picture would be.
        const QImage shown = p.displayedFrame();
        QCOMPARE(shown.size(), QSize(320, 240));
        // Counts the light pixels, those with gray above 200. More than 50 of them means text was
        // drawn on the picture.
        int light = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) light += qGray(shown.pixel(x, y)) > 200;
        QVERIFY(light > 50);
        // Opening a good file clears the error; the empty name closes it.
        p.setFileName(video_);
        QVERIFY(p.openError().isEmpty());
        // An empty name closes the file and also clears the earlier error.
        p.setFileName(QString());
        QVERIFY(p.FileName().isEmpty());
        QVERIFY(p.openError().isEmpty());
        QCOMPARE(p.frameCount(), 0);
    }

    void openFileAsksTheDialogsAndCancelLeavesNoFile() {
        ScriptedDialogs dialogs;
        VideoPlayer p(dialogs);
        // The scripted dialog will answer the next open request with this path.
        dialogs.answerOpen(video_);
        p.OpenFile(dir_.filePath("start.avi"), QStringLiteral("ezVid File Dialog"));
        QCOMPARE(p.FileName(), video_);
        QCOMPARE(p.position(), 1);
        QCOMPARE(dialogs.calls().size(), size_t(1));
        const FileRequest& asked = dialogs.calls().front().file;
        QCOMPARE(asked.title, QStringLiteral("ezVid File Dialog"));
        QCOMPARE(asked.initialName, dir_.filePath("start.avi"));
        // The dialog's folder is the directory of the initial name passed to OpenFile.
        QCOMPARE(asked.folder, dir_.path());
        QVERIFY(asked.filter.startsWith(QStringLiteral("Video Files (*.avi)|*.avi")));
        // A nullopt answer stands for a cancelled dialog, which leaves no file open.
        dialogs.answerOpen(std::nullopt);
        p.OpenFile(QString(), QStringLiteral("ezVid File Dialog"));
        QVERIFY(p.FileName().isEmpty());
        QCOMPARE(p.frameCount(), 0);
    }

    void prefetchedMeasuringPointsShowTheRightFrames() {
        auto p = openPlayer();
        p->setSpeed(10000);
        // For each frame: prefetch it, play backward into it from two frames later (60 to 59 for
        // the last one), then play it alone.
        for (int f : {40, 12, 59}) {
            p->prefetch(f);
            p->SendMCIString(QStringLiteral("play from %1 to %2 wait").arg(qMin(f + 2, kFrames)).arg(f));
            p->SendMCIString(QStringLiteral("play from %1 to %1 wait").arg(f));
            QCOMPARE(p->position(), f);
            QCOMPARE(frameCodeOf(p->displayedFrame()), f);
        }
        // Frames 0 and 1000 are outside 1..60; these calls are only required to return.
        p->prefetch(0);
        p->prefetch(1000);
    }

    void positioningPlaysRunAsFastAsTheFramesAreReady() {
        auto p = openPlayer();
        QSignalSpy changes(p.get(), &Player::PositionChange);
        p->setSpeed(1);  // at the video's rate, a frame every 33 seconds
        QTimer::singleShot(10000, p.get(), [&] { p->Stop(); });  // ends a play that waits for the rate
        QElapsedTimer clock;
        clock.start();
        {
            // Plays sent while this object exists run as fast as their frames are ready. When it
            // goes out of scope at the closing brace, plays keep the video's rate again.
            const PositioningPlays positioning(*p);
            QCOMPARE(p->SendMCIString("play from  27 to  25 wait"), QString());
            QCOMPARE(p->SendMCIString("play from  25 to  25 wait"), QString());
        }
        QVERIFY2(clock.elapsed() < 10000, "the positioning plays waited for the video's rate");
        QCOMPARE(positions(changes), (QList<int>{27, 26, 25, 25}));
        QCOMPARE(frameCodeOf(p->displayedFrame()), 25);

        // The typed interface's plays that nobody watches are as quick.
        changes.clear();
        QSignalSpy ends(&p->control(), &PlayerControl::playEnded);
        // playUnwatched returns an identifier, which playEnded reports as its first argument when
        // that play finishes.
        const int play = p->control().playUnwatched(40, 38);
        QVERIFY(ends.wait(10000));
        QCOMPARE(ends.last().at(0).toInt(), play);
        QCOMPARE(positions(changes), (QList<int>{40, 39, 38}));

        // Afterwards a play keeps the video's rate again.
        changes.clear();
        p->SendMCIString("play from  1 to  3");
        // At speed 1, 300 ms is far too short for a second frame, so only frame 1 appears.
        QTest::qWait(300);
        QCOMPARE(positions(changes), QList<int>{1});
        // A play through the typed interface shows its first frame at once as well, and then also
        // keeps the slow rate.
        p->control().play(5, 7);
        QTest::qWait(300);
        QCOMPARE(positions(changes), (QList<int>{1, 5}));
        // Stops the slow play so it does not run on past the test.
        p->Stop();
    }

    void controlsPlayAndStop() {
        auto p = openPlayer();
        p->setSpeed(10000);
        p->setShowControls(true);
        // The buttons are found by object name. They are expected to exist once controls are
        // shown.
        auto* play = p->findChild<QToolButton*>(QStringLiteral("playerPlay"));
        auto* stop = p->findChild<QToolButton*>(QStringLiteral("playerStop"));
        QVERIFY(play && stop);
        // The click starts playing before it returns, and stop ends the play just as
        // synchronously.
        play->click();
        QVERIFY(p->isPlaying());
        stop->click();
        QVERIFY(!p->isPlaying());
        auto* label = p->findChild<QLabel*>(QStringLiteral("playerPosition"));
        QVERIFY(label);
        // The label reads, for example, "Frame 12 of 60".
        QCOMPARE(label->text(), QStringLiteral("Frame %1 of %2").arg(p->position()).arg(kFrames));
        // The strip lies over the picture: the displayed frame is the picture alone.
        QCOMPARE(frameCodeOf(p->displayedFrame()), p->position());
    }
};

// QTEST_MAIN creates a full application object, which the player widgets need.
QTEST_MAIN(VideoPlayerTest)
#include "video_player_test.moc"
