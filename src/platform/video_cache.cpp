#include "platform/video_cache.h"

#include "platform/video_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace wl {

namespace {

constexpr std::string_view kMagic = "WLVC\x01";
constexpr std::int64_t kSampled = 64 * 1024;             // bytes checked at each end of the video
constexpr std::int64_t kMaxEntry = std::int64_t{256} << 20;  // no fact of a video is larger
constexpr int kMaxEntries = 4000;
constexpr std::size_t kHeader = kMagic.size() + 1 + 6 * 8;

// FNV-1a, 64 bits: a checksum against damage, not against an attacker (the
// entries are the user's own, and reading one checks everything it holds).
std::uint64_t fnv(std::string_view bytes, std::uint64_t h = 0xcbf29ce484222325ull) {
    for (const char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

void putWord(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// The checksum of the video's first and last 64 KB: the headers and the
// index, which rewriting a file in place changes.
std::optional<std::uint64_t> sampleOf(const VideoFile& file, std::int64_t size) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min(size, kSampled)));
    std::uint64_t h = fnv({});
    for (const std::int64_t at : {std::int64_t{0}, std::max<std::int64_t>(0, size - kSampled)}) {
        if (!buffer.empty() && !file.readAt(at, buffer.data(), buffer.size())) return std::nullopt;
        h = fnv(std::string_view(buffer.data(), buffer.size()), h);
    }
    return h;
}

// One entry per file and fact: a file rewritten in place replaces its entry.
QString entryPath(const VideoFile::Identity& id, CachedFact fact) {
    std::string key;
    putWord(key, id.device);
    putWord(key, id.inode);
    return QDir(videoCacheFolder())
        .filePath(QStringLiteral("%1.%2")
                      .arg(fnv(key), 16, 16, QLatin1Char('0'))
                      .arg(QLatin1String(fact == CachedFact::PacketTable ? "index" : "check")));
}

std::string headerOf(const VideoFile::Identity& id, CachedFact fact, std::uint64_t sample, std::string_view payload) {
    std::string h(kMagic);
    h.push_back(static_cast<char>(fact));
    putWord(h, id.device);
    putWord(h, id.inode);
    putWord(h, static_cast<std::uint64_t>(id.size));
    putWord(h, static_cast<std::uint64_t>(id.modified));
    putWord(h, sample);
    putWord(h, fnv(payload));
    return h;
}

// Lets the oldest entries go when there are too many.
void prune(const QString& folder) {
    QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.index"), QStringLiteral("*.check")},
                                                       QDir::Files | QDir::NoSymLinks, QDir::Time);
    for (int i = kMaxEntries; i < entries.size(); ++i) QFile::remove(entries[i].filePath());
}

}  // namespace

QString videoCacheFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation))
        .filePath(QStringLiteral("Wakeline/video"));
}

std::optional<std::string> readCachedFact(const VideoFile& file, CachedFact fact) {
    const std::optional<VideoFile::Identity> id = file.identity();
    if (!id) return std::nullopt;
    QFile entry(entryPath(*id, fact));
    // Only a regular file of a sane size: never a pipe or a device put in its place.
    const QFileInfo info(entry.fileName());
    if (!info.exists() || info.isSymLink() || !info.isFile() || info.size() < static_cast<qint64>(kHeader) ||
        info.size() > kMaxEntry + static_cast<qint64>(kHeader) || !entry.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return std::nullopt;
    const QByteArray bytes = entry.read(kMaxEntry + static_cast<qint64>(kHeader) + 1);
    if (bytes.size() < static_cast<qint64>(kHeader)) return std::nullopt;
    const std::string_view all(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    const std::string_view payload = all.substr(kHeader);
    const std::optional<std::uint64_t> sample = sampleOf(file, id->size);
    if (!sample || all.substr(0, kHeader) != headerOf(*id, fact, *sample, payload)) return std::nullopt;
    return std::string(payload);
}

void writeCachedFact(const VideoFile& file, CachedFact fact, std::string_view bytes) {
    const std::optional<VideoFile::Identity> id = file.identity();
    if (!id || bytes.size() > static_cast<std::size_t>(kMaxEntry)) return;
    const std::optional<std::uint64_t> sample = sampleOf(file, id->size);
    if (!sample) return;
    const QString folder = videoCacheFolder();
    if (!QDir().mkpath(folder)) return;
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QSaveFile entry(entryPath(*id, fact));
    if (!entry.open(QIODevice::WriteOnly)) return;
    entry.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const std::string header = headerOf(*id, fact, *sample, bytes);
    if (entry.write(header.data(), static_cast<qint64>(header.size())) != static_cast<qint64>(header.size()) ||
        entry.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        return;  // QSaveFile drops what it wrote
    if (entry.commit()) prune(folder);
}

}  // namespace wl
