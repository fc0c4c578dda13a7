// The key of a file in the user's cache, and the cache of the videos'
// SHA-256 on it: a file is read once where the SHA-256 only names it, and
// read whole where it must be proved.
#include "model/video_fingerprint.h"
#include "platform/file_cache_key.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/stat.h>

using namespace wl;

namespace {

void write(const QString& path, const QByteArray& bytes) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) qFatal("cannot write %s", qPrintable(path));
}

// Sets the file's modification time, to the nanosecond.
void setModified(const QString& path, const timespec& when) {
    const timespec times[2] = {when, when};
    if (::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) != 0) qFatal("cannot touch %s", qPrintable(path));
}

}  // namespace

class FileCacheKeyTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() { qputenv("XDG_CACHE_HOME", QFile::encodeName(dir_.filePath(QStringLiteral("cache")))); }

    void theKeyChangesWithTheFile() {
        const QString path = dir_.filePath(QStringLiteral("a.avi"));
        write(path, "frames");
        const auto key = fileCacheKey(path);
        QVERIFY(key);
        QCOMPARE(key->size, qint64(6));
        QCOMPARE(fileCacheKey(path), key);
        setModified(path, {1000000000, 5});
        const auto touched = fileCacheKey(path);
        QVERIFY(touched && touched != key);
        QCOMPARE(touched->modifiedNs, qint64(1000000000) * 1000000000 + 5);
        write(path, "frames");  // replaced: another inode
        QVERIFY(fileCacheKey(path) != touched);
        QVERIFY(!fileCacheKey(dir_.path()));
        QVERIFY(!fileCacheKey(dir_.filePath(QStringLiteral("none.avi"))));
        QVERIFY(key->text() != touched->text());
    }

    void entriesAreKeptInTheUsersCacheFolder() {
        const QString folder = cacheFolder(QStringLiteral("test-cache"));
        QCOMPARE(folder, dir_.filePath(QStringLiteral("cache/Wakeline/test-cache")));
        const FileCacheKey key{1, 2, 3, 4};
        QVERIFY(!readCacheEntry(QStringLiteral("test-cache"), key));
        QVERIFY(writeCacheEntry(QStringLiteral("test-cache"), key, "value"));
        QCOMPARE(readCacheEntry(QStringLiteral("test-cache"), key), std::optional<QByteArray>("value"));
        QVERIFY(!readCacheEntry(QStringLiteral("test-cache"), FileCacheKey{1, 2, 3, 5}));
    }

    // A video hashed once is named from the cache after; verify and the
    // evidence read it whole every time. (Changed in place at the same size and
    // time, only a whole reading tells: the cache trusts the file's key.)
    void aVideoHashedOnceIsNamedFromTheCache() {
        const QString path = dir_.filePath(QStringLiteral("b.avi"));
        write(path, "the frames of a pass");
        const timespec old{1700000000, 123456789};
        setModified(path, old);
        const FileFingerprint first = fingerprintFile(path);
        QVERIFY(first.ok());
        QCOMPARE(readCacheEntry(QStringLiteral("video-sha256"), *fileCacheKey(path)),
                 std::optional<QByteArray>(first.sha256.toLatin1()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        f.write("THE");
        f.close();
        setModified(path, old);
        QCOMPARE(cachedFingerprint(path).sha256, first.sha256);
        QVERIFY(fingerprintFile(path).sha256 != first.sha256);
    }

    // A file changed within the last moments may change again within the same
    // tick of the file system's clock: it is not kept.
    void aFileJustWrittenIsNotKept() {
        const QString path = dir_.filePath(QStringLiteral("c.avi"));
        write(path, "fresh frames");
        QVERIFY(fingerprintFile(path).ok());
        QVERIFY(!readCacheEntry(QStringLiteral("video-sha256"), *fileCacheKey(path)));
    }
};

QTEST_GUILESS_MAIN(FileCacheKeyTest)
#include "file_cache_key_test.moc"
