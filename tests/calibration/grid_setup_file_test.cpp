// "&Load Setup Data File" and "&Save Data Setup File" on the calibration
// screen: the dialogs, the round trip, the log record of a load, and broken
// or unwritable files that leave everything as it was.
#include "test_session.h"
#include "calibration/grid_setup.h"
#include "calibration_helpers.h"
#include "core/setup_file.h"
#include "platform/canvas.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <cmath>

using namespace wl;
using wl::test::child;

namespace {

// Snapshot of everything the calibration screen shows as text: each of the kCalibrationFields
// value boxes in field order, then the file name box, the description box and the grid button's
// label. Tests take one before an action that must change nothing and compare it with one taken
// after, so both must be built by this same function.
QStringList fieldTexts(Grid_Setup& g) {
    QStringList texts;
    for (int i = 0; i < kCalibrationFields; ++i) texts << test::fieldOf(g, CalibrationField(i))->text();
    texts << child<QLineEdit>(g, "ipt_file_description")->text() << child<QLineEdit>(g, "ipt_file_description_2")->text() << child<QPushButton>(g, "grid_select")->text();
    return texts;
}

// Equal values pass at once, which also covers two zeros, where the relative bound would be 0.
// Otherwise the gap may be at most 1e-14 of the larger magnitude: 1000 and 1000.0000000000001
// differ by about 1e-13, well under 1e-11. Coefficients that go out as text and come back need
// this slack.
bool sameTo15Digits(double a, double b) { return a == b || std::abs(a - b) <= 1e-14 * std::max(std::abs(a), std::abs(b)); }

// QVERIFY returns from this helper only, not from the calling test: a failed open records the
// failure and skips the write. The QFile destructor closes the file, so the content is on disk
// when the caller reads it.
void writeFile(const QString& path, const QByteArray& content) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// A valid setup, saved to grid.ipt with a description.
QString saveCalibration(test::TestSession& t, Grid_Setup& g, const QString& description = QStringLiteral("North tower")) {
    const QString path = t.path(QStringLiteral("grid.ipt"));
    // Both answers are queued before the trigger, because the save asks first for the file and
    // then for the description. The first test sees these as calls[0] and calls[1].
    t.dialogs.answerSave(path).answerInput(description);
    child<QAction>(g, "gridSave")->trigger();
    return path;
}

}  // namespace

// Each slot builds its own TestSession, so no pass state, dialog script or file carries over from
// one slot to the next.
class GridSetupFileTest : public QObject {
    Q_OBJECT

private slots:
    void saveAsksForTheFileAndTheDescriptionAndWritesTheSetup() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        child<QLineEdit>(g, "jump_x")->setText(QStringLiteral("1.25"));
        child<QLineEdit>(g, "jump_y")->setText(QStringLiteral("-300"));
        // The lock is set before the save so that checks further down can see the save clear it.
        child<QCheckBox>(g, "chkboxGridLock")->click();
        QVERIFY(!child<QLabel>(g, "gridLockedLabel")->isHidden());
        const QString path = saveCalibration(t, g);

