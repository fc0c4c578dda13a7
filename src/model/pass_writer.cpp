#include "model/pass_writer.h"

#include "model/pass_file.h"

namespace wl {

PassWriter::PassWriter(QObject* parent) : QObject(parent) {}

PassWriter::~PassWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void PassWriter::save(const QString& path, PassRecord record, PassSigner signer) {
    {
        std::lock_guard lock(mutex_);
        if (!jobs_.empty() && jobs_.back().path == path) jobs_.back() = {path, std::move(record), std::move(signer)};
        else jobs_.push_back({path, std::move(record), std::move(signer)});
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void PassWriter::wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return jobs_.empty() && !writing_; });
}

void PassWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and every save made
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        writing_ = true;
        lock.unlock();
        const QString error = savePassFile(job.path, job.record, job.signer);
        if (!error.isEmpty()) QMetaObject::invokeMethod(this, [this, error] { emit failed(error); }, Qt::QueuedConnection);
        lock.lock();
        writing_ = false;
        if (jobs_.empty()) done_.notify_all();
    }
}

}  // namespace wl
