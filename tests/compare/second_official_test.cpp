// A second official re-measures a finished pass blind, through the screens:
// the first official measures a generated pass, "Re-measure Blind" measures
// it again, and the comparison shows the points where the two differ.
#include "compare/compare.h"
#include "core/number_text.h"
#include "exact_calibration.h"
#include "frames/fselect.h"
#include "measure/measure.h"
#include "model/measurement_loop.h"
#include "model/pass_comparison.h"
#include "model/pass_file.h"
#include "model/pass_signature.h"
#include "platform/signing_keys.h"
#include "platform/canvas.h"
#include "start/form1.h"
#include "test_session.h"
#include "test_videos.h"
#include "app/command_line.h"
#include "platform/qt_dialogs.h"
#include "scripted_dialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTreeWidget>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <map>

using namespace wl;
using State = MeasurementLoop::State;
using test::child;

namespace {

bool waitForPoint(MeasurementLoop& loop, int index, int ms = 10000) {
    return QTest::qWaitFor([&] { return loop.state() == State::Waiting && loop.pointIndex() == index; }, ms);
}

// The line where the boat's centre lies `deviation` metres off the centre line
// (exact_calibration.h: course x = 4 - X / 1024).
double lineAt(double deviation) { return test::kCentreX - 1024 * deviation; }

// Where the boat is at the point of sample `index`: a few centimetres either side.
double truthOf(int index) { return 0.01 * ((index * 7) % 5 - 2); }

// Every file of the folder but the pass files and their locks (which the
// program holding a pass makes and removes), by name.
std::map<QString, QByteArray> filesOf(const QString& folder) {
    std::map<QString, QByteArray> files;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        if (f.suffix() != QLatin1String(kPassFileSuffix) && !f.fileName().endsWith(QLatin1String(".wlpass.lock"))) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly)) files[f.fileName()] = file.readAll();
        }
    return files;
}

QJsonObject passJson(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Every text the operator can see, or hear from a screen reader, on the screens shown now.
QStringList visibleTexts() {
    QStringList texts;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (!top->isVisible()) continue;
        QList<QWidget*> widgets = top->findChildren<QWidget*>();
        widgets.prepend(top);
        for (QWidget* w : widgets) {
            if (w != top && !w->isVisibleTo(top)) continue;
            texts << w->windowTitle() << w->toolTip() << w->statusTip() << w->whatsThis() << w->accessibleName()
                  << w->accessibleDescription();
            if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->text() << e->placeholderText();
            if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
            if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
            if (auto* p = qobject_cast<QPlainTextEdit*>(w)) texts << p->toPlainText();
            if (auto* e = qobject_cast<QTextEdit*>(w)) texts << e->toPlainText();
            if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
            if (auto* c = qobject_cast<QComboBox*>(w))
                for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                for (int i = 0; i < tabs->count(); ++i) texts << tabs->tabText(i) << tabs->tabToolTip(i);
            if (auto* bar = qobject_cast<QTabBar*>(w))
                for (int i = 0; i < bar->count(); ++i) texts << bar->tabText(i) << bar->tabToolTip(i);
            if (auto* list = qobject_cast<QListWidget*>(w))
                for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text() << list->item(i)->toolTip();
            if (auto* table = qobject_cast<QTableWidget*>(w)) {
                for (int c = 0; c < table->columnCount(); ++c)
                    if (auto* h = table->horizontalHeaderItem(c)) texts << h->text();
                for (int r = 0; r < table->rowCount(); ++r) {
                    if (auto* h = table->verticalHeaderItem(r)) texts << h->text();
                    for (int c = 0; c < table->columnCount(); ++c)
                        if (auto* cell = table->item(r, c)) texts << cell->text() << cell->toolTip();
                }
            }
            if (auto* tree = qobject_cast<QTreeWidget*>(w)) {
                if (auto* h = tree->headerItem())
                    for (int c = 0; c < h->columnCount(); ++c) texts << h->text(c);
                for (QTreeWidgetItemIterator it(tree); *it; ++it)
                    for (int c = 0; c < (*it)->columnCount(); ++c) texts << (*it)->text(c) << (*it)->toolTip(c);
            }
            if (auto* bar = qobject_cast<QMenuBar*>(w))
                for (QAction* a : bar->actions()) texts << a->text();
            if (auto* bar = qobject_cast<QProgressBar*>(w)) texts << bar->text();
        }
    }
    texts.removeAll(QString());
    return texts;
}

