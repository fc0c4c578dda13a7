#pragma once
// One writer per pass file. A process that measures a pass, resumes it or
// re-measures it blind holds its lock, a file beside it (NAME.wlpass.lock,
// QLockFile: the process, its program and its host). Another process that
// opens the pass sees who holds it: it shows the pass read-only and never
// writes it. A lock whose process has ended (a crash, a kill) is stale: the
// next process that asks takes it over. A live process's lock never times
// out, however long the measurement takes.
//
//   PassLock lock;
//   if (lock.take(path) == PassLock::Outcome::HeldElsewhere) ... lock.holder()->describe() ...
//   if (const auto holder = passHolder(path)) ... another process writes it ...
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

class QLockFile;

namespace wl {

struct PassHolder {
    qint64 process = 0;
    QString program;  // as the system names the process ("wakeline")
    QString host;
    QDateTime since;  // when it took the lock
    // "wakeline, process 4242 on lake-pc, since 13 December 2026 14:32:05"
    QString describe() const;
};

class PassLock {
public:
    enum class Outcome {
        Held,           // this object holds it now
        HeldElsewhere,  // another process (or another lock of this one) holds it: holder() says who
        NoLock,         // no lock can be made beside the file (a read-only folder): none is held
    };

    PassLock();
    ~PassLock();
    PassLock(PassLock&&) noexcept;
    PassLock& operator=(PassLock&&) noexcept;

    // Takes the lock of the pass file `passPath` (a stale one is taken over),
    // letting go of any lock held before.
    Outcome take(const QString& passPath);
    void release();
    bool held() const;
    // The pass file whose lock is held; empty when none is.
    QString passPath() const;
    // Who holds it, after take() found it held elsewhere.
    const std::optional<PassHolder>& holder() const { return holder_; }

private:
    std::unique_ptr<QLockFile> lock_;
    QString passPath_;
    std::optional<PassHolder> holder_;
};

// The lock file of a pass file: "NAME.wlpass.lock" beside it.
QString passLockPath(const QString& passPath);

// Who holds the pass file now; nothing when nobody does. Looking makes no
// file, but removes a stale lock.
std::optional<PassHolder> passHolder(const QString& passPath);

// A save interrupted by a kill can leave its temporary file beside the pass
// file: NAME.wlpass and a dot and six random letters and digits. Removes them,
// unless someone holds the pass (whose save may be under way). Names that
// look chosen by hand (all small letters, as in ".backup") are left alone.
void removeInterruptedSaves(const QString& passPath);

}  // namespace wl
