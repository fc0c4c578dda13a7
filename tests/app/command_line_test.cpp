#include <QProcess>
#include <QtTest>

// The program's own command line: help, version and refusals, run as an
// official would run it.
class CommandLineTest : public QObject {
    Q_OBJECT

    struct Run {
        int exitCode;
        QString out, err;
    };
    static Run run(const QStringList& arguments) {
        QProcess p;
        p.start(QStringLiteral(WAKELINE_BINARY), arguments);
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return {-1, {}, QStringLiteral("did not finish")};
        }
        return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

private slots:
    void helpAndVersionPrintAndExit() {
        const Run help = run({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.startsWith("Usage: wakeline [VIDEO]"));
        QVERIFY(help.out.contains("--export-frame"));
        const Run version = run({"--version"});
        QCOMPARE(version.exitCode, 0);
        QCOMPARE(version.out, QStringLiteral("Wakeline Version 20.0\n"));
    }

    void unknownOptionsAndTwoVideosAreRefused_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << "unknown option --frobnicate";
        QTest::newRow("two videos") << QStringList{"a.avi", "b.avi"} << "only one video";
    }
    void unknownOptionsAndTwoVideosAreRefused() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        const Run r = run(arguments);
        QCOMPARE(r.exitCode, 2);
        QVERIFY2(r.err.contains(message), qPrintable(r.err));
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_MAIN(CommandLineTest)
#include "command_line_test.moc"
