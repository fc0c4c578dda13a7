/*
 * Checks the start screen (Form1). Each slot builds its own test::TestSession, reaches the form
 * through it, and finds widgets by object name with child<>. It then compares what the session's
 * state, the pass details, the dialog record and the player's call log hold afterwards. Dialog
 * answers are queued with answerOpen before the click that opens the dialog, so the answer is
 * waiting when the form asks. Line length rows come from kLineLengthOptions, and each row is
 * driven in one of several ways through test::change. No slot shares a session with another.
 */
#include "start/form1.h"
#include "core/number_text.h"
#include "frames/fselect.h"
#include "manual/manual.h"
#include "model/pass.h"
#include "platform/signing_keys.h"
#include "test_session.h"
#include "accessible_text.h"
#include "ways_to_change.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace wl;
using wl::test::child;

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that suffix.
class Form1Test : public QObject {
    Q_OBJECT

private slots:
    // These are the values right after the session builds the form, before it is shown or clicked.
    // LineLength is 12.5 while the checked Option6 reads 11.25 m, so the stored length is not the
    // caption.
    void loadSetsCaptionFolderScreenWidthAndDefaults() {
        test::TestSession t;
        Form1& f = t->form1();
        QCOMPARE(f.windowTitle(), QStringLiteral("Wakeline Version 20.0"));
        QCOMPARE(QString::fromStdString(t->state.ApplicationFolder), t.folder());
        QCOMPARE(QString::fromStdString(t->state.ScreenWidthText), QStringLiteral("1024"));
        QCOMPARE(t->state.LineLength, 12.5);
        QVERIFY(child<QRadioButton>(f, "Option6")->isChecked());
        QCOMPARE(child<QRadioButton>(f, "Option6")->text(), QStringLiteral("11.25 m"));
        QVERIFY(child<QRadioButton>(f, "optTowards")->isChecked());
        QVERIFY(child<QRadioButton>(f, "optRecordPath")->isChecked());
        QVERIFY(child<QRadioButton>(f, "Option11")->isChecked());
        QCOMPARE(child<QRadioButton>(f, "optAllFrames")->text(), QStringLiteral("Full  Path Every Frame"));
        // The field name is also the failure message, so a failing field names itself.
        for (const char* name : {"txtSkierName", "txtTournament", "txtLocation", "txtDate", "txtBoat", "txtDriver",
                                 "txtCapturedFiles"})
            QVERIFY2(child<QLineEdit>(f, name)->text().isEmpty(), name);
        QCOMPARE(child<QLineEdit>(f, "txtSkierName")->accessibleName(), QStringLiteral("Skier Name"));
        QCOMPARE(child<QPushButton>(f, "Command1")->accessibleName(), QStringLiteral("Next Screen"));
        QVERIFY2(t->hasFrameSelection() == false, "the frame selection window is created on first use");
    }

