/*
 * Keeps one writer per pass file with a QLockFile beside it, at the path passLockPath gives.
 * take() and passHolder() both build the lock through newLock, so owning a lock and only looking
 * at it follow the same stale-lock rule. When either finds the lock held, it reads who holds it
 * through holderOf. removeInterruptedSaves asks passHolder first and deletes leftover temporaries
 * only when no live process holds the pass.
 */
#include "model/pass_lock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QRegularExpression>

namespace wl {

namespace {

// A moment for another process that only looks at the lock (passHolder) to let go of it.
constexpr int kTakeWaitMs = 300;

// The caller owns the returned lock; both callers put it straight into a unique_ptr.
QLockFile* newLock(const QString& passPath) {
    auto* lock = new QLockFile(passLockPath(passPath));
    // Held for as long as the measurement takes: only a lock whose process
    // has ended is stale, never one that is merely old.
    lock->setStaleLockTime(0);
    return lock;
}

// Reads the process, host and program that QLockFile wrote into the lock file, and takes the
// file's modification time as when the lock was taken; nothing when that content cannot be read.
std::optional<PassHolder> holderOf(const QLockFile& lock) {
    PassHolder h;
    if (!lock.getLockInfo(&h.process, &h.host, &h.program)) return std::nullopt;
    h.since = QFileInfo(lock.fileName()).lastModified();
    return h;
}

}  // namespace

QString PassHolder::describe() const {
    QString text = program.isEmpty() ? QStringLiteral("process %1").arg(process)
                                     : QStringLiteral("%1, process %2").arg(program).arg(process);
    if (!host.isEmpty()) text += QStringLiteral(" on %1").arg(host);
    if (since.isValid())
        text += QStringLiteral(", since %1").arg(QLocale::c().toString(since, QStringLiteral("d MMMM yyyy HH:mm:ss")));
    return text;
}

PassLock::PassLock() = default;
PassLock::~PassLock() = default;
PassLock::PassLock(PassLock&&) noexcept = default;
PassLock& PassLock::operator=(PassLock&&) noexcept = default;

PassLock::Outcome PassLock::take(const QString& passPath) {
    // Dropping the old lock and holder first means a failed take leaves this object holding
    // nothing and reporting only the new holder.
    release();
    holder_.reset();
    std::unique_ptr<QLockFile> lock(newLock(passPath));
    if (lock->tryLock(kTakeWaitMs)) {
        lock_ = std::move(lock);
        passPath_ = passPath;
        return Outcome::Held;
    }
    // Any error other than LockFailedError (a folder that cannot take the lock file, for one)
    // leaves no holder to show.
    if (lock->error() != QLockFile::LockFailedError) return Outcome::NoLock;
    holder_ = holderOf(*lock);
    // The lock is held but its content could not be read (it may have been let go in between): an
    // empty holder still marks it held elsewhere, described as "process 0".
    if (!holder_) holder_ = PassHolder{};
    return Outcome::HeldElsewhere;
}

void PassLock::release() {
    lock_.reset();
    passPath_.clear();
}

bool PassLock::held() const { return lock_ && lock_->isLocked(); }

QString PassLock::passPath() const { return held() ? passPath_ : QString(); }

QString passLockPath(const QString& passPath) { return passPath + QStringLiteral(".lock"); }

std::optional<PassHolder> passHolder(const QString& passPath) {
    if (!QFileInfo::exists(passLockPath(passPath))) return std::nullopt;
    std::unique_ptr<QLockFile> lock(newLock(passPath));
    if (lock->tryLock(0)) return std::nullopt;  // a stale lock, removed (and this one let go)
    if (lock->error() != QLockFile::LockFailedError) return std::nullopt;
    const auto holder = holderOf(*lock);
    return holder ? holder : PassHolder{};
}

void removeInterruptedSaves(const QString& passPath) {
    if (passHolder(passPath)) return;
    const QFileInfo pass(passPath);
    // Example: for a.wlpass, a.wlpass.Xk3p9Q is removed when it is empty or starts with '{';
    // a.wlpass.backup (six small letters) and a.wlpass.lock (four letters) are kept.
    static const QRegularExpression temporary(QStringLiteral("^\\.[A-Za-z0-9]{6}$"));
    static const QRegularExpression chosen(QStringLiteral("^\\.[a-z]{6}$"));
    const QString prefix = pass.fileName();
    QDir folder = pass.absoluteDir();
    // Hidden is listed so that the temporaries of a pass file whose name starts with a dot are
    // found too.
    for (const QFileInfo& f : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString name = f.fileName();
        if (!name.startsWith(prefix)) continue;
        const QString rest = name.mid(prefix.size());
        if (!temporary.match(rest).hasMatch() || chosen.match(rest).hasMatch() || f.isSymLink()) continue;
        // What a save writes: nothing yet, or the beginning of a pass file's text.
        QFile file(f.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QByteArray start = file.read(1);
        file.close();
        // A file that starts with anything else is not the start of a pass file's text and is
        // kept.
        if (start.isEmpty() || start == "{") QFile::remove(f.absoluteFilePath());
    }
}

}  // namespace wl
