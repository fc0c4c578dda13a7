/*
 * Tests the results screen of the pass-measurement program through a test session. Helpers fill
 * the start screen and frame boxes, then put a finished record check or full path measurement into
 * the pass state. Each test opens the screen and compares its report box, day log, saved files,
 * legend and canvas drawing operations with expected data files or traced numbers. Dialog answers
 * are queued on t.dialogs before the click that asks for them, and the recorded calls and messages
 * are checked afterwards. The path is drawn by a single-shot timer, so graph checks wait with
 * QTRY_VERIFY. File failures are staged with a folder in a file's place, a path under a plain
 * file, or a LockedFolder.
 */
#include "start/form1.h"
#include "core/deviation_graph.h"
#include "core/measurement_record.h"
#include "frames/fselect.h"
#include "platform/canvas.h"
#include "results/results.h"
#include "test_session.h"
#include "accessible_text.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <optional>
#include <vector>

using namespace wl;
using wl::test::child;

namespace {

// Reads an expected file from the test data folder, whose path comes from the WAKELINE_TEST_DATA
// string literal. A missing file ends the whole run with qFatal rather than letting a test compare
// against empty bytes.
QByteArray dataFile(const QString& name) {
    QFile f(QStringLiteral(WAKELINE_TEST_DATA "/") + name);
    if (!f.open(QIODevice::ReadOnly)) qFatal("missing expected file %s", qPrintable(name));
    return f.readAll();
}

// Returns an empty array when the file cannot be opened, so a missing output makes the byte
// comparison fail instead of aborting.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes a shorter write replace the old contents whole. A failed open or short write is
// fatal, because every later check would rest on a file that is not there.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// A CR LF text as the report box shows it: plain line breaks, no empty last line.
QString asShown(const QByteArray& crlf) {
    // For example, "a\r\nb\r\n" becomes "a\nb": CR LF pairs turn into plain breaks and the one
    // trailing break is chopped.
    QString s = QString::fromUtf8(crlf);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (s.endsWith('\n')) s.chop(1);
    return s;
}

// The do/while(false) wrapper makes the macro one statement, so it is safe after an if. sameBytes
// fills the difference text that QVERIFY2 prints on failure, and QVERIFY2 returns from the test
// function when it fails.
#define COMPARE_BYTES(actual, expected)                                                         \
    do {                                                                                        \
        QString difference;                                                                     \
        QVERIFY2(wl::test::sameBytes((actual), (expected), &difference), qPrintable(difference)); \
    } while (false)

// One recorded sample: deviation, and the boat position in metres along the course.
struct Sample {
    double deviation, position;
};

// The record check of the expected report report_record_check.txt (index 0 = buoy 1).
const std::vector<std::vector<Sample>> kRecordCheck{
    {{0.05, 27.9}, {0.06, 28.23}, {0.06, 28.56}},
    {{0.05, 68.9}, {-0.04, 69.23}},
    {{0.22, 109.9}, {0.23, 110.25}, {0.21, 110.56}},
    {{-0.10, 150.9}, {-0.12, 151.23}},
    {{0.1, 191.9}},
    {{0.0, 232.9}, {0.01, 233.23}},
};
// The total of the per-buoy sample counts above (3+2+3+2+1+2). Each sample draws a line and a
// point, so the record check graph has twice this many operations.
constexpr int kRecordCheckSamples = 13;

// The full path of report_full_path.txt: frames 100, 103, ..., 358.
const std::vector<double> kFullPath{
    0.02,  0.05,  0.07,  0.14,  0.17,  0.12,  -0.12, 0.15,  0.11,  0.04,  0.00,  -0.02, -0.09, -0.14, -0.14,
    -0.14, -0.16, -0.15, -0.09, -0.05, 0.20,  0.03,  0.10,  0.12,  0.13,  0.16,  0.18,  0.13,  0.09,  0.08,
    0.03,  -0.04, -0.09, -0.10, -0.14, -0.18, -0.16, -0.12, -0.12, -0.09, -0.02, 0.04,  0.06,  0.10,  0.16,
    0.17,  0.14,  0.14,  0.14,  0.08,  -0.20, -0.01, -0.05, -0.12, -0.15, -0.14, -0.15, -0.17, -0.13, -0.07,
    -0.04, -0.01, 0.06,  0.12,  0.13,  0.14,  0.17,  0.16,  0.11,  0.08,  0.06,  0.00,  -0.07, -0.10, -0.11,
    -0.16, -0.18, -0.14, -0.11, -0.11, -0.06, 0.01,  0.05,  0.07,  0.12,  0.17,  0.16,
};

// Chooses which finished measurement preparePass builds: the per-buoy record check or the
// every-third-frame full path.
enum class Kind { RecordCheck, FullPath };

// The start screen and the frame boxes as they stood for the expected reports.
void enterPassDetails(Session& s, Kind kind, bool away) {
    // Only the boxes and options the reports depend on are set. The frame range differs by kind:
    // 1000–1799 for the record check, 100–358 for the full path.
    Form1& f = s.form1();
    child<QLineEdit>(f, "txtSkierName")->setText("Jane Doe");
    child<QLineEdit>(f, "txtTournament")->setText("Spring Classic");
    child<QLineEdit>(f, "txtLocation")->setText("Lake Eloise");
    child<QLineEdit>(f, "txtDate")->setText("06/14/2026");
    child<QLineEdit>(f, "txtDriver")->setText("J. Smith");
    child<QLineEdit>(f, "txtBoat")->setText("Not reported");
    child<QLineEdit>(f, "txtCapturedFiles")->setText("/home/official/passes/doe_pass3.avi");
    child<QRadioButton>(f, QStringLiteral("Option%1").arg((kind == Kind::RecordCheck ? 8 : 0) + 1))->setChecked(true);  // " 9.75m" / "18.25m"
    (away ? child<QRadioButton>(f, "optAway") : child<QRadioButton>(f, "optTowards"))->setChecked(true);
    (kind == Kind::FullPath ? child<QRadioButton>(f, "optAllFrames") : child<QRadioButton>(f, "optRecordPath"))->setChecked(true);
    fSelect& frames = s.frameSelection();
    child<QLineEdit>(frames, "txtStartFrame")->setText(kind == Kind::RecordCheck ? "1000" : "100");
    child<QLineEdit>(frames, "txtLastFrame")->setText(kind == Kind::RecordCheck ? "1799" : "358");
}

// Fills the 1-based per-buoy maps in the same order as kRecordCheck, so buoy 1 sample 1 is 0.05 at
// 27.9 m. The sample count is stored as a double, as the map holds it.
void completeRecordCheck(PassState& s) {
    for (std::size_t b = 0; b < kRecordCheck.size(); ++b) {
        const auto buoy = static_cast<long long>(b + 1);
        s.BuoySampleCount[buoy] = static_cast<double>(kRecordCheck[b].size());
        for (std::size_t k = 0; k < kRecordCheck[b].size(); ++k) {
            s.BuoyDeviation[buoy][static_cast<long long>(k + 1)] = kRecordCheck[b][k].deviation;
            s.BuoyPosition[buoy][static_cast<long long>(k + 1)] = kRecordCheck[b][k].position;
        }
    }
    // Set last. Without this flag the screen treats the pass as unmeasured, even when samples are
    // present, as the first test shows.
    s.MeasurementDone = 1;
}

// Frames 100..358 every third one, recorded and summarised as the measurement loop does.
void completeFullPath(PassState& s) {
    // Every third frame from 100 to 358 gives (358 − 100) / 3 + 1 = 87 points, one per kFullPath
    // value. Any other plan is fatal, since the deviations would be recorded against the wrong
    // frames.
    MeasurementRequest request;
    request.method = MeasurementMethod::EveryFrame;
    request.startFrameText = "100";
    request.endFrameText = "358";
    request.frameInterval = 3;
    const MeasurementPlan plan = planMeasurement(s, request);
    if (!plan.canMeasure() || plan.points.size() != kFullPath.size()) qFatal("unexpected plan");
    // The order follows the measurement loop: start, record each planned point with its deviation,
    // then summarise before marking the pass done.
    startMeasurement(s, plan);
    for (std::size_t j = 0; j < plan.points.size(); ++j) recordPoint(s, plan, plan.points[j], kFullPath[j], 0);
    summariseFrames(s, plan);
    s.MeasurementDone = 1;
}

// A pass ready to report: details entered (which loads the start screen), then the measurement.
void preparePass(Session& s, Kind kind, bool away) {
    // Details come first because entering them loads the start screen, and the measurement then
    // writes into the same session state.
    enterPassDetails(s, kind, away);
    if (kind == Kind::RecordCheck) completeRecordCheck(s.state);
    else completeFullPath(s.state);
}

// The legend entries in list order, the first being the measured path and each later one a
// displayed file.
QStringList legend(Results& r) {
    QStringList entries;
    auto* list = child<QListWidget>(r, "List1");
    for (int i = 0; i < list->count(); ++i) entries << list->item(i)->text();
    return entries;
}

QStringList buoyLabels(Results& r) {
    QStringList texts;
    // Read from Label8 down to Label3, so the list runs top to bottom. The tests expect 1..6 for a
    // boat coming toward the camera and 6..1 going away.
    for (const char* name : {"Label8", "Label7", "Label6", "Label5", "Label4", "Label3"})
        texts << child<QLabel>(r, name)->text();
    return texts;
}

// Builds the line operation the canvas is expected to hold; the tests compare whole operations, so
// the kind, both ends and the colour must all match.
CanvasOp line(PlotPoint from, PlotPoint to, QColor c) {
    return {CanvasOp::Kind::Line, {from.x, from.y}, {to.x, to.y}, 0.0, c, 1};
}
CanvasOp point(double x, double y, QColor c) { return {CanvasOp::Kind::Point, {x, y}, {}, 0.0, c, 1}; }

// The files the results screen left in a folder; the operator log that the
// frame selection window writes when it first opens is not one of them.
QStringList filesIn(const QString& folder) {
    // Folders and hidden entries are counted too, so a leftover temporary file or directory would
    // show. Sorting case-sensitively keeps the comparisons stable.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    names.removeAll(QStringLiteral("RecordLog.txt"));
    names.sort(Qt::CaseSensitive);
    return names;
}

// Pairs of description and pattern separated by '|'; both the save and open dialogs are expected
// to get this exact string.
const QString kFilter = QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|");

// A folder in which no file can be created or replaced, for any user: read-only
// for an ordinary user, immutable for root. Undone on destruction.
class LockedFolder {
public:
    // An ordinary user loses write permission on the folder, leaving owner read and execute. Root
    // ignores permission bits, so root sets the immutable flag through the
    // FS_IOC_GETFLAGS/SETFLAGS ioctls instead. If either way fails, locked_ stays false and the
    // caller skips the test.
    explicit LockedFolder(const QString& path) : path_(path) {
        if (::geteuid() != 0) {
            locked_ = QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
            return;
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags |= FS_IMMUTABLE_FL;
            locked_ = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
    }
    // Only a folder this object locked is undone. The ordinary-user branch gives the owner read,
    // write and execute rather than any earlier mode; the root branch clears only the immutable
    // flag.
    ~LockedFolder() {
        if (!locked_) return;
        if (::geteuid() != 0) {
            QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            return;
        }
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        int flags = 0;
        if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_IMMUTABLE_FL;
            ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
        }
        if (fd >= 0) ::close(fd);
    }
    bool locked() const { return locked_; }

private:
    QString path_;
    // False until one of the two lock methods succeeds; it decides both locked() and whether the
    // destructor does anything.
    bool locked_ = false;
};

}  // namespace

