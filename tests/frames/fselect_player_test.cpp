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

const QString kVideo = test::kTestVideo;


const char* const kSettingsPanel[] = {"cmdZoom",       "txtZoom",      "cmdVolume",    "txtVolume",  "cmdSpeed",
                                      "txtSpeed",      "cmdSendString", "txtMCIString", "cmdSetUTimer", "txtUTimer",
                                      "cmdSetWidth",   "txtWidth",     "cmdSetHeight", "txtHeight",  "cmdControl2",
                                      "chkAutoSize",   "chkShowCtls",  "chkRepeat",    "chkBorder"};

bool settingsPanelVisible(fSelect& s) {
    for (const char* name : kSettingsPanel)
        if (!child<QWidget>(s, QString::fromLatin1(name))->isVisible()) return false;
    return true;
}

bool settingsPanelHidden(fSelect& s) {
    for (const char* name : kSettingsPanel)
        if (child<QWidget>(s, QString::fromLatin1(name))->isVisible()) return false;
    return true;
}

}  // namespace

class FSelectPlayerTest : public QObject {
    Q_OBJECT

private slots:
    void theHiddenWordRevealsTheSettingsPanelForGood() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        QVERIFY(settingsPanelHidden(s));
        QVERIFY(s.cmdControl[0]->isVisible() && s.cmdControl[1]->isVisible() && s.cmdOpenFile->isVisible());

        s.Text2->selectAll();
        QTest::keyClicks(s.Text2, QStringLiteral("wideviewer"));  // passes through the word
        QVERIFY(settingsPanelVisible(s));
        QVERIFY(!s.expert());
        s.Text2->setText(QStringLiteral("J. Doe"));
        QVERIFY(settingsPanelVisible(s));

