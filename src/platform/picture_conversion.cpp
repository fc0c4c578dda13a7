#include "platform/picture_conversion.h"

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

void releaseBuffer(void* buffer) {
    auto* ref = static_cast<AVBufferRef*>(buffer);
    av_buffer_unref(&ref);
}

}  // namespace

bool PictureConverter::prepare(const Setup& s) {
    if (sws_ && s == setup_) return true;
    sws_.reset(sws_alloc_context());
    setup_ = s;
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
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(s.format));
    if (d && !(d->flags & AV_PIX_FMT_FLAG_RGB) && d->nb_components >= 3) {
        int space = SWS_CS_ITU601;
        if (s.colorspace == AVCOL_SPC_BT709 || (s.colorspace == AVCOL_SPC_UNSPECIFIED && s.height >= 720))
            space = SWS_CS_ITU709;
        sws_setColorspaceDetails(c, sws_getCoefficients(space), s.fullRange ? 1 : 0, sws_getCoefficients(SWS_CS_DEFAULT),
                                 1, 0, 1 << 16, 1 << 16);
    }
    return true;
}

QImage PictureConverter::toImage(const AVFrame* f) {
    if (!f || f->width <= 0 || f->height <= 0 || !f->buf[0]) return {};
    Setup s;
    s.fullRange = f->color_range == AVCOL_RANGE_JPEG;
    s.format = plainFormat(static_cast<AVPixelFormat>(f->format), s.fullRange);
    if (s.format == AV_PIX_FMT_NONE) return {};
    s.width = f->width;
    s.height = f->height;
    s.colorspace = f->colorspace;
    if (!prepare(s)) return {};
    // An empty destination: the scaler allocates it, padded and aligned as it needs.
    Frame out = makeFrame();
    if (!out || sws_scale_frame(sws_.get(), out.get(), f) < 0) return {};
    if (!out->buf[0] || out->linesize[0] < f->width * 4 || out->format != AV_PIX_FMT_RGB32) return {};
    AVBufferRef* keep = av_buffer_ref(out->buf[0]);
    if (!keep) return {};
    return QImage(out->data[0], f->width, f->height, out->linesize[0], QImage::Format_RGB32, releaseBuffer, keep);
}

}  // namespace wl::ff
