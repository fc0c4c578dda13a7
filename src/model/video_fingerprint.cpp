#include "model/video_fingerprint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMetaObject>

namespace wl {

FileFingerprint fingerprintFile(const QString& path, const std::atomic<bool>* cancel) {
    FileFingerprint r;
    r.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        r.error = file.exists() ? QStringLiteral("cannot be read") : QStringLiteral("does not exist");
        return r;
    }
    r.size = file.size();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    for (;;) {
        if (cancel && cancel->load()) {
            r.error = QStringLiteral("hashing was cancelled");
            return r;
        }
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0) {
            r.error = QStringLiteral("could not be read to its end");
            return r;
        }
        if (n == 0) break;
        hash.addData(QByteArrayView(chunk.constData(), n));
    }
    r.sha256 = QString::fromLatin1(hash.result().toHex());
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