class Officials {
public:
    Officials() : t(test::ProgramPlayerAndKeys{}, folder.path()) {
        video = folder.filePath(QStringLiteral("pass.avi"));
        const QString error = test::writeCodedVideo(video, test::videoSettings(AviCodec::Mjpeg, {160, 120}), 420);
        if (!error.isEmpty()) qFatal("%s", qPrintable(error));
        t->start();
    }

    // The first official measures the pass, the line at deviation(index) of each point.
    bool measureFirst(const std::function<double(int)>& deviation) {
        Form1& start = t->form1();
        child<QLineEdit>(start, "txtSkierName")->setText(QStringLiteral("Anna Smith"));
        child<QLineEdit>(start, "txtOfficial")->setText(QStringLiteral("Ada Official"));
        child<QLineEdit>(start, "txtCapturedFiles")->setText(video);
        child<QPushButton>(start, "Command1")->click();
        fSelect& frames = t->frameSelection();
        test::calibrateExactly(t->state);
        auto* selected = child<QLineEdit>(frames, "Text1");
        selected->setText(QStringLiteral(" 100"));
        child<QPushButton>(frames, "btnSelectStart")->click();
        selected->setText(QStringLiteral(" 400"));
        child<QPushButton>(frames, "btnSelectLast")->click();
        child<QPushButton>(frames, "btnGoToMeasure")->click();
        Measure& m = t->measure();
        MeasurementLoop& loop = m.loop();
        for (int j = 0; j < 200 && loop.running(); ++j) {
            if (!waitForPoint(loop, j)) return false;
            m.placeMeasuringLine(lineAt(deviation(loop.plan().points[std::size_t(j)].index)));
            child<QPushButton>(m, "Command1")->click();
            if (j + 1 == int(loop.plan().points.size())) break;
        }
        if (!QTest::qWaitFor([&] { return loop.state() == State::Done; }, 10000)) return false;
        const QStringList files = QDir(folder.path()).entryList({QStringLiteral("*.wlpass")});
        if (files.size() != 1) return false;
        passFile = folder.filePath(files.first());
        return true;
    }

    // "Re-measure Blind" on the start screen; `shuffled` answers the question of the order.
    void startBlind(const QString& official, bool shuffled) {
        t.dialogs.answerOpen(passFile).answerInput(official).answerMessage(shuffled ? MessageAnswer::Yes
                                                                                     : MessageAnswer::No);
        t.dialogs.clearCalls();
        child<QAction>(t->form1(), "mnuRemeasureBlind")->trigger();
    }

    // Measures the shown point at deviation(index), and answers "Record Deviation".
    bool measureSecondPoint(int j, const std::function<double(int)>& deviation, const std::function<void()>& check = {}) {
        Measure& m = t->measure();
        if (!waitForPoint(m.loop(), j)) return false;
        if (check) check();
        m.placeMeasuringLine(lineAt(deviation(m.loop().plan().points[std::size_t(j)].index)));
        child<QPushButton>(m, "Command1")->click();
        return true;
    }

    QTemporaryDir folder;
    QString video;
    QString passFile;
    test::TestSession t;
};

}  // namespace