    // Beside the official's name: the fingerprint of the official's signing
    // key, or when it will be made, or why it cannot be used.
    void theOfficialsKeyShowsBesideTheName() {
        test::TestSession t;
        Form1& f = t->form1();
        // The form is shown so its key label is live. The hide and show pair below relies on the
        // form looking the key up again when it reappears.
        f.show();
        auto* official = child<QLineEdit>(f, "txtOfficial");
        auto* key = child<QLabel>(f, "lblOfficialKey");
        // Plain text format keeps the markup-like name used at the end of this test from being
        // rendered by the label.
        QCOMPARE(key->textFormat(), Qt::PlainText);
        // Keys are kept under the session's own directory, so lookups and new keys stay inside it.
        const QString keys = t.dir.filePath(QStringLiteral(".config/Wakeline/keys"));

        official->setText(QStringLiteral("Ada Official"));
        QCOMPARE(key->text(), QStringLiteral("Key made at the first measurement"));
        QVERIFY(key->toolTip().startsWith(QStringLiteral("Ada Official has no signing key on this computer yet")));
        QVERIFY(!QDir(keys).exists());  // typing a name makes no key

        // The key is made directly, not through the form, so the label can only show it after the
        // form looks again.
        const SigningKeyLookup made = findOrMakeSigningKey(keys, QStringLiteral("Ada Official"), QStringLiteral("now"));
        QVERIFY(made.key);
        // Setting a different name and then the original again makes the form repeat its lookup
        // and find the new key.
        official->setText(QStringLiteral("Ada Officia"));
        official->setText(QStringLiteral("Ada Official"));
        QCOMPARE(key->text(), QStringLiteral("Key %1").arg(made.key->fingerprint()));
        QCOMPARE(key->accessibleName(), key->text());
        QVERIFY(key->toolTip().contains(QStringLiteral("Register it with your federation.")));

        // A key made while the screen was hidden shows when it comes back.
        official->setText(QStringLiteral("Ben Second"));
        f.hide();
        // The key appears on disk while the form is hidden, so only the following show() can bring
        // its fingerprint into the label.
        const SigningKeyLookup second = findOrMakeSigningKey(keys, QStringLiteral("Ben Second"), QStringLiteral("now"));
        f.show();
        QCOMPARE(key->text(), QStringLiteral("Key %1").arg(second.key->fingerprint()));

        // A damaged key file: said so, with why in the tooltip.
        QFile damaged(signingKeyFile(keys, QStringLiteral("Cy <b>Third</b>")));
        // The file sits where signingKeyFile puts the key for that name, but its bytes are not a
        // key. The lookup finds a file it cannot use.
        QVERIFY(damaged.open(QIODevice::WriteOnly) && damaged.write("not a key") > 0);
        damaged.close();
        QVERIFY(damaged.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        official->setText(QStringLiteral("Cy <b>Third</b>"));
        QCOMPARE(key->text(), QStringLiteral("Key cannot be used"));
        // The name shows as typed, not as markup.
        const QString shown = QTextDocumentFragment::fromHtml(key->toolTip()).toPlainText();
        // The raw tooltip is the failure message, so a failing run shows the markup actually
        // produced.
        QVERIFY2(shown.startsWith(QStringLiteral("The signing key of Cy <b>Third</b>, ")), qPrintable(key->toolTip()));
        QVERIFY(shown.contains(QStringLiteral("is damaged: it is not a Wakeline signing key")));
    }

    // Whichever way the option is chosen: a click, the space key or assistive software.
    void lineLengthOptionsStoreTheEffectiveLength_data() {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<double>("stored");
        test::addWayColumn();
        // Entry i of the table belongs to the button Option(i+1), and only entries 0 to 9 are
        // used. The rows are 3 ways times 10 options, 30 in all, each named by caption and way.
        const auto& table = kLineLengthOptions;
        for (int way : {test::Click, test::SpaceKey, test::AccessibleToggle})
            for (int i = 0; i < 10; ++i)
                QTest::addRow("%s, %s", table[i].caption, test::wayName(way))
                    << QStringLiteral("Option%1").arg(i + 1) << QString::fromLatin1(table[i].caption) + " m" << table[i].stored
                    << way;
    }
    void lineLengthOptionsStoreTheEffectiveLength() {
        QFETCH(QString, option);
        QFETCH(QString, caption);
        QFETCH(double, stored);
        QFETCH(int, way);
        test::TestSession t;
        auto* o = child<QRadioButton>(t->form1(), option);
        QCOMPARE(o->text(), caption);
        // "11.25" is selected from the start: choose another first.
        if (option == QLatin1String("Option6")) child<QRadioButton>(t->form1(), "Option1")->click();
        // test::change reports whether the chosen way got through. The isChecked check then
        // confirms that the button ended up selected.
        QVERIFY(test::change(o, way));
        QVERIFY(o->isChecked());
        QCOMPARE(t->state.LineLength, stored);
        // mid(6) drops "Option", so "Option10" gives 10. The pass keeps the option number, while
        // the state keeps the length.
        QCOMPARE(t->pass().details().lineLengthOption, option.mid(6).toInt());
    }

    // test::addWays gives this test its way column.
    void theOtherOptionsWriteThePass_data() { test::addWays(); }
    void theOtherOptionsWriteThePass() {
        QFETCH(int, way);
        test::TestSession t;
        // d is a reference into the pass details, so each comparison sees what the change just
        // before it wrote.
        const PassDetails& d = t->pass().details();
        QCOMPARE(d.direction, BoatDirection::TowardCamera);
        QVERIFY(test::change(child<QRadioButton>(t->form1(), "optAway"), way));
        QCOMPARE(d.direction, BoatDirection::AwayFromCamera);
        QVERIFY(test::change(child<QRadioButton>(t->form1(), "optShortRecord"), way));
        QCOMPARE(d.method, MeasurementMethod::ShortRecordPath);
        QVERIFY(test::change(child<QRadioButton>(t->form1(), "optAllFrames"), way));
        QCOMPARE(d.method, MeasurementMethod::EveryFrame);
        QVERIFY(test::change(child<QRadioButton>(t->form1(), "Option14"), way));
        // Option14 sets a frame interval of 6 in the pass.
        QCOMPARE(d.frameInterval, 6);
        // The driver's name reaches the details as soon as the text is set, with no button
        // pressed.
        child<QLineEdit>(t->form1(), "txtDriver")->setText(QStringLiteral("J. Smith"));
        QCOMPARE(d.driver, QStringLiteral("J. Smith"));
    }

    // The frame interval steps "Full  Path Every Frame" only: the record path
    // methods measure their planned samples, and their interval is greyed.
    void theFrameIntervalIsOfferedForTheEveryFrameMethodOnly() {
        test::TestSession t;
        auto* interval = child<QWidget>(t->form1(), "frameInterval");
        QVERIFY(!interval->isEnabled());  // "Full Record Path" by default
        child<QRadioButton>(t->form1(), "optAllFrames")->click();
        QVERIFY(interval->isEnabled());
        child<QRadioButton>(t->form1(), "optShortRecord")->click();
        QVERIFY(!interval->isEnabled());
        t->pass().setMethod(MeasurementMethod::EveryFrame);  // a pass file opened, for one
        QVERIFY(interval->isEnabled());
        // What a screen reader reads of the start screen is what it shows.
        QCOMPARE(test::staleAccessibleTexts(t->form1()), QStringList());
    }

    // Option10 reads 9.25 but stores 11.65, and Option5 reads 12.00 but stores 12.75.
    void worstCasesOfTheLineTable() {
        test::TestSession t;
        child<QRadioButton>(t->form1(), "Option10")->click();
        QCOMPARE(t->state.LineLength, 11.65);  // "9.25"
        child<QRadioButton>(t->form1(), "Option5")->click();
        QCOMPARE(t->state.LineLength, 12.75);  // "12.00"
        child<QRadioButton>(t->form1(), "Option5")->click();  // clicking the selected one again keeps it
        QCOMPARE(t->state.LineLength, 12.75);
    }

    void nextScreenWithoutAVideoSaysSoAndStays() {
        test::TestSession t;
        Form1& f = t->form1();
        // The form is shown first, so the final isVisible check proves it stayed rather than never
        // appeared.
        f.show();
        child<QPushButton>(f, "Command1")->click();
        QCOMPARE(t.dialogs.messageTexts(),
                 QStringList{QStringLiteral("You must indicate a captured video file before you can proceed.")});
        const MessageRequest* m = t.dialogs.lastMessageRequest();
        // The refusal offers only OK and carries no title.
        QCOMPARE(m->buttons, MessageButtons::Ok);
        QVERIFY(m->title.isEmpty());
        QVERIFY(f.isVisible());
        // frameSelection() may create the window on this call. Checking only that it is not
        // visible avoids depending on whether it existed.
        QVERIFY(!t->frameSelection().isVisible());
    }

    void nextScreenHandsTheVideoOverEvenWhenTheFileDoesNotExist() {
        test::TestSession t;
        Form1& f = t->form1();
        f.show();
        // The path names no file on disk, and the hand-over still goes ahead without a message.
        child<QLineEdit>(f, "txtCapturedFiles")->setText("/no/such/pass.avi");
        child<QPushButton>(f, "Command1")->click();
        QVERIFY(t.dialogs.messageTexts().isEmpty());
        QVERIFY(!f.isVisible());
        QVERIFY(t->frameSelection().isVisible());
        QCOMPARE(t.player().FileName(), QStringLiteral("/no/such/pass.avi"));
        const QStringList& calls = t.player().calls;
        // The last bare "FileName=" entry closes the previous file, and the entry right after it
        // must set the new name. QStringList::value returns an empty string past the end, so a
        // missing entry fails the compare instead of crashing.
        const auto closed = calls.lastIndexOf(QStringLiteral("FileName="));
        QVERIFY(closed >= 0);
        QCOMPARE(calls.value(closed + 1), QStringLiteral("FileName=/no/such/pass.avi"));
    }

    void cancelledBrowseChangesNothingButThePlayersFile() {
        test::TestSession t;
        Form1& f = t->form1();
        fSelect& s = t->frameSelection();
        child<QLineEdit>(f, "txtCapturedFiles")->setText("/passes/old.avi");
        // The player already holds the old video, which is what the cancelled browse clears.
        s.player().setFileName("/passes/old.avi");
        child<QLineEdit>(s, "txtStartFrame")->setText(" 200");
        child<QLineEdit>(s, "txtLastFrame")->setText(" 400");
        child<QLineEdit>(s, "txtSetupFrame")->setText(" 17");
        child<QLineEdit>(s, "Text1")->setText(" 33");
        t->state.SetupValid = 1;
        // The next open-file dialog answers as cancelled. It has to be queued before the Command2
        // click that asks.
        t.dialogs.answerOpen(std::nullopt);

        child<QPushButton>(f, "Command2")->click();

        QCOMPARE(child<QLineEdit>(f, "txtCapturedFiles")->text(), QStringLiteral("/passes/old.avi"));
        QCOMPARE(child<QLineEdit>(s, "txtStartFrame")->text(), QStringLiteral(" 200"));
        QCOMPARE(child<QLineEdit>(s, "txtLastFrame")->text(), QStringLiteral(" 400"));
        QCOMPARE(child<QLineEdit>(s, "txtSetupFrame")->text(), QStringLiteral(" 17"));
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral(" 33"));
        // SetupValid is compared as the double 1.0, and it keeps its value after a cancel.
        QCOMPARE(t->state.SetupValid, 1.0);
        // A cancel still empties the player's file name, the only thing it changes.
        QVERIFY(s.player().FileName().isEmpty());
        QVERIFY(t.dialogs.messageTexts().isEmpty());
    }

