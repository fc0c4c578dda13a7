#include "platform/chunk_decoder.h"

#include "platform/video_file.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace wl {

namespace {

// The decoder's own buffers, cleared: a damaged picture of a codec whose
// pictures take nothing from others (intra-only codecs, FFV1) may leave parts
// of its buffer unwritten without saying so (a slice that is never decoded, a
// picture cut off), and those parts must not show what an earlier picture
// left in a reused buffer: a picture is the same whatever was decoded before.
// (Codecs with references fill such parts from them, and mark the picture;
// clearing would only slow their decoding.)
int clearedBuffer(AVCodecContext* c, AVFrame* f, int flags) {
    const int r = avcodec_default_get_buffer2(c, f, flags);
    if (r < 0) return r;
    for (AVBufferRef* b : f->buf)
        if (b) std::memset(b->data, 0, b->size);
    for (int i = 0; i < f->nb_extended_buf; ++i) std::memset(f->extended_buf[i]->data, 0, f->extended_buf[i]->size);
    return 0;
}

}  // namespace

ff::Codec openPictureDecoder(const AVStream* stream, const AVCodec* codec, int threads, ff::ErrorCount* errors,
                             bool singlePictures) {
    ff::Codec d(avcodec_alloc_context3(codec));
    if (!d || avcodec_parameters_to_context(d.get(), stream->codecpar) < 0) return {};
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
    const bool intraOnly = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    d->thread_count = threads;
    // Frame threads decode several pictures at once, which speeds up decoding
    // a run of frames but delays each single one: intra-only video, where
    // every access is a single picture, decodes slices in parallel only. So
    // does a decoder given single pictures (FFV1's keyframes, from their chunks).
    d->thread_type = intraOnly || singlePictures ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
    d->pkt_timebase = stream->time_base;
    // A damaged picture must be an error, not a picture patched from its
    // neighbours. The H.264 decoder patches without saying so unless told to
    // fail (the MPEG-4 decoder marks its patched pictures, and aborts when told to fail).
    d->err_recognition |= AV_EF_CRCCHECK;
    d->opaque = errors;
    if (intraOnly || keyframesStandAlone(codec->id)) d->get_buffer2 = clearedBuffer;
    if (codec->id == AV_CODEC_ID_H264) d->err_recognition |= AV_EF_EXPLODE;
    if (avcodec_open2(d.get(), codec, nullptr) < 0) return {};
    return d;
}

bool keyframesStandAlone(AVCodecID codec) { return codec == AV_CODEC_ID_FFV1; }

bool finishesCutOffPicturesSilently(AVCodecID codec) {
    // HuffYUV decodes each row into a scratch row and stops where the data
    // runs out, leaving the rest of the scratch row as it was: uninitialised
    // in a new decoder, the row before in a used one. The picture is made
    // from it all the same, and nothing is reported.
    return codec == AV_CODEC_ID_HUFFYUV || codec == AV_CODEC_ID_FFVHUFF;
}

bool pictureEndsWithinItsData(AVCodecContext* decoder, const AVPacket* packet, ff::Frame* picture) {
    // The decoder reads no further than the data it is told of, plus the few
    // bytes of a code that ends past it: enough bytes after the data decide
    // every code that starts in them.
    constexpr int kTail = 64;
    if (packet->size <= 0 || packet->size > INT_MAX - kTail - AV_INPUT_BUFFER_PADDING_SIZE) return false;
    ff::Packet copy = ff::makePacket();
    if (!copy || av_new_packet(copy.get(), packet->size + kTail) < 0) return false;
    std::memcpy(copy->data, packet->data, static_cast<std::size_t>(packet->size));
    copy->flags = packet->flags;
    ff::Frame pictures[2] = {ff::makeFrame(), ff::makeFrame()};
    bool whole = pictures[0] && pictures[1];
    for (int i = 0; i < 2 && whole; ++i) {
        std::memset(copy->data + packet->size, i == 0 ? 0x00 : 0xFF, kTail);
        int r = avcodec_send_packet(decoder, copy.get());
        if (r >= 0) r = avcodec_receive_frame(decoder, pictures[i].get());
        if (r == AVERROR(EAGAIN)) {
            avcodec_send_packet(decoder, nullptr);
            r = avcodec_receive_frame(decoder, pictures[i].get());
        }
        avcodec_flush_buffers(decoder);
        whole = r >= 0;
    }
    whole = whole && pictures[0]->format == pictures[1]->format && pictures[0]->width == pictures[1]->width &&
            pictures[0]->height == pictures[1]->height && ff::samePlanes(pictures[0].get(), pictures[1].get());
    if (whole && picture) *picture = std::move(pictures[0]);
    return whole;
}

