/*
 * Keeps small values per file on disk, keyed by the file's device, inode, size and modification
 * time in nanoseconds, so the key changes when the file is replaced or rewritten. Entries live as
 * one file each under Wakeline/<cache> in the user's generic cache folder, which is made on
 * demand. Reads refuse entries over 1 MiB. Each successful write prunes the folder to the newest
 * kMaxCacheEntries files.
 */
#include "platform/file_cache_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <sys/stat.h>

namespace wl {

namespace {

constexpr qint64 kMaxEntryBytes = 1 << 20;

QString entryPath(const QString& folder, const FileCacheKey& key) { return QDir(folder).filePath(key.text()); }

// The oldest entries go when there are too many.
void prune(const QString& folder) {
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    // QDir::Time sorts newest first, so the entries from index kMaxCacheEntries on are the oldest.
    for (qsizetype i = kMaxCacheEntries; i < entries.size(); ++i) QFile::remove(entries[i].absoluteFilePath());
}

}  // namespace

QString FileCacheKey::text() const {
    // Device and inode are written in hex: device 0x803, inode 0x1a2b, size 4096 and a time of 1 s
    // 5 ns give "803-1a2b-4096-1000000005".
    return QStringLiteral("%1-%2-%3-%4")
        .arg(device, 0, 16)
        .arg(inode, 0, 16)
        .arg(size)
        .arg(modifiedNs);
}

std::optional<FileCacheKey> fileCacheKey(const QString& path) {
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0 || !S_ISREG(s.st_mode)) return std::nullopt;
    FileCacheKey key;
    key.device = static_cast<quint64>(s.st_dev);
    key.inode = static_cast<quint64>(s.st_ino);
    key.size = static_cast<qint64>(s.st_size);
    key.modifiedNs = static_cast<qint64>(s.st_mtim.tv_sec) * 1000000000 + static_cast<qint64>(s.st_mtim.tv_nsec);
    return key;
}

QString cacheFolder(const QString& cache) {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) return {};
    const QString folder = QDir(base).filePath(QStringLiteral("Wakeline/") + cache);
    // mkpath also succeeds when the folder already exists; on failure the empty path makes callers
    // treat the cache as absent.
    return QDir().mkpath(folder) ? folder : QString();
}

std::optional<QByteArray> readCacheEntry(const QString& cache, const FileCacheKey& key) {
    const QString folder = cacheFolder(cache);
    if (folder.isEmpty()) return std::nullopt;
    QFile entry(entryPath(folder, key));
    if (!entry.open(QIODevice::ReadOnly) || entry.size() > kMaxEntryBytes) return std::nullopt;
    return entry.readAll();
}

bool writeCacheEntry(const QString& cache, const FileCacheKey& key, const QByteArray& value) {
    const QString folder = cacheFolder(cache);
    if (folder.isEmpty()) return false;
    QSaveFile entry(entryPath(folder, key));
    // (Flushed first: QSaveFile commits a file whose buffered writes failed.)
    if (!entry.open(QIODevice::WriteOnly) || entry.write(value) != value.size() || !entry.flush() || !entry.commit())
        return false;
    prune(folder);
    return true;
}

}  // namespace wl
