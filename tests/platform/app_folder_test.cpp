// Where Wakeline writes its files: WAKELINE_HOME first; an installed program
// (the marker beside its bin folder) in the per-user data folder even when it
// could write beside itself; a build tree beside the executable when writable.
#include "platform/app_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace wl;

class AppFolderTest : public QObject {
    Q_OBJECT

    QTemporaryDir root_;
    QString prefix() const { return root_.filePath("prefix"); }
    QString bin() const { return root_.filePath("prefix/bin"); }
    QString userData() const { return root_.filePath("user-data/Wakeline"); }
    QString home() const { return root_.filePath("chosen home"); }

private slots:
    void init() {
        QVERIFY(root_.isValid());
        QVERIFY(QDir(root_.path()).removeRecursively());
        QVERIFY(QDir().mkpath(bin()));
        qputenv("XDG_DATA_HOME", root_.filePath("user-data").toLocal8Bit());
        qunsetenv("WAKELINE_HOME");
    }

    void theMarkerSitsInTheShareFolderOfThePrefix() {
        QCOMPARE(installedMarkerPath(bin()), prefix() + "/share/wakeline/installed");
        QCOMPARE(installedMarkerPath(bin() + "/"), prefix() + "/share/wakeline/installed");
    }

    void chooseFolder_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("binExists");
        QTest::addColumn<bool>("wakelineHome");
        QTest::addColumn<QString>("expected");
        // A missing bin folder stands for one the user cannot write to (the
        // tests may run as root, who can write anywhere).
        QTest::newRow("build tree, writable") << false << true << false << "bin";
        QTest::newRow("build tree, not writable") << false << false << false << "user";
        QTest::newRow("installed, writable bin") << true << true << false << "user";
        QTest::newRow("WAKELINE_HOME over a build tree") << false << true << true << "home";
        QTest::newRow("WAKELINE_HOME over an installed program") << true << true << true << "home";
    }
    void chooseFolder() {
        QFETCH(bool, installed);
        QFETCH(bool, binExists);
        QFETCH(bool, wakelineHome);
        QFETCH(QString, expected);
        if (installed) {
            const QString marker = installedMarkerPath(bin());
            QVERIFY(QDir().mkpath(QFileInfo(marker).path()));
            QFile file(marker);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (!binExists) QVERIFY(QDir(bin()).removeRecursively());
        if (wakelineHome) qputenv("WAKELINE_HOME", home().toLocal8Bit());

        const QString folder = chooseApplicationFolder(bin());
        const QString want = expected == "bin" ? bin() : expected == "user" ? userData() : home();
        QCOMPARE(folder, want);
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder + " was not created"));
        // Nothing is left behind beside the executable by the write probe.
        if (binExists) QCOMPARE(QDir(bin()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), {});
    }
};

QTEST_GUILESS_MAIN(AppFolderTest)
#include "app_folder_test.moc"
