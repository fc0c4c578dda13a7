// What the calibration screen draws and shows over the picture: "Draw Buoys",
// "Show Course", the accuracy labels and their report, and the picture menu.
#include "test_session.h"
#include "calibration/grid_setup.h"
#include "calibration_edit/accuracy_colors.h"
#include "calibration_helpers.h"
#include "core/accuracy.h"
#include "core/transform.h"
#include "platform/canvas.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QtTest>
#include <cmath>

using namespace wl;
using wl::test::child;

namespace {

// Colour of every circle, point and cross that the overlays are expected to draw.
const QColor kWhite(255, 255, 255);
const QString kSetupNotOk = QStringLiteral("Setup needs to be OK to do this - look for the smiley face");

// Counts the ops of one kind, so tests can check what is drawn without fixing the order.
int countKind(const std::vector<CanvasOp>& ops, CanvasOp::Kind kind) {
    return static_cast<int>(std::count_if(ops.begin(), ops.end(), [kind](const CanvasOp& op) { return op.kind == kind; }));
}

// Snapshot of one accuracy label, compared field by field through the defaulted equality.
struct LabelState {
    bool visible;
    QString text;
    QPoint pos;
    bool operator==(const LabelState&) const = default;
};
// One LabelState per indicator, in the order accuracyIndicators gives, so two snapshots compare
// label by label.
std::vector<LabelState> labels(Grid_Setup& g) {
    std::vector<LabelState> out;
    for (QLabel* l : test::accuracyIndicators(g)) out.push_back({!l->isHidden(), l->text(), l->pos()});
    return out;
}

}  // namespace