        test::TestSession other;
        fSelect& o = test::openFrameSelection(other);
        o.Text2->setText(QStringLiteral("WideView"));  // the word is exact
        QVERIFY(settingsPanelHidden(o));
    }

    void zoomDoublesFromTheBoxesAndNormalHalvesBack() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        QCOMPARE(s.txtWidth->text(), QStringLiteral("320"));
        s.optZoom[1]->click();
        QCOMPARE(s.ezAVIWnd1->Zoom(), 200);
        QCOMPARE(s.ezAVIWnd1->width(), 640);
        QCOMPARE(s.ezAVIWnd1->height(), 480);
        QCOMPARE(s.txtWidth->text(), QStringLiteral("640"));
        QCOMPARE(s.txtHeight->text(), QStringLiteral("480"));
        QCOMPARE(s.txtFilename->y(), s.ezAVIWnd1->y() + 480 + 20);
        s.optZoom[1]->click();  // already selected: no second doubling
        QCOMPARE(s.ezAVIWnd1->width(), 640);
        s.optZoom[0]->click();
        QCOMPARE(s.ezAVIWnd1->Zoom(), 100);
        QCOMPARE(s.ezAVIWnd1->width(), 320);
        QCOMPARE(s.txtWidth->text(), QStringLiteral("320"));
        QCOMPARE(s.txtHeight->text(), QStringLiteral("240"));
        QCOMPARE(s.txtFilename->text(), kVideo);
    }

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
        s.Text2->setText(QStringLiteral("wideview"));
        auto* edit = child<QLineEdit>(s, box);
        edit->setText(typed);
        const QStringList callsBefore = t.player().calls;
        const QSize sizeBefore = s.ezAVIWnd1->size();
        child<QPushButton>(s, button)->click();
        if (readBack.isEmpty()) {
            QCOMPARE(t.dialogs.messageTexts().size(), 1);
            QVERIFY(t.dialogs.lastMessage().contains(QStringLiteral("must be a number from")));
            QCOMPARE(t.dialogs.lastMessageRequest()->icon, MessageIcon::Exclamation);
            QCOMPARE(t.player().calls, callsBefore);
            QCOMPARE(s.ezAVIWnd1->size(), sizeBefore);
            QCOMPARE(edit->text(), typed);
        } else {
            QVERIFY(t.dialogs.messageTexts().isEmpty());
            QCOMPARE(edit->text(), readBack);
        }
    }

    void settingsCommandsSetThePlayer() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        s.Text2->setText(QStringLiteral("wideview"));
        s.txtZoom->setText(QStringLiteral("150"));
        s.cmdZoom->click();
        s.txtVolume->setText(QStringLiteral("250"));
        s.cmdVolume->click();
        s.txtSpeed->setText(QStringLiteral("500"));
        s.cmdSpeed->click();
        s.txtUTimer->setText(QStringLiteral("100"));
        s.cmdSetUTimer->click();
        s.txtWidth->setText(QStringLiteral("400"));
        s.cmdSetWidth->click();
        s.txtHeight->setText(QStringLiteral("300"));
        s.cmdSetHeight->click();
        Player& p = *s.ezAVIWnd1;
        QCOMPARE(p.Zoom(), 150);
        QCOMPARE(p.Volume(), 250);
        QCOMPARE(p.Speed(), 500);
        QCOMPARE(p.UpdateTimer(), 100);
        QCOMPARE(p.size(), QSize(400, 300));
        QCOMPARE(s.txtFilename->y(), p.y() + 300 + 20);

        s.cmdControl[2]->click();
        QCOMPARE(t.player().calls.last(), QStringLiteral("Reverse"));
    }

    void checkBoxesMirrorThePlayer() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        s.Text2->setText(QStringLiteral("wideview"));
        Player& p = *s.ezAVIWnd1;
        s.chkRepeat->click();
        s.chkShowCtls->click();
        s.chkBorder->click();
        QVERIFY(p.Repeat() && p.ShowControls());
        QCOMPARE(p.BorderStyle(), 1);
        s.chkBorder->click();
        s.chkAutoSize->click();
        QCOMPARE(p.BorderStyle(), 0);
        QVERIFY(!p.AutoSize());
    }

    void sendMciStringShowsANonEmptyAnswerAsCaption() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        s.Text2->setText(QStringLiteral("wideview"));
        s.Text1->setText(QStringLiteral(" 57"));
        s.cmdControl[1]->click();  // Stop shows frame 57
        s.cmdSendString->click();  // "status position"
        QCOMPARE(s.windowTitle(), QStringLiteral("57"));
        s.txtMCIString->setText(QStringLiteral("set speed 1000"));
        s.cmdSendString->click();  // empty answer: caption unchanged
        QCOMPARE(s.windowTitle(), QStringLiteral("57"));
        s.txtMCIString->setText(QStringLiteral("jump to 5"));
        s.cmdSendString->click();  // an error text is an answer too
        QVERIFY(s.windowTitle() != QStringLiteral("57"));
        QCOMPARE(t.player().commands.last(), QStringLiteral("jump to 5"));
    }

    void openFileShowsTheBareNameAndComesBackToNormalSize() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        s.optZoom[1]->click();
        t.player().setVideo(300, QSize(400, 300));
        t.player().nextOpenFileChoice = QStringLiteral("/videos/other pass.avi");
        s.cmdOpenFile->click();
        QVERIFY(t.player().calls.contains(QStringLiteral("OpenFile(/passes/pass12.avi, ezVid File Dialog)")));
        QCOMPARE(s.ezAVIWnd1->FileName(), QStringLiteral("/videos/other pass.avi"));
        QVERIFY(s.optZoom[0]->isChecked());
        QCOMPARE(s.ezAVIWnd1->Zoom(), 100);
        QCOMPARE(s.ezAVIWnd1->size(), QSize(400, 300));
        QCOMPARE(s.txtWidth->text(), QStringLiteral("400"));
        QCOMPARE(s.txtHeight->text(), QStringLiteral("300"));

        s.optZoom[1]->click();
        t.player().nextOpenFileChoice = QStringLiteral("C:\\passes\\pass13.avi");
        t.player().setVideo(300, QSize(320, 240));
        s.cmdOpenFile->click();
        QCOMPARE(s.ezAVIWnd1->size(), QSize(320, 240));
        QCOMPARE(s.txtWidth->text(), QStringLiteral("320"));
    }

    void openFileWithoutAChoiceChangesNothingElse() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        s.optZoom[1]->click();
        t.player().nextOpenFileChoice.clear();
        s.cmdOpenFile->click();
        QVERIFY(s.optZoom[1]->isChecked());
        QCOMPARE(s.txtWidth->text(), QStringLiteral("640"));
        QCOMPARE(s.txtFilename->text(), kVideo);
    }

    void openFileWithBackslashesKeepsOnlyTheName() {
        test::TestSession t;
        fSelect& s = test::openFrameSelection(t);
        t.player().nextOpenFileChoice = QStringLiteral("C:\\passes\\pass13.avi");
        s.cmdOpenFile->click();
        QCOMPARE(s.txtFilename->text(), QStringLiteral("pass13.avi"));
    }
};

QTEST_MAIN(FSelectPlayerTest)
#include "fselect_player_test.moc"