bool carriesStateAcrossPictures(AVCodecID codec) {
    switch (codec) {
        case AV_CODEC_ID_RAWVIDEO:
        case AV_CODEC_ID_DVVIDEO:
        case AV_CODEC_ID_FFV1: return false;  // keyframes stand alone (keyframesStandAlone)
        default: return true;
    }
}

void jpegHeaders(const std::uint8_t* data, std::size_t size, std::string* out) {
    out->clear();
    std::size_t i = 0;
    while (i + 1 < size) {
        if (data[i] != 0xFF) {
            // Entropy-coded data runs up to the next marker.
            const void* ff = std::memchr(data + i, 0xFF, size - i);
            if (!ff) break;
            i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - data);
            continue;
        }
        const std::uint8_t m = data[i + 1];
        if (m == 0x00 || m == 0xFF || (m >= 0xD0 && m <= 0xD7)) {  // a stuffed byte, fill, a restart marker
            ++i;
            continue;
        }
        if (m == 0xD8 || m == 0xD9 || m == 0x01) {  // start and end of a picture: no length
            out->append(reinterpret_cast<const char*>(data + i), 2);
            i += 2;
            continue;
        }
        const std::size_t length = i + 3 < size ? (std::size_t{data[i + 2]} << 8 | data[i + 3]) : size - i - 2;
        const std::size_t end = std::min(size, i + 2 + length);
        out->append(reinterpret_cast<const char*>(data + i), end - i);
        i = std::max(end, i + 2);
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
    d->sameHeaders_ = codec->id == AV_CODEC_ID_MJPEG;
    d->keyframesOnly_ = keyframesStandAlone(codec->id);
    d->checkEnd_ = finishesCutOffPicturesSilently(codec->id);
    d->decoder_ = openPictureDecoder(stream, codec, threads, &d->errors_, true);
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
        // Motion JPEG keeps its decoder while every picture it is given has
        // the same headers as the first, which set the decoder as a new one
        // would be for this picture; a damaged picture may leave anything
        // behind. Other codecs that carry state, and Motion JPEG whose
        // pictures each have tables of their own, get a new decoder for every
        // picture: the one readyFreshDecoder() opened, where it did.
        if (sameHeaders_) jpegHeaders(p->data, static_cast<std::size_t>(size), &next_);
        const bool reuse = sameHeaders_ && decoder_ && !dirty_ && (!used_ || next_ == headers_);
        if (!reuse) {
            ff::Codec old = std::move(decoder_);
            decoder_ = freshDecoder();
            if (old) {
                std::lock_guard lock(readyMutex_);
                if (!retired_) retired_ = std::move(old);
            }
            if (!decoder_) return {};
            used_ = false;
            dirty_ = false;
        }
        if (!used_) headers_.swap(next_);
        used_ = true;
    }
    const int errorsBefore = errors_.errors.load();
    ff::Frame f = ff::makeFrame();
    if (!f) return {};
    int r = 0;
    if (checkEnd_) {
        // Decoded twice to tell a picture whose data runs out (see above).
        r = pictureEndsWithinItsData(decoder_.get(), p, &f) ? 0 : AVERROR_INVALIDDATA;
    } else {
        r = avcodec_send_packet(decoder_.get(), p);
        if (r >= 0) r = avcodec_receive_frame(decoder_.get(), f.get());
    }
    if (r == AVERROR(EAGAIN)) {
        // A decoder that holds the picture back: have it give what it holds.
        avcodec_send_packet(decoder_.get(), nullptr);
        r = avcodec_receive_frame(decoder_.get(), f.get());
        avcodec_flush_buffers(decoder_.get());
        dirty_ = true;
    }
    const bool damaged = r < 0 || (f->flags & AV_FRAME_FLAG_CORRUPT) || f->decode_error_flags != 0 ||
                         errors_.errors.load() != errorsBefore || (keyframesOnly_ && !f->key_frame);
    if (damaged) {
        dirty_ = true;
        return {};
    }
    return f;
}

ff::Codec ChunkDecoder::freshDecoder() {
    {
        std::lock_guard lock(readyMutex_);
        if (ready_) {
            ff::Codec d = std::move(ready_);
            d->opaque = &errors_;
            return d;
        }
    }
    return openPictureDecoder(stream_, codec_, threads_, &errors_, true);
}

bool ChunkDecoder::readyFreshDecoder() {
    if (!fresh_) return false;
    ff::Codec old;
    bool wanted = false;
    {
        std::lock_guard lock(readyMutex_);
        old = std::move(retired_);
        wanted = !ready_;
    }
    const bool closed = old != nullptr;
    old.reset();
    if (!wanted) return closed;
    ff::Codec d = openPictureDecoder(stream_, codec_, threads_, &readyErrors_, true);
    if (!d) return closed;
    std::lock_guard lock(readyMutex_);
    if (!ready_) ready_ = std::move(d);
    return true;
}

}  // namespace wl
