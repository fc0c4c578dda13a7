/*
 * Saves go from save() into jobs_, and one worker thread, started by the first save, drains them
 * in order, calling storePassFile with the mutex released. Each result goes to outcomes_ for
 * takeOutcomes(), and finished() is posted to the writer's own thread. wait() watches for an empty
 * queue with writing_ false. The destructor sets stop_, and run() still empties the queue before
 * it returns.
 */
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

void PassWriter::save(const QString& path, PassRecord record, std::uint64_t change, int points, PassSigner signer) {
    {
        std::lock_guard lock(mutex_);
        // Only the newest queued job is replaced, and only when it is for the same path; the
        // replaced job's outcome, with its change number, is then never reported.
        if (!jobs_.empty() && jobs_.back().path == path) jobs_.back() = {path, std::move(record), change, points, std::move(signer)};
        else jobs_.push_back({path, std::move(record), change, points, std::move(signer)});
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_all();
}

void PassWriter::wait() {
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return jobs_.empty() && !writing_; });
}

std::vector<PassWriter::Outcome> PassWriter::takeOutcomes() {
    std::lock_guard lock(mutex_);
    std::vector<Outcome> taken;
    taken.swap(outcomes_);
    return taken;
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
        const PassFileSave saved = storePassFile(job.path, job.record, job.signer);
        lock.lock();
        outcomes_.push_back({job.change, job.points, saved.reason, saved.message});
        writing_ = false;
        QMetaObject::invokeMethod(this, [this] { emit finished(); }, Qt::QueuedConnection);
        if (jobs_.empty()) done_.notify_all();
    }
}

}  // namespace wl
