/*
 * Computes a file's SHA-256 by reading it in 1 MiB pieces in one worker, `digest`, which
 * `sha256OfFile` runs on the calling thread and `startFileSha256` runs on a background thread.
 * Before each piece the worker asks whether to stop, and after it reports pieces read against
 * pieces in the file. Failures come back in the `FileDigest` rather than as exceptions, and
 * `describeDigestError` turns them into sentences.
 */
#include "platform/file_digest.h"

#include "platform/background.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace wl {

namespace {

constexpr qint64 kPiece = qint64{1} << 20;

FileDigest digest(const QString& path, const DigestProgress& progress, const std::function<bool()>& cancelled) {
    FileDigest d;
    const QFileInfo info(path);
    if (!info.exists()) {
        d.error = DigestError::FileNotFound;
        return d;
    }
    // Only plain files: opening a named pipe would wait for a writer.
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        d.error = DigestError::NotReadable;
        return d;
    }
    // Rounded up, so a part piece counts: a 2621440-byte file gives (2621440 + 1048575) / 1048576
    // = 3 pieces, an empty one 0.
    const int total = static_cast<int>((file.size() + kPiece - 1) / kPiece);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray piece(static_cast<qsizetype>(kPiece), Qt::Uninitialized);
    qint64 read = 0;
    for (;;) {
        if (cancelled && cancelled()) {
            d.error = DigestError::Cancelled;
            return d;
        }
        // A short read below kPiece is not the end; only a read of 0 bytes ends the loop.
        const qint64 n = file.read(piece.data(), kPiece);
        if (n < 0) {
            d.error = DigestError::ReadFailed;
            return d;
        }
        if (n == 0) break;
        hash.addData(QByteArrayView(piece.constData(), n));
        read += n;
        // `done` rounds up as `total` does, so the last piece reports done == total; the maximum
        // is kept at 1 or more when the size was 0 but data came.
        if (progress) progress(static_cast<int>((read + kPiece - 1) / kPiece), std::max(total, 1));
    }
    if (read != file.size()) {  // the file changed size while it was read
        d.error = DigestError::ReadFailed;
        return d;
    }
    d.size = read;
    d.sha256 = QString::fromLatin1(hash.result().toHex());
    return d;
}

}  // namespace

QString describeDigestError(DigestError error, const QString& path) {
    switch (error) {
        case DigestError::None: return {};
        case DigestError::FileNotFound: return QStringLiteral("The file %1 does not exist.").arg(path);
        case DigestError::NotReadable: return QStringLiteral("The file %1 cannot be read.").arg(path);
        case DigestError::ReadFailed:
            return QStringLiteral("The file %1 could not be read to its end; it may be damaged or still being written.")
                .arg(path);
        case DigestError::Cancelled: return QStringLiteral("The check of %1 was cancelled.").arg(path);
    }
    return {};
}

FileDigest sha256OfFile(const QString& path, const DigestProgress& progress, const std::atomic<bool>* cancel) {
    std::function<bool()> cancelled;
    // The flag is read once per piece, so setting it from another thread stops the reading before
    // the next piece, not during one.
    if (cancel) cancelled = [cancel] { return cancel->load(); };
    return digest(path, progress, cancelled);
}

QFuture<FileDigest> startFileSha256(const QString& path) {
    return runInBackground<FileDigest>([path](QPromise<FileDigest>& promise) {
        int maximum = -1;
        const DigestProgress progress = [&](int done, int total) {
            // The range is set only when the total differs from the last one set, in practice on
            // the first call, not once per piece.
            if (total != maximum) promise.setProgressRange(0, maximum = total);
            promise.setProgressValue(done);
        };
        FileDigest d = digest(path, progress, [&] { return promise.isCanceled(); });
        // A cancelled digest adds no result, so the future of a cancelled check holds none.
        if (d.error != DigestError::Cancelled) promise.addResult(std::move(d));
    });
}

}  // namespace wl
