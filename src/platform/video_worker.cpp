// The video source's worker thread: what to decode next, in order of need
// (video_source.cpp tells the order), and the hints that plan it.
#include "platform/video_engine.h"

#include <algorithm>

namespace wl {

namespace {

constexpr int kReadAhead = 6;        // frames decoded ahead of the last one shown
constexpr int kBackMargin = 24;      // stepping back this close to an uncached frame fetches more
constexpr int kKeepBehind = 12;      // frames kept before a frame the interface waited for
constexpr std::size_t kMaxWanted = 32;  // background targets queued at most
constexpr std::size_t kSpareImages = 4;  // converted pictures' buffers kept ready: a measuring point shows three new frames

}  // namespace

void VideoEngine::work() {
    QString detail;
    const VideoError e = open(&detail);
    {
        std::lock_guard lock(mutex_);
        openError_ = e;
        openDetail_ = detail;
        opened_ = true;
        ready_.notify_all();
    }
    if (e == VideoError::None) run();
    // Nothing of FFmpeg's outlives the worker that used it.
    cursor_.reset();
    std::lock_guard lock(mutex_);
    finished_ = true;
    ready_.notify_all();
}

bool VideoEngine::shouldYield(int target) const {
    // Under mutex_ by the caller.
    if (stop_) return true;
    if (chunkDecoding_ > 0) return true;
    // A newer hint goes first, unless this job makes one of its frames.
    if (newHint_ && std::find(wanted_.begin(), wanted_.end(), target) == wanted_.end()) return true;
    if (cache_.urgent() == 0 || urgentDone_) return false;
    // Keep going when this job is about to produce the wanted frame anyway.
    return !(cache_.urgent() > cursor_->lastOut() && cache_.urgent() <= target && cursor_->positioned());
}

void VideoEngine::run() {
    const DecoderCursor::Yield yield = [this](int target) { return shouldYield(target); };
    for (;;) {
        int target = 0;
        bool background = true;
        std::uint64_t wait = 0;  // the interface's wait this job answers
        bool wanted = false;  // asked for by prefetch() or stepping back, not read-ahead
        bool sparesReady = false;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (stop_) return;
                if (cache_.urgent() != 0 && !urgentDone_) {
                    if (cache_.has(cache_.urgent())) {
                        urgentDone_ = true;
                        ready_.notify_all();
                        continue;
                    }
                    target = cache_.urgent();
                    background = false;
                    wait = urgentWait_;
                    break;
                }
                if (chunkDecoding_ > 0) {
                    wake_.wait(lock);
                    continue;
                }
                while (!wanted_.empty() && cache_.has(wanted_.front())) wanted_.pop_front();
                if (!wanted_.empty()) {
                    target = wanted_.front();
                    wanted_.pop_front();
                    wanted = true;
                    break;
                }
                if (behind_ != 0 && cache_.has(behind_)) behind_ = 0;
                if (behind_ != 0) {
                    // Kept until decoded, or until the interface asks for
                    // anything but a step back.
                    target = behind_;
                    break;
                }
                if (readAheadTo_ > 0) {
                    // Read ahead only by continuing, never by seeking (a
                    // seek costs nothing where every frame is a keyframe).
                    int next = intraOnly_ ? std::max(cache_.focus(), readAheadAt_) + 1 : cursor_->lastOut() + 1;
                    while (next <= readAheadTo_ && cache_.has(next)) ++next;
                    if (next <= readAheadTo_ && next <= info_.frameCount &&
                        (intraOnly_ || (cursor_->canContinueTo(next) && next == cursor_->lastOut() + 1))) {
                        target = next;
                        readAheadAt_ = next;  // on from there, also when the cache does not keep it
                        break;
                    }
                    readAheadTo_ = 0;
                }
                if (!sparesReady) {
                    // Nothing to decode: the buffers the next pictures are
                    // converted into, and the decoders they are decoded by, are
                    // made ready here, not when they are waited for.
                    lock.unlock();
                    bool worked = ff::PictureConverter::readySpare(kSpareImages);
                    if (chunks_ && chunks_->readyFreshDecoder()) worked = true;
                    if (workerChunks_ && workerChunks_->readyFreshDecoder()) worked = true;
                    sparesReady = !worked;
                    lock.lock();
                    continue;
                }
                wake_.wait(lock);
                sparesReady = false;
            }
            newHint_ = false;
        }
        // The interface waits: keep only the frames just before the target, so
        // that the decoder reuses its buffers; the rest of the GOP is fetched
        // in the background once stepping back comes near it.
        cursor_->setKeepFrom(background ? 0 : target - kKeepBehind);
        DecoderCursor::Outcome outcome = DecoderCursor::Outcome::Done;
        if (workerChunks_) {
            std::unique_lock lock(mutex_);
            if (!cache_.has(target) && !decodeChunk(target, lock, *workerChunks_, false)) outcome = DecoderCursor::Outcome::Failed;
        } else {
            outcome = cursor_->decodeTo(target, background, yield);
        }
        cursor_->setKeepFrom(0);
        std::lock_guard lock(mutex_);
        if (!background && cache_.urgent() == target && wait == urgentWait_) urgentDone_ = true;
        if (outcome == DecoderCursor::Outcome::Preempted && wanted && !cache_.has(target)) {
            // Given way to the interface: taken up again afterwards; given
            // way to a newer hint: after the frames of that hint.
            if (newHint_) {
                if (std::find(wanted_.begin(), wanted_.end(), target) == wanted_.end() && wanted_.size() < kMaxWanted)
                    wanted_.push_back(target);
            } else {
                wanted_.push_front(target);
                while (wanted_.size() > kMaxWanted) wanted_.pop_back();
            }
        }
        if (abort_ && !stop_) {
            // A wait gave up on this job and broke its reading off: the
            // demuxer's position is unknown, and the worker is back.
            abort_ = false;
            cursor_->lose();
        }
        stalled_ = false;
        ready_.notify_all();
    }
}