class SecondOfficialTest : public QObject {
    Q_OBJECT

private slots:
    // The second official places the line at the truth but 5, -4 and 3 cm
    // off at three samples: the comparison names exactly those, with those
    // differences; the first official's files and measurement stay as they were.
    void theComparisonFindsExactlyThePointsMeasuredOtherwise() {
        Officials o;
        QVERIFY(o.measureFirst(truthOf));
        const std::map<QString, QByteArray> filesBefore = filesOf(o.folder.path());
        QVERIFY(filesBefore.count(QStringLiteral("deviation.txt")));
        const QJsonObject before = passJson(o.passFile);

        o.startBlind(QStringLiteral("Jane Roe"), false);
        MeasurementLoop& loop = o.t->measure().loop();
        QVERIFY(waitForPoint(loop, 0));
        const int total = int(loop.plan().points.size());
        QVERIFY(total > 12);
        // The third, eighth and twelfth points, by their sample index.
        const std::vector<std::pair<std::size_t, double>> offAt{{2, 0.05}, {7, -0.04}, {11, 0.03}};
        std::map<int, double> offsets;
        for (const auto& [j, off] : offAt) offsets[loop.plan().points[j].index] = off;
        const auto second = [&](int index) {
            const auto off = offsets.find(index);
            return truthOf(index) + (off == offsets.end() ? 0.0 : off->second);
        };
        for (int j = 0; j < total; ++j) QVERIFY(o.measureSecondPoint(j, second));
        QVERIFY(QTest::qWaitFor([&] { return loop.state() == State::Done; }, 10000));
        QCOMPARE(o.t.dialogs.messageTexts().last(),
                 QStringLiteral("Second Measurement Complete - See the Comparison of the Two Officials"));

        // The comparison screen comes, with exactly those points for a second look.
        QVERIFY(QTest::qWaitFor([&] { return o.t->comparison() && o.t->comparison()->isVisible(); }, 5000));
        Compare& screen = *o.t->comparison();
        auto* look = child<QListWidget>(screen, "lstSecondLook");
        QCOMPARE(look->count(), 3);
        const char* shownOffsets[] = {": 5.0 cm", ": -4.0 cm", ": 3.0 cm"};
        for (int i = 0; i < 3; ++i) {
            const QString item = look->item(i)->text();
            const QString point = QStringLiteral("Point %1, ").arg(loop.plan().points[offAt[std::size_t(i)].first].number);
            QVERIFY2(item.startsWith(point) && item.contains(QLatin1String(shownOffsets[i])), qPrintable(item));
        }
        QVERIFY(child<QLabel>(screen, "lblVerdicts")->text().contains(QStringLiteral("Second official (Jane Roe)")));
        // The legend names each path's official and which measured first: two of one name are told apart.
        const QString legend = child<QLabel>(screen, "lblLegend")->text();
        QVERIFY2(legend.contains(QStringLiteral(" (first official)\nBlue, dashed: Jane Roe (second official)")),
                 qPrintable(legend));

        // The pass file: the first measurement as it was, the second beside it.
        const PassFileRead read = loadPassFile(o.passFile);
        QVERIFY2(read.ok(), qPrintable(describe(read.error, o.passFile)));
        QCOMPARE(read.record->secondMeasurements.size(), std::size_t{1});
        const SecondMeasurement& m = read.record->secondMeasurements.front();
        QCOMPARE(m.run.official, QStringLiteral("Jane Roe"));
        QCOMPARE(m.run.status, MeasurementRun::Status::Complete);
        QVERIFY(!m.shuffled);
        const QJsonObject after = passJson(o.passFile);
        for (const char* key : {"details", "frames", "video", "samplePlan", "calibration", "measurements", "program", "saved"})
            QVERIFY2(after.value(QLatin1String(key)) == before.value(QLatin1String(key)), key);
        // Each measurement signed with the key of its official: the first
        // official's signature still holds, the second's covers the re-measure.
        QByteArray passText;
        QVERIFY(loadPassFile(o.passFile, &passText).ok());
        const auto signatures = checkPassSignatures(passText, read.record->signatures);
        QCOMPARE(signatures.size(), std::size_t{2});
        QVERIFY(signatures[0].holds() && signatures[1].holds());
        const QString keys = o.t.dir.filePath(QStringLiteral(".config/Wakeline/keys"));
        const QString firstOfficial = read.record->measurements.front().official;
        QCOMPARE(signatures[0].signature.remeasures, 0);
        QCOMPARE(signatures[0].fingerprint(), findSigningKey(keys, firstOfficial).key->fingerprint());
        QCOMPARE(signatures[1].signature.remeasures, 1);
        QCOMPARE(signatures[1].signature.official, QStringLiteral("Jane Roe"));
        QCOMPARE(signatures[1].fingerprint(), findSigningKey(keys, QStringLiteral("Jane Roe")).key->fingerprint());
        QVERIFY(signatures[0].fingerprint() != signatures[1].fingerprint());
        QString difference;
        const std::map<QString, QByteArray> filesAfter = filesOf(o.folder.path());
        QCOMPARE(filesAfter.size(), filesBefore.size());
        for (const auto& [name, bytes] : filesBefore)
            QVERIFY2(test::sameBytes(filesAfter.at(name), bytes, &difference), qPrintable(name + difference));

        // Each difference exactly: 0 where both stood at the truth.
        const auto compared = comparePass(*read.record);
        QVERIFY(std::holds_alternative<PassComparison>(compared));
        const Comparison& c = std::get<PassComparison>(compared).comparison;
        QCOMPARE(int(c.points.size()), total);
        for (const PointComparison& p : c.points) {
            const auto off = offsets.find(p.index);
            QCOMPARE(p.difference, off == offsets.end() ? 0.0 : off->second);
            QCOMPARE(p.beyondUncertainty, off != offsets.end());
        }

        // `wakeline compare PASS` prints the text the screen shows.
        const CommandLineResult r =
            runCommandLine({QStringLiteral("wakeline"), QStringLiteral("compare"), o.passFile});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(QString::fromUtf8(r.out).remove(QLatin1Char('\r')),
                 child<QPlainTextEdit>(screen, "txtComparison")->toPlainText());

        // Escape leaves as "Return" does.
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        QTest::keyClick(&screen, Qt::Key_Escape);
        QVERIFY(!screen.isVisible());
        QVERIFY(o.t->frameSelection().isVisible());

        // "Compare Officials" shows it again; the title bar's close button
        // acts as "Return", and the program goes on.
        o.t->frameSelection().hide();
        o.t->form1().show();
        o.t.dialogs.answerOpen(o.passFile);
        child<QAction>(o.t->form1(), "mnuCompare")->trigger();
        QVERIFY(screen.isVisible());
        QVERIFY(!o.t->form1().isVisible());
        QSignalSpy lastWindow(qApp, &QGuiApplication::lastWindowClosed);
        QVERIFY(!screen.close());
        QVERIFY(!screen.isVisible());
        QVERIFY(o.t->form1().isVisible());
        QCOMPARE(lastWindow.count(), 0);
        QCOMPARE(o.t.programEnded, 0);
    }

