#include "platform/frame_cache.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace wl {

std::size_t FrameCache::bytesOf(const AVFrame* f) {
    std::size_t n = 0;
    for (const AVBufferRef* b : f->buf)
        if (b) n += b->size;
    for (int i = 0; i < f->nb_extended_buf; ++i) n += f->extended_buf[i]->size;
    return n + sizeof(AVFrame);
}

void FrameCache::setReserved(std::size_t bytes) {
    reserved_ = bytes;
    evict();
}

const CachedFrame* FrameCache::find(int n) const {
    const auto it = entries_.find(n);
    return it == entries_.end() ? nullptr : &it->second;
}

void FrameCache::insert(int n, ff::Frame picture) {
    if (!picture) return insertFailure(n);
    if (const auto it = entries_.find(n); it != entries_.end() && it->second.ok()) return;  // the same picture
    // A picture the slot before shares (a dropped frame) takes no more memory.
    const auto before = entries_.find(n - 1);
    const std::size_t bytes = picture->data[0] && before != entries_.end() && before->second.frame &&
                                      before->second.frame->data[0] == picture->data[0]
                                  ? sizeof(AVFrame)
                                  : bytesOf(picture.get());
    // A picture farther from the position than everything kept is not kept
    // when it does not fit.
    if (bytes_ + bytes > room() && !entries_.empty()) {
        const int far = std::max(std::abs(entries_.begin()->first - focus_), std::abs(entries_.rbegin()->first - focus_));
        if (std::abs(n - focus_) >= far && n != focus_ && n != urgent_) return;
    }
    CachedFrame& entry = entries_[n];
    bytes_ -= entry.bytes;
    entry.frame = std::move(picture);
    entry.image = QImage();
    entry.bytes = bytes;
    bytes_ += bytes;
    evict();
}

void FrameCache::insertFailure(int n) {
    CachedFrame& entry = entries_[n];
    bytes_ -= entry.bytes;
    entry.frame.reset();
    entry.image = QImage();
    entry.bytes = 0;
}

void FrameCache::keepImage(int n, const std::uint8_t* picture, const QImage& image) {
    const auto it = entries_.find(n);
    if (it == entries_.end() || !it->second.frame || it->second.frame->data[0] != picture || !it->second.image.isNull())
        return;
    // The decoded picture is of no more use once converted (a decoder keeps
    // its own references to the pictures it predicts from). Let go, it takes
    // no room in the cache, and goes back to its decoder, whose next picture
    // then reuses memory that is already mapped instead of faulting in fresh
    // pages: the entry is the image alone.
    CachedFrame& entry = it->second;
    const auto bytes = static_cast<std::size_t>(image.sizeInBytes());
    bytes_ = bytes_ - entry.bytes + bytes;
    entry.bytes = bytes;
    entry.image = image;
    entry.frame.reset();
    evict();
}

void FrameCache::shareImage(int n, const QImage& image) {
    if (has(n)) return;
    CachedFrame& entry = entries_[n];
    entry.image = image;
    entry.bytes = sizeof(AVFrame);
    bytes_ += entry.bytes;
    evict();
}

void FrameCache::clear() {
    entries_.clear();
    bytes_ = 0;
}

void FrameCache::evict() {
    while (bytes_ > room() && entries_.size() > 1) {
        const auto low = entries_.begin();
        const auto high = std::prev(entries_.end());
        const auto victim = std::abs(low->first - focus_) >= std::abs(high->first - focus_) ? low : high;
        if (victim->first == focus_ || victim->first == urgent_) break;
        bytes_ -= victim->second.bytes;
        entries_.erase(victim);
    }
}

}  // namespace wl
