#include "platform/chunk_decoder.h"

#include "platform/video_file.h"

#include <cstring>

namespace wl {

ff::Codec openPictureDecoder(const AVStream* stream, const AVCodec* codec, int threads, ff::ErrorCount* errors) {
    ff::Codec d(avcodec_alloc_context3(codec));
    if (!d || avcodec_parameters_to_context(d.get(), stream->codecpar) < 0) return {};
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
    const bool intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    d->thread_count = threads;
    // Frame threads decode several pictures at once, which speeds up decoding
    // a run of frames but delays each single one: intra-only video, where
    // every access is a single picture, decodes slices in parallel only.
    d->thread_type = intraOnly ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
    d->pkt_timebase = stream->time_base;
    // A damaged picture must be an error, not a picture patched from its
    // neighbours. The H.264 decoder patches without saying so unless told to
    // fail (the MPEG-4 decoder marks its patched pictures, and aborts when told to fail).
    d->err_recognition |= AV_EF_CRCCHECK;
    d->opaque = errors;
    if (codec->id == AV_CODEC_ID_H264) d->err_recognition |= AV_EF_EXPLODE;
    if (avcodec_open2(d.get(), codec, nullptr) < 0) return {};
    return d;
}

bool keyframesStandAlone(AVCodecID codec) { return codec == AV_CODEC_ID_FFV1; }

bool carriesStateAcrossPictures(AVCodecID codec) {
    switch (codec) {
        case AV_CODEC_ID_RAWVIDEO:
        case AV_CODEC_ID_DVVIDEO:
        case AV_CODEC_ID_FFV1: return false;  // keyframes stand alone (keyframesStandAlone)
        default: return true;
    }
}

std::unique_ptr<ChunkDecoder> ChunkDecoder::create(std::shared_ptr<VideoFile> file, const AVStream* stream,
                                                   const AVCodec* codec, int threads) {
    std::unique_ptr<ChunkDecoder> d(new ChunkDecoder);
    d->file_ = std::move(file);
    d->stream_ = stream;
    d->codec_ = codec;
    d->threads_ = threads;
    d->fresh_ = carriesStateAcrossPictures(codec->id);
    d->keyframesOnly_ = keyframesStandAlone(codec->id);
    d->decoder_ = openPictureDecoder(stream, codec, threads, &d->errors_);
    d->packet_ = ff::makePacket();
    if (!d->decoder_ || !d->packet_) return nullptr;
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

    if (fresh_) {
        decoder_ = openPictureDecoder(stream_, codec_, threads_, &errors_);
        if (!decoder_) return {};
    }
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
                         errors_.errors.load() != errorsBefore || (keyframesOnly_ && !f->key_frame);
    if (damaged) return {};
    return f;
}

}  // namespace wl
