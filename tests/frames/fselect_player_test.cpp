// The player side of the frame selection window: the hidden settings panel and
// its word, the settings commands with their strict numbers, the zoom choice,
// the check boxes, "Send MCIString" and "OpenFile".
#include "start/form1.h"
#include "frames/fselect.h"
#include "test_session.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace wl;
using wl::test::child;

namespace {

// File name the window is expected to show in txtFilename after a zoom round trip and after an
// OpenFile that returns no choice.
const QString kVideo = test::kTestVideo;


// The 19 widgets of the settings panel, each looked up by object name; both helpers below walk
// this same list.
const char* const kSettingsPanel[] = {"cmdZoom",       "txtZoom",      "cmdVolume",    "txtVolume",  "cmdSpeed",
                                      "txtSpeed",      "cmdSendString", "txtMCIString", "cmdSetUTimer", "txtUTimer",
                                      "cmdSetWidth",   "txtWidth",     "cmdSetHeight", "txtHeight",  "cmdControl2",
                                      "chkAutoSize",   "chkShowCtls",  "chkRepeat",    "chkBorder"};

// True only if every listed widget is visible. A panel that is partly shown fails both this and
// settingsPanelHidden, so each test names the state it expects instead of negating the other
// helper.
bool settingsPanelVisible(fSelect& s) {
    for (const char* name : kSettingsPanel)
        if (!child<QWidget>(s, QString::fromLatin1(name))->isVisible()) return false;
    return true;
}

// True only if no listed widget is visible, so a single widget that leaks into view fails the
// check.
bool settingsPanelHidden(fSelect& s) {
    for (const char* name : kSettingsPanel)
        if (child<QWidget>(s, QString::fromLatin1(name))->isVisible()) return false;
    return true;
}

}  // namespace

// Each slot builds its own TestSession and frame selection window, so no state carries from one
// test to the next.
class FSelectPlayerTest : public QObject {
    Q_OBJECT

private slots:
    // At the start only the settings panel is hidden, while the Play, Stop and OpenFile buttons
    // show. The panel appears once Text2 holds the word, and it stays up after Text2 changes
    // again.
    void theHiddenWordRevealsTheSettingsPanelForGood() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        QVERIFY(settingsPanelHidden(s));
        QVERIFY(child<QPushButton>(s, "cmdControl0")->isVisible() && child<QPushButton>(s, "cmdControl1")->isVisible() && child<QPushButton>(s, "cmdOpenFile")->isVisible());

        // Selecting the whole text first makes the typed keys replace the current contents of
        // Text2 instead of adding to them.
        child<QLineEdit>(s, "Text2")->selectAll();
        // The keys are typed one at a time, so the panel must appear as soon as "wideview" is
        // complete and then survive the final "er".
        QTest::keyClicks(child<QLineEdit>(s, "Text2"), QStringLiteral("wideviewer"));  // passes through the word
        QVERIFY(settingsPanelVisible(s));
        // Showing the panel does not switch the window into expert mode.
        QVERIFY(!s.expert());
        child<QLineEdit>(s, "Text2")->setText(QStringLiteral("J. Doe"));
        QVERIFY(settingsPanelVisible(s));