        QVERIFY(t.dialogs.errors().isEmpty());
        const auto& calls = t.dialogs.calls();
        // Exactly two calls, the file dialog and the description prompt. Any message box, warning
        // or error, would add a third.
        QCOMPARE(calls.size(), std::size_t(2));
        QCOMPARE(calls[0].file.filter,
                 QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|Parameter Files (*.IPT)|*.IPT|"));
        // The filter string is a list of label|pattern pairs. Index 3 can only be the third pair,
        // "Parameter Files (*.IPT)", counted from 1.
        QCOMPARE(calls[0].file.filterIndex, 3);
        QCOMPARE(calls[0].file.folder, t.folder());
        QCOMPARE(calls[1].input.prompt, QStringLiteral("Enter descriptive line about grid"));
        QCOMPARE(calls[1].input.title, QStringLiteral("Grid Description"));

        QVERIFY(!child<QCheckBox>(g, "chkboxGridLock")->isChecked());
        QVERIFY(child<QLabel>(g, "gridLockedLabel")->isHidden());
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description")->text(), path);
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description_2")->text(), QStringLiteral("North tower"));
        // GridFileName is indexed by grid number, and the calibration was made on grid 1.
        QCOMPARE(t->state.GridFileName[1], path.toStdString());

        const SetupFileRead read = readSetupFile(path.toStdString());
        QVERIFY(read.ok());
        QCOMPARE(read.data->path, path.toStdString());
        QCOMPARE(read.data->description, std::string("North tower"));
        QCOMPARE(read.data->values.buoy(UpperRight), (GateBuoyValues{7200, 3000, 0, 0}));
        QCOMPARE(read.data->values.jumpX, 1.25);
        QCOMPARE(read.data->values.jumpY, -300.0);
        QCOMPARE(read.data->values.trailing, trailingOfSave(1));
        const QByteArray text = t.readFile(QStringLiteral("grid.ipt"));
        QCOMPARE(test::countLines(text), 19);
        QVERIFY(text.contains("\r\n 7200 , 3000 , 0 , 0 \r\n"));
        // Slot 1 holds what was written.
        const CalibrationValues stored = readGridRecord(t->state.GridStore[1]);
        QCOMPARE(stored.coefficients, t->state.TransformCoefficients);
        QCOMPARE(stored.buoys, read.data->values.buoys);
        QCOMPARE(stored.jumpY, -300.0);
        QCOMPARE(stored.trailing, trailingOfSave(1));
    }

    // The round trip: the file is saved from grid 1, the state is then changed, and the load must
    // bring back grid 1's buoys, coefficients, jump values and marks.
    void aSavedSetupLoadsBackAsItWas() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        child<QLineEdit>(g, "jump_x")->setText(QStringLiteral("1.25"));
        child<QLineEdit>(g, "jump_y")->setText(QStringLiteral("123.4"));
        // The snapshot is taken after the jump edits and before the save, so it holds the values
        // the file is expected to carry.
        const PassState saved = t->state;
        const QString path = saveCalibration(t, g);

        // Another calibration in between, on grid 2.
        test::calibrate(g, {{{300, 100}, {500, 100}, {100, 600}, {700, 600}}});
        // The button moves to grid 2, as the next line checks. The load must then switch the
        // screen back to grid 1.
        child<QPushButton>(g, "grid_select")->click();
        QCOMPARE(t->state.CurrentGrid, 2.0);