class CalibrationOverlaysTest : public QObject {
    Q_OBJECT

private slots:
    void bothDrawingsRefuseWhileTheSetupIsNotValid() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        // After calibrating, a changed survey field makes the setup not valid again. Both buttons
        // then give the same message with an empty title and no icon, and neither draws.
        child<QLineEdit>(g, "ul_survey_x")->setText(QStringLiteral("2.6"));
        child<QPushButton>(g, "show_alignment")->click();
        child<QPushButton>(g, "btnShowAllBuoys")->click();
        QCOMPARE(t.dialogs.messageTexts(), (QStringList{kSetupNotOk, kSetupNotOk}));
        QVERIFY(t.dialogs.lastMessageRequest()->title.isEmpty());
        QCOMPARE(t.dialogs.lastMessageRequest()->icon, MessageIcon::None);
        QVERIFY(child<PictureCanvas>(g, "picture")->ops().empty());
    }

    void drawBuoysClearsAndDrawsCirclesWithTheirDots() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        // Courses are drawn first so the check below shows that "Draw Buoys" starts from an empty
        // canvas.
        child<QPushButton>(g, "btnShowAllBuoys")->click();
        QVERIFY(!child<PictureCanvas>(g, "picture")->ops().empty());
        // The stored radius is set to 0 to show that drawing takes it afresh from the cross-size
        // bar; with the bar at 45 it becomes 90, twice the bar value.
        t->state.CrossRadius = 0;
        child<QPushButton>(g, "show_alignment")->click();

        const PassState& s = t->state;
        QCOMPARE(s.CrossRadius, 180.0);
        std::vector<CanvasOp> expected;
        // Expected order: four white circles, one per corner in kCornerOrder, then five points per
        // mark at its centre and 5 twips above, below, right and left, for 24 ops in all.
        for (Corner c : kCornerOrder)
            expected.push_back({CanvasOp::Kind::Circle, {s.mark(c).x, s.mark(c).y}, {}, 180, kWhite, 2});
        for (Corner c : kCornerOrder) {
            const double x = s.mark(c).x, y = s.mark(c).y;
            for (QPointF p : {QPointF(x, y), QPointF(x, y + 5), QPointF(x, y - 5), QPointF(x + 5, y), QPointF(x - 5, y)})
                expected.push_back({CanvasOp::Kind::Point, p, {}, 0, kWhite, 2});
        }
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops(), expected);

        child<QScrollBar>(g, "Setup_Cross_size")->setValue(45);
        child<QPushButton>(g, "show_alignment")->click();
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops().front().radius, 90.0);
        QCOMPARE(s.CrossRadius, 90.0);
        // A new size changes the radius but not the number of ops, so the canvas was cleared
        // before redrawing.
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops().size(), expected.size());
    }

    void showCourseAddsTwelveCrossesAtTheMappedGuideBuoys() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        child<QPushButton>(g, "show_alignment")->click();
        const std::size_t before = child<PictureCanvas>(g, "picture")->ops().size();
        child<QPushButton>(g, "btnShowAllBuoys")->click();

        const std::vector<CanvasOp>& ops = child<PictureCanvas>(g, "picture")->ops();
        // Twelve guide buoys of two lines each add 24 ops after the ones already drawn.
        QCOMPARE(ops.size(), before + 24);
        std::size_t i = before;
        for (double x : {0.1, 2.4}) {
            // The guide buoys are at x 0.1 and 2.4, and y from −27 to −232 in steps of −41. Each
            // maps through the transform coefficients to a white cross with arms of ±90 twips.
            for (double y : {-27.0, -68.0, -109.0, -150.0, -191.0, -232.0}) {
                const auto image = courseToImage(t->state.TransformCoefficients, {x, y});
                QVERIFY(image);
                QCOMPARE(ops[i++], (CanvasOp{CanvasOp::Kind::Line, {image->x - 90, image->y}, {image->x + 90, image->y}, 0, kWhite, 2}));
                QCOMPARE(ops[i++], (CanvasOp{CanvasOp::Kind::Line, {image->x, image->y - 90}, {image->x, image->y + 90}, 0, kWhite, 2}));
                // The guide buoys lie between the gates and inside the course.
                QVERIFY(image->y > 3000 && image->y < 9495);
            }
        }
        // A second press draws them again; "Draw Buoys" takes them away.
        child<QPushButton>(g, "btnShowAllBuoys")->click();
        // A second press appends another 24 lines rather than replacing them, giving 48. "Draw
        // Buoys" then clears them, leaving only its four circles.
        QCOMPARE(countKind(child<PictureCanvas>(g, "picture")->ops(), CanvasOp::Kind::Line), 48);
        child<QPushButton>(g, "show_alignment")->click();
        QCOMPARE(countKind(child<PictureCanvas>(g, "picture")->ops(), CanvasOp::Kind::Line), 0);
        QCOMPARE(countKind(child<PictureCanvas>(g, "picture")->ops(), CanvasOp::Kind::Circle), 4);
    }

    void theAccuracyCheckLabelsTheGridAndAppendsItsReport() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        QVERIFY(child<QGroupBox>(g, "fmAccuracyConfig")->isHidden());
        test::calibrate(g);
        QVERIFY(!child<QPushButton>(g, "btnAccuracyCheck")->isHidden());
        QVERIFY(!child<QGroupBox>(g, "fmAccuracyDisplay")->isHidden());
        QVERIFY(child<QGroupBox>(g, "fmAccuracyConfig")->isHidden());  // until "Advanced" is clicked
        QCOMPARE(child<QGroupBox>(g, "fmAccuracyDisplay")->title(), QStringLiteral("Accuracy "));
        // Both radio buttons are checked at the start while the config box is still hidden.
        QVERIFY(child<QRadioButton>(g, "optAdvancedAccuracy")->isChecked());
        QVERIFY(child<QRadioButton>(g, "optDetailMeasurement")->isChecked());
        QCOMPARE(child<QRadioButton>(g, "optDetailMeasurement")->text(), QStringLiteral("Detail "));
        QCOMPARE(child<QRadioButton>(g, "optHomolgationLevel")->text(), QStringLiteral("Hom.Lvl"));
        QCOMPARE(child<QRadioButton>(g, "optDisplayDistance")->text(), QStringLiteral("Distance"));

        child<QPushButton>(g, "btnAccuracyCheck")->click();
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        QCOMPARE(t->state.ResultLogName, std::string("acc1207.txt"));
        const QByteArray report = t.readFile(QStringLiteral("acc1207.txt"));
        // 22 header lines plus one line per accuracy point, 42, for 64 lines. Each line ends in
        // "\r" because the file is split on "\n" alone.
        QCOMPARE(test::countLines(report), 22 + 42);
        const QList<QByteArray> lines = report.split('\n');
        QCOMPARE(lines[0], QByteArray("12-07-2026  09:41:03 Accuracy Check\r"));
        QCOMPARE(lines[8], QByteArray("Upper Left X,Y Pixels:  6000   3000\r"));
        QVERIFY2(lines[22].contains("x:  2.4  y: -27  h resolution: "), lines[22].constData());
        QVERIFY2(lines[63].contains("x:  .1  y: -232  h resolution: "), lines[63].constData());

        // Recomputes the points with zero jump offsets to find each label's text, position and
        // level.
        const AccuracyPoints points = accuracyCheck(t->state.TransformCoefficients, 0, 0);
        for (const AccuracyPoint& p : points) {
            QLabel* label = child<QLabel>(g, QStringLiteral("AccuracyIndicator%1").arg(static_cast<std::size_t>(p.index)));
            QVERIFY(!label->isHidden());
            QCOMPARE(label->text(), QString::fromStdString(accuracyLabelText(p, AccuracyDisplay::Detail)));
            // A label sits at the image point in pixels, 15 twips each, rounded, and 60 twips (4
            // pixels) lower. An image point at (6000, 3000) gives (400, 204).
            QCOMPARE(label->pos(), QPoint(static_cast<int>(std::lround(p.image->x / 15)),
                                          static_cast<int>(std::lround((p.image->y + 60) / 15))));
            const std::string level = levelCode(*p.resolution);
            QCOMPARE(label->property("levelCode").toString(), QString::fromStdString(level));
            QVERIFY(label->styleSheet().contains(accuracyLevelColor(level).name()));
            QVERIFY(label->styleSheet().contains(QStringLiteral("color: black")));
        }
        // Indicators 42 to 50 receive no point and stay hidden.
        for (int i = 42; i <= 50; ++i) QVERIFY(child<QLabel>(g, QStringLiteral("AccuracyIndicator%1").arg(static_cast<std::size_t>(i)))->isHidden());
        QVERIFY(!child<QPushButton>(g, "btnClearAccuracy")->isHidden());
        // The buoys are redrawn under the labels.
        QCOMPARE(countKind(child<PictureCanvas>(g, "picture")->ops(), CanvasOp::Kind::Circle), 4);

        // A second check the same day appends to the same file, in the display chosen.
        child<QRadioButton>(g, "optAdvancedAccuracy")->click();
        QVERIFY(!child<QGroupBox>(g, "fmAccuracyConfig")->isHidden());
        QVERIFY(child<QRadioButton>(g, "optAdvancedAccuracy")->isChecked());
        child<QRadioButton>(g, "optHomolgationLevel")->click();
        child<QPushButton>(g, "btnAccuracyCheck")->click();
        // The second check appends to the same report, doubling its line count. The labels now
        // show level codes.
        QCOMPARE(test::countLines(t.readFile(QStringLiteral("acc1207.txt"))), 2 * (22 + 42));
        for (const AccuracyPoint& p : points)
            QCOMPARE(child<QLabel>(g, QStringLiteral("AccuracyIndicator%1").arg(static_cast<std::size_t>(p.index)))->text(),
                     QString::fromStdString(levelCode(*p.resolution)));

        child<QRadioButton>(g, "optDisplayDistance")->click();
        // The jump x is set and loaded, so the distance labels must match a check with jump
        // offsets of 1.25 and 0.
        child<QLineEdit>(g, "jump_x")->setText(QStringLiteral("1.25"));
        child<QPushButton>(g, "Load")->click();
        child<QPushButton>(g, "btnAccuracyCheck")->click();
        for (const AccuracyPoint& p : accuracyCheck(t->state.TransformCoefficients, 1.25, 0))
            QCOMPARE(child<QLabel>(g, QStringLiteral("AccuracyIndicator%1").arg(static_cast<std::size_t>(p.index)))->text(),
                     QString::fromStdString(accuracyLabelText(p, AccuracyDisplay::Distance)));

        child<QPushButton>(g, "btnClearAccuracy")->click();
        QVERIFY(child<QPushButton>(g, "btnClearAccuracy")->isHidden());
        for (QLabel* label : test::accuracyIndicators(g)) QVERIFY(label->isHidden());
    }

    void aReportThatCannotBeWrittenLeavesTheLabelsAsTheyWere() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        child<QPushButton>(g, "btnAccuracyCheck")->click();
        // A different name is stored so the test can tell afterwards that a failed write did not
        // update it.
        t->state.ResultLogName = "earlier.txt";
        const auto shown = labels(g);

        // The report's name is taken by a folder.
        QVERIFY(QFile::rename(t.path(QStringLiteral("acc1207.txt")), t.path(QStringLiteral("old.txt"))));
        // The report is moved aside and a folder takes its name, so writing the report fails.
        QVERIFY(QDir(t.folder()).mkdir(QStringLiteral("acc1207.txt")));
        child<QRadioButton>(g, "optAdvancedAccuracy")->click();
        child<QRadioButton>(g, "optHomolgationLevel")->click();
        child<QPushButton>(g, "btnAccuracyCheck")->click();

        const MessageRequest* m = t.dialogs.lastMessageRequest();
        QVERIFY(m);
        QVERIFY2(m->text.contains(t.path(QStringLiteral("acc1207.txt"))), qPrintable(m->text));
        QVERIFY2(m->text.contains(QStringLiteral("values on the picture are unchanged")), qPrintable(m->text));
        QCOMPARE(m->icon, MessageIcon::Exclamation);
        // After the failure the labels keep the visibility, text and position captured before.
        QVERIFY(labels(g) == shown);
        QCOMPARE(t->state.ResultLogName, std::string("earlier.txt"));
    }

    void theLabelsHideOnAnyFieldEdit() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        child<QPushButton>(g, "btnAccuracyCheck")->click();
        // One backspace in a survey field hides every label and both the check and clear buttons.
        QTest::keyClick(child<QLineEdit>(g, "lr_survey_x"), Qt::Key_Backspace);
        for (QLabel* label : test::accuracyIndicators(g)) QVERIFY(label->isHidden());
        QVERIFY(child<QPushButton>(g, "btnAccuracyCheck")->isHidden());
        QVERIFY(child<QPushButton>(g, "btnClearAccuracy")->isHidden());
    }

    void loadingAPictureShowsItAtItsOwnSize() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::calibrate(g);
        child<QPushButton>(g, "show_alignment")->click();
        const auto ops = child<PictureCanvas>(g, "picture")->ops();
        const QString path = t.path(QStringLiteral("frame.png"));
        // A 300 × 200 frame is saved as the file the open dialog will answer with.
        QVERIFY(test::setupFrame({300, 200}).save(path));

        t.dialogs.answerOpen(path);
        child<QAction>(g, "mnuLoadPicture")->trigger();
        const FileRequest& request = t.dialogs.calls().back().file;
        QCOMPARE(request.filter, QStringLiteral("All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Jump Picture Files (*.gif)|*.gif|"
                                                "Jump Picture Files (*.bmp)|*.bmp|Jump Picture Files (*.jpg)|*.jpg|"));
        QCOMPARE(request.filterIndex, 4);
        QCOMPARE(request.folder, t.folder());
        // The canvas takes the picture's own size and keeps its ops. The setup stays valid, with
        // no message.
        QCOMPARE(child<PictureCanvas>(g, "picture")->picture().size(), QSize(300, 200));
        QCOMPARE(child<PictureCanvas>(g, "picture")->size(), QSize(300, 200));
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops(), ops);
        QCOMPARE(t->state.SetupValid, 1.0);
        QVERIFY(t.dialogs.messageTexts().isEmpty());
    }

    void aFileThatIsNotAPictureKeepsThePicture() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        const QImage before = child<PictureCanvas>(g, "picture")->picture();
        const QString path = t.path(QStringLiteral("notes.bmp"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A text file given a picture extension, so loading it fails.
        f.write("not a picture\r\n");
        f.close();
        t.dialogs.answerOpen(path);
        child<QAction>(g, "mnuLoadPicture")->trigger();
        QCOMPARE(child<PictureCanvas>(g, "picture")->picture(), before);
        QVERIFY2(t.dialogs.lastMessage().contains(path), qPrintable(t.dialogs.lastMessage()));

        // Earlier calls are cleared so the cancel case can check that no new message appeared.
        t.dialogs.clearCalls();
        // Cancelling the open dialog keeps the picture and shows nothing.
        t.dialogs.answerOpen(std::nullopt);
        child<QAction>(g, "mnuLoadPicture")->trigger();
        QCOMPARE(child<PictureCanvas>(g, "picture")->picture(), before);
        QVERIFY(t.dialogs.messageTexts().isEmpty());
    }

    void clearAndPasteReplaceOnlyThePicture() {
        test::TestSession t;
        Grid_Setup& g = test::openGridSetup(t);
        test::placeMarks(g);
        const auto ops = child<PictureCanvas>(g, "picture")->ops();
        // Clearing leaves a null picture while the ops stay the same.
        child<QAction>(g, "mnuClearPicture")->trigger();
        QVERIFY(child<PictureCanvas>(g, "picture")->picture().isNull());

        const QImage pasted = test::setupFrame({640, 480});
        t.clipboard.setPicture(pasted);
        child<QAction>(g, "mnuPaste")->trigger();
        QCOMPARE(child<PictureCanvas>(g, "picture")->picture(), pasted);

        // Pasting with no picture on the clipboard leaves a null picture. The drawn ops and the
        // field texts are untouched throughout.
        t.clipboard.clear();  // a clipboard without a picture gives none
        child<QAction>(g, "mnuPaste")->trigger();
        QVERIFY(child<PictureCanvas>(g, "picture")->picture().isNull());
        QCOMPARE(child<PictureCanvas>(g, "picture")->ops(), ops);
        QCOMPARE(child<QLineEdit>(g, "upper_left_x")->text(), QStringLiteral(" 6000"));
    }
};

QTEST_MAIN(CalibrationOverlaysTest)
#include "calibration_overlays_test.moc"
