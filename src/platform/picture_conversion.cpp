#include "platform/picture_conversion.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>
#include <sys/mman.h>

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

namespace wl::ff {
namespace {

// The full-range ("J") formats are the plain ones with the range set apart;
// the plain ones have swscale's fast conversions.
AVPixelFormat plainFormat(AVPixelFormat format, bool& fullRange) {
    switch (format) {
        case AV_PIX_FMT_YUVJ420P: fullRange = true; return AV_PIX_FMT_YUV420P;
        case AV_PIX_FMT_YUVJ422P: fullRange = true; return AV_PIX_FMT_YUV422P;
        case AV_PIX_FMT_YUVJ444P: fullRange = true; return AV_PIX_FMT_YUV444P;
        case AV_PIX_FMT_YUVJ440P: fullRange = true; return AV_PIX_FMT_YUV440P;
        case AV_PIX_FMT_YUVJ411P: fullRange = true; return AV_PIX_FMT_YUV411P;
        default: return format;
    }
}

// 32-bit pixels in the native order 0x??RRGGBB (FFV1's RGB): the picture as
// it is, with the unused byte made opaque as QImage's RGB32 wants it.
bool isNativeRgb32(int format) { return format == AV_PIX_FMT_0RGB32 || format == AV_PIX_FMT_RGB32; }

// A damaged stream can put any number into a frame's colour fields, beyond
// the enumerations' values; read them as the plain integers they are stored as.
template <typename Enum>
int storedValue(const Enum& field) {
    static_assert(sizeof(Enum) == sizeof(int));
    int value = 0;
    std::memcpy(&value, &field, sizeof value);
    return value;
}

void releaseBuffer(void* buffer) {
    auto* ref = static_cast<AVBufferRef*>(buffer);
    av_buffer_unref(&ref);
}

// Buffers of pictures no longer shown, kept for the next picture of the same
// size by every converter in the process: a newly opened video, or a seek that
// starts new decoder threads, then draws on memory that is already mapped.
// A fresh 720 x 480 picture costs about 340 page faults, a millisecond, as
// much as decoding it. Only a few are kept, so that emptying the frame cache
// gives its memory back. The buffers are mapped from the system directly, with
// their pages in place: the C library would keep freed pictures in whichever
// thread's heap made them, long after the cache let them go.
class SpareBuffers {
public:
    static AVBufferRef* get(std::size_t size) {
        uint8_t* data = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (size != size_) {
                for (uint8_t* spare : spares_) unmap(spare, size_);
                spares_.clear();
                size_ = size;
            } else if (!spares_.empty()) {
                data = spares_.back();
                spares_.pop_back();
            }
        }
        if (!data) data = map(size);
        if (!data) return nullptr;
        AVBufferRef* ref = av_buffer_create(data, size, giveBack, reinterpret_cast<void*>(size), 0);
        if (!ref) giveBack(reinterpret_cast<void*>(size), data);
        return ref;
    }

    // Adds one buffer of the size last asked for, touched on this thread,
    // while fewer than `count` are kept; false when there was nothing to add.
    static bool fill(std::size_t count) {
        std::size_t size = 0;
        {
            std::lock_guard lock(mutex_);
            if (size_ == 0 || spares_.size() >= std::min(count, keptCount(size_))) return false;
            size = size_;
        }
        uint8_t* data = map(size);
        if (!data) return false;
        giveBack(reinterpret_cast<void*>(size), data);
        return true;
    }

private:
    // At most 48 MB and 8 buffers, and 2 of any size: a few spares cover the
    // pictures after a seek, and the store's most is part of each video
    // source's memory cap.
    static constexpr std::size_t keptBytes = std::size_t{48} << 20;
    static constexpr std::size_t keptAtLeast = 2, keptAtMost = 8;

    static std::size_t keptCount(std::size_t size) {
        return std::clamp(keptBytes / std::max<std::size_t>(size, 1), keptAtLeast, keptAtMost);
    }

public:
    static std::size_t mostKept(std::size_t size) { return keptCount(size) * size; }

private:

    static uint8_t* map(std::size_t size) {
        void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
    }
    static void unmap(uint8_t* data, std::size_t size) { munmap(data, size); }

    static void giveBack(void* sizeOf, uint8_t* data) {
        const auto size = reinterpret_cast<std::size_t>(sizeOf);
        {
            std::lock_guard lock(mutex_);
            if (size == size_ && spares_.size() < keptCount(size)) {
                spares_.push_back(data);
                return;
            }
        }
        unmap(data, size);
    }

    static inline std::mutex mutex_;
    static inline std::size_t size_ = 0;
    // Never destroyed: a picture let go while the process ends still finds
    // it, and what it keeps stays reachable instead of being lost at exit.
    static inline std::vector<uint8_t*>& spares_ = *new std::vector<uint8_t*>;
};

// Where a video does not say, pictures of HD size are BT.709, smaller ones BT.601.
bool usesBt709(int colorspace, int height) {
    return colorspace == AVCOL_SPC_BT709 || (colorspace == AVCOL_SPC_UNSPECIFIED && height >= 720);
}

}  // namespace

