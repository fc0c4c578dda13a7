#pragma once
// The SHA-256 of a whole file, the identity of a video or a pass file in the
// evidence, without freezing the window: read in 1 MiB pieces, on the calling
// thread or in the background.
//
//   QFutureWatcher<FileDigest> watcher;           // progressValueChanged(MiB read), finished()
//   watcher.setFuture(startFileSha256(path));     // progressMaximum(): the file's MiB
//   ... watcher.cancel() ...                      // a cancelled future holds no result
//   const FileDigest d = watcher.result();
//   if (!d.ok()) ... describeDigestError(d.error, path) ... else ... d.sha256 ...
#include <QFuture>
#include <QString>
#include <atomic>
#include <functional>

namespace wl {

enum class DigestError {
    None,
    FileNotFound,  // no file by that name
    NotReadable,   // not a plain file (a folder, a named pipe), or no permission to read it
    ReadFailed,    // reading stopped before the end (a disk error, the file cut short while read)
    Cancelled,
};

struct FileDigest {
    QString sha256;  // 64 lower-case hexadecimal digits; empty unless ok()
    qint64 size = -1;  // bytes read
    DigestError error = DigestError::None;
    bool ok() const { return error == DigestError::None; }
};

// "The file /data/pass.avi cannot be read."; empty for None.
QString describeDigestError(DigestError error, const QString& path);

// Called with (MiB read, MiB in all) as the reading goes on.
using DigestProgress = std::function<void(int done, int total)>;

// On the calling thread; `cancel` stops it between pieces.
FileDigest sha256OfFile(const QString& path, const DigestProgress& progress = {},
                        const std::atomic<bool>* cancel = nullptr);

// On a thread of Qt's global pool (background.h).
QFuture<FileDigest> startFileSha256(const QString& path);

}  // namespace wl