    // One uncertainty, one number: each official's buoy figures in the
    // comparison are those of the report (the calibration, checked here
    // against two buoys that lie 3 cm off, is part of them), and the column
    // of differences, which leaves the shared calibration out, says so.
    void theComparisonGivesEachFigureTheReportsUncertainty() {
        Officials o;
        std::vector<CheckBuoy> checks = standardCheckBuoys();
        for (std::size_t i = 0; i < 2; ++i) {
            const PlanePoint image = test::exactImageOf(checks[i].course.x + 0.03, checks[i].course.y);
            checks[i].image = image;
        }
        o.t->pass().calibration().setCheckBuoys(checks);
        QVERIFY(o.measureFirst(truthOf));
        o.startBlind(QStringLiteral("Jane Roe"), false);
        MeasurementLoop& loop = o.t->measure().loop();
        QVERIFY(waitForPoint(loop, 0));
        const int total = int(loop.plan().points.size());
        for (int j = 0; j < total; ++j) QVERIFY(o.measureSecondPoint(j, truthOf));
        QVERIFY(QTest::qWaitFor([&] { return o.t->comparison() && o.t->comparison()->isVisible(); }, 10000));
        const QStringList comparison = child<QPlainTextEdit>(*o.t->comparison(), "txtComparison")->toPlainText().split('\n');

        // The report of the first official's measurement, as the results screen and the PDF give it.
        const CommandLineResult r = runCommandLine({QStringLiteral("wakeline"), QStringLiteral("report"), o.passFile});
        QCOMPARE(r.exitCode, 0);
        const QStringList report = QString::fromUtf8(r.out).remove(QLatin1Char('\r')).split('\n');
        QVERIFY2(!report.filter(QStringLiteral("Check buoys: 2 clicked")).isEmpty(), r.out.constData());
        const auto rowOf = [](const QStringList& lines, const QString& heading, int buoy) {
            const qsizetype at = lines.indexOf(heading);
            if (at < 0) return QString();
            for (qsizetype i = at + 1; i < lines.size(); ++i)
                if (lines[i].startsWith(QStringLiteral("%1  ").arg(buoy, 5))) return lines[i];
            return QString();
        };
        const qsizetype head = report.indexOf(QRegularExpression(QStringLiteral(" Buoy  Deviation.*")));
        QVERIFY(head > 0);
        const qsizetype compared = comparison.indexOf(QRegularExpression(QStringLiteral(" Buoy .*First.*")));
        QVERIFY(compared > 0);
        for (int b = 1; b <= 6; ++b) {
            const QString fromReport = rowOf(report, report[head], b).mid(7, 16);
            const QString fromComparison = rowOf(comparison, comparison[compared], b).mid(7, 16);
            QVERIFY2(fromReport.contains(QStringLiteral("\u00b1")), qPrintable(rowOf(report, report[head], b)));
            QCOMPARE(fromComparison, fromReport);
        }
        QVERIFY2(comparison[compared].contains(QStringLiteral("without the shared calibration")),
                 qPrintable(comparison[compared]));
    }