class ResultsTest : public QObject {
    Q_OBJECT

private slots:
    // Samples left without MeasurementDone must not produce a report. The screen only tells the
    // operator, with an untitled Ok message, and writes no log, draws nothing, starts no timer and
    // keeps saving disabled.
    void withoutACompletedMeasurementTheScreenStaysEmpty() {
        test::TestSession t;
        enterPassDetails(*t, Kind::RecordCheck, false);
        t->state.BuoySampleCount[1] = 3;  // an aborted measurement leaves samples behind
        Results& r = t->openResults();
        QCOMPARE(t.dialogs.messageTexts(), QStringList{"No Results loaded yet"});
        const MessageRequest* m = t.dialogs.lastMessageRequest();
        QVERIFY(m->title.isEmpty());
        QCOMPARE(m->buttons, MessageButtons::Ok);
        QVERIFY(child<QPlainTextEdit>(r, "txtResults")->toPlainText().isEmpty());
        QVERIFY(legend(r).isEmpty());
        QVERIFY(!child<QTimer>(r, "Timer1")->isActive());
        QVERIFY(!child<QPushButton>(r, "btnSaveResults")->isEnabled());
        QCOMPARE(filesIn(t.folder()), QStringList{});
        QVERIFY(child<PictureCanvas>(r, "picGraph")->ops().empty());
        QCOMPARE(r.windowTitle(), QStringLiteral("Slalom Pass Deviation"));
        QCOMPARE(child<QLabel>(r, "Label1")->text(), QStringLiteral("Pass Results"));
    }

