/*
 * Runs the built program as a separate process and checks its command line from outside: exit
 * codes, standard output, standard error and which files appear. Each test writes pass files into
 * one temporary folder through writePass, then calls run, which points the config home into that
 * folder, waits up to 20 s and returns the exit code with both streams. initTestCase sets the
 * cache home in this process's environment, so every child started afterwards inherits it.
 * Expected outputs come from replayPass on the same record in-process, so files written by the
 * program are compared byte for byte with what the library produces.
 */
#include "app/command_line.h"
#include "model/auto_advance_note.h"
#include "model/pass_file.h"
#include "model/pass_replay.h"
#include "sample_pass.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The program's own command line: help, version and refusals, and the
// commands on pass files, run as an official would run them.
class CommandLineTest : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode;
        QString out, err;
    };
    // One folder for the whole test case, removed when the test object is destroyed; tests share
    // it, so each one uses its own file names.
    QTemporaryDir dir_;

    QString writePass(const QString& name, const wl::PassRecord& record) {
        const QString path = dir_.filePath(name);
        // A pass that cannot be saved ends the whole run with qFatal, instead of letting a test go
        // on against a missing file.
        if (const QString error = wl::savePassFile(path, record); !error.isEmpty()) qFatal("%s", qPrintable(error));
        return path;
    }

    static QByteArray readAll(const QString& path) {
        QFile f(path);
        // A missing or unreadable file reads as empty, so a comparison against expected text fails
        // rather than crashes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    Run run(const QStringList& arguments) {
        QProcess p;
        // Signing keys are looked for here, never in the user's own folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_.filePath(QStringLiteral(".config")));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(WAKELINE_BINARY), arguments);
        // A hung program is killed after 20 s and reported as exit code -1 with "did not finish"
        // on standard error, which fails any exit code check.
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}, QStringLiteral("did not finish")};
        }
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    // An 8 GiB video that takes no room: a sparse file.
    QString sparseVideo(const QString& name, qint64 size) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        // resize extends the empty file without writing its bytes; qFatal ends the run if the size
        // cannot be set.
        if (!f.open(QIODevice::WriteOnly) || !f.resize(size)) qFatal("cannot make %s", qPrintable(path));
        return path;
    }
    // 8 shifted left by 30 is 8 × 1073741824 = 8589934592 bytes, the size the size-mismatch test
    // expects to be quoted.
    static constexpr qint64 kEightGiB = qint64{8} << 30;
    // The recorded video hash given to measuredPass together with the sparse videos and their
    // sizes.
    static inline const QString kOtherSha = QStringLiteral("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

private slots:
    // The program's cache (the videos' SHA-256) goes into this test's folder.
    void initTestCase() { qputenv("XDG_CACHE_HOME", dir_.filePath("cache").toLocal8Bit()); }

    void helpAndVersionPrintAndExit() {
        const Run help = run({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("Usage: wakeline [VIDEO]"));
        QVERIFY(help.out.contains("--export-frame"));
        const Run version = run({"--version"});
        QCOMPARE(version.exitCode, 0);
        // Compared whole, the trailing newline included.
        QCOMPARE(version.out, QStringLiteral("Wakeline Version 20.0\n"));
    }

    // A setup data file named on the command line: how to load it, or that it
    // is not there, never "a setup data file" for a file that does not exist.
    void aSetupFileNamedIsDescribedAsItIs() {
        // setupFileNotice is called in-process for three cases: a missing path, a folder and an
        // empty file.
        const QString missing = dir_.filePath("nothere.ipt");
        QCOMPARE(wl::setupFileNotice(missing),
                 QStringLiteral("The setup data file %1 does not exist. Wakeline starts with nothing named.").arg(missing));
        QVERIFY(wl::setupFileNotice(dir_.path()).contains("cannot be read"));  // a folder
        const QString present = dir_.filePath("course.ipt");
        QFile f(present);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Even an empty file is described as a setup data file.
        QVERIFY(wl::setupFileNotice(present).startsWith(present + " is a setup data file."));
    }

    // Each row pairs an argument list with a fragment of the error the program must print.
    void unknownOptionsAndTwoVideosAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "unknown option --frobnicate";
        QTest::newRow("two videos") << QStringList{"a.avi", "b.avi"} << "only one video";
        QTest::newRow("replay without a folder") << QStringList{"replay", "a.wlpass"} << "replay needs --out DIR";
        QTest::newRow("replay without a pass") << QStringList{"replay", "--out", "x"} << "replay needs PASS --out DIR";
        QTest::newRow("report of two passes") << QStringList{"report", "a.wlpass", "b.wlpass"} << "report needs PASS";
        QTest::newRow("an option report does not know") << QStringList{"report", "a.wlpass", "--frobnicate"}
                                                        << "report: Unknown option 'frobnicate'";
        QTest::newRow("evidence without a folder") << QStringList{"evidence", "a.wlpass"} << "evidence needs --out DIR";
        QTest::newRow("verify of a pass and two videos") << QStringList{"verify", "a.wlpass", "b.avi", "c.avi"}
                                                         << "verify needs PASS [VIDEO] [--evidence PDF] [--key FINGERPRINT]";
        QTest::newRow("verify of nothing") << QStringList{"verify"}
                                           << "verify needs PASS [VIDEO] [--evidence PDF] [--key FINGERPRINT]";
        QTest::newRow("verify with a key that is no fingerprint")
            << QStringList{"verify", "a.wlpass", "--key", "3F2A 9C1E"}
            << "verify: --key 3F2A 9C1E is not a key's fingerprint (32 hexadecimal digits, as the start screen shows it)";
    }
    void unknownOptionsAndTwoVideosAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run r = run(arguments);
        // Every refusal exits with 2, prints its reason and the usage on standard error, and
        // prints nothing on standard output.
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY2(r.err.contains("Usage: wakeline [VIDEO]"), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }

    void replayWritesEveryFileOfThePassAgain() {
        const wl::PassRecord record = wl::test::measuredPass();
        const QString pass = writePass("anna.wlpass", record);
        // The output folder is two levels deep and does not exist yet.
        const QString out = dir_.filePath("replayed/again");
        const Run r = run({"replay", pass, "--out", out});
        QCOMPARE(r.exitCode, 0);
        QVERIFY(r.out.isEmpty());
        // The video of this pass is not on this machine: a note, and the files all the same.
        QCOMPARE(r.err, QStringLiteral("wakeline: note: the video /passes/anna.avi is missing.\n"));
        // std::get throws if replayPass returned its other alternative, which fails the test.
        const auto outputs = std::get<wl::PassOutputs>(wl::replayPass(record));
        const std::pair<const char*, std::string> files[] = {{"report.txt", outputs.report},
                                                             {"ResultLog1213.txt", outputs.resultLogEntry},
                                                             {"result.txt", outputs.savedResult},
                                                             {"steps.txt", outputs.steps},
                                                             {"deviation.txt", *outputs.deviation}};
        for (const auto& [name, text] : files)
            QCOMPARE(readAll(QDir(out).filePath(name)), QByteArray::fromStdString(text));
        // Exactly five files: the program writes nothing else into the folder.
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), 5);

        const Run printed = run({"report", pass});
        QCOMPARE(printed.exitCode, 0);
        // report prints to standard output the same text replay writes as report.txt.
        QCOMPARE(printed.out.toUtf8(), QByteArray::fromStdString(outputs.report));
    }

    void pointsRecordedByAutoAdvanceAreNotedBesideTheReport() {
        wl::PassRecord record = wl::test::measuredPass();
        auto& points = record.measurements.front().points;
        QVERIFY(points.size() >= 2);
        // Only the last point is marked, so the note reads "1 of N points" with N the point count.
        points.back().autoAdvance = true;
        const QString pass = writePass("auto.wlpass", record);
        const QString note = QStringLiteral("wakeline: note: ") + wl::autoAdvanceNote(record.measurements.front()) + '\n';
        QVERIFY2(note.contains(QStringLiteral("Auto-advance recorded 1 of %1 points").arg(points.size())), qPrintable(note));
        const auto outputs = std::get<wl::PassOutputs>(wl::replayPass(record));
        for (const char* command : {"report", "replay"}) {
            QStringList arguments{command, pass};
            // replay also needs an output folder, and both commands must end standard error with
            // the same note.
            if (QLatin1String(command) == QLatin1String("replay")) arguments << "--out" << dir_.filePath("auto");
            const Run r = run(arguments);
            QCOMPARE(r.exitCode, 0);
            QVERIFY2(r.err.endsWith(note), qPrintable(r.err));
        }
        // The report itself keeps its layout.
        QCOMPARE(readAll(dir_.filePath("auto/report.txt")), QByteArray::fromStdString(outputs.report));
    }

    void aPassFileWithoutResultsGivesOneLineAndExitCode1_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // Three commands times four bad files make twelve rows.
        for (const char* command : {"report", "replay", "evidence"}) {
            QTest::addRow("%s, damaged", command) << command << "damaged" << "it is not a complete pass file (";
            QTest::addRow("%s, missing", command) << command << "missing" << "the file does not exist.";
            QTest::addRow("%s, aborted", command) << command << "aborted" << "has no results: its measurement was aborted.";
            QTest::addRow("%s, newer", command) << command << "newer" << "it is a pass file of version 2";
        }
    }
    void aPassFileWithoutResultsGivesOneLineAndExitCode1() {
        QFETCH(QString, command);
        QFETCH(QString, file);
        QFETCH(QString, message);
        // For "missing" nothing is written, so the path never exists.
        QString pass = dir_.filePath(file + ".wlpass");
        wl::PassRecord record = wl::test::measuredPass();
        if (file == "aborted") {
            record.measurements[0].status = wl::MeasurementRun::Status::Aborted;
            writePass(file + ".wlpass", record);
        } else if (file != "missing") {
            QByteArray text = wl::passFileText(record);
            // "damaged" keeps only the first 100 bytes of the file text, and "newer" raises the
            // version field from 1 to 2.
            if (file == "damaged") text = text.left(100);
            if (file == "newer") text.replace("\"version\": 1", "\"version\": 2");
            QFile f(pass);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(text) == text.size());
        }
        QStringList arguments{command, pass};
        // replay and evidence get an output folder that must never be created for a pass without
        // results.
        if (command != "report") arguments << "--out" << dir_.filePath("never");
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
        QVERIFY2(r.err.startsWith("wakeline: ") && r.err.contains(message), qPrintable(r.err));
        // Exactly one newline: the whole error fits on a single line.
        QCOMPARE(r.err.count('\n'), 1);
        QVERIFY(!QFile::exists(dir_.filePath("never")));
    }
    // The report needs the video only for a note: it is printed at once, and
    // the video is checked after it, with its progress on standard error.
    void theReportOfAPassNamingAnEightGibVideoIsPrintedFirst() {
        const QString video = sparseVideo("big.avi", kEightGiB);
        const wl::PassRecord record = wl::test::measuredPass(video, kOtherSha, kEightGiB);
        const QString pass = writePass("big.wlpass", record);
        const QByteArray report = QByteArray::fromStdString(std::get<wl::PassOutputs>(wl::replayPass(record)).report);
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(QStringLiteral(WAKELINE_BINARY), {"report", pass});
        QByteArray out, err;
        // Collects both streams until the whole report has arrived or the program has ended,
        // waiting at most 120 s.
        const bool printed = QTest::qWaitFor([&] {
            out += p.readAllStandardOutput();
            err += p.readAllStandardError();
            return out.size() >= report.size() || p.state() == QProcess::NotRunning;
        }, 120000);
        const qint64 elapsed = clock.elapsed();
        err += p.readAllStandardError();
        // The program must still be running without having reported a mismatch ("differs"), which
        // shows the report came out before the video check ended.
        const bool stillChecking = p.state() == QProcess::Running && !err.contains("differs");
        qInfo("the report of a pass naming an 8 GiB video was printed after %lld ms", elapsed);
        // Its progress, once the check takes more than a second.
        const bool progress = stillChecking && QTest::qWaitFor([&] {
            err += p.readAllStandardError();
            return err.contains("checking the video") || p.state() == QProcess::NotRunning;
        }, 20000) && err.contains("checking the video");
        // The check of 8 GiB is not awaited; the child is killed before the asserts, so a failing
        // assert leaves no process behind.
        p.kill();
        p.waitForFinished();
        QVERIFY(printed);
        QCOMPARE(out, report);
        QVERIFY2(stillChecking, err.constData());
        // The report must appear within 20 s even though the video is 8 GiB.
        QVERIFY2(elapsed < 20000, qPrintable(QString::number(elapsed)));
        QVERIFY2(progress, err.constData());
    }

    // verify and evidence compare sizes before they read a byte.
    void aVideoOfAnotherSizeIsRefusedWithoutReadingIt() {
        // One byte larger than the recorded size: 8589934593 against 8589934592.
        const QString video = sparseVideo("other.avi", kEightGiB + 1);
        const QString pass = writePass("other.wlpass", wl::test::measuredPass(video, kOtherSha, kEightGiB));
        const Run verified = run({"verify", pass});
        QCOMPARE(verified.exitCode, 1);
        // verify reports its checks on standard output with exit code 1, while evidence reports on
        // standard error and creates no output folder.
        QVERIFY2(verified.out.startsWith(QStringLiteral("Video: %1 is 8589934593 bytes, the pass file states "
                                                        "8589934592; it is not the video measured").arg(video)),
                 qPrintable(verified.out));
        const Run evidence = run({"evidence", pass, "--out", dir_.filePath("other")});
        QCOMPARE(evidence.exitCode, 1);
        QVERIFY2(evidence.err.contains(QStringLiteral("is 8589934593 bytes, the pass file states 8589934592")),
                 qPrintable(evidence.err));
        QVERIFY(!QFile::exists(dir_.filePath("other")));
    }

    // One line per check, whatever the names hold.
    void aLineBreakInTheVideosNameKeepsOneLinePerCheck() {
        // The name holds a line break, a fake "Points:" check and a carriage return.
        wl::PassRecord record = wl::test::measuredPass(dir_.filePath("line\nPoints: all fine\r.avi"));
        const QString pass = writePass("line.wlpass", record);
        const Run verified = run({"verify", pass});
        QCOMPARE(verified.exitCode, 1);
        const QStringList lines = verified.out.split('\n', Qt::SkipEmptyParts);
        // Eight checks in a fixed order, one line each.
        const QStringList starts{"Video: ",         "Calibration: ", "Points: ",   "Results: ",
                                 "Signature: ",     "Not verified: ", "Not known: ", "Pass file: "};
        QCOMPARE(lines.size(), starts.size());
        for (int i = 0; i < lines.size(); ++i)
            QVERIFY2(lines[i].startsWith(starts[i]) && !lines[i].contains('\r'), qPrintable(verified.out));
        // The Video line shows the line break and the carriage return as the escapes \n and \r,
        // not as real breaks.
        QVERIFY2(lines[0].contains(QStringLiteral("line\\nPoints: all fine\\r.avi")), qPrintable(lines[0]));
    }
};

// QTEST_MAIN creates the application and runs each private slot in order, and the moc include is
// needed because the Q_OBJECT class lives in this .cpp.
QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
