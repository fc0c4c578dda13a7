/*
 * Finds, checks and makes each official's signing key file. signingKeyFile turns a name into a
 * path. readKeyFile checks the file's kind, permissions, size, header and fields, then rebuilds
 * the key pair from the seed and requires the stored public key and name to match.
 * findOrMakeSigningKey reads first, and writes a new key only when the read gave neither a key nor
 * a problem. Failures come back as a SigningKeyLookup whose problem text is meant for the
 * operator.
 */
#include "platform/signing_keys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wl {

namespace {

constexpr char kHeader[] = "Wakeline signing key 1";
// A key file larger than this is reported as damaged instead of being read.
constexpr qint64 kMostKeyFileBytes = 4096;

// simplified() collapses whitespace, so "  Ada   Official " reads "Ada Official"; a blank name
// shows as "(no name)" in messages.
QString nameOf(const QString& official) {
    const QString name = official.simplified();
    return name.isEmpty() ? QStringLiteral("(no name)") : name;
}

QString whose(const QString& official, const QString& path) {
    return QStringLiteral("The signing key of %1, %2,").arg(nameOf(official), QDir::toNativeSeparators(path));
}

// A lookup with no key and this text as its problem, which callers return as it is.
SigningKeyLookup problem(const QString& text) {
    SigningKeyLookup l;
    l.problem = text;
    return l;
}

SigningKeyLookup damaged(const QString& official, const QString& path, const QString& what) {
    return problem(QStringLiteral("%1 is damaged: %2. It was left as it is; move it away to have a new key made (and "
                                  "register the new key's fingerprint).")
                       .arg(whose(official, path), what));
}

// The key file's text, lines ended by a line feed.
QByteArray keyFileText(const QString& official, const KeyPair& pair, const QString& madeAt) {
    QByteArray t = QByteArray(kHeader) + '\n';
    t += "official: " + official.toUtf8() + '\n';
    t += "made: " + madeAt.toUtf8() + '\n';
    t += "public-key: " + QByteArray::fromStdString(hexText(pair.publicKey())) + '\n';
    t += "seed: " + QByteArray::fromStdString(hexText(pair.seed())) + '\n';
    return t;
}

// Gives an empty lookup, with no key and no problem, only when the file or a folder on its path is
// absent; every other outcome is a checked key or a problem.
SigningKeyLookup readKeyFile(const QString& official, const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return {};  // none yet (nor, maybe, its folder)
        return problem(QStringLiteral("%1 cannot be read (%2).").arg(whose(official, path), QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (!S_ISREG(st.st_mode)) return damaged(official, path, QStringLiteral("it is not a file"));
    // Any group or other permission bit is refused: a mode of 0640 gives 0640 & 077 = 040, which
    // is not zero.
    if ((st.st_mode & 077) != 0)
        return problem(QStringLiteral("%1 can be read by other users of this computer, so it no longer shows that only "
                                      "%2 signs with it. Make it readable by you alone (chmod 600 %3); if anyone may "
                                      "have copied it, move it away to have a new key made, and register the new "
                                      "key's fingerprint.")
                           .arg(whose(official, path), nameOf(official), path));
    if (st.st_size > kMostKeyFileBytes) return damaged(official, path, QStringLiteral("it is far too large"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return problem(QStringLiteral("%1 cannot be read (%2).").arg(whose(official, path), file.errorString()));
    const QByteArray text = file.read(kMostKeyFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return problem(QStringLiteral("%1 cannot be read (%2).").arg(whose(official, path), file.errorString()));

    QList<QByteArray> lines = text.split('\n');
    // Dropping a trailing carriage return from each line lets a file with CRLF line endings still
    // match.
    for (QByteArray& l : lines)
        if (l.endsWith('\r')) l.chop(1);
    if (lines.isEmpty() || lines[0] != kHeader) return damaged(official, path, QStringLiteral("it is not a Wakeline signing key"));
    // Returns what follows the first line that starts with "name: ", so the order of the lines
    // does not matter and a repeated field keeps its first value; the "made" line is never
    // required.
    auto field = [&](const char* name) -> std::optional<QByteArray> {
        const QByteArray prefix = QByteArray(name) + ": ";
        for (const QByteArray& l : lines)
            if (l.startsWith(prefix)) return l.mid(prefix.size());
        return std::nullopt;
    };
    const auto name = field("official");
    const auto publicKey = field("public-key");
    const auto seedText = field("seed");
    if (!name || !publicKey || !seedText) return damaged(official, path, QStringLiteral("a line of it is missing"));
    // An empty result means the seed text does not give the 32 bytes the key pair is built from.
    const auto seed = fromHex<32>(seedText->toStdString());
    if (!seed) return damaged(official, path, QStringLiteral("its seed is not 64 hexadecimal digits"));
    auto key = std::make_shared<SigningKey>(SigningKey{QString::fromUtf8(*name), KeyPair(*seed), path});
    // The public key is recomputed from the seed and compared with the stored text lowered, so
    // uppercase digits still match, while a seed or public key edited on its own is caught.
    if (QByteArray::fromStdString(hexText(key->pair.publicKey())) != publicKey->toLower())
        return damaged(official, path, QStringLiteral("its public key does not belong to its seed"));
    // Both names are compared after simplified(), so "Ada  Official" typed with extra spaces still
    // matches a file written for "Ada Official".
    if (key->official.simplified() != official.simplified())
        return damaged(official, path, QStringLiteral("it is the key of %1").arg(nameOf(key->official)));
    SigningKeyLookup l;
    l.key = std::move(key);
    return l;
}

}  // namespace

QString defaultSigningKeyFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Wakeline/keys");
}

// Keeps letters and digits, turns each run of other characters into one underscore, then trims
// underscores at both ends: "A. Smith" becomes "A_Smith".
QString signingKeyFile(const QString& folder, const QString& official) {
    const QString name = official.simplified();
    QString part;
    for (const QChar c : name) {
        if (c.isLetterOrNumber()) part += c;
        else if (!part.endsWith(QLatin1Char('_'))) part += QLatin1Char('_');
        // Checked after each character is added, so the part holds at most 40 characters.
        if (part.size() >= 40) break;
    }
    while (part.endsWith(QLatin1Char('_'))) part.chop(1);
    while (part.startsWith(QLatin1Char('_'))) part.remove(0, 1);
    // A name with no letter or digit, such as "...", falls back to "official".
    if (part.isEmpty()) part = QStringLiteral("official");
    // Names that differ only in what the file name leaves out ("A. Smith", "A Smith") keep keys of their own.
    const std::string utf8 = name.toStdString();
    // The hex text of the first 4 bytes of the simplified name's SHA-256, so names that differ
    // only in spacing give the same file.
    const QString tag = QString::fromStdString(hexText(sha256(utf8).data(), 4));
    return QDir(folder).filePath(part + QLatin1Char('-') + tag + QStringLiteral(".key"));
}

SigningKeyLookup findSigningKey(const QString& folder, const QString& official) {
    return readKeyFile(official, signingKeyFile(folder, official));
}

// Only an empty lookup leads to a new key; a damaged or exposed file comes back as its problem and
// is not overwritten.
SigningKeyLookup findOrMakeSigningKey(const QString& folder, const QString& official, const QString& madeAt) {
    const QString path = signingKeyFile(folder, official);
    SigningKeyLookup found = readKeyFile(official, path);
    if (found.key || !found.problem.isEmpty()) return found;

    // mkpath also makes missing parent folders; the chmod narrows the keys folder to its owner
    // even when the folder already existed, and its result is not checked.
    if (!QDir().mkpath(folder))
        return problem(QStringLiteral("The folder for signing keys, %1, cannot be made.").arg(QDir::toNativeSeparators(folder)));
    ::chmod(QFile::encodeName(folder).constData(), 0700);

    const KeyPair pair = makeKeyPair();
    const QByteArray text = keyFileText(official.simplified(), pair, madeAt);
    // Written whole into a file of its own (0600 from the start), then linked
    // under its name only if none is there: a kill leaves no half key, and a
    // second program making the same key at the same time keeps the first.
    QByteArray temporary = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".new-key-XXXXXX")));
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return problem(QStringLiteral("A signing key for %1 cannot be written into %2 (%3).")
                           .arg(nameOf(official), QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno))));
    bool written = true;
    // Loops until every byte is written, retrying on EINTR; a write that returns zero or fails
    // ends the loop with written false.
    for (qsizetype done = 0; written && done < text.size();) {
        const ssize_t n = ::write(fd, text.constData() + done, static_cast<std::size_t>(text.size() - done));
        if (n < 0 && errno == EINTR) continue;
        written = n > 0;
        if (written) done += n;
    }
    // errno is saved here, before fsync and close can change it.
    const int writeError = written ? 0 : errno;
    written = written && ::fsync(fd) == 0;
    ::close(fd);
    const QByteArray target = QFile::encodeName(path);
    // link fails with EEXIST when another process took the name first; the temporary name is
    // removed either way, leaving only the linked copy.
    const bool linked = written && ::link(temporary.constData(), target.constData()) == 0;
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (!written)
        return problem(QStringLiteral("A signing key for %1 cannot be written into %2 (%3).")
                           .arg(nameOf(official), QDir::toNativeSeparators(folder),
                                QString::fromLocal8Bit(std::strerror(writeError ? writeError : EIO))));
    // EEXIST is not reported: the key already there is read back below and returned in place of
    // this one.
    if (!linked && linkError != EEXIST)
        return problem(QStringLiteral("A signing key for %1 cannot be written into %2 (%3).")
                           .arg(nameOf(official), QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(linkError))));
    // Reading the file back applies every check to the stored key; made is true only when this
    // call's link put the file there and it reads back as a key.
    SigningKeyLookup result = readKeyFile(official, path);
    result.made = linked && result.key != nullptr;
    return result;
}

}  // namespace wl