bool PictureConverter::prepare(const Setup& s) {
    if (s == setup_ && (sws_ || yuv_ || isNativeRgb32(s.format))) return true;
    setup_ = s;
    sws_.reset();
    yuv_.reset();
    // The layout FFmpeg gives an RGB32 picture of this size.
    Frame probe = makeFrame();
    if (!probe) return false;
    probe->format = AV_PIX_FMT_RGB32;
    probe->width = s.width;
    probe->height = s.height;
    if (av_frame_get_buffer(probe.get(), 0) < 0 || probe->buf[1] || probe->data[0] != probe->buf[0]->data) return false;
    linesize_ = probe->linesize[0];
    bufferSize_ = probe->buf[0]->size;
    if (isNativeRgb32(s.format)) return true;

    const bool bt709 = usesBt709(s.colorspace, s.height);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(s.format));
    if (s.format == AV_PIX_FMT_YUV420P || s.format == AV_PIX_FMT_YUV422P || s.format == AV_PIX_FMT_YUV411P) {
        yuv_.emplace(s.fullRange, bt709);
        chromaShift_ = d->log2_chroma_w;
        chromaRowShift_ = d->log2_chroma_h;
        return true;
    }
    sws_.reset(sws_alloc_context());
    if (!sws_) return false;
    SwsContext* c = sws_.get();
    if (av_opt_set_int(c, "srcw", s.width, 0) < 0 || av_opt_set_int(c, "srch", s.height, 0) < 0 ||
        av_opt_set_int(c, "src_format", s.format, 0) < 0 || av_opt_set_int(c, "dstw", s.width, 0) < 0 ||
        av_opt_set_int(c, "dsth", s.height, 0) < 0 || av_opt_set_int(c, "dst_format", AV_PIX_FMT_RGB32, 0) < 0 ||
        av_opt_set_int(c, "sws_flags", SWS_BILINEAR, 0) < 0 || av_opt_set_int(c, "threads", 1, 0) < 0 ||
        sws_init_context(c, nullptr, nullptr) < 0) {
        sws_.reset();
        return false;
    }
    if (d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3) {
        sws_setColorspaceDetails(c, sws_getCoefficients(bt709 ? SWS_CS_ITU709 : SWS_CS_ITU601), s.fullRange ? 1 : 0,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    }
    return true;
}

bool PictureConverter::readySpare(std::size_t count) { return SpareBuffers::fill(count); }

std::size_t PictureConverter::spareStoreBytes(std::size_t size) { return SpareBuffers::mostKept(size); }

Frame PictureConverter::destination() {
    Frame out = makeFrame();
    if (!out) return {};
    out->buf[0] = SpareBuffers::get(bufferSize_);
    if (!out->buf[0]) return {};
    out->data[0] = out->buf[0]->data;
    out->linesize[0] = linesize_;
    out->format = AV_PIX_FMT_RGB32;
    out->width = setup_.width;
    out->height = setup_.height;
    return out;
}

QImage PictureConverter::toImage(const AVFrame* f) {
    if (!f || f->width <= 0 || f->height <= 0 || !f->data[0]) return {};
    Setup s;
    s.fullRange = storedValue(f->color_range) == AVCOL_RANGE_JPEG;
    s.format = plainFormat(static_cast<AVPixelFormat>(f->format), s.fullRange);
    if (s.format == AV_PIX_FMT_NONE) return {};
    s.width = f->width;
    s.height = f->height;
    s.colorspace = storedValue(f->colorspace);
    if (!prepare(s)) return {};
    Frame out = destination();
    if (!out) return {};
    const int w = f->width, h = f->height;

    if (isNativeRgb32(s.format)) {
        for (int y = 0; y < h; ++y) {
            const auto* from = reinterpret_cast<const uint32_t*>(f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0]);
            auto* to = reinterpret_cast<uint32_t*>(out->data[0] + static_cast<std::ptrdiff_t>(y) * linesize_);
            for (int x = 0; x < w; ++x) to[x] = from[x] | 0xff000000u;
        }
    } else if (yuv_) {
        for (int y = 0; y < h; ++y) {
            const int c = y >> chromaRowShift_;
            yuv_->row(f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0],
                      f->data[1] + static_cast<std::ptrdiff_t>(c) * f->linesize[1],
                      f->data[2] + static_cast<std::ptrdiff_t>(c) * f->linesize[2],
                      reinterpret_cast<uint32_t*>(out->data[0] + static_cast<std::ptrdiff_t>(y) * linesize_), w, chromaShift_);
        }
    } else {
        const uint8_t* planes[4] = {f->data[0], f->data[1], f->data[2], f->data[3]};
        const int strides[4] = {f->linesize[0], f->linesize[1], f->linesize[2], f->linesize[3]};
        if (sws_scale(sws_.get(), planes, strides, 0, h, out->data, out->linesize) != h) return {};
    }
    AVBufferRef* keep = av_buffer_ref(out->buf[0]);
    if (!keep) return {};
    return QImage(out->data[0], w, h, linesize_, QImage::Format_RGB32, releaseBuffer, keep);
}

}  // namespace wl::ff