void VideoEngine::planBackground(int n, int from) {
    // Mutex held. What to decode next in the background: a few frames ahead,
    // and, when stepping back, the frames before a cached run it is about to
    // leave. Fetching those moves the decoder away, so only a step back asks
    // for them, and any other frame asked for drops them: stepping forward and
    // playing continue the decoder, also after a far frame or steps back.
    const bool backwards = n < from;
    readAheadTo_ = std::min(info_.frameCount, n + kReadAhead);
    readAheadAt_ = 0;
    behind_ = 0;
    if (intraOnly_ && backwards) {
        // Every frame is a keyframe: the few frames below are fetched one by one.
        for (int m = n - 1; m >= std::max(1, n - kReadAhead); --m)
            if (!cache_.has(m) && std::find(wanted_.begin(), wanted_.end(), m) == wanted_.end()) wanted_.push_back(m);
        while (wanted_.size() > kMaxWanted) wanted_.pop_front();
        wake_.notify_all();
        return;
    }
    int below = n - 1;
    while (below >= 1 && n - below <= kBackMargin && cache_.has(below)) --below;
    if (isStepBack(n, from) && below >= 1 && n - below <= kBackMargin) behind_ = below;
    wake_.notify_all();
}

void VideoEngine::planLater() {
    if (laterFor_ == 0) {
        if (std::exchange(wakeLater_, false)) wake_.notify_all();
        return;
    }
    wakeLater_ = false;  // planning wakes the worker
    std::lock_guard lock(mutex_);
    planBackground(laterFor_, laterFrom_);
    laterFor_ = 0;
}

void VideoEngine::prefetch(int first, int last) {
    const int givenFirst = first, givenLast = last;
    if (first > last) std::swap(first, last);
    first = std::max(first, 1);
    last = std::min(last, info_.frameCount);
    if (first > last) return;
    std::lock_guard lock(mutex_);
    hintFirst_ = first;
    hintLast_ = last;
    // Long-GOP video in order: decoding to the first continues to the others.
    // Intra-only video in the order given, which is the order they will be
    // asked for (a measuring frame is come to from the frames after it).
    // The newest hint comes first: the frames of older ones are behind, or
    // dropped, when the operator has moved on.
    const int count = std::min(last - first + 1, static_cast<int>(kMaxWanted));
    std::deque<int> hinted;
    for (int i = 0; i < count; ++i) {
        const int n = intraOnly_ && givenFirst > givenLast ? last - i : first + i;
        if (cache_.has(n)) continue;
        wanted_.erase(std::remove(wanted_.begin(), wanted_.end(), n), wanted_.end());
        hinted.push_back(n);
    }
    wanted_.insert(wanted_.begin(), hinted.begin(), hinted.end());
    while (wanted_.size() > kMaxWanted) wanted_.pop_back();
    if (!hinted.empty()) newHint_ = true;
    wake_.notify_all();
}

}  // namespace wl
