#include "model/video_fingerprint.h"

#include "platform/file_cache_key.h"

#include <QDateTime>
#include <QMetaObject>
#include <QRegularExpression>

namespace wl {

namespace {

const QString kCache = QStringLiteral("video-sha256");

// A file changed twice within one tick of the file system's clock keeps its
// modification time: only a file last changed well before it was read is
// kept, so that a later change always shows in its key.
constexpr qint64 kSettledNs = qint64{2} * 1000 * 1000 * 1000;

}  // namespace

FileFingerprint fingerprintFile(const QString& path, const std::atomic<bool>* cancel, const DigestProgress& progress) {
    FileFingerprint r;
    r.path = path;
    const auto before = fileCacheKey(path);
    const qint64 started = QDateTime::currentMSecsSinceEpoch() * 1000 * 1000;
    const FileDigest d = sha256OfFile(path, progress, cancel);
    switch (d.error) {
        case DigestError::None:
            r.size = d.size;
            r.sha256 = d.sha256;
            // Kept only when the file did not change while it was read.
            if (before && before->size == d.size && before->modifiedNs < started - kSettledNs &&
                fileCacheKey(path) == before)
                writeCacheEntry(kCache, *before, d.sha256.toLatin1());
            break;
        case DigestError::FileNotFound: r.error = QStringLiteral("does not exist"); break;
        case DigestError::NotReadable: r.error = QStringLiteral("cannot be read"); break;
        case DigestError::ReadFailed: r.error = QStringLiteral("could not be read to its end"); break;
        case DigestError::Cancelled: r.error = QStringLiteral("hashing was cancelled"); break;
    }
    return r;
}

FileFingerprint cachedFingerprint(const QString& path, const std::atomic<bool>* cancel, const DigestProgress& progress) {
    if (const auto key = fileCacheKey(path))
        if (const auto known = readCacheEntry(kCache, *key)) {
            static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
            const QString sha256 = QString::fromLatin1(known->trimmed());
            if (hex.match(sha256).hasMatch()) return {path, key->size, sha256, {}};
        }
    return fingerprintFile(path, cancel, progress);
}

VideoFingerprint::VideoFingerprint(QObject* parent) : QObject(parent) {}

VideoFingerprint::~VideoFingerprint() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
}

void VideoFingerprint::stopWorker() {
    cancel_ = true;
    if (worker_.joinable()) worker_.join();
    cancel_ = false;
}

void VideoFingerprint::start(const QString& path) {
    stopWorker();
    const int generation = ++generation_;
    running_ = true;
    worker_ = std::thread([this, path, generation] {
        FileFingerprint r = cachedFingerprint(path, &cancel_);
        {
            std::lock_guard lock(mutex_);
            result_ = std::move(r);
        }
        QMetaObject::invokeMethod(this, [this, generation] { deliver(generation); }, Qt::QueuedConnection);
    });
}

void VideoFingerprint::wait() {
    if (!running_) return;
    if (worker_.joinable()) worker_.join();
    deliver(generation_);
}

void VideoFingerprint::deliver(int generation) {
    // A result of a hash that a later start replaced, or one delivered already by wait().
    if (generation != generation_ || delivered_ == generation) return;
    delivered_ = generation;
    running_ = false;
    FileFingerprint r;
    {
        std::lock_guard lock(mutex_);
        r = result_;
    }
    if (!r.error.isEmpty() && cancel_) return;
    emit finished(r);
}

}  // namespace wl