        t.dialogs.answerOpen(path);
        child<QAction>(g, "gridLoad")->trigger();
        // (The far gate, 80 of the picture's 800 pixels, is warned of after the dialog.)
        const auto open = std::find_if(t.dialogs.calls().rbegin(), t.dialogs.calls().rend(),
                                       [](const ScriptedDialogs::Call& c) { return c.kind == ScriptedDialogs::Kind::Open; });
        QVERIFY(open != t.dialogs.calls().rend());
        const FileRequest& request = open->file;
        // Differs from the save's filter only in the case of the IPT pattern, and is compared
        // exactly.
        QCOMPARE(request.filter, QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|Parameter Files (*.ipt)|*.ipt|"));
        QCOMPARE(request.filterIndex, 3);
        QCOMPARE(request.folder, t.folder());

        const PassState& s = t->state;
        // Buoy arrays are indexed 1 to 4 and coefficients 1 to 8; index 0 is not compared.
        for (int k = 1; k <= 4; ++k) {
            QCOMPARE(s.BuoyImageX[k], saved.BuoyImageX[k]);
            QCOMPARE(s.BuoyImageY[k], saved.BuoyImageY[k]);
            QCOMPARE(s.BuoySurveyX[k], saved.BuoySurveyX[k]);
            QCOMPARE(s.BuoySurveyY[k], saved.BuoySurveyY[k]);
        }
        for (int i = 1; i <= 8; ++i)
            QVERIFY2(sameTo15Digits(s.TransformCoefficients[i], saved.TransformCoefficients[i]), qPrintable(QString::number(i)));
        QCOMPARE(s.JumpSurveyX, 1.25);
        QCOMPARE(s.StoredJumpSurveyY, 123.4);
        QCOMPARE(s.BuoyMark, saved.BuoyMark);
        QCOMPARE(s.SetupValid, 1.0);
        QCOMPARE(s.CurrentGrid, 1.0);
        QVERIFY(s.GridSolved[1]);
        QCOMPARE(readGridRecord(s.GridStore[1]).coefficients, s.TransformCoefficients);
        QCOMPARE(child<QPushButton>(g, "grid_select")->text(), QStringLiteral("Grid 1"));
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
        QVERIFY(!child<QPushButton>(g, "btnAccuracyCheck")->isHidden());
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description")->text(), path);
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description_2")->text(), QStringLiteral("North tower"));
        // Values are shown with a leading space when not negative and a minus sign otherwise: "
        // 7200", "-259", " 123.4".
        QCOMPARE(child<QLineEdit>(g, "upper_right_x")->text(), QStringLiteral(" 7200"));
        QCOMPARE(child<QLineEdit>(g, "lr_survey_y")->text(), QStringLiteral("-259"));
        QCOMPARE(child<QLineEdit>(g, "jump_y")->text(), QStringLiteral(" 123.4"));

        // The buoys drawn as circles.
        int circles = 0;
        // Counts Circle ops among the drawing operations the canvas records; one is expected for
        // each of the four gate buoys.
        for (const CanvasOp& op : child<PictureCanvas>(g, "picture")->ops()) circles += op.kind == CanvasOp::Kind::Circle;
        QCOMPARE(circles, 4);

        // The load's log record names the twips.
        const QList<QByteArray> log = t.readFile(QStringLiteral("results_file.txt")).split('\n');
        // Three records of 19 lines each, plus one empty element that split leaves after the final
        // newline. The load's record is the third, starting at index 38. Each line keeps the CR of
        // its CR LF, since the split is on LF only.
        QCOMPARE(log.size(), 3 * 19 + 1);
        const int load = 2 * 19;
        // Offsets within a record: +1 the file path, +3 the grid number, +5 the upper left buoy,
        // +14 the lower right buoy, +17 the jump values.
        QCOMPARE(log[load + 1], path.toUtf8() + "\r");
        QCOMPARE(log[load + 3], QByteArray("Grid Number:  1 \r"));
        QCOMPARE(log[load + 5], QByteArray("Upper Left X,Y Twips:  6000   3000\r"));
        QCOMPARE(log[load + 14], QByteArray("Lower Right X,Y Twips:  9000   9495\r"));
        QCOMPARE(log[load + 17], QByteArray("Jump X,Y Survey:  1.25   123.4\r"));
        // The second record gives the same row in pixels, while the load's record gives it in
        // twips.
        QCOMPARE(log[19 + 5], QByteArray("Upper Left X,Y Pixels:  4500   1500\r"));
    }

    // A comma is the separator on the file's value lines, so a description containing one must
    // still come back whole. An empty description must come back empty.
    void aDescriptionWithACommaAndAnEmptyOneLoadAsSaved_data() {
        QTest::addColumn<QString>("description");
        QTest::newRow("comma") << "Lake Ruth, north tower";
        QTest::newRow("empty") << "";
    }
    void aDescriptionWithACommaAndAnEmptyOneLoadAsSaved() {
        QFETCH(QString, description);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        const QString path = saveCalibration(t, g, description);
        // Overwritten before the load, so the test cannot pass on a box that the load left
        // untouched.
        child<QLineEdit>(g, "ipt_file_description_2")->setText(QStringLiteral("something else"));
        t.dialogs.answerOpen(path);
        child<QAction>(g, "gridLoad")->trigger();
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description_2")->text(), description);
        QCOMPARE(t->state.GridDescription[1], description.toStdString());
    }

    void longValuesShowWholeAndAMarkPlacedByHandNamesNoFile() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        const QString path = saveCalibration(t, g, QStringLiteral("Lake Ruth north tower, camera on the judges' stand"));
        t.dialogs.answerOpen(path);
        child<QAction>(g, "gridLoad")->trigger();

