#pragma once
// Small caches of what is slow to learn from a large file (a video's SHA-256,
// its frame index), kept in the user's cache folder ($XDG_CACHE_HOME/Wakeline,
// by default ~/.cache/Wakeline), one folder per cache and one small file per
// entry. An entry is keyed by the file's identity on disk: its device, inode,
// size and modification time to the nanosecond. A file that is rewritten,
// replaced, touched or copied gets another key, so an entry never needs to be
// taken back; old ones are pruned.
//
//   if (const auto key = fileCacheKey(path)) {
//       if (const auto known = readCacheEntry(QStringLiteral("video-sha256"), *key)) ... use it ...
//       else writeCacheEntry(QStringLiteral("video-sha256"), *key, computed);
//   }
//
// A cache is only ever a shortcut: a folder that cannot be written, or an
// entry that cannot be read, is the same as an empty cache.
#include <QByteArray>
#include <QString>
#include <optional>

namespace wl {

struct FileCacheKey {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;  // nanoseconds since 1970
    // The entry's file name: "803-1a2b3c-8589934592-1765632725123456789".
    QString text() const;
    bool operator==(const FileCacheKey&) const = default;
};

// The key of a plain file (symbolic links followed); none for anything else.
std::optional<FileCacheKey> fileCacheKey(const QString& path);

// The folder of one cache ("video-sha256"), created when missing; empty when
// there is no cache folder to be had.
QString cacheFolder(const QString& cache);

// At most this many entries are kept in one cache; the oldest go first.
inline constexpr int kMaxCacheEntries = 1000;

std::optional<QByteArray> readCacheEntry(const QString& cache, const FileCacheKey& key);
// Written whole or not at all; false when it could not be written.
bool writeCacheEntry(const QString& cache, const FileCacheKey& key, const QByteArray& value);

}  // namespace wl
