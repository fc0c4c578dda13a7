// The officials' signing keys: made on first use, readable by the user alone,
// one per official, and a key file that cannot be used reported in words and
// left as it is.
#include "platform/signing_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using namespace wl;

namespace {

int modeOf(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return -1;
    return static_cast<int>(st.st_mode & 0777);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes, int mode = 0600) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
    f.close();
    ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode));
}

}  // namespace

class SigningKeysTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString folder() const { return dir_.filePath(QStringLiteral("config/Wakeline/keys")); }

private slots:
    void theKeyFolderIsInTheUsersConfigurationFolder() {
        qputenv("XDG_CONFIG_HOME", dir_.filePath(QStringLiteral("config")).toLocal8Bit());
        QCOMPARE(defaultSigningKeyFolder(), dir_.filePath(QStringLiteral("config/Wakeline/keys")));
    }

    void aKeyIsMadeOnFirstUseReadableByTheUserAlone() {
        const QString official = QStringLiteral("Ada  Official ");
        QVERIFY(!findSigningKey(folder(), official).key);
        QVERIFY(findSigningKey(folder(), official).problem.isEmpty());

        const SigningKeyLookup made = findOrMakeSigningKey(folder(), official, QStringLiteral("2026-12-13T14:32:05"));
        QVERIFY2(made.key, qPrintable(made.problem));
        QVERIFY(made.made);
        QCOMPARE(made.key->official, QStringLiteral("Ada Official"));
        QVERIFY(QRegularExpression(QStringLiteral("^([0-9A-F]{4} ){7}[0-9A-F]{4}$")).match(made.key->fingerprint()).hasMatch());
        QCOMPARE(QFileInfo(made.key->path).fileName().left(13), QStringLiteral("Ada_Official-"));
        QCOMPARE(modeOf(made.key->path), 0600);
        QCOMPARE(modeOf(folder()), 0700);
        const QList<QByteArray> lines = readAll(made.key->path).split('\n');
        QCOMPARE(lines.value(0), QByteArray("Wakeline signing key 1"));
        QCOMPARE(lines.value(1), QByteArray("official: Ada Official"));
        QCOMPARE(lines.value(2), QByteArray("made: 2026-12-13T14:32:05"));
        QVERIFY(lines.value(3).startsWith("public-key: ") && lines.value(4).startsWith("seed: "));
        // Nothing else is left in the folder (no temporary file).
        QCOMPARE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // Used again, it is the same key, found by the name however it is spaced.
        const SigningKeyLookup again = findOrMakeSigningKey(folder(), QStringLiteral("Ada Official"), QStringLiteral("later"));
        QVERIFY(again.key && !again.made);
        QCOMPARE(again.key->pair.publicKey(), made.key->pair.publicKey());
        QCOMPARE(findSigningKey(folder(), official).key->fingerprint(), made.key->fingerprint());
    }

    void eachOfficialHasAKeyOfTheirOwn() {
        const QString names[] = {QStringLiteral("Ben Second"), QStringLiteral("Ben.Second"), QStringLiteral("ben second"),
                                 QString(), QStringLiteral("Zoë Ångström / Judge")};
        QStringList files, fingerprints;
        for (const QString& name : names) {
            const SigningKeyLookup k = findOrMakeSigningKey(folder(), name, QStringLiteral("now"));
            QVERIFY2(k.key, qPrintable(k.problem));
            files << k.key->path;
            fingerprints << k.key->fingerprint();
        }
        files.removeDuplicates();
        fingerprints.removeDuplicates();
        QCOMPARE(files.size(), 5);
        QCOMPARE(fingerprints.size(), 5);
    }

    // A key file that cannot be used is told about, never replaced.
    void aKeyFileThatCannotBeUsedIsReportedAndLeftAsItIs_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("words");
        const KeyPair pair = makeKeyPair();
        const QByteArray publicKey = QByteArray::fromStdString(hexText(pair.publicKey()));
        const QByteArray seed = QByteArray::fromStdString(hexText(pair.seed()));
        const QByteArray good = "Wakeline signing key 1\nofficial: Cy Third\nmade: now\npublic-key: " + publicKey +
                                "\nseed: " + seed + "\n";
        QTest::newRow("empty") << QByteArray() << 0600 << "is damaged: it is not a Wakeline signing key";
        QTest::newRow("another kind of file") << QByteArray("-----BEGIN OPENSSH PRIVATE KEY-----\n") << 0600
                                              << "is damaged: it is not a Wakeline signing key";
        QTest::newRow("a line missing") << QByteArray(good).replace("seed: ", "sead: ") << 0600
                                        << "is damaged: a line of it is missing";
        QTest::newRow("a damaged seed") << QByteArray(good).replace("seed: ", "seed: x") << 0600
                                        << "is damaged: its seed is not 64 hexadecimal digits";
        QByteArray otherSeed = good;
        otherSeed[otherSeed.size() - 2] = otherSeed[otherSeed.size() - 2] == '0' ? '1' : '0';
        QTest::newRow("a seed that is not the public key's") << otherSeed << 0600
                                                             << "is damaged: its public key does not belong to its seed";
        QTest::newRow("another official's key") << QByteArray(good).replace("Cy Third", "Dee Fourth") << 0600
                                                << "is damaged: it is the key of Dee Fourth";
        QTest::newRow("readable by others") << good << 0644 << "can be read by other users of this computer";
        QTest::newRow("readable by the group") << good << 0640 << "can be read by other users of this computer";
        QTest::newRow("far too large") << good + QByteArray(5000, '#') << 0600 << "is damaged: it is far too large";
    }
    void aKeyFileThatCannotBeUsedIsReportedAndLeftAsItIs() {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(QString, words);
        QTemporaryDir keys;
        const QString official = QStringLiteral("Cy Third");
        const QString path = signingKeyFile(keys.path(), official);
        write(path, content, mode);
        for (const bool make : {false, true}) {
            const SigningKeyLookup k = make ? findOrMakeSigningKey(keys.path(), official, QStringLiteral("now"))
                                            : findSigningKey(keys.path(), official);
            QVERIFY(!k.key);
            QVERIFY2(k.problem.startsWith(QStringLiteral("The signing key of Cy Third, %1,").arg(path)), qPrintable(k.problem));
            QVERIFY2(k.problem.contains(words), qPrintable(k.problem));
        }
        QCOMPARE(readAll(path), content);
        QCOMPARE(modeOf(path), mode);
    }

    void aKeyFileThatCannotBeReadSaysSo() {
        if (::geteuid() == 0) QSKIP("root reads every file");
        QTemporaryDir keys;
        const SigningKeyLookup made = findOrMakeSigningKey(keys.path(), QStringLiteral("Ed Fifth"), QStringLiteral("now"));
        QVERIFY(made.key);
        ::chmod(QFile::encodeName(made.key->path).constData(), 0);
        const SigningKeyLookup k = findSigningKey(keys.path(), QStringLiteral("Ed Fifth"));
        QVERIFY(!k.key);
        QVERIFY2(k.problem.contains(QStringLiteral("cannot be read")), qPrintable(k.problem));
    }

    void aFolderThatCannotBeMadeSaysSo() {
        QTemporaryDir base;
        write(base.filePath(QStringLiteral("file")), "not a folder");
        const SigningKeyLookup k =
            findOrMakeSigningKey(base.filePath(QStringLiteral("file/keys")), QStringLiteral("Fay Sixth"), QStringLiteral("now"));
        QVERIFY(!k.key);
        QVERIFY2(k.problem.contains(QStringLiteral("cannot be made")), qPrintable(k.problem));
    }
};

QTEST_GUILESS_MAIN(SigningKeysTest)
#include "signing_keys_test.moc"