        // The file and its description show their start; every value shows whole in its tooltip.
        QLineEdit* file = child<QLineEdit>(g, "ipt_file_description");
        QCOMPARE(file->text(), path);
        QCOMPARE(file->toolTip(), path);
        // Cursor at 0, so a path or description too long for its box shows its start.
        QCOMPARE(file->cursorPosition(), 0);
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description_2")->cursorPosition(), 0);
        for (int i = 0; i < kCalibrationFields; ++i) {
            QLineEdit* f = test::fieldOf(g, CalibrationField(i));
            QCOMPARE(f->toolTip(), f->text());
        }
        QLineEdit* x = test::fieldOf(g, CalibrationField(0));
        x->setText(QStringLiteral(" 34956383.1234567"));
        QCOMPARE(x->toolTip(), QStringLiteral(" 34956383.1234567"));
        // A screen position of 15 digits, as a setup file holds it, shows whole in its box.
        for (int i = 0; i < 8; ++i) {
            QLineEdit* f = test::fieldOf(g, CalibrationField(i));
            for (const char* value : {" 3442.87889962116", "-3442.87889962116", " 57600.1234567891"}) {
                f->setText(QString::fromLatin1(value));
                QVERIFY2(f->fontMetrics().horizontalAdvance(f->text()) <= f->width() - 8,
                         qPrintable(f->objectName() + QStringLiteral(" is too narrow for ") + f->text()));
            }
        }