    // Each opening writes the report plus one CR LF to the day's log, so two openings give the
    // entry twice. A new clock day switches ResultLogName and leaves the earlier log untouched. A
    // record check writes no statistics file.
    void eachOpeningShowsTheReportAndAppendsItToTheDayLog() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        const QByteArray report = dataFile("report_record_check.txt");

        Results& first = t->openResults();
        auto* box = child<QPlainTextEdit>(first, "txtResults");
        QCOMPARE(box->toPlainText(), asShown(report));
        QVERIFY(box->isReadOnly());
        // Columns line up: every character is as wide as any other (measured,
        // since Qt calls some monospaced fonts, Noto Sans Mono among them, not fixed pitch).
        const QFontMetricsF metrics(box->font());
        // Equal widths for narrow and wide glyphs, and for dots and digits, are what keep the
        // report's columns aligned.
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
        QCOMPARE(metrics.horizontalAdvance(QStringLiteral("....")), metrics.horizontalAdvance(QStringLiteral("0000")));
        QCOMPARE(legend(first), QStringList{"Black - Measured Data"});
        QCOMPARE(t->state.ResultLogName, std::string("ResultLog1207.txt"));
        const QByteArray entry = report + "\r\n";
        COMPARE_BYTES(t.readFile("ResultLog1207.txt"), entry);
        QVERIFY(child<QTimer>(first, "Timer1")->isActive());

        Results& second = t->openResults();
        QCOMPARE(child<QPlainTextEdit>(second, "txtResults")->toPlainText(), asShown(report));
        COMPARE_BYTES(t.readFile("ResultLog1207.txt"), entry + entry);

