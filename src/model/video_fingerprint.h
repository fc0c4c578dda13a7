#pragma once
// The size and SHA-256 of a whole video file, which name the video in a pass
// file. Hashing a large file takes seconds, so it runs on a worker thread and
// the result comes back to the owner's thread as a signal.
//
// Every SHA-256 computed is kept in the user's cache (platform/file_cache_key.h,
// "video-sha256"), so that a video is read once: a file of the same device,
// inode, size and modification time is not read again where the SHA-256 only
// says whether the video is the one measured (opening a pass, resuming it,
// the notes of `report` and `replay`). What rests on the SHA-256 (`verify`,
// the evidence) reads the file whole every time.
//
//   VideoFingerprint f;
//   connect(&f, &VideoFingerprint::finished, ..., [](const FileFingerprint& r) { ... });
//   f.start("/passes/pass12.avi");   // a later start cancels the running one
#include "platform/file_digest.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>

namespace wl {

struct FileFingerprint {
    QString path;
    qint64 size = -1;
    QString sha256;  // lower-case hex; empty when the file could not be read
    QString error;   // why not
    bool ok() const { return !sha256.isEmpty(); }
};

// Hashes the whole file on the calling thread, and keeps the result in the
// cache; `cancel`, when set, stops it early (the result then has an error).
FileFingerprint fingerprintFile(const QString& path, const std::atomic<bool>* cancel = nullptr,
                                const DigestProgress& progress = {});
// The same from the cache when the file is the one hashed before, without reading it.
FileFingerprint cachedFingerprint(const QString& path, const std::atomic<bool>* cancel = nullptr,
                                  const DigestProgress& progress = {});

class VideoFingerprint final : public QObject {
    Q_OBJECT
public:
    explicit VideoFingerprint(QObject* parent = nullptr);
    ~VideoFingerprint() override;

    // Starts hashing `path`, cancelling a hash still running.
    void start(const QString& path);
    bool running() const { return running_; }
    // Blocks until the running hash is done and delivers its result now.
    void wait();

signals:
    void finished(const wl::FileFingerprint& result);

private:
    void stopWorker();
    void deliver(int generation);

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    std::mutex mutex_;
    FileFingerprint result_;
    int generation_ = 0;
    int delivered_ = 0;
    bool running_ = false;
};

}  // namespace wl
