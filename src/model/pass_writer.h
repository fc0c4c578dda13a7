#pragma once
// Saves pass files on a thread of its own, so that a recorded point does not
// wait for the disk: making a file safe on disk (written, synced, renamed into
// place) takes a millisecond on a quiet disk and a few hundred on a busy one,
// and the operator would wait that long for the next frame.
//
// The write starts at once, so a kill loses no more than it would if the
// program waited for it: the save being made. Saves are made in the order
// asked for, each the whole file, atomically (savePassFile). A save asked for
// while an earlier save of the same file still waits replaces that one, since
// it holds everything the earlier one did.
#include "model/pass_record.h"
#include "model/pass_signature.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace wl {

class PassWriter final : public QObject {
    Q_OBJECT
public:
    explicit PassWriter(QObject* parent = nullptr);
    // Waits for every save asked for.
    ~PassWriter() override;

    void save(const QString& path, PassRecord record, PassSigner signer = {});
    // Returns once every save asked for is made (or has failed).
    void wait();

signals:
    // A save failed, in the operator's words; emitted in the writer's thread of
    // objects (the GUI thread), after the failure.
    void failed(const QString& error);

private:
    struct Job {
        QString path;
        PassRecord record;
        PassSigner signer;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> jobs_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_;  // started with the first save
};

}  // namespace wl
