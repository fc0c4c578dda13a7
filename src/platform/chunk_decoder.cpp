#include "platform/chunk_decoder.h"

#include "platform/video_file.h"

#include <cstring>

namespace wl {

std::unique_ptr<ChunkDecoder> ChunkDecoder::create(std::shared_ptr<VideoFile> file, const AVStream* stream,
                                                   const AVCodec* codec, int threads) {
    std::unique_ptr<ChunkDecoder> d(new ChunkDecoder);
    d->file_ = std::move(file);
    d->decoder_.reset(avcodec_alloc_context3(codec));
    d->packet_ = ff::makePacket();
    if (!d->decoder_ || !d->packet_ || avcodec_parameters_to_context(d->decoder_.get(), stream->codecpar) < 0)
        return nullptr;
    AVCodecContext* c = d->decoder_.get();
    c->thread_count = threads;
    c->thread_type = FF_THREAD_SLICE;  // one picture at a time: slices in parallel, no frame delay
    c->pkt_timebase = stream->time_base;
    c->err_recognition |= AV_EF_CRCCHECK;
    c->opaque = &d->errors_;
    if (avcodec_open2(c, codec, nullptr) < 0) return nullptr;
    return d;
}

ff::Frame ChunkDecoder::decode(std::int64_t pos, int size) {
    if (size <= 0) return {};
    AVPacket* p = packet_.get();
    const auto room = static_cast<std::size_t>(size) + AV_INPUT_BUFFER_PADDING_SIZE;
    if (!p->buf || p->buf->size < room || !av_buffer_is_writable(p->buf)) {
        av_packet_unref(p);
        if (av_new_packet(p, size) < 0) return {};
    }
    p->data = p->buf->data;
    p->size = size;
    std::memset(p->data + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    if (!file_->readAt(pos, p->data, static_cast<std::size_t>(size))) return {};
    p->flags = AV_PKT_FLAG_KEY;
    p->pts = p->dts = AV_NOPTS_VALUE;

    const int errorsBefore = errors_.errors.load();
    ff::Frame f = ff::makeFrame();
    if (!f) return {};
    int r = avcodec_send_packet(decoder_.get(), p);
    if (r >= 0) r = avcodec_receive_frame(decoder_.get(), f.get());
    if (r == AVERROR(EAGAIN)) {
        // A decoder that holds the picture back: have it give what it holds.
        avcodec_send_packet(decoder_.get(), nullptr);
        r = avcodec_receive_frame(decoder_.get(), f.get());
        avcodec_flush_buffers(decoder_.get());
    }
    const bool damaged = r < 0 || (f->flags & AV_FRAME_FLAG_CORRUPT) || f->decode_error_flags != 0 ||
                         errors_.errors.load() != errorsBefore;
    if (damaged) return {};
    return f;
}

}  // namespace wl
