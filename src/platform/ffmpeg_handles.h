#pragma once
// Owners for the FFmpeg objects, so that every early return frees them.
// Private to the platform library's video code.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <QtGlobal>
#include <atomic>
#include <memory>

namespace wl::ff {

// Frees a reading context that the video code made itself (video_file.h).
void freeCustomIo(AVIOContext* io);

struct InputDeleter {
    void operator()(AVFormatContext* c) const {
        AVIOContext* custom = (c->flags & AVFMT_FLAG_CUSTOM_IO) ? c->pb : nullptr;
        avformat_close_input(&c);
        if (custom) freeCustomIo(custom);
    }
};
struct OutputDeleter {
    void operator()(AVFormatContext* c) const {
        if (c->pb && !(c->oformat->flags & AVFMT_NOFILE)) avio_closep(&c->pb);
        avformat_free_context(c);
    }
};
struct CodecDeleter {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FrameDeleter {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};

using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Sws = std::unique_ptr<SwsContext, SwsDeleter>;

inline Frame makeFrame() { return Frame(av_frame_alloc()); }
inline Packet makePacket() { return Packet(av_packet_alloc()); }

// A new reference to the same picture (shares the data).
inline Frame refFrame(const AVFrame* f) { return Frame(av_frame_clone(f)); }

// Whether two decoded pictures of the same format and size hold the same
// bytes, plane by plane (row padding aside).
bool samePlanes(const AVFrame* a, const AVFrame* b);

// FFmpeg's own words for an error code ("Invalid data found when processing input").
inline QString errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

// Problems reach the operator as the video code's own texts, not as FFmpeg's
// log lines (WAKELINE_FFMPEG_LOG=1 in the environment brings them back).
// Decoders also report damage they patch over only in their log: a decoder
// whose context's `opaque` points at an ErrorCount hears of its errors there.
struct ErrorCount {
    static constexpr unsigned kMagic = 0x57414b45;
    unsigned magic = kMagic;
    std::atomic<int> errors{0};
};
void installLog();

}  // namespace wl::ff
