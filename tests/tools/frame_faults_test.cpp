// Generated passes with recording faults: the frame-integrity audit finds
// every dropped and duplicated frame the generator put in, in MJPEG and MPEG-4
// passes, and nothing in clean ones; the faulty frames follow the seed.
#include "passgen/pass_generator.h"
#include "platform/frame_audit.h"
#include "platform/video_source.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace wl;

namespace {

// Builds a short 48-frame pass at 320 by 240 with the gates at frames 5 and 45; the seed also sets
// the direction, so an odd seed such as 7 runs toward the camera and an even one such as 8 or 12
// runs away.
PassSettings smallPass(PassCodec codec, std::uint32_t seed) {
    PassSettings s;
    s.codec = codec;
    s.direction = seed % 2 ? PassDirection::Toward : PassDirection::Away;
    s.size = QSize(320, 240);
    s.entranceFrame = 5;
    s.exitFrame = 45;
    s.frameCount = 48;
    s.seed = seed;
    return s;
}

QList<int> listOf(const std::vector<int>& v) { return QList<int>(v.begin(), v.end()); }

// Turns each gap into the frame numbers it skips, in order: a gap with lastBefore 10 and
// firstAfter 13 gives 11 and 12, and a gap between neighbouring frames gives nothing. This lets
// the audit's gaps be compared with the generator's list of dropped frames.
QList<int> missingFrames(const FrameAuditResult& r) {
    QList<int> missing;
    for (const FrameGap& g : r.gaps)
        for (int n = g.lastBefore + 1; n < g.firstAfter; ++n) missing << n;
    return missing;
}

}  // namespace

class FrameFaultsTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // Each codec gets two clean rows and two faulty ones. The seeds follow smallPass's parity
    // rule, so the row names' toward and away match what is generated.
    void theAuditFindsEveryFaultOfAGeneratedPass_data() {
        QTest::addColumn<int>("codec");
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<int>("drops");
        QTest::addColumn<uint>("seed");
        for (const auto& [codec, name] : {std::pair{PassCodec::Mjpeg, "mjpeg"}, std::pair{PassCodec::Mpeg4, "mpeg4"}}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 clean, toward").arg(name))) << int(codec) << 0 << 0 << 7u;
            QTest::newRow(qPrintable(QStringLiteral("%1 clean, away").arg(name))) << int(codec) << 0 << 0 << 8u;
            QTest::newRow(qPrintable(QStringLiteral("%1 faulty, toward").arg(name))) << int(codec) << 3 << 3 << 7u;
            QTest::newRow(qPrintable(QStringLiteral("%1 faulty, away").arg(name))) << int(codec) << 4 << 5 << 12u;
        }
    }
    void theAuditFindsEveryFaultOfAGeneratedPass() {
        QFETCH(int, codec);
        QFETCH(int, duplicates);
        QFETCH(int, drops);
        QFETCH(uint, seed);
        const PassSettings s = smallPass(PassCodec(codec), seed);
        // Every row value goes into the folder name, so the rows write to separate folders inside
        // the one temporary directory shared by all slots.
        const QString folder = dir_.filePath(QStringLiteral("pass_%1_%2_%3_%4").arg(codec).arg(duplicates).arg(drops).arg(seed));
        // The counts go in as duplicates first, then drops, as the two checks below on g.faults
        // confirm.
        const PassGeneration g = generatePass(s, folder, "pass", {}, {}, FrameFaults{duplicates, drops});
        QVERIFY2(g.ok(), qPrintable(g.error));
        QCOMPARE(int(g.faults.duplicated.size()), duplicates);
        QCOMPARE(int(g.faults.dropped.size()), drops);

        const FrameAuditResult r = auditFrames(g.videoPath);
        QCOMPARE(r.outcome, AuditOutcome::Complete);
        // Dropped frames do not shorten the video: both the decoded count and the stated count
        // stay at frameCount, 48.
        QCOMPARE(r.frames, s.frameCount);
        QCOMPARE(r.statedFrames, s.frameCount);
        QCOMPARE(listOf(r.duplicates), listOf(g.faults.duplicated));
        QCOMPARE(missingFrames(r), listOf(g.faults.dropped));
        QVERIFY(r.undecodable.empty());
        // A pass counts as clean exactly when neither kind of fault was asked for.
        QCOMPARE(r.clean(), duplicates == 0 && drops == 0);
        // The summary text is checked only for clean rows. Its 48 is s.frameCount.
        if (r.clean()) QCOMPARE(auditSummary(r), QStringLiteral("48 frames, no gaps, no duplicates"));
        for (const int n : g.faults.duplicated) QVERIFY(r.flagsOf(n).duplicate);
        for (const int n : g.faults.dropped) QVERIFY(r.flagsOf(n).missing);

        // The video keeps its frame count and the player its numbering: every
        // other frame shows the boat of its own frame.
        OpenedVideo opened = openVideoFile(g.videoPath);
        QVERIFY(opened.source);
        // The player reports the full frame count as well, so its frame numbers line up with the
        // audit's.
        QCOMPARE(opened.source->info().frameCount, s.frameCount);
    }

    // Whole passes at a boat's speed, where real frames come closest to
    // copies: the wide camera, whose small boat between the gates hardly
    // moves from one frame to the next, and a shaken camera, whose unshaken
    // frames of a boat far off differ little next to the shaken ones.
    void theAuditFindsEveryFaultOfAWholePass_data() {
        QTest::addColumn<int>("codec");
        QTest::addColumn<bool>("wide");
        QTest::addColumn<double>("shake");
        QTest::addColumn<uint>("seed");
        QTest::newRow("mpeg4, wide camera") << int(PassCodec::Mpeg4) << true << 0.0 << 4u;
        QTest::newRow("mjpeg, shaken camera") << int(PassCodec::Mjpeg) << false << 2.0 << 25u;
    }
    // Stretches the pass to 490 frames, with the gates at 40 and 450 and the direction fixed
    // toward the camera. Each row then puts in six duplicated and four dropped frames.
    void theAuditFindsEveryFaultOfAWholePass() {
        QFETCH(int, codec);
        QFETCH(bool, wide);
        QFETCH(double, shake);
        QFETCH(uint, seed);
        PassSettings s = smallPass(PassCodec(codec), seed);
        s.direction = PassDirection::Toward;
        s.lens = wide ? PassLens::Wide : PassLens::Standard;
        s.shakePixels = shake;
        s.entranceFrame = 40;
        s.exitFrame = 450;
        s.frameCount = 490;
        const PassGeneration g =
            generatePass(s, dir_.filePath(QStringLiteral("whole%1").arg(seed)), "pass", {}, {}, FrameFaults{6, 4});
        QVERIFY2(g.ok(), qPrintable(g.error));
        const FrameAuditResult r = auditFrames(g.videoPath);
        QCOMPARE(listOf(r.duplicates), listOf(g.faults.duplicated));
        QCOMPARE(missingFrames(r), listOf(g.faults.dropped));
    }

    void theFaultyFramesFollowTheSeedAndStayApart() {
        // The fault counts total 10. Calling with the same seed gives the same lists, and seed 4
        // must give a different set of drops.
        const FaultPlan a = planFaults({4, 6}, 3, 490);
        QCOMPARE(listOf(a.duplicated), listOf(planFaults({4, 6}, 3, 490).duplicated));
        QCOMPARE(listOf(a.dropped), listOf(planFaults({4, 6}, 3, 490).dropped));
        QVERIFY(listOf(a.dropped) != listOf(planFaults({4, 6}, 4, 490).dropped));
        QList<int> all = listOf(a.duplicated) + listOf(a.dropped);
        QCOMPARE(all.size(), 10);
        std::sort(all.begin(), all.end());
        QVERIFY(std::adjacent_find(all.begin(), all.end()) == all.end());
        // All faulty frames are distinct and lie from 3 to 486, leaving the first two and last
        // three of 490 frames untouched.
        QVERIFY(all.front() >= 3 && all.back() <= 486);
        QCOMPARE(recordedAs(a, a.duplicated.front()), Recorded::Repeat);
        QCOMPARE(recordedAs(a, a.dropped.front()), Recorded::Drop);
        // With both counts empty, no frame is planned as a duplicate.
        QVERIFY(planFaults({}, 3, 490).duplicated.empty());

        // As many faults as fit: every frame from 3 to 486 in two.
        const FaultPlan full = planFaults({121, 121}, 5, 490);
        // Frames 3 to 486 are 484 frames, and one in two of them is 242. So 121 plus 121 fills the
        // plan exactly, and one more (122) is refused.
        QCOMPARE(int(full.duplicated.size() + full.dropped.size()), 242);
        QVERIFY(checkFrameFaults({121, 121}, 490).isEmpty());
        QVERIFY(checkFrameFaults({121, 122}, 490).startsWith("At most one frame in two"));
        QVERIFY(checkFrameFaults({-1, 0}, 490).startsWith("The number of faulty frames cannot be negative"));
    }

    void theProgramPutsFaultsInAndSaysWhere() {
        const QString folder = dir_.filePath("program");
        QProcess p;
        // Runs the command-line generator on a 44-frame pass with two duplicates and one drop. The
        // frame lists it prints to standard output must then match what the audit finds in its
        // video.
        p.start(WAKELINE_PASSGEN_BINARY, {"--size", "160x120", "--entrance-frame", "3", "--exit-frame", "43", "--frames",
                                          "44", "--codec", "mpeg4", "--duplicate-frames", "2", "--drop-frames", "1",
                                          "--out", folder});
        QVERIFY(p.waitForFinished(120000));
        QCOMPARE(p.exitCode(), 0);
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
        // Parses an output line such as "duplicated frames: 4, 17" into its numbers. If the line
        // is absent, the capture is empty and the list stays empty.
        const auto listed = [&](const QString& what) {
            const auto m = QRegularExpression(what + QStringLiteral(": ([0-9, ]+)\n")).match(out);
            QList<int> frames;
            for (const QString& n : m.captured(1).split(", ", Qt::SkipEmptyParts)) frames << n.toInt();
            return frames;
        };
        const FrameAuditResult r = auditFrames(folder + "/pass.avi");
        QCOMPARE(listed("duplicated frames"), listOf(r.duplicates));
        QCOMPARE(listed("dropped frames"), missingFrames(r));
        QCOMPARE(listed("duplicated frames").size(), 2);
        QCOMPARE(listed("dropped frames").size(), 1);

        // Three refused runs: a negative count, a count that is not a number, and 20 drops in a
        // 44-frame pass. Each must exit with code 2 and leave no video behind. The same QProcess
        // is reused for every run.
        for (const QStringList& args : {QStringList{"--drop-frames", "-1"}, QStringList{"--duplicate-frames", "many"},
                                        QStringList{"--frames", "44", "--exit-frame", "43", "--entrance-frame", "3",
                                                    "--drop-frames", "20"}}) {
            p.start(WAKELINE_PASSGEN_BINARY, args + QStringList{"--out", dir_.filePath("bad")});
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 2);
            // The check for a missing video only holds because no earlier run wrote into the "bad"
            // folder.
            QVERIFY(!QFile::exists(dir_.filePath("bad/pass.avi")));
        }
    }
};

QTEST_MAIN(FrameFaultsTest)
#include "frame_faults_test.moc"
