#include "start/form1.h"
#include "calibration/grid_setup.h"
#include "frames/fselect.h"
#include "measure/measure.h"
#include "results/results.h"
#include "manual/manual.h"
#include "test_session.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace wl;
using wl::test::child;

class ManualTest : public QObject {
    Q_OBJECT

private slots:
    void theTextCoversEveryScreenInTheOrderOfUse() {
        const QString text = Manual::manualText();
        const QStringList lines = text.split('\n');
        QCOMPARE(lines.first(), QStringLiteral("Wakeline Manual"));
        QVERIFY(lines.size() >= 120 && lines.size() <= 150);
        // Title, date and author lines, the introduction, then one section per
        // screen in the order the operator meets them.
        const QStringList sections = {"INTRODUCTION",      "HOW THE PROGRAM WORKS", "Start Screen",
                                      "Video Screen",      "Setup Screen",          "Video Screen",
                                      "Measurement Screen", "Video Screen",         "Results Screen"};
        qsizetype from = 0;
        for (const QString& heading : sections) {
            const qsizetype at = lines.indexOf(heading, from);
            QVERIFY2(at >= 0, qPrintable("missing or out of order: " + heading));
            from = at + 1;
        }
        for (const char* topic : {"4 metres", "10 frames a second", "30 frames a second", "line length",
                                  "photogrammetric", "cumulative", "20 cm"})
            QVERIFY2(text.contains(QLatin1String(topic)), topic);
    }

    // The manual's "Video Screen" and the others are found on the desktop by
    // the titles their windows show: the manual gives each one.
    void theManualNamesEachWindowByItsTitle() {
        test::TestSession t;
        const QString text = Manual::manualText().simplified();
        QList<QWidget*> windows{&t->form1(), &t->frameSelection(), &t->gridSetup(), &t->measure(), &t->openResults()};
        for (QWidget* w : windows)
            QVERIFY2(text.contains(QStringLiteral("\"%1\"").arg(w->windowTitle())), qPrintable(w->windowTitle()));
    }

    void showsFromTheStartAndReturnOnlyHides() {
        test::TestSession t;
        child<QAction>(t->form1(), "mnuManual")->trigger();
        Manual& m = t->manual();
        auto* text = child<QPlainTextEdit>(m, "Text1");
        QVERIFY(text->isReadOnly());
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
        child<QPushButton>(m, "Command1")->click();
        QVERIFY(!m.isVisible());
        m.showManual();
        QVERIFY(m.isVisible());
        QCOMPARE(text->textCursor().position(), 0);
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        m.close();  // the window's close box hides it and keeps the program running
        QVERIFY(!m.isVisible());
        QCOMPARE(t.programEnded, 0);
        // Escape closes it as "Return" does.
        m.showManual();
        m.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m));
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(!m.isVisible());
    }
};

QTEST_MAIN(ManualTest)
#include "manual_test.moc"