        // Another day starts another log.
        t.clock.set({2026, 12, 8, 8, 0, 0});
        t->openResults();
        QCOMPARE(t->state.ResultLogName, std::string("ResultLog1208.txt"));
        COMPARE_BYTES(t.readFile("ResultLog1207.txt"), entry + entry);
        QVERIFY(t.readFile("ResultLog1208.txt").contains("Date of Measurement: 12-08-2026\r\n"));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{});
        QVERIFY(!QFile::exists(t.path("originalmeasurements.txt")));
    }

    // Only the full path report also writes originalmeasurements.txt. Its log entry is again the
    // report plus CR LF.
    void aFullPathReportAlsoWritesTheStatisticsFile() {
        test::TestSession t;
        preparePass(*t, Kind::FullPath, true);
        Results& r = t->openResults();
        QCOMPARE(child<QPlainTextEdit>(r, "txtResults")->toPlainText(), asShown(dataFile("report_full_path.txt")));
        COMPARE_BYTES(t.readFile("originalmeasurements.txt"), dataFile("originalmeasurements_full_path.txt"));
        COMPARE_BYTES(t.readFile("ResultLog1207.txt"), dataFile("report_full_path.txt") + "\r\n");
        QCOMPARE(t.dialogs.messageTexts(), QStringList{});
    }

    void aLogThatCannotBeWrittenIsToldOnceAndTheReportStands() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        // A directory with the log's name makes opening the log for writing fail.
        QVERIFY(QDir(t.folder()).mkdir("ResultLog1207.txt"));  // a folder where the log should be
        Results& r = t->openResults();
        // Exactly one message, naming the log's path. The check is repeated after the timer has
        // drawn, to show that drawing adds no second message.
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        QVERIFY(t.dialogs.lastMessage().contains(t.path("ResultLog1207.txt")));
        QVERIFY(t.dialogs.lastMessage().contains("result log"));
        QCOMPARE(child<QPlainTextEdit>(r, "txtResults")->toPlainText(), asShown(dataFile("report_record_check.txt")));
        QTRY_VERIFY(!child<PictureCanvas>(r, "picGraph")->ops().empty());
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
    }

    // A cancelled save dialog writes nothing; the folder still holds only the day log. A chosen
    // file gets the report followed by a blank line, "End of Pass Analysis" and a blank line, all
    // CR LF.
    void savingWritesTheReportAndItsClosingLines() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        Results& r = t->openResults();
        auto* save = child<QPushButton>(r, "btnSaveResults");

        t.dialogs.answerSave(std::nullopt);
        save->click();
        QCOMPARE(t.dialogs.calls().back().kind, ScriptedDialogs::Kind::Save);
        QCOMPARE(t.dialogs.calls().back().file.filter, kFilter);
        // The dialog is expected to start on filter index 2 of kFilter.
        QCOMPARE(t.dialogs.calls().back().file.filterIndex, 2);
        QCOMPARE(filesIn(t.folder()), QStringList{"ResultLog1207.txt"});
        QCOMPARE(t.dialogs.messageTexts(), QStringList{});

        const QString saved = t.path("doe_pass3.txt");
        writeBytes(saved, QByteArray(5000, 'x'));  // an older, longer file is replaced whole
        t.dialogs.answerSave(saved);
        save->click();
        COMPARE_BYTES(readBytes(saved), dataFile("report_record_check.txt") + "\r\n\r\nEnd of Pass Analysis\r\n\r\n");
        QCOMPARE(filesIn(t.folder()), (QStringList{"ResultLog1207.txt", "doe_pass3.txt"}));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{});
    }

    // A failed save must say so and keep whatever file was there. The first case fails because a
    // plain file stands where the folder should be. The second replaces an existing file in a
    // folder that refuses new or replaced entries.
    void aSaveThatCannotBeWrittenKeepsTheOldFileAndSaysSo() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        Results& r = t->openResults();

        // Under a plain file, where no folder can be.
        writeBytes(t.path("plain"), "keep\r\n");
        t.dialogs.answerSave(t.path("plain/result.txt"));
        child<QPushButton>(r, "btnSaveResults")->click();
        QVERIFY(t.dialogs.lastMessage().contains(t.path("plain/result.txt")));
        QVERIFY(t.dialogs.lastMessage().contains("not saved"));
        QCOMPARE(readBytes(t.path("plain")), QByteArray("keep\r\n"));

        // Over a good file in a folder that takes no changes.
        QVERIFY(QDir(t.folder()).mkdir("locked"));
        const QString good = t.path("locked/result.txt");
        writeBytes(good, "a good saved report\r\n");
        {
            LockedFolder lock(t.path("locked"));
            // Skipping inside the block still runs the LockedFolder destructor, so the folder is
            // unlocked again.
            if (!lock.locked()) QSKIP("this file system cannot lock a folder");
            t.dialogs.clearCalls();
            t.dialogs.answerSave(good);
            child<QPushButton>(r, "btnSaveResults")->click();
            QCOMPARE(t.dialogs.messageTexts().size(), 1);
            QVERIFY(t.dialogs.lastMessage().startsWith("Could not"));
            QVERIFY(t.dialogs.lastMessage().contains(good));
        }
        QCOMPARE(readBytes(good), QByteArray("a good saved report\r\n"));
        // After unlocking, the folder holds only the original file, so the failed save left no
        // temporary or partial file behind.
        QCOMPARE(filesIn(t.path("locked")), QStringList{"result.txt"});
    }

    // The expected numbers fit x = 7800 − 3000 × deviation and, toward the camera, y = 300 + 22.5
    // × metres. For example 0.05 at 27.9 m gives 7650 and 927.75. Going away, y = 300 + 22.5 ×
    // (259 − metres), so 0 m gives 6127.5. The path starts from the axis at y 300 toward or 6135
    // away.
    void theMeasuredPathIsDrawnOnceByTheTimer_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("away");
        QTest::addColumn<double>("firstX");
        QTest::addColumn<double>("firstY");
        QTest::addColumn<double>("startY");
        QTest::addColumn<QStringList>("labels");
        const QStringList down{"1", "2", "3", "4", "5", "6"}, up{"6", "5", "4", "3", "2", "1"};
        // Record check: first sample 0.05 at 27.9 m; full path: frame 100, 0.02, at 0 m (259 m going away).
        QTest::newRow("record check, toward") << int(Kind::RecordCheck) << false << 7650.0 << 927.75 << 300.0 << down;
        QTest::newRow("record check, away") << int(Kind::RecordCheck) << true << 7650.0 << 927.75 << 6135.0 << up;
        QTest::newRow("full path, toward") << int(Kind::FullPath) << false << 7740.0 << 300.0 << 300.0 << down;
        QTest::newRow("full path, away") << int(Kind::FullPath) << true << 7740.0 << 6127.5 << 6135.0 << up;
    }

    // The canvas is empty right after opening. The one-shot 500 ms timer draws the path; waiting
    // another 700 ms must add no operations.
    void theMeasuredPathIsDrawnOnceByTheTimer() {
        QFETCH(int, kind);
        QFETCH(bool, away);
        QFETCH(double, firstX);
        QFETCH(double, firstY);
        QFETCH(double, startY);
        QFETCH(QStringList, labels);
        test::TestSession t;
        preparePass(*t, Kind(kind), away);
        Results& r = t->openResults();
        auto* timer = child<QTimer>(r, "Timer1");
        QVERIFY(timer->isSingleShot());
        QCOMPARE(timer->interval(), 500);
        QVERIFY(child<PictureCanvas>(r, "picGraph")->ops().empty());

        QTRY_VERIFY(!child<PictureCanvas>(r, "picGraph")->ops().empty());
        QVERIFY(!timer->isActive());
        const std::vector<CanvasOp> ops = child<PictureCanvas>(r, "picGraph")->ops();
        QCOMPARE(buoyLabels(r), labels);
        const PlotPoint first{firstX, firstY};
        // The first operation joins the first sample to the axis end at startY. After that each
        // sample draws a line back to the previous sample and then its own mark.
        QCOMPARE(ops[0], line(first, {7800, startY}, Qt::black));
        if (Kind(kind) == Kind::RecordCheck) {
            QCOMPARE(ops.size(), std::size_t{2 * kRecordCheckSamples});
            QCOMPARE(ops[1], point(firstX, firstY, Qt::white));
            // The second line runs from the second sample (0.06 at 28.23 m) back to the first.
            QCOMPARE(ops[2], line(plotPoint(0.06, 28.23), first, Qt::black));
        } else {
            // Each full path frame draws its line and five red points: the centre and 30 units
            // left, right, up and down. That is 6 × 87 operations, and operation 6 is the next
            // frame's black line.
            QCOMPARE(ops.size(), 6 * kFullPath.size());
            const QColor red(255, 0, 0);
            const std::vector<CanvasOp> marks{point(firstX, firstY, red), point(firstX - 30, firstY, red),
                                              point(firstX + 30, firstY, red), point(firstX, firstY - 30, red),
                                              point(firstX, firstY + 30, red)};
            QVERIFY(std::equal(marks.begin(), marks.end(), ops.begin() + 1));
            QCOMPARE(ops[6].color, QColor(Qt::black));
        }
        QTest::qWait(700);
        QCOMPARE(child<PictureCanvas>(r, "picGraph")->ops().size(), ops.size());  // drawn once
    }

    // The fixed graph is drawn even with no measurement. Pixel positions are the coordinates
    // divided by 15, so the axis at 7800 is pixel 520 and the frame sides at 7200 and 8400 are
    // pixels 480 and 560.
    void theFixedGraphLiesAtItsPlaces() {
        test::TestSession t;
        Results& r = t->openResults();
        const QImage graph = child<PictureCanvas>(r, "picGraph")->render();
        const auto at = [&](double xTwips, double yTwips) {
            return graph.pixelColor(int(xTwips / 15), int(yTwips / 15));
        };
        const QColor black(Qt::black);
        QCOMPARE(at(7800, 3000), black);  // axis
        QCOMPARE(at(7200, 3000), black);  // frame, -0.20 side drawn at the left... and right
        QCOMPARE(at(8400, 3000), black);
        QCOMPARE(at(7800, 6135), black);  // bottom of the frame
        QCOMPARE(at(6615, 900), black);   // a left buoy tick reaches out to 6600
        QCOMPARE(at(8985, 5520), black);  // a right buoy tick reaches out to 9000
        QVERIFY(at(6585, 900) != black);
        QVERIFY(at(7000, 3000) != black);
        // Column 500 is x 7500, where the scale puts deviation 0.10. Having both many black and
        // many non-black pixels down that column shows the line is dotted rather than solid or
        // absent.
        int dots = 0, gaps = 0;  // the +-0.10 lines are dotted
        for (int y = 20; y < 400; ++y) (graph.pixelColor(500, y) == black ? dots : gaps) += 1;
        QVERIFY(dots > 50 && gaps > 50);
        QCOMPARE(child<QLabel>(r, "Label8")->pos(), QPoint(416, 48));
        QCOMPARE(child<QLabel>(r, "Label3")->pos(), QPoint(608, 360));
        QCOMPARE(child<QLabel>(r, "Label2")->text(), QStringLiteral("20   10    0   10   20"));
        // The scale label must sit below the frame's bottom edge, 6135 / 15 = 409 pixels.
        QVERIFY(child<QLabel>(r, "Label2")->y() > 6135 / 15);
    }

    // The record check row traces the same scale: 0.10 at 27 m gives (7500, 907.5) and −0.20 at
    // 232 m gives (8400, 5520). The "Buoy 1 Deviation: .1" summary line is not a sample, so only
    // two points are drawn. The full path row draws all 87 frames.
    void aSavedReportIsDrawnOverTheGraphInTheChosenColour_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<double>("startY");
        QTest::addColumn<QPointF>("firstPoint");
        QTest::addColumn<QPointF>("secondPoint");
        QTest::addColumn<int>("points");
        QTest::newRow("record check coming toward")
            << QByteArray("Slalom Pass Results\r\nBoat is coming toward the camera\r\n\r\n"
                          "Buoy  1 Deviation:  .1\r\n\r\n"
                          "Buoy  1 Sample  1 Deviation 0.10 Boat pos:  27\r\n"
                          "Buoy  6 Sample  1 Deviation -0.20 Boat pos:  232\r\n"
                          "\r\n\r\nEnd of Pass Analysis\r\n\r\n")
            << QStringList{"1", "2", "3", "4", "5", "6"} << 300.0 << QPointF(7500, 907.5) << QPointF(8400, 5520) << 2;
        QTest::newRow("full path going away")
            << dataFile("report_full_path.txt") + "\r\n\r\nEnd of Pass Analysis\r\n\r\n"
            << QStringList{"6", "5", "4", "3", "2", "1"} << 6135.0 << QPointF(7740, 6127.5)
            << QPointF(7650, 22.5 * 256 + 300) << 87;  // frame 103 at 3 m from the start
    }

    void aSavedReportIsDrawnOverTheGraphInTheChosenColour() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, labels);
        QFETCH(double, startY);
        QFETCH(QPointF, firstPoint);
        QFETCH(QPointF, secondPoint);
        QFETCH(int, points);
        test::TestSession t;
        Results& r = t->openResults();  // no measurement: the overlay works on the empty graph
        const QString path = t.path("earlier pass.txt");
        writeBytes(path, file);
        t.dialogs.clearCalls();

        // The answers are used in order: the file, then "0" and "9", which are off the list and
        // ask again, then " 4", which is taken despite its leading space and means red.
        t.dialogs.answerOpen(path).answerInput("0").answerInput("9").answerInput(" 4");
        child<QPushButton>(r, "btnDisplay")->click();
        QVERIFY(t.dialogs.errors().isEmpty());
        QCOMPARE(t.dialogs.pendingAnswers(), 0);
        const auto& calls = t.dialogs.calls();
        QCOMPARE(calls[0].kind, ScriptedDialogs::Kind::Open);
        QCOMPARE(calls[0].file.filter, kFilter);
        QCOMPARE(calls[0].file.filterIndex, 2);
        const QString prompt = "Please input a color for the graph to display in:\n1 = Blue\n2 = Green\n3 = Cyan\n"
                               "4 = Red\n5 = Magenta\n6 = Yellow\n7 = White";
        // One open call plus three colour prompts, each with the same seven-colour text.
        QCOMPARE(calls.size(), std::size_t{4});  // asked again after 0 and after 9
        for (std::size_t i = 1; i < 4; ++i) {
            QCOMPARE(calls[i].kind, ScriptedDialogs::Kind::Input);
            QCOMPARE(calls[i].input.prompt, prompt);
        }

        QCOMPARE(legend(r), QStringList{"Red - " + path});
        QCOMPARE(buoyLabels(r), labels);
        const QColor red(255, 0, 0);
        const std::vector<CanvasOp>& ops = child<PictureCanvas>(r, "picGraph")->ops();
        QCOMPARE(ops.size(), std::size_t(2 * points));
        const PlotPoint p1{firstPoint.x(), firstPoint.y()}, p2{secondPoint.x(), secondPoint.y()};
        QCOMPARE(ops[0], line(p1, {7800, startY}, red));
        QCOMPARE(ops[1], point(p1.x, p1.y, red));
        QCOMPARE(ops[2].kind, CanvasOp::Kind::Line);
        QVERIFY(std::abs(ops[2].a.x() - p2.x) < 1e-9 && std::abs(ops[2].a.y() - p2.y) < 1e-9);
        QCOMPARE(ops[2].b, QPointF(p1.x, p1.y));
        QCOMPARE(ops[2].color, red);

        // The box holds the lines read, up to the last detail line.
        const QString shown = child<QPlainTextEdit>(r, "txtResults")->toPlainText();
        // The box shows the file's lines up to its last sample or frame line, without the closing
        // marker.
        QVERIFY(shown.startsWith("Slalom Pass Results\n"));
        QVERIFY(!shown.contains("End of Pass Analysis"));
        QVERIFY(shown.endsWith(file.contains("Frame  358") ? "Frame  358   Course Position: 258.0   Deviation:  .16"
                                                           : "Buoy  6 Sample  1 Deviation -0.20 Boat pos:  232"));
        QCOMPARE(t.dialogs.messageTexts(), QStringList{});
    }

    // Cancelling the file dialog does nothing. In the colour prompt "0", "2.5" and "abc" are asked
    // again, and Cancel leaves it with no overlay. The legend, the drawn operations and the box
    // all stay as they were.
    void theColourPromptAndTheFileDialogCanBeLeftWithCancel() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        Results& r = t->openResults();
        QTRY_VERIFY(!child<PictureCanvas>(r, "picGraph")->ops().empty());
        const std::size_t drawn = child<PictureCanvas>(r, "picGraph")->ops().size();
        const QString report = child<QPlainTextEdit>(r, "txtResults")->toPlainText();
        const QString path = t.path("earlier.txt");
        writeBytes(path, "Boat is coming toward the camera\r\nBuoy  1 Sample  1 Deviation 0.10 Boat pos:  27\r\n");
        auto* display = child<QPushButton>(r, "btnDisplay");

        t.dialogs.answerOpen(std::nullopt);
        display->click();
        // Only the listed whole numbers are taken; Cancel leaves the prompt.
        t.dialogs.answerOpen(path).answerInput("0").answerInput("2.5").answerInput("abc").answerInput(std::nullopt);
        display->click();

        QVERIFY(t.dialogs.errors().isEmpty());
        QCOMPARE(t.dialogs.pendingAnswers(), 0);
        QCOMPARE(t.dialogs.messageTexts(), QStringList{});
        QCOMPARE(legend(r), QStringList{"Black - Measured Data"});
        QCOMPARE(child<PictureCanvas>(r, "picGraph")->ops().size(), drawn);
        QCOMPARE(child<QPlainTextEdit>(r, "txtResults")->toPlainText(), report);
    }

    void theLegendNamesEveryPathDrawn() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        Results& r = t->openResults();
        const QString a = t.path("a.txt"), b = t.path("b.txt");
        writeBytes(a, dataFile("report_record_check.txt"));
        writeBytes(b, dataFile("report_full_path.txt"));
        const QStringList names{"Blue", "Green", "Cyan", "Red", "Magenta", "Yellow", "White"};
        const std::vector<QColor> colours{{0, 0, 255},   {0, 255, 0},   {0, 255, 255},  {255, 0, 0},
                                          {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};
        QStringList expected{"Black - Measured Data"};
        // Odd n opens the record check report and even n the full path report, choosing colour n
        // each time. The last drawn operation must carry that colour.
        for (int n = 1; n <= 7; ++n) {
            const QString file = n % 2 ? a : b;
            t.dialogs.answerOpen(file).answerInput(QString::number(n));
            child<QPushButton>(r, "btnDisplay")->click();
            expected << names[n - 1] + " - " + file;
            QCOMPARE(child<PictureCanvas>(r, "picGraph")->ops().back().color, colours[std::size_t(n - 1)]);
        }
        QCOMPARE(legend(r), expected);
        QCOMPARE(t.dialogs.messageTexts(), QStringList{});
        // The box shows the last file read; saving now writes that text.
        QCOMPARE(child<QPlainTextEdit>(r, "txtResults")->toPlainText(), asShown(dataFile("report_record_check.txt")));
        t.dialogs.answerSave(t.path("copy.txt"));
        child<QPushButton>(r, "btnSaveResults")->click();
        COMPARE_BYTES(t.readFile("copy.txt"),
                      dataFile("report_record_check.txt") + "\r\n\r\nEnd of Pass Analysis\r\n\r\n");
    }

    // A file with headers but no sample or frame lines draws nothing and is told of. Its "going
    // away" header still flips the buoy labels, and its legend entry stays. A file that cannot be
    // opened is told of before any colour is asked, and adds no legend entry.
    void aFileWithoutDetailLinesOrUnreadableIsToldAndDrawsNothing() {
        test::TestSession t;
        Results& r = t->openResults();
        const QString empty = t.path("notes.txt");
        writeBytes(empty, "Slalom Pass Results\r\nBoat is going away from camera\r\n");
        t.dialogs.answerOpen(empty).answerInput("2");
        child<QPushButton>(r, "btnDisplay")->click();
        QVERIFY(child<PictureCanvas>(r, "picGraph")->ops().empty());
        QCOMPARE(buoyLabels(r), (QStringList{"6", "5", "4", "3", "2", "1"}));
        QVERIFY(t.dialogs.lastMessage().contains("no sample or frame lines"));

        t.dialogs.answerOpen(t.path("missing.txt"));
        child<QPushButton>(r, "btnDisplay")->click();
        QVERIFY(t.dialogs.lastMessage().startsWith("Could not open"));
        QVERIFY(t.dialogs.errors().isEmpty());  // no colour was asked for a file that cannot be read
        QCOMPARE(legend(r), QStringList{"Green - " + empty});
    }

    // Return hides the screen, clears the session's pointer to it and shows frame selection. The
    // widget is deleted later, so flushing DeferredDelete events must null the QPointer. Closing
    // the window takes the same path and never ends the program.
    void returnDestroysTheScreenAndShowsFrameSelection() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        Results& r = t->openResults();
        r.show();
        QPointer<Results> screen(&r);
        child<QPushButton>(r, "Command1")->click();
        QVERIFY(!screen->isVisible());
        QVERIFY(t->results() == nullptr);
        QVERIFY(t->frameSelection().isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(screen.isNull());

        // Closing the window does the same, and never ends the program.
        t->frameSelection().hide();
        QPointer<Results> again(&t->openResults());
        again->show();
        again->close();
        QVERIFY(t->results() == nullptr);
        QVERIFY(t->frameSelection().isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(again.isNull());
        QCOMPARE(t.programEnded, 0);
    }

    // A cancelled dialog writes no picture. A chosen path gets a PNG, checked by its signature,
    // that equals graphImage(). A path under a plain file fails with a message.
    void saveGraphWritesAPicture() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        Results& r = t->openResults();
        r.show();
        QTRY_VERIFY(!child<PictureCanvas>(r, "picGraph")->ops().empty());
        const QString earlier = t.path("earlier.txt");
        writeBytes(earlier, "Boat is coming toward the camera\r\nBuoy  1 Sample  1 Deviation 0.10 Boat pos:  27\r\n"
                            "Buoy  6 Sample  1 Deviation -0.20 Boat pos:  232\r\n");
        t.dialogs.answerOpen(earlier).answerInput("4");
        child<QPushButton>(r, "btnDisplay")->click();

        t.dialogs.answerSave(std::nullopt);
        child<QPushButton>(r, "btnSaveGraph")->click();
        QVERIFY(!QFile::exists(t.path("graph.png")));

        const QString png = t.path("graph.png");
        t.dialogs.answerSave(png);
        child<QPushButton>(r, "btnSaveGraph")->click();
        QCOMPARE(t.dialogs.messageTexts(), QStringList{});
        QVERIFY(readBytes(png).startsWith("\x89PNG\r\n\x1a\n"));
        QImage image;
        QVERIFY(image.load(png, "PNG"));
        QCOMPARE(image, r.graphImage());
        // Under the title, the official and the side note (a line each), the graph, centred; below it the
        // legend, one line per path.
        const int lineHeight = std::max(QFontMetrics(r.font()).height(), 12) + 4;
        const int left = (image.width() - 240) / 2, top = 12 + 3 * lineHeight;
        // Axis pixel 520 − 400 = 120; the red overlay point at 8400, 5520 lands at 560 − 400 = 160
        // across and 368 down.
        QCOMPARE(image.pixelColor(left + 520 - 400, top + 200), QColor(Qt::black));  // the axis
        QCOMPARE(image.pixelColor(left + 8400 / 15 - 400, top + 5520 / 15), QColor(255, 0, 0));  // the overlay
        QVERIFY(image.height() > 440 + 2 * QFontMetrics(r.font()).height());
        // The title and the side note are written in their lines.
        const auto ink = [&image](int y0, int y1) {
            int dark = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 128;
            return dark;
        };
        QVERIFY(ink(12, 12 + lineHeight) > 40);
        QVERIFY(ink(12 + lineHeight, 12 + 2 * lineHeight) > 40);
        QVERIFY(ink(12 + 2 * lineHeight, top) > 40);
        QCOMPARE(filesIn(t.folder()), (QStringList{"ResultLog1207.txt", "earlier.txt", "graph.png"}));

        t.dialogs.answerSave(t.path("earlier.txt/graph.png"));
        child<QPushButton>(r, "btnSaveGraph")->click();
        QVERIFY(t.dialogs.lastMessage().contains("graph was not saved"));
    }

    // Beside the report: the graph's title and side, the folder of the
    // files, the names the save dialogs offer, the colour list and Escape.
    // The official who measured is named above the report and on the saved
    // graph; Tab goes through the buttons as they stand, left to right; a
    // desktop without a file manager is told of, with the folder's path.
    void theOfficialIsNamedTabGoesLeftToRightAndTheFolderIsGiven() {
        // The official from the start screen is named above the report. The accessible texts must
        // not be stale once the graph is drawn.
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        child<QLineEdit>(t->form1(), "txtOfficial")->setText(QStringLiteral("Ada Official"));
        Results& r = t->openResults();
        r.show();
        QCOMPARE(child<QLabel>(r, "lblOfficial")->text(), QStringLiteral("Measured by Ada Official"));
        QTRY_VERIFY(!child<PictureCanvas>(r, "picGraph")->ops().empty());
        QCOMPARE(test::staleAccessibleTexts(r), QStringList());
        QVERIFY(child<QLabel>(r, "lblOfficial")->isVisible());

        QStringList order;
        QWidget* w = child<QPushButton>(r, "btnSaveResults");
        // Walks the focus chain from the save button, skipping anything that is not a push button,
        // and collects eight buttons. Their left edges in window coordinates must then rise in
        // that same order.
        for (int i = 0; i < 8; ++i, w = w->nextInFocusChain()) {
            while (!qobject_cast<QPushButton*>(w)) w = w->nextInFocusChain();
            order << w->objectName();
        }
        QCOMPARE(order, (QStringList{"btnSaveResults", "btnDisplay", "btnSaveGraph", "btnOpenResultsFolder",
                                     "btnExportEvidence", "btnPrint", "btnExportCsv", "Command1"}));
        QList<int> lefts;
        for (const QString& name : order) lefts << child<QPushButton>(r, name)->mapTo(&r, QPoint(0, 0)).x();
        QVERIFY(std::is_sorted(lefts.begin(), lefts.end()));

        // With the desktop unable to open folders, the folder is still requested once, and the
        // message gives its path with native separators.
        t.dialogs.desktopOpens = false;
        child<QPushButton>(r, "btnOpenResultsFolder")->click();
        QCOMPARE(t.dialogs.openedFolders, QStringList{t.folder()});
        QCOMPARE(t.dialogs.lastMessage(), QStringLiteral("No file manager could show the folder on this computer. The "
                                                         "results are in:\n%1")
                                              .arg(QDir::toNativeSeparators(t.folder())));
    }

    // The graph title joins the skier, the date and the captured file's name without its folder.
    // The auto-advance label stays hidden when auto-advance did not record.
    void theGraphIsTitledAndTheFilesAreEasyToFind() {
        test::TestSession t;
        preparePass(*t, Kind::RecordCheck, false);
        Results& r = t->openResults();
        r.show();
        QCOMPARE(child<QLabel>(r, "lblGraphTitle")->text(), QStringLiteral("Jane Doe - 06/14/2026 - doe_pass3.avi"));
        QCOMPARE(child<QLabel>(r, "lblGraphSide")->text(),
                 QStringLiteral("At each buoy, the side its tick points to is toward the skier buoy."));
        QVERIFY(!child<QLabel>(r, "lblAutoAdvance")->isVisible());  // nobody let auto-advance record

        child<QPushButton>(r, "btnOpenResultsFolder")->click();
        QCOMPARE(t.dialogs.openedFolders, QStringList{t.folder()});

        t.dialogs.answerSave(t.path("anna_pass"));
        child<QPushButton>(r, "btnSaveResults")->click();
        // A name without an extension gets ".txt" and the bare name is not created. The suggested
        // names are built from the skier and date with '_' in place of spaces and slashes.
        QCOMPARE(t.dialogs.calls().back().file.initialName, QStringLiteral("Jane_Doe_06_14_2026.txt"));
        QVERIFY(QFile::exists(t.path("anna_pass.txt")) && !QFile::exists(t.path("anna_pass")));
        t.dialogs.answerSave(t.path("pass.graph"));  // an extension of its own stays
        child<QPushButton>(r, "btnSaveGraph")->click();
        QCOMPARE(t.dialogs.calls().back().file.initialName, QStringLiteral("Jane_Doe_06_14_2026_graph.png"));
        QVERIFY(QFile::exists(t.path("pass.graph")));

        const QString earlier = t.path("earlier.txt");
        writeBytes(earlier, "Boat is coming toward the camera\r\nBuoy  1 Sample  1 Deviation 0.10 Boat pos:  27\r\n");
        // A choice can also be answered with its full list text; the prompt offers seven choices
        // from blue to white.
        t.dialogs.answerOpen(earlier).answerInput("4 = Red");
        child<QPushButton>(r, "btnDisplay")->click();
        const InputRequest& asked = t.dialogs.calls().back().input;
        QCOMPARE(asked.choices.size(), 7);
        QCOMPARE(asked.choices.first(), QStringLiteral("1 = Blue"));
        QCOMPARE(asked.choices.last(), QStringLiteral("7 = White"));
        QVERIFY(legend(r).last().startsWith(QStringLiteral("Red - ")));

        r.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&r));
        // Escape leaves the screen the same way Return does, so the window must be active for the
        // key to reach it.
        QTest::keyClick(&r, Qt::Key_Escape);
        QVERIFY(t->results() == nullptr);
        QVERIFY(t->frameSelection().isVisible());
    }
};

// QTEST_MAIN creates the application and runs every private slot. The included .moc supplies the
// meta-object code for this class, which is declared in this file.
QTEST_MAIN(ResultsTest)
#include "results_test.moc"