        // A mark placed by hand no longer comes from the file named, nor does its description fit it.
        test::placeMark(g, Corner::UpperLeft, {410, 205});
        // Placing one mark by hand resets the file box to "No File" and empties the description.
        QCOMPARE(file->text(), QStringLiteral("No File"));
        QCOMPARE(file->toolTip(), QStringLiteral("No File"));
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description_2")->text(), QString());
        // A description typed for the marks placed by hand stays while more are placed.
        child<QLineEdit>(g, "ipt_file_description_2")->setText(QStringLiteral("clicked by hand"));
        test::placeMark(g, Corner::UpperRight, {490, 205});
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description_2")->text(), QStringLiteral("clicked by hand"));
    }

    // Three cancels follow: the load at its file dialog, the save at its file dialog, and the save
    // at its description prompt. The snapshot is taken after the lock is set, and the lock is the
    // one thing that ends up cleared.
    void cancellingChangesNothingButTheLock() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        child<QPushButton>(g, "grid_select")->click();
        child<QCheckBox>(g, "chkboxGridLock")->click();
        const PassState before = t->state;
        const QStringList shown = fieldTexts(g);

        // A nullopt answer cancels the dialog it is given to.
        t.dialogs.answerOpen(std::nullopt);
        child<QAction>(g, "gridLoad")->trigger();
        t.dialogs.answerSave(std::nullopt);
        child<QAction>(g, "gridSave")->trigger();
        t.dialogs.answerSave(t.path(QStringLiteral("grid.ipt"))).answerInput(std::nullopt);
        child<QAction>(g, "gridSave")->trigger();

        QVERIFY(t.dialogs.messageTexts().isEmpty());
        QVERIFY(!child<QCheckBox>(g, "chkboxGridLock")->isChecked());
        QCOMPARE(fieldTexts(g), shown);
        QCOMPARE(t->state.CurrentGrid, 2.0);  // still the slot that is shown
        QCOMPARE(t->state.GridStore[2], before.GridStore[2]);
        QCOMPARE(t->state.SetupValid, before.SetupValid);
        QVERIFY(!QFile::exists(t.path(QStringLiteral("grid.ipt"))));
    }

    // Except for the empty row, content is a keyword telling the test body how to spoil a copy of
    // a good saved file. problem is the text the refusal must contain.
    void aBrokenSetupFileLeavesEverythingAsItWas_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        QTest::newRow("empty") << QByteArray() << "the file is empty";
        QTest::newRow("truncated after line 9") << QByteArray("cut") << "ends before line 10 (coefficient c4)";
        QTest::newRow("a word for a coefficient") << QByteArray("word") << "line 9 (coefficient c3) holds \"abc\"";
        // Quoted cut: a message box of 50,000 characters cannot be read.
        QTest::newRow("a field of 50000 characters")
            << QByteArray("long") << "line 9 (coefficient c3) holds \"" + QString(40, 'x') + "... (50000 characters)\"";
        // Values that are no calibration.
        QTest::newRow("four gate buoys at one point")
            << QByteArray("one point") << "line 3 (upper right buoy) and line 4 (lower right buoy) are marked at the same image position";
        QTest::newRow("a buoy at 1E+300") << QByteArray("huge mark") << "value 1 of line 3 (upper right buoy) is 1E+300";
        QTest::newRow("a survey value of 1.7E+308")
            << QByteArray("huge survey") << "value 4 of line 6 (lower left buoy) is 1.7E+308";
        QTest::newRow("buoys that contradict their coefficients")
            << QByteArray("c1") << "the coefficients on lines 7 to 14 do not belong to the four gate buoys";
    }
    void aBrokenSetupFileLeavesEverythingAsItWas() {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        const QString good = saveCalibration(t, g);

        // A broken copy of the good file.
        QByteArray broken = content;
        // An empty content is written as it is, giving an empty file.
        if (!content.isEmpty()) {
            QList<QByteArray> lines = t.readFile(QStringLiteral("grid.ipt")).split('\n');
            // Value `i` (0..3) of buoy line `line` (3..6).
            const auto setValue = [&](int line, int i, const QByteArray& value) {
                QList<QByteArray> values = lines[line - 1].split(',');
                values[i] = ' ' + value + (i == 3 ? " \r" : " ");
                lines[line - 1] = values.join(',');
            };
            if (content == "word") lines[8] = "abc\r";
            if (content == "long") lines[8] = QByteArray(50000, 'x') + "\r";
            if (content == "one point")
                for (int line = 3; line <= 6; ++line) setValue(line, 0, "6000"), setValue(line, 1, "3000");
            if (content == "huge mark") setValue(3, 0, "1E+300");
            if (content == "huge survey") setValue(6, 3, "1.7E+308");
            if (content == "c1") lines[6] = " 12.5 \r";
            broken = lines.mid(0, content == "cut" ? 9 : lines.size()).join('\n') + (content == "cut" ? "\n" : "");
        }
        const QString path = t.path(QStringLiteral("broken.ipt"));
        writeFile(path, broken);

        // Another calibration on grid 2, set up by hand and not valid.
        child<QPushButton>(g, "grid_select")->click();
        test::placeMarks(g, {{{300, 100}, {500, 100}, {100, 600}, {700, 600}}});
        const PassState before = t->state;
        const QStringList shown = fieldTexts(g);
        const QString icon = g.stateIconName();
        const QByteArray log = t.readFile(QStringLiteral("results_file.txt"));
        const auto ops = child<PictureCanvas>(g, "picture")->ops();

        t.dialogs.answerOpen(path);
        child<QAction>(g, "gridLoad")->trigger();
        const MessageRequest* m = t.dialogs.lastMessageRequest();
        QVERIFY(m);
        QVERIFY2(m->text.contains(path), qPrintable(m->text));
        QVERIFY2(m->text.contains(problem), qPrintable(m->text));
        QVERIFY2(m->text.contains(QStringLiteral("The current calibration is unchanged.")), qPrintable(m->text));
        // Kept under 400 characters even for the 50,000-character field, which the row expects cut
        // to 40 characters plus its length.
        QVERIFY2(m->text.size() < 400, qPrintable(m->text.left(400)));
        QCOMPARE(m->icon, MessageIcon::Exclamation);
        QCOMPARE(m->title, QStringLiteral("Error Message"));

        const PassState& s = t->state;
        QCOMPARE(s.BuoyImageX, before.BuoyImageX);
        QCOMPARE(s.BuoySurveyY, before.BuoySurveyY);
        QCOMPARE(s.TransformCoefficients, before.TransformCoefficients);
        QCOMPARE(s.GridStore[1], before.GridStore[1]);
        QCOMPARE(s.GridFileName[1], before.GridFileName[1]);
        QCOMPARE(s.StoredJumpSurveyX, before.StoredJumpSurveyX);
        QCOMPARE(s.BuoyMark, before.BuoyMark);
        QCOMPARE(s.CurrentGrid, 2.0);
        QCOMPARE(s.SetupValid, before.SetupValid);
        QCOMPARE(fieldTexts(g), shown);
        QCOMPARE(g.stateIconName(), icon);
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops(), ops);
        QCOMPARE(t.readFile(QStringLiteral("results_file.txt")), log);
        QVERIFY(!child<QCheckBox>(g, "chkboxGridLock")->isChecked());
        // The broken copy is a separate file, so the good one is left untouched.
        QVERIFY(good != path);
    }

    void aSaveThatCannotBeWrittenSaysSoAndChangesNothing() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        const PassState before = t->state;
        // The folder does not exist, so the file cannot be created.
        const QString path = t.path(QStringLiteral("no such folder/grid.ipt"));
        t.dialogs.answerSave(path).answerInput(QStringLiteral("North tower"));
        child<QAction>(g, "gridSave")->trigger();
        const MessageRequest* m = t.dialogs.lastMessageRequest();
        QVERIFY(m);
        QVERIFY2(m->text.startsWith(QStringLiteral("Could not create ") + path), qPrintable(m->text));
        QVERIFY2(m->text.endsWith(QStringLiteral("The setup was not saved.")), qPrintable(m->text));
        QCOMPARE(m->icon, MessageIcon::Exclamation);
        // After the refused save, the boxes show "No File" and no description, and slot 1's name
        // and record still equal the snapshot.
        QCOMPARE(child<QLineEdit>(g, "ipt_file_description")->text(), QStringLiteral("No File"));
        QVERIFY(child<QLineEdit>(g, "ipt_file_description_2")->text().isEmpty());
        QCOMPARE(t->state.GridFileName[1], before.GridFileName[1]);
        QCOMPARE(t->state.GridStore[1], before.GridStore[1]);
        QCOMPARE(t->state.SetupValid, 1.0);
    }

    // The far gate's width against the frame's (the setup picture's), the
    // screen's only when there is no picture; the screen's width changes nothing.
    void theLoadWarnsOfANarrowFarGate_data() {
        // 0 opens the screen with an empty QImage, so no picture.
        QTest::addColumn<int>("frameWidth");  // 0: no picture
        QTest::addColumn<QString>("screenWidth");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("a 1024-pixel frame on a 1366 screen")
            << 1024 << "1366" << QStringList{"Warning - back ratio is  7% where  16% minimum is required"};
        QTest::newRow("a 400-pixel frame on a 1366 screen") << 400 << "1366" << QStringList{};
        QTest::newRow("no picture, a 1024 screen")
            << 0 << "1024" << QStringList{"Warning - back ratio is  7% where  16% minimum is required"};
        // A width of "0" gives BackRatio 0 and no warning.
        QTest::newRow("no picture, unknown width") << 0 << "0" << QStringList{};
    }
    void theLoadWarnsOfANarrowFarGate() {
        QFETCH(int, frameWidth);
        QFETCH(QString, screenWidth);
        QFETCH(QStringList, messages);
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t, frameWidth > 0 ? test::setupFrame({frameWidth, 700}) : QImage());
        test::calibrate(g);  // far gate 6000 .. 7200 twips
        const QString path = saveCalibration(t, g);
        t->state.ScreenWidthText = screenWidth.toStdString();
        t.dialogs.clearCalls();
        t.dialogs.answerOpen(path);
        child<QAction>(g, "gridLoad")->trigger();
        QCOMPARE(t.dialogs.messageTexts(), messages);
        QCOMPARE(t->state.SetupValid, 1.0);
        // The same choice the rows expect: the frame's width if there is a picture, else the
        // screen width text as a number.
        const double width = frameWidth > 0 ? frameWidth : screenWidth.toDouble();
        if (width == 0) QCOMPARE(t->state.BackRatio, 0.0);
        else QCOMPARE(t->state.BackRatio, 1200.0 * 100 / (width * 15));
    }

    // All eight coefficients 0 send every point to one course point: they are
    // not the buoys' coefficients, and the file is refused whole.
    void aCalibrationThatMapsNothingIsNotASetup() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        saveCalibration(t, g);
        QList<QByteArray> lines = t.readFile(QStringLiteral("grid.ipt")).split('\n');
        for (int line = 7; line <= 14; ++line) lines[line - 1] = "0\r";  // c1 .. c8
        const QString path = t.path(QStringLiteral("zero.ipt"));
        writeFile(path, lines.join('\n'));
        t.dialogs.clearCalls();
        t.dialogs.answerOpen(path);
        child<QAction>(g, "gridLoad")->trigger();
        // Exactly one message, the refusal; the refused file adds no back ratio warning.
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        const MessageRequest* m = t.dialogs.lastMessageRequest();
        QVERIFY2(m->text.startsWith(QStringLiteral("Could not load %1: the coefficients on lines 7 to 14 do not belong to "
                                                   "the four gate buoys: they place the survey position of line 3 "
                                                   "(upper right buoy) at no image position at all")
                                        .arg(path)),
                 qPrintable(m->text));
        QCOMPARE(m->title, QStringLiteral("Error Message"));
        // Still 1 from the calibration made before the load.
        QCOMPARE(t->state.SetupValid, 1.0);  // the calibration made before
        QCOMPARE(g.stateIconName(), QStringLiteral("face02"));
    }

    // A calibration whose coefficients are no longer its buoys' (a mark moved
    // after "Complete") would give a file that does not load: it is not saved.
    void aSetupThatWouldNotLoadIsNotSaved() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        test::placeMark(g, Corner::UpperLeft, {410, 205});
        const QString path = t.path(QStringLiteral("moved.ipt"));
        t.dialogs.clearCalls();
        t.dialogs.answerSave(path).answerInput(QStringLiteral("north tower"));
        child<QAction>(g, "gridSave")->trigger();
        QCOMPARE(t.dialogs.messageTexts().size(), 1);
        const MessageRequest* m = t.dialogs.lastMessageRequest();
        QVERIFY2(m->text.startsWith(QStringLiteral("%1 was not saved: it would not load again, because the coefficients "
                                                   "on lines 7 to 14 do not belong to the four gate buoys: they place the "
                                                   "survey position of line 5 (upper left buoy) at image ")
                                        .arg(path)),
                 qPrintable(m->text));
        QVERIFY2(m->text.endsWith(QStringLiteral("Press \"Complete\" to solve the calibration from the four gate buoys, "
                                                 "then save it.")),
                 qPrintable(m->text));
        QCOMPARE(m->title, QStringLiteral("Error Message"));
        QVERIFY(!QFile::exists(path));
        // Solved again, it saves and loads.
        child<QPushButton>(g, "Load")->click();  // "Complete"
        t.dialogs.answerSave(path).answerInput(QStringLiteral("north tower"));
        child<QAction>(g, "gridSave")->trigger();
        QVERIFY(QFile::exists(path));
        QVERIFY(readSetupFile(path.toStdString()).ok());
    }

    // The setup file dialogs open in the video's folder, then where the last setup file was.
    void theSetupDialogsOpenWhereTheSetupFilesAre() {
        test::TestSession t;
        // The video is placed in "videos", and the setup is saved to "setups", so the two dialog
        // folders can be told apart.
        QVERIFY(QDir(t.folder()).mkpath(QStringLiteral("videos")) && QDir(t.folder()).mkpath(QStringLiteral("setups")));
        t->pass().setDetailText(DetailText::VideoFile, t.path(QStringLiteral("videos/pass.avi")));
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        auto lastFolder = [&] { return t.dialogs.calls().back().file.folder; };
        t.dialogs.answerOpen(std::nullopt);
        child<QAction>(g, "gridLoad")->trigger();
        QCOMPARE(lastFolder(), t.path(QStringLiteral("videos")));
        t.dialogs.answerSave(t.path(QStringLiteral("setups/grid.ipt"))).answerInput(QStringLiteral("North tower"));
        child<QAction>(g, "gridSave")->trigger();
        // The save's last call is the description prompt, so its file dialog is the one before
        // last. It still opens in the video's folder, since no setup file has been used yet.
        QCOMPARE(t.dialogs.calls()[t.dialogs.calls().size() - 2].file.folder, t.path(QStringLiteral("videos")));
        t.dialogs.answerOpen(std::nullopt);
        child<QAction>(g, "gridLoad")->trigger();
        // After the save to setups/, the next load opens in the folder of that last setup file.
        QCOMPARE(lastFolder(), t.path(QStringLiteral("setups")));
    }
};

// Creates the application and runs each private slot, with every data row for slots that have a
// _data function.
QTEST_MAIN(GridSetupFileTest)
#include "grid_setup_file_test.moc"
