#include "model/video_fingerprint.h"

#include "platform/file_digest.h"

#include <QMetaObject>

namespace wl {

FileFingerprint fingerprintFile(const QString& path, const std::atomic<bool>* cancel) {
    FileFingerprint r;
    r.path = path;
    const FileDigest d = sha256OfFile(path, {}, cancel);
    switch (d.error) {
        case DigestError::None:
            r.size = d.size;
            r.sha256 = d.sha256;
            break;
        case DigestError::FileNotFound: r.error = QStringLiteral("does not exist"); break;
        case DigestError::NotReadable: r.error = QStringLiteral("cannot be read"); break;
        case DigestError::ReadFailed: r.error = QStringLiteral("could not be read to its end"); break;
        case DigestError::Cancelled: r.error = QStringLiteral("hashing was cancelled"); break;
    }
    return r;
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
        FileFingerprint r = fingerprintFile(path, &cancel_);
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