        // A second, fresh session shows that the reveal belongs to one window and does not carry
        // over to another.
        test::TestSession other;
        fSelect& o = test::openFrameSelection(other);
        child<QLineEdit>(o, "Text2")->setText(QStringLiteral("WideView"));  // the word is exact
        QVERIFY(settingsPanelHidden(o));
    }

    // Worked case: 320x240 at zoom 100 doubles to 640x480 at zoom 200, and the size boxes and the
    // file name box follow the player.
    void zoomDoublesFromTheBoxesAndNormalHalvesBack() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("320"));
        child<QRadioButton>(s, "optZoom1")->click();
        QCOMPARE(s.player().Zoom(), 200);
        QCOMPARE(s.player().width(), 640);
        QCOMPARE(s.player().height(), 480);
        QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("640"));
        QCOMPARE(child<QLineEdit>(s, "txtHeight")->text(), QStringLiteral("480"));
        // The file name box sits 20 pixels below the player's bottom edge: player y plus the
        // height of 480 plus 20.
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->y(), s.player().y() + 480 + 20);
        child<QRadioButton>(s, "optZoom1")->click();  // already selected: no second doubling
        QCOMPARE(s.player().width(), 640);
        // Choosing normal size halves the player back to 320x240 and resets the boxes, while the
        // file name stays as it was.
        child<QRadioButton>(s, "optZoom0")->click();
        QCOMPARE(s.player().Zoom(), 100);
        QCOMPARE(s.player().width(), 320);
        QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("320"));
        QCOMPARE(child<QLineEdit>(s, "txtHeight")->text(), QStringLiteral("240"));
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->text(), kVideo);
    }

    // Each row types text into one box and clicks its command. " 2.5 " reads as 2 and "250.5" as
    // 250 (halves round to even), and "400.4" reads as 400. "150%" is refused, because a number at
    // the start of the text is not enough. Only the update timer accepts plain text, which it
    // reads as 0.
    void settingsCommandsTakeOnlyNumbers_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("readBack");  // empty: refused with a message, nothing changes
        QTest::newRow("zoom") << "cmdZoom" << "txtZoom" << "150" << "150";
        QTest::newRow("zoom halves to even") << "cmdZoom" << "txtZoom" << " 2.5 " << "2";
        QTest::newRow("zoom text") << "cmdZoom" << "txtZoom" << "big" << "";
        QTest::newRow("zoom prefix only") << "cmdZoom" << "txtZoom" << "150%" << "";
        QTest::newRow("zoom 0") << "cmdZoom" << "txtZoom" << "0" << "";
        QTest::newRow("volume") << "cmdVolume" << "txtVolume" << "500" << "500";
        QTest::newRow("volume above 1000") << "cmdVolume" << "txtVolume" << "1001" << "";
        QTest::newRow("volume empty") << "cmdVolume" << "txtVolume" << "" << "";
        QTest::newRow("speed") << "cmdSpeed" << "txtSpeed" << "2000" << "2000";
        QTest::newRow("speed huge") << "cmdSpeed" << "txtSpeed" << "1E+30" << "";
        QTest::newRow("width") << "cmdSetWidth" << "txtWidth" << "400.4" << "400";
        QTest::newRow("width text") << "cmdSetWidth" << "txtWidth" << "12x" << "";
        QTest::newRow("height") << "cmdSetHeight" << "txtHeight" << "300" << "300";
        QTest::newRow("height negative") << "cmdSetHeight" << "txtHeight" << "-5" << "";
        QTest::newRow("update timer") << "cmdSetUTimer" << "txtUTimer" << "250.5" << "250";
        QTest::newRow("update timer reads text as 0") << "cmdSetUTimer" << "txtUTimer" << "auto" << "0";
        QTest::newRow("update timer beyond a counter") << "cmdSetUTimer" << "txtUTimer" << "1E+12" << "";
    }
    void settingsCommandsTakeOnlyNumbers() {
        QFETCH(QString, button);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, readBack);
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        // The panel is revealed first, as in the other settings tests, so that its commands are on
        // screen.
        child<QLineEdit>(s, "Text2")->setText(QStringLiteral("wideview"));
        auto* edit = child<QLineEdit>(s, box);
        edit->setText(typed);
        // The player's call log and size are saved before the click, so a refused entry can be
        // shown to have touched neither.
        const QStringList callsBefore = t.player().calls;
        const QSize sizeBefore = s.player().size();
        child<QPushButton>(s, button)->click();
        // A refusal shows exactly one exclamation message saying the range, makes no player call,
        // keeps the size and leaves the typed text in the box. An accepted entry shows no message
        // and rewrites the box with the value read.
        if (readBack.isEmpty()) {
            QCOMPARE(t.dialogs.messageTexts().size(), 1);
            QVERIFY(t.dialogs.lastMessage().contains(QStringLiteral("must be a number from")));
            QCOMPARE(t.dialogs.lastMessageRequest()->icon, MessageIcon::Exclamation);
            QCOMPARE(t.player().calls, callsBefore);
            QCOMPARE(s.player().size(), sizeBefore);
            QCOMPARE(edit->text(), typed);
        } else {
            QVERIFY(t.dialogs.messageTexts().isEmpty());
            QCOMPARE(edit->text(), readBack);
        }
    }

    // Valid values reach the player. The new 400x300 size also moves the file name box to 20
    // pixels below the player's bottom edge.
    void settingsCommandsSetThePlayer() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text2")->setText(QStringLiteral("wideview"));
        child<QLineEdit>(s, "txtZoom")->setText(QStringLiteral("150"));
        child<QPushButton>(s, "cmdZoom")->click();
        child<QLineEdit>(s, "txtVolume")->setText(QStringLiteral("250"));
        child<QPushButton>(s, "cmdVolume")->click();
        child<QLineEdit>(s, "txtSpeed")->setText(QStringLiteral("500"));
        child<QPushButton>(s, "cmdSpeed")->click();
        child<QLineEdit>(s, "txtUTimer")->setText(QStringLiteral("100"));
        child<QPushButton>(s, "cmdSetUTimer")->click();
        child<QLineEdit>(s, "txtWidth")->setText(QStringLiteral("400"));
        child<QPushButton>(s, "cmdSetWidth")->click();
        child<QLineEdit>(s, "txtHeight")->setText(QStringLiteral("300"));
        child<QPushButton>(s, "cmdSetHeight")->click();
        Player& p = *&s.player();
        QCOMPARE(p.Zoom(), 150);
        QCOMPARE(p.Volume(), 250);
        QCOMPARE(p.Speed(), 500);
        QCOMPARE(p.UpdateTimer(), 100);
        QCOMPARE(p.size(), QSize(400, 300));
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->y(), p.y() + 300 + 20);

        // cmdControl2 sends "Reverse" to the player as its most recent call.
        child<QPushButton>(s, "cmdControl2")->click();
        QCOMPARE(t.player().calls.last(), QStringLiteral("Reverse"));
    }

    // Each check box toggles its player setting on a click. Border on gives BorderStyle 1 and off
    // gives 0, and one click on chkAutoSize leaves AutoSize off.
    void checkBoxesMirrorThePlayer() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text2")->setText(QStringLiteral("wideview"));
        Player& p = *&s.player();
        child<QCheckBox>(s, "chkRepeat")->click();
        child<QCheckBox>(s, "chkShowCtls")->click();
        child<QCheckBox>(s, "chkBorder")->click();
        QVERIFY(p.Repeat() && p.ShowControls());
        QCOMPARE(p.BorderStyle(), 1);
        child<QCheckBox>(s, "chkBorder")->click();
        child<QCheckBox>(s, "chkAutoSize")->click();
        QCOMPARE(p.BorderStyle(), 0);
        QVERIFY(!p.AutoSize());
    }

    // A non-empty answer to an MCI string becomes the window caption. In this case the default
    // "status position" command answers 57 after Stop shows frame 57.
    void sendMciStringShowsANonEmptyAnswerAsCaption() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QLineEdit>(s, "Text2")->setText(QStringLiteral("wideview"));
        child<QLineEdit>(s, "Text1")->setText(QStringLiteral(" 57"));
        child<QPushButton>(s, "cmdControl1")->click();  // Stop shows frame 57
        child<QPushButton>(s, "cmdSendString")->click();  // "status position"
        QCOMPARE(s.windowTitle(), QStringLiteral("57"));
        // A command that answers with empty text leaves the previous caption in place.
        child<QLineEdit>(s, "txtMCIString")->setText(QStringLiteral("set speed 1000"));
        child<QPushButton>(s, "cmdSendString")->click();  // empty answer: caption unchanged
        QCOMPARE(s.windowTitle(), QStringLiteral("57"));
        child<QLineEdit>(s, "txtMCIString")->setText(QStringLiteral("jump to 5"));
        child<QPushButton>(s, "cmdSendString")->click();  // an error text is an answer too
        QVERIFY(s.windowTitle() != QStringLiteral("57"));
        // The command text reaches the player exactly as it was typed.
        QCOMPARE(t.player().commands.last(), QStringLiteral("jump to 5"));
    }

    // The dialog opens on the current file and title. Picking a file resets the zoom to 100 and
    // sizes the player to the video's own size, not the earlier 640x480, and the size boxes
    // follow.
    void openFileShowsTheBareNameAndComesBackToNormalSize() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QRadioButton>(s, "optZoom1")->click();
        t.player().setVideo(300, QSize(400, 300));
        t.player().nextOpenFileChoice = QStringLiteral("/videos/other pass.avi");
        child<QPushButton>(s, "cmdOpenFile")->click();
        QVERIFY(t.player().calls.contains(QStringLiteral("OpenFile(/passes/pass12.avi, ezVid File Dialog)")));
        QCOMPARE(s.player().FileName(), QStringLiteral("/videos/other pass.avi"));
        QVERIFY(child<QRadioButton>(s, "optZoom0")->isChecked());
        QCOMPARE(s.player().Zoom(), 100);
        QCOMPARE(s.player().size(), QSize(400, 300));
        QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("400"));
        QCOMPARE(child<QLineEdit>(s, "txtHeight")->text(), QStringLiteral("300"));

        // Even with zoom 200 chosen again, the next file still comes back at its own 320x240 size.
        child<QRadioButton>(s, "optZoom1")->click();
        t.player().nextOpenFileChoice = QStringLiteral("C:\\passes\\pass13.avi");
        t.player().setVideo(300, QSize(320, 240));
        child<QPushButton>(s, "cmdOpenFile")->click();
        QCOMPARE(s.player().size(), QSize(320, 240));
        QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("320"));
    }

    // An empty choice acts as a cancel: the zoom of 200, the width box of 640 and the file name
    // all stay as they were.
    void openFileWithoutAChoiceChangesNothingElse() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        child<QRadioButton>(s, "optZoom1")->click();
        t.player().nextOpenFileChoice.clear();
        child<QPushButton>(s, "cmdOpenFile")->click();
        QVERIFY(child<QRadioButton>(s, "optZoom1")->isChecked());
        QCOMPARE(child<QLineEdit>(s, "txtWidth")->text(), QStringLiteral("640"));
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->text(), kVideo);
    }

    // Only the text after the last backslash appears in the file name box.
    void openFileWithBackslashesKeepsOnlyTheName() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        t.player().nextOpenFileChoice = QStringLiteral("C:\\passes\\pass13.avi");
        child<QPushButton>(s, "cmdOpenFile")->click();
        QCOMPARE(child<QLineEdit>(s, "txtFilename")->text(), QStringLiteral("pass13.avi"));
    }
};

// Runs every private slot as a test; the moc include is needed because Q_OBJECT is declared in
// this .cpp file.
QTEST_MAIN(FSelectPlayerTest)
#include "fselect_player_test.moc"
