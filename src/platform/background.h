#pragma once
// Long work off the interface thread, as a QFuture: the work runs on a thread
// of Qt's global pool (or of the pool given) with a QPromise through which it reports progress, sees
// cancel(), and adds its one result (a cancelled promise drops it). A
// QFutureWatcher brings progress and the end back to the interface thread.
//
//   QFuture<Digest> f = runInBackground<Digest>([path](QPromise<Digest>& promise) {
//       ... promise.setProgressValue(done); if (promise.isCanceled()) return; ...
//       promise.addResult(digest);
//   });
//
// Qt waits for running work when the program ends: cancel it before.
#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>

namespace wl {

template <typename T, typename Work>
QFuture<T> runInBackground(Work work, QThreadPool* pool = QThreadPool::globalInstance()) {
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    pool->start([promise, work = std::move(work)]() mutable {
        work(*promise);
        promise->finish();
    });
    return future;
}

}  // namespace wl
