#pragma once
// The decoded pictures a video source keeps, and the images converted from
// them for showing, capped by bytes: the pictures nearest the position (the
// frame last asked for) are kept, and the position and the frame the
// interface waits for are never let go. The cap is the whole video path's:
// what the source keeps outside the cache (its decoders' buffers, the
// pictures on their way, the spare buffers) is set aside from it, and the
// entries keep within the rest. Private to the video source, which uses it
// under its own lock.
#include "platform/ffmpeg_handles.h"

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <map>

namespace wl {

struct CachedFrame {
    ff::Frame frame;  // the decoded picture; null once converted, or when the frame cannot be decoded
    QImage image;     // the frame converted for showing, once it was asked for
    std::size_t bytes = 0;
    bool ok() const { return frame || !image.isNull(); }
};

class FrameCache {
public:
    explicit FrameCache(std::size_t capBytes) : cap_(capBytes) {}

    // The frame last asked for, and the one the interface waits for (0 none).
    int focus() const { return focus_; }
    int urgent() const { return urgent_; }
    void setFocus(int n) { focus_ = n; }
    void setUrgent(int n) { urgent_ = n; }

    bool has(int n) const { return entries_.count(n) != 0; }
    const CachedFrame* find(int n) const;
    std::size_t bytes() const { return bytes_; }
    // The bytes kept outside the cache, set aside from its cap; setting more
    // lets entries go.
    void setReserved(std::size_t bytes);
    std::size_t reserved() const { return reserved_; }
    // The bytes the memory of a decoded picture takes (its buffers).
    static std::size_t bytesOf(const AVFrame* picture);

    // Frame n's picture (null: the frame cannot be decoded). A frame that has
    // a picture keeps it; a picture farther from the position than all that
    // is kept is not kept when it does not fit.
    void insert(int n, ff::Frame picture);
    void insertFailure(int n);
    // The image converted from frame n's `picture` (its first plane), kept in
    // the picture's place: the picture goes back to its decoder.
    void keepImage(int n, const std::uint8_t* picture, const QImage& image);
    // Frame n shows the image of the frame before it (a dropped frame): it
    // takes no more memory.
    void shareImage(int n, const QImage& image);
    void clear();

private:
    void evict();
    std::size_t room() const { return cap_ > reserved_ ? cap_ - reserved_ : 0; }

    const std::size_t cap_;
    std::size_t reserved_ = 0;
    std::map<int, CachedFrame> entries_;
    std::size_t bytes_ = 0;
    int focus_ = 1;
    int urgent_ = 0;
};

}  // namespace wl
