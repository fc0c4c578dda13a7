// The SHA-256 of a whole file: the standard's test vectors, a file of several
// pieces, files that cannot be read, and the background form with progress
// and cancelling while the event loop runs.
#include "platform/file_digest.h"

#include <QCryptographicHash>
#include <QFutureWatcher>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <sys/stat.h>

using namespace wl;

// Runs as a Qt test object: each private slot is a test and each `_data` slot feeds rows to the
// slot of the same name.
class FileDigestTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Path of the 5.5 MiB file written once in initTestCase and shared by the later tests.
    QString large_;
    QByteArray largeContent_;

    // Gives an empty path when the file cannot be opened or is written short, so callers can check
    // it with isEmpty.
    QString write(const QString& name, const QByteArray& content) {
        QFile f(dir_.filePath(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size()) return {};
        return f.fileName();
    }

private slots:
    void initTestCase() {
        // 5.5 MiB: pieces of 1 MiB and a last one of half.
        largeContent_.resize((11 << 20) / 2);
        // A fixed seed gives the same bytes on every run, so a failing digest can be reproduced.
        QRandomGenerator random(3);
        // 5.5 MiB is 5767168 bytes, a multiple of 4, so the 1441792 quint32 values fill every
        // byte.
        random.fillRange(reinterpret_cast<quint32*>(largeContent_.data()), largeContent_.size() / 4);
        large_ = write("large.bin", largeContent_);
        QVERIFY(!large_.isEmpty());
    }

    void theDigestIsTheStandardOne_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("sha256");
        QTest::newRow("empty") << QByteArray() << "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        QTest::newRow("abc") << QByteArray("abc") << "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
        QTest::newRow("448 bits")
            << QByteArray("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")
            << "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1";
    }
    void theDigestIsTheStandardOne() {
        QFETCH(QByteArray, content);
        QFETCH(QString, sha256);
        // Every row writes the same name; WriteOnly truncates, so an earlier, longer row leaves
        // nothing behind.
        const FileDigest d = sha256OfFile(write("vector.bin", content));
        QVERIFY(d.ok());
        QCOMPARE(d.sha256, sha256);
        QCOMPARE(d.size, content.size());
    }

    void aFileOfManyPiecesIsHashedWhole() {
        QList<QPair<int, int>> reports;
        const FileDigest d = sha256OfFile(large_, [&](int done, int total) { reports << qMakePair(done, total); });
        QVERIFY(d.ok());
        QCOMPARE(d.sha256, QString::fromLatin1(QCryptographicHash::hash(largeContent_, QCryptographicHash::Sha256).toHex()));
        // 5.5 MiB in 1 MiB pieces rounds up to 6 pieces: five whole ones and the last half one,
        // one report each.
        QCOMPARE(reports.size(), 6);
        QCOMPARE(reports.last(), qMakePair(6, 6));
    }

    void filesThatCannotBeReadSaySo() {
        QCOMPARE(sha256OfFile(dir_.filePath("missing.avi")).error, DigestError::FileNotFound);
        // A directory exists, so it must give NotReadable rather than FileNotFound.
        QCOMPARE(sha256OfFile(dir_.path()).error, DigestError::NotReadable);
        const QString pipe = dir_.filePath("pipe");
        // Needs a POSIX system; 0600 lets only the owner read and write the pipe.
        QCOMPARE(::mkfifo(pipe.toLocal8Bit().constData(), 0600), 0);
        const FileDigest d = sha256OfFile(pipe);  // never opened: no writer would come
        QCOMPARE(d.error, DigestError::NotReadable);
        QVERIFY(d.sha256.isEmpty());
        QCOMPARE(describeDigestError(d.error, "/x/pipe"), QStringLiteral("The file /x/pipe cannot be read."));
        // The flag is set before the call, so even a readable file must come back Cancelled.
        std::atomic<bool> cancel{true};
        QCOMPARE(sha256OfFile(large_, {}, &cancel).error, DigestError::Cancelled);
    }

    void inTheBackgroundTheWindowKeepsWorking() {
        QFutureWatcher<FileDigest> watcher;
        QSignalSpy finished(&watcher, &QFutureWatcherBase::finished);
        int ticks = 0;
        QTimer timer;
        // A zero-interval timer fires on each pass of the event loop, so ticks above zero show the
        // loop kept running while hashing.
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(0);
        watcher.setFuture(startFileSha256(large_));
        QVERIFY(finished.wait(30000));
        QVERIFY(ticks > 0);
        QCOMPARE(watcher.progressMaximum(), 6);
        QCOMPARE(watcher.progressValue(), 6);
        QCOMPARE(watcher.result().sha256, sha256OfFile(large_).sha256);

        // Cancelled at once: it stops before its next piece.
        QFutureWatcher<FileDigest> cancelled;
        QSignalSpy ended(&cancelled, &QFutureWatcherBase::finished);
        cancelled.setFuture(startFileSha256(large_));
        // Cancelling right after starting must still end the future within the wait, and with no
        // result reported.
        cancelled.cancel();
        QVERIFY(ended.wait(30000));
        QVERIFY(cancelled.isCanceled());
        QCOMPARE(cancelled.future().resultCount(), 0);
    }
};

// Starts a QCoreApplication, so the event loop runs without any window.
QTEST_GUILESS_MAIN(FileDigestTest)
#include "file_digest_test.moc"
