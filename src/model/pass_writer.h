#pragma once
// Saves pass files on a thread of its own, so that a recorded point does not
// wait for the disk: making a file safe on disk (written, synced, renamed into
// place) takes a millisecond on a quiet disk and a few hundred on a busy one,
// and the operator would wait that long for the next frame.
//
// The write starts at once, so a kill loses no more than it would if the
// program waited for it: the save being made. Saves are made in the order
// asked for, each the whole file, atomically (storePassFile). A save asked for
// while an earlier save of the same file still waits replaces that one, since
// it holds everything the earlier one did.
//
// Each save carries the number of the change it saves; what became of it is
// kept until the owner takes it (takeOutcomes), and finished() says there is
// something to take.
#include "model/pass_record.h"
#include "model/pass_signature.h"

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace wl {

class PassWriter final : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        std::uint64_t change = 0;
        int points = 0;      // the points of the measurement being made in the file saved
        QString reason;      // why it failed, in a few words; empty when saved
        QString message;     // the operator's words for the failure
    };

    explicit PassWriter(QObject* parent = nullptr);
    // Waits for every save asked for.
    ~PassWriter() override;

    void save(const QString& path, PassRecord record, std::uint64_t change = 0, int points = 0,
              PassSigner signer = {});
    // Returns once every save asked for is made (or has failed).
    void wait();
    // What became of the saves made since the last call, in order.
    std::vector<Outcome> takeOutcomes();

signals:
    // Saves were made (or failed); emitted in the writer's thread of objects
    // (the GUI thread), after them.
    void finished();

private:
    struct Job {
        QString path;
        PassRecord record;
        std::uint64_t change = 0;
        int points = 0;
        PassSigner signer;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> jobs_;
    std::vector<Outcome> outcomes_;
    bool writing_ = false;
    bool stop_ = false;
    std::thread thread_;  // started with the first save
};

}  // namespace wl