    void completedBrowseResetsTheFramesAndTheCalibration() {
        test::TestSession t;
        Form1& f = t->form1();
        fSelect& s = t->frameSelection();
        child<QLineEdit>(s, "txtStartFrame")->setText(" 200");
        child<QLineEdit>(s, "txtLastFrame")->setText(" 400");
        t->state.SetupValid = 1;
        // The answer contains a space, and the path must come through whole.
        t.dialogs.answerOpen(QStringLiteral("/passes/new pass.avi"));

        child<QPushButton>(f, "Command2")->click();

        // calls().back() is the request the click made, so filter and filterIndex are what the
        // dialog was asked with.
        const auto& request = t.dialogs.calls().back().file;
        QCOMPARE(request.filter, QStringLiteral("Video Files (*.avi)|*.avi"));
        QCOMPARE(request.filterIndex, 2);
        QCOMPARE(child<QLineEdit>(f, "txtCapturedFiles")->text(), QStringLiteral("/passes/new pass.avi"));
        // The setup frame and Text1 go back to "1", and the start and last frames are emptied.
        // SetupValid drops to 0, so the calibration has to be done again.
        QCOMPARE(child<QLineEdit>(s, "txtSetupFrame")->text(), QStringLiteral("1"));
        QCOMPARE(child<QLineEdit>(s, "Text1")->text(), QStringLiteral("1"));
        QVERIFY(child<QLineEdit>(s, "txtStartFrame")->text().isEmpty());
        QVERIFY(child<QLineEdit>(s, "txtLastFrame")->text().isEmpty());
        QCOMPARE(t->state.SetupValid, 0.0);
    }

    void exitAndClosingEndTheProgram() {
        test::TestSession t;
        child<QAction>(t->form1(), "mnuExit")->trigger();
        // programEnded counts each end of the program: the Exit item makes it 1, and closing the
        // shown form makes it 2.
        QCOMPARE(t.programEnded, 1);
        t->form1().show();
        t->form1().close();
        QCOMPARE(t.programEnded, 2);
    }

    void readManualShowsTheManualAndReturnHidesIt() {
        test::TestSession t;
        child<QAction>(t->form1(), "mnuManual")->trigger();
        Manual& m = t->manual();
        QVERIFY(m.isVisible());
        QCOMPARE(m.windowTitle(), QStringLiteral("Wakeline Program Manual"));
        child<QPushButton>(m, "Command1")->click();
        QVERIFY(!m.isVisible());
        // Return only hides the manual, and the program goes on.
        QCOMPARE(t.programEnded, 0);
    }
};

// QTEST_MAIN provides main() to run the slots. The .moc include supplies the meta-object code that
// a Q_OBJECT class defined in a .cpp file needs.
QTEST_MAIN(Form1Test)
#include "form1_test.moc"
