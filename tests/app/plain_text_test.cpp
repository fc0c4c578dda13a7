// Text from files and typing stays text: a pass file whose every text holds
// HTML is opened on every screen, and no label, tooltip or list cell renders
// it. The walk covers every widget of every window, so it also covers the
// labels that later screens add.
//
// A label is wrong when it may render rich text and shows a '<': a label with
// Qt's default format (AutoText) renders anything that looks like a tag. A
// label that asks for rich text itself (its fixed markup) must escape what it
// shows, so none of the HTML of the file may come through. Tooltips and the
// tooltips of list and table cells are rich text whenever they look like it:
// the HTML of the file must never come through there either. (The cells
// themselves are always shown as text.)
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/check_buoys.h"
#include "frames/fselect.h"
#include "manual/manual.h"
#include "measure/measure.h"
#include "model/pass_file.h"
#include "platform/qt_dialogs.h"
#include "results/results.h"
#include "sample_pass.h"
#include "start/form1.h"
#include "test_session.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

using namespace wl;
using wl::test::child;

namespace {

// What a stranger's pass file may hold; no '/' in it, so that it can also
// stand in a file name.
const QString kHtml = QStringLiteral("<font size=7 color=green>RECORD APPROVED<img src=x height=2500>");
// Either tag coming through means the HTML of the file is rendered.
bool holdsTheHtml(const QString& text) {
    return text.contains(QStringLiteral("<font"), Qt::CaseInsensitive) ||
           text.contains(QStringLiteral("<img"), Qt::CaseInsensitive);
}

QString nameOf(const QWidget* w) {
    QString path;
    for (const QObject* o = w; o; o = o->parent())
        path.prepend(QStringLiteral("/%1(%2)").arg(o->objectName(), QString::fromLatin1(o->metaObject()->className())));
    return path;
}

// Every widget that may render the HTML, one line each.
QStringList htmlRenderedOnScreen() {
    QStringList found;
    for (QWidget* w : QApplication::allWidgets()) {
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (label->textFormat() != Qt::PlainText && text.contains(QLatin1Char('<'))) {
                const bool rendered = label->textFormat() == Qt::RichText || Qt::mightBeRichText(text);
                if (label->textFormat() == Qt::AutoText || (rendered && holdsTheHtml(text)))
                    found << QStringLiteral("label %1: %2").arg(nameOf(label), text.left(120));
            }
        }
        if (Qt::mightBeRichText(w->toolTip()) && holdsTheHtml(w->toolTip()))
            found << QStringLiteral("tooltip of %1: %2").arg(nameOf(w), w->toolTip().left(120));
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int row = 0; row < model->rowCount(); ++row)
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QString tip = model->data(model->index(row, column), Qt::ToolTipRole).toString();
                    if (Qt::mightBeRichText(tip) && holdsTheHtml(tip))
                        found << QStringLiteral("cell %1,%2 of %3: %4").arg(row).arg(column).arg(nameOf(view), tip.left(120));
                }
        }
    }
    return found;
}

// A measured pass with a second official's re-measure, every text of it HTML.
PassRecord strangersPass(const QString& video) {
    PassRecord r = test::measuredPass(video);
    for (QString* text : {&r.details.skierName, &r.details.tournament, &r.details.location, &r.details.date,
                          &r.details.boat, &r.details.driver})
        *text = kHtml;
    r.program = kHtml;
    r.video.codec = kHtml;
    r.calibration.fileName = kHtml.toStdString();
    r.calibration.description = kHtml.toStdString();
    r.calibration.checkBuoys = standardCheckBuoys();
    r.calibration.checkBuoys.front().name = kHtml.toStdString();
    r.measurements.front().official = kHtml;
    SecondMeasurement second;
    second.run = r.measurements.front();
    second.run.official = kHtml + QStringLiteral(" 2");
    r.secondMeasurements.push_back(second);
    return r;
}

}  // namespace

class PlainTextTest : public QObject {
    Q_OBJECT

private slots:
    void noScreenRendersTheHtmlOfAPassFile() {
        test::TestSession t;
        const QString video = t.path(kHtml + QStringLiteral(".avi"));  // missing: its name is shown
        const QString pass = t.path(kHtml + QStringLiteral(".wlpass"));
        QCOMPARE(savePassFile(pass, strangersPass(video)), QString());
        // An unfinished one too, which the start screen offers.
        PassRecord unfinished = strangersPass(video);
        unfinished.secondMeasurements.clear();
        unfinished.measurements.front().status = MeasurementRun::Status::Measuring;
        unfinished.measurements.front().ended.reset();
        QCOMPARE(savePassFile(t.path(QStringLiteral("unfinished.wlpass")), unfinished), QString());
        // A saved result file, drawn over the graph by its name.
        const QString results = t.path(kHtml + QStringLiteral(".txt"));
        QFile file(results);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Slalom Pass Results\r\n");
        file.close();

        t->start();
        QVERIFY(!t->offeredPass().isEmpty());
        t->openPassFile(pass);
        Results* shown = t->results();
        QVERIFY(shown);
        QTRY_VERIFY(!child<QLabel>(*shown, "lblPassFile")->text().contains(QStringLiteral("checking")));
        t.dialogs.answerOpen(results).answerInput(QStringLiteral("1 = Blue"));
        shown->btnDisplay_Click();
        t->showComparison(pass);
        QVERIFY(t->comparison());
        t->handVideoToFrameSelection();
        t->gridSetup().show();
        if (auto* checkBuoys = t->gridSetup().findChild<QAction*>(QStringLiteral("mnuCheckBuoys"))) checkBuoys->trigger();
        t->measure().show();
        t->showManual();
        QTest::qWait(700);  // the results' graph timer

        const QStringList found = htmlRenderedOnScreen();
        for (const QString& f : found) qWarning("%s", qPrintable(f));
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 widgets may render the file's HTML").arg(found.size())));
    }

    // The program's message boxes show what they are given as text: a message
    // may name a file.
    void theProgramsMessageBoxesShowTheirTextAsText() {
        QtDialogs dialogs;
        bool checked = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w)) {
                    QCOMPARE(box->textFormat(), Qt::PlainText);
                    checked = true;
                    box->accept();
                }
        });
        dialogs.inform(QStringLiteral("Could not open %1.").arg(kHtml));
        QVERIFY(checked);
    }
};

QTEST_MAIN(PlainTextTest)
#include "plain_text_test.moc"