    // While the second official measures, no screen shows anything of the first
    // measurement: not its deviations, not its line, not its results.
    void theFirstMeasurementIsHiddenDuringTheBlindRemeasure() {
        Officials o;
        // Values no second official's line and no other text on the screens gives.
        const auto first = [](int index) { return 0.61 + 0.01 * (index % 20); };
        QVERIFY(o.measureFirst(first));
        const PassFileRead read = loadPassFile(o.passFile);
        QVERIFY(read.ok());
        // The first official's deviations lie between .61 and .80 m, the second
        // official's between -.02 and .02, so any of the first's figures (a
        // deviation, or a report figure such as a buoy's deviation, which lies
        // between them) is a number in that band, in metres to two or three
        // decimals (" .61", "0.610") or in centimetres ("61 cm", "61.0 cm"),
        // not inside a longer number.
        QList<QRegularExpression> hidden{
            QRegularExpression(QStringLiteral("(^|[^0-9])0?\\.(6[1-9]|7[0-9]|80)[0-9]?($|[^0-9])")),
            QRegularExpression(QStringLiteral("(^|[^0-9.])(6[1-9]|7[0-9]|80)(\\.[0-9])? ?cm"))};
        // Each point's course x (1.86 to 2.05; the second official's are near
        // 1.25) to two or three decimals, and its line position in twips (near
        // 2000; the second official's near 2816), whole or not. The course y of
        // a point is the same for both officials, so it gives nothing away.
        const auto exactly = [](const QString& number) {
            return QRegularExpression(QStringLiteral("(^|[^0-9.])%1($|[^0-9])").arg(QRegularExpression::escape(number)));
        };
        std::vector<double> firstLines;
        for (const RecordedPoint& p : read.record->measurements.front().points) {
            QVERIFY(p.deviation >= 0.605 && p.deviation <= 0.805);
            hidden << exactly(QString::number(p.course.x, 'f', 2)) << exactly(QString::number(p.course.x, 'f', 3));
            for (const double whole : {std::floor(p.line.x), std::round(p.line.x)})
                hidden << QRegularExpression(
                    QStringLiteral("(^|[^0-9.])%1(\\.[0-9]+)?($|[^0-9])").arg(QString::number(whole, 'f', 0)));
            firstLines.push_back(p.line.x);
        }

        // The search sees the first official's results where they are shown,
        // and they are left on the screen when the re-measure starts.
        child<QPushButton>(o.t->frameSelection(), "Command1")->click();
        const auto showing = [&hidden](const QStringList& texts) {
            QStringList found;
            for (const QString& text : texts)
                for (const QRegularExpression& value : hidden)
                    if (value.match(text).hasMatch()) found << text;
            return found;
        };
        QVERIFY(!showing(visibleTexts()).isEmpty());

        o.startBlind(QStringLiteral("Jane Roe"), true);
        MeasurementLoop& loop = o.t->measure().loop();
        QVERIFY(waitForPoint(loop, 0));
        QVERIFY(o.t->pass().blind());
        QVERIFY(o.t->pass().runs().empty());
        const int total = int(loop.plan().points.size());
        std::vector<int> shown;
        // The line starts where every measurement starts it, and from then on
        // stands where the second official left it: never where the first did.
        double lineLeft = test::kLineStartX;
        const auto noneShown = [&] {
            QTest::qWait(60);  // a tick of the measurement screen
            const double x = child<CanvasLine>(o.t->measure(), "lnMeasure")->X1();
            QCOMPARE(x, lineLeft);
            for (const double theirs : firstLines) QVERIFY(std::abs(x - theirs) > 15);
            const QStringList found = showing(visibleTexts());
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("shown: ") + found.join(QStringLiteral(" | "))));
            shown.push_back(loop.plan().points[shown.size()].index);
            lineLeft = lineAt(truthOf(shown.back()));
        };
        for (int j = 0; j < total; ++j) {
            QVERIFY(o.measureSecondPoint(j, truthOf, noneShown));
            if (j == 1) {
                // "Display Results" has nothing to show while the second official measures.
                o.t.dialogs.clearCalls();
                child<QPushButton>(o.t->frameSelection(), "Command1")->click();
                QCOMPARE(o.t.dialogs.lastMessage(), QStringLiteral("No Results loaded yet"));
                QVERIFY(visibleTexts().filter(QStringLiteral("Slalom Pass Results")).isEmpty());
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return loop.state() == State::Done; }, 10000));
        QVERIFY(!o.t->pass().blind());
        // Shuffled: every point once, not in the pass's order.
        std::vector<int> sorted = shown;
        std::sort(sorted.begin(), sorted.end());
        QVERIFY(sorted != shown);
        QVERIFY(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
        const PassFileRead after = loadPassFile(o.passFile);
        QVERIFY(after.ok());
        QVERIFY(after.record->secondMeasurements.front().shuffled);
        // The first official's results are back once the re-measure is over.
        QCOMPARE(o.t->state.MeasurementDone, 1.0);
    }

    // "Undo Last Point" and "Re-measure Point" during a blind re-measure
    // change the second official's points only; the first measurement in the
    // pass file stays exactly as it was.
    void undoAndRemeasureInABlindRemeasureLeaveTheFirstMeasurementAlone() {
        Officials o;
        const auto first = [](int index) { return 0.05 + 0.01 * (index % 3); };
        QVERIFY(o.measureFirst(first));
        const PassFileRead before = loadPassFile(o.passFile);
        QVERIFY(before.ok());
        o.startBlind(QStringLiteral("Jane Roe"), false);
        Measure& m = o.t->measure();
        MeasurementLoop& loop = m.loop();
        const int total = int(loop.plan().points.size());
        QVERIFY(total >= 5);
        // The measuring screen says what is measured, and by whom.
        QVERIFY(waitForPoint(loop, 0));
        const QStringList said = visibleTexts().filter(QStringLiteral("Blind re-measure"));
        QVERIFY2(!said.isEmpty() && said.first().contains(QStringLiteral("Jane Roe")), qPrintable(said.join(" | ")));
        for (int j = 0; j < total; ++j) {
            QVERIFY(o.measureSecondPoint(j, [](int index) { return truthOf(index) + 0.03; }));
            if (j == 1) {  // point 2 taken back and measured again
                QVERIFY(waitForPoint(loop, 2));
                child<QPushButton>(m, "cmdUndo")->click();
                QVERIFY(o.measureSecondPoint(1, truthOf));
            }
            if (j == 3) {  // point 1 re-measured from the list
                QVERIFY(waitForPoint(loop, 4));
                child<QListWidget>(m, "lstPoints")->setCurrentRow(0);
                child<QPushButton>(m, "cmdRemeasure")->click();
                QVERIFY(o.measureSecondPoint(0, truthOf));
            }
        }
        QVERIFY(QTest::qWaitFor([&] { return loop.state() == State::Done; }, 10000));
        const PassFileRead after = loadPassFile(o.passFile);
        QVERIFY2(after.ok(), qPrintable(describe(after.error, o.passFile)));
        QVERIFY(after.record->measurements == before.record->measurements);
        const MeasurementRun& second = after.record->secondMeasurements.front().run;
        QCOMPARE(int(second.points.size()), total);
        QCOMPARE(second.withdrawn.size(), std::size_t(2));
        QCOMPARE(second.points[0].deviation, truthOf(second.points[0].index));
        QCOMPARE(second.points[1].deviation, truthOf(second.points[1].index));
    }

    // What cannot be re-measured is refused with a reason, and nothing changes.
    void anUnfinishedPassOrAMissingNameIsRefused() {
        Officials o;
        QVERIFY(o.measureFirst(truthOf));
        QFile file(o.passFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        // The first official cannot measure again as the second: asked again.
        o.t.dialogs.answerOpen(o.passFile).answerInput(QStringLiteral(" ada  OFFICIAL ")).answerInput(std::nullopt);
        o.t.dialogs.clearCalls();
        child<QAction>(o.t->form1(), "mnuRemeasureBlind")->trigger();
        QVERIFY(!o.t->measure().loop().running());
        QCOMPARE(o.t.dialogs.messageTexts().size(), 1);
        QVERIFY2(o.t.dialogs.lastMessage().contains(QStringLiteral("Ada Official measured this pass")),
                 qPrintable(o.t.dialogs.lastMessage()));
        int inputs = 0;
        for (const auto& call : o.t.dialogs.calls()) inputs += call.kind == ScriptedDialogs::Kind::Input;
        QCOMPARE(inputs, 2);

        // Escape on the question of the order cancels: nothing starts. The
        // question is shown by the program's own message box, and Escape
        // pressed on it.
        o.t.dialogs.answerOpen(o.passFile).answerInput(QStringLiteral("Jane Roe")).answerMessage(MessageAnswer::Cancel);
        o.t.dialogs.clearCalls();
        child<QAction>(o.t->form1(), "mnuRemeasureBlind")->trigger();
        QVERIFY(!o.t->measure().loop().running());
        QVERIFY(!o.t->pass().blind());
        QVERIFY(!o.t->measure().isVisible());
        const MessageRequest order = *o.t.dialogs.lastMessageRequest();
        QVERIFY(order.text.startsWith(QStringLiteral("Show the measuring frames in a shuffled order?")));
        QtDialogs dialogs;
        QTimer::singleShot(0, [] {
            if (QWidget* box = QApplication::activeModalWidget()) QTest::keyClick(box, Qt::Key_Escape);
        });
        QCOMPARE(dialogs.message(order), MessageAnswer::Cancel);

        // No name: nothing starts.
        o.startBlind(QStringLiteral("   "), false);
        QCOMPARE(o.t.dialogs.lastMessage(), QStringLiteral("A blind re-measure needs the second official's name."));
        QVERIFY(!o.t->measure().loop().running());
        // Cancelled name box: nothing starts, nothing said.
        o.t.dialogs.answerOpen(o.passFile).answerInput(std::nullopt);
        o.t.dialogs.clearCalls();
        child<QAction>(o.t->form1(), "mnuRemeasureBlind")->trigger();
        QVERIFY(o.t.dialogs.messageTexts().isEmpty());
        QFile again(o.passFile);
        QVERIFY(again.open(QIODevice::ReadOnly));
        QCOMPARE(again.readAll(), bytes);

        // A pass with nothing to compare yet.
        o.t.dialogs.answerOpen(o.passFile);
        o.t.dialogs.clearCalls();
        child<QAction>(o.t->form1(), "mnuCompare")->trigger();
        QVERIFY2(o.t.dialogs.lastMessage().endsWith(QStringLiteral("has nothing to compare: it holds no complete "
                                                                   "second measurement.")),
                 qPrintable(o.t.dialogs.lastMessage()));
        const CommandLineResult r = runCommandLine({QStringLiteral("wakeline"), QStringLiteral("compare"), o.passFile});
        QCOMPARE(r.exitCode, 1);
        QVERIFY(r.out.isEmpty());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    SecondOfficialTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "second_official_test.moc"
