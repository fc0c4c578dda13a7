#include "platform/decoder_cursor.h"

#include "platform/chunk_decoder.h"
#include "platform/frame_cache.h"

#include <algorithm>
#include <limits>

namespace wl {

namespace {

constexpr int kOverrun = 48;  // packets past the target after which a decode gives up
constexpr std::int64_t kDamagedTag = INT64_MIN + 1;  // the pts given to packets with damaged data

}  // namespace

std::unique_ptr<DecoderCursor> DecoderCursor::create(Setup setup, Shared shared) {
    std::unique_ptr<DecoderCursor> c(new DecoderCursor(std::move(setup), shared));
    if (!c->decoder_ || !c->packet_ || !c->received_) return nullptr;
    return c;
}

DecoderCursor::DecoderCursor(Setup setup, Shared shared)
    : setup_(std::move(setup)), shared_(shared), index_(*setup_.index), format_(std::move(setup_.format)) {
    packet_ = ff::makePacket();
    received_ = ff::makeFrame();
    decoder_ = openPictureDecoder(format_->streams[setup_.stream], setup_.codec, setup_.threads, &decodeErrors_);
}

// Nothing of FFmpeg's outlives the thread that used it: the decoder goes
// before the demuxer, on the worker thread.
DecoderCursor::~DecoderCursor() {
    decoder_.reset();
    format_.reset();
}

bool DecoderCursor::aborted() const { return setup_.abort && setup_.abort->load(); }

void DecoderCursor::setPictureSize(int width, int height) {
    width_ = width;
    height_ = height;
}

bool DecoderCursor::decodeFirst() {
    // Decode from the first packet until the first picture: it fixes the
    // decoder's delay and proves that the file gives pictures.
    measuring_ = true;
    bool preempted = false;
    int packets = 0;
    while (lastOut_ == 0) {
        if (!step(false, 1, preempted, {})) break;
        if (++packets > 1000) break;
    }
    measuring_ = false;
    return lastOut_ != 0;
}

// ---------------------------------------------------------------- positions

int DecoderCursor::numberOf(const AVFrame* f) const {
    if (index_.numbering() == FrameNumbering::TimeRank) {
        const int n = index_.numberOfTime(f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts);
        return n > 0 ? n : lastOut_ + 1;
    }
    // A decoder that finds it must reorder deeper than it first thought holds
    // pictures longer from then on.
    const int deeper = std::max(0, decoder_->has_b_frames - reorderAtOpen_);
    if (f->pkt_dts == AV_NOPTS_VALUE) {
        // Drained at the end: the pictures that packets after the last one
        // would have released, in order. (Counting on from the last picture
        // out is wrong when none came out since the seek.)
        if (draining_) return lastFed_ + drained_ - delay_ - deeper;
        return lastOut_ + 1;
    }
    return index_.numberOfDts(f->pkt_dts) - delay_ - deeper;
}

bool DecoderCursor::canContinueTo(int target) const {
    if (!positioned_ || unsure_ || target <= lastOut_) return false;
    // Continue when the keyframe a seek would start from was already fed.
    return index_.keys()[static_cast<std::size_t>(index_.keyIndexFor(target))].number <= lastFed_ + 1;
}

void DecoderCursor::restartDecoder() {
    // A new decoder rather than a flushed one: a flush keeps what earlier
    // packets set (stream headers, tables), which damaged data may have set
    // wrong, and a frame must decode the same whatever came before it.
    if (ff::Codec fresh = openPictureDecoder(format_->streams[setup_.stream], setup_.codec, setup_.threads, &decodeErrors_))
        decoder_ = std::move(fresh);
    else
        avcodec_flush_buffers(decoder_.get());
    forgetDecoderLog();
}

DecoderCursor::Holding DecoderCursor::holding() const {
    const AVCodecContext* d = decoder_.get();
    if (!d) return {};
    int references = std::max(d->refs, 1);
    if (d->codec_id == AV_CODEC_ID_H264 || d->codec_id == AV_CODEC_ID_HEVC) {
        // The decoded picture buffer the common levels allow at this size
        // (levels 5 to 6.2: 184,320 macroblocks), at most 16 pictures.
        const long macroblocks = std::max(1L, long((d->width + 15) / 16) * long((d->height + 15) / 16));
        references = std::max(references, int(std::min(16L, 184'320L / macroblocks)));
    }
    references = std::min(references, 16);
    const int threads = std::max(d->thread_count, 1);
    const int frameThreads = (d->active_thread_type & FF_THREAD_FRAME) ? threads : 0;
    return {references + std::max(d->has_b_frames, 0) + frameThreads + 1, threads};
}

bool DecoderCursor::seekToStart() {
    restartDecoder();
    int r = -1;
    if (index_.numbering() == FrameNumbering::FileOrder) {
        // To the first packet's place; no time leads there.
        const std::int64_t first = index_.firstPos();
        r = first >= 0 ? avformat_seek_file(format_.get(), -1, first, first, first, AVSEEK_FLAG_BYTE) : -1;
    } else {
        const std::int64_t first = index_.firstDts();
        r = avformat_seek_file(format_.get(), setup_.stream, INT64_MIN, first, first, 0);
        if (r < 0) r = av_seek_frame(format_.get(), setup_.stream, first, AVSEEK_FLAG_BACKWARD);
        if (r < 0) r = avformat_seek_file(format_.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
    }
    positioned_ = r >= 0;
    draining_ = false;
    drained_ = 0;
    lastFed_ = 0;
    seekSlot_ = std::numeric_limits<int>::min();  // from the start the numbering is the one measured at opening
    lastOut_ = 0;
    seenKey_ = false;
    fromStart_ = true;
    unsure_ = false;
    firstAfterSeek_ = 0;
    skipBelowDts_ = AV_NOPTS_VALUE;
    previous_.reset();
    return r >= 0;
}

bool DecoderCursor::seekToKeyframe(int keyIndex) {
    if (keyIndex <= 0) return seekToStart();
    const Keyframe& k = index_.keys()[static_cast<std::size_t>(keyIndex)];
    restartDecoder();
    int r = avformat_seek_file(format_.get(), setup_.stream, INT64_MIN, k.dts, k.dts, 0);
    if (r < 0) r = av_seek_frame(format_.get(), setup_.stream, k.dts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) return seekToStart();
    positioned_ = true;
    draining_ = false;
    drained_ = 0;
    lastFed_ = k.number - 1;
    seekSlot_ = k.number;
    lastOut_ = 0;
    seenKey_ = false;
    fromStart_ = false;
    unsure_ = false;
    firstAfterSeek_ = 0;
    skipBelowDts_ = k.dts;
    previous_.reset();
    return true;
}

// ---------------------------------------------------------------- decoding

bool DecoderCursor::step(bool background, int target, bool& preempted, const Yield& yield) {
    if (aborted()) return false;
    if (background) {
        std::lock_guard lock(shared_.mutex);
        if (yield && yield(target)) {
            preempted = true;
            return false;
        }
    }
    if (draining_) return false;
    for (;;) {
        const int r = av_read_frame(format_.get(), packet_.get());
        if (r == AVERROR(EAGAIN)) continue;
        if (r < 0 && (aborted() || r == AVERROR_EXIT)) {
            // Broken off: the packets after this one exist, so what the
            // decoder holds must not be drained as the end of the video.
            positioned_ = false;
            return false;
        }
        if (r < 0) {
            // The end (or unreadable rest): let the decoder give what it holds.
            draining_ = true;
            avcodec_send_packet(decoder_.get(), nullptr);
            receiveAll();
            return false;
        }
        if (packet_->stream_index != setup_.stream || packet_->size <= 0) {
            av_packet_unref(packet_.get());
            continue;
        }
        if (index_.numbering() == FrameNumbering::FileOrder && lastFed_ == 0 && packet_->pos != index_.firstPos()) {
            // Decoding always starts at the first packet (seekToStart()): the
            // packets come in the order the opening counted them.
            av_packet_unref(packet_.get());
            positioned_ = false;
            return false;
        }
        // The decode time the opening gave the packet: its slot (AVI), its
        // place in the file (FileOrder), or its own.
        const std::int64_t given = packet_->dts;
        packet_->dts = index_.decodeTimeOf(packet_->pos, packet_->dts, lastFed_);
        if (packet_->dts == AV_NOPTS_VALUE && given != AV_NOPTS_VALUE) {  // not a chunk of the index: junk
            av_packet_unref(packet_.get());
            continue;
        }
        if (packet_->dts != AV_NOPTS_VALUE && skipBelowDts_ != AV_NOPTS_VALUE) {
            if (packet_->dts < skipBelowDts_) {
                av_packet_unref(packet_.get());
                continue;
            }
            if (packet_->dts > skipBelowDts_) {
                // The seek went past the keyframe: go from the start instead.
                av_packet_unref(packet_.get());
                if (!seekToStart()) return false;
                continue;
            }
        }
        skipBelowDts_ = AV_NOPTS_VALUE;
        if (packet_->dts != AV_NOPTS_VALUE) {
            const int number = index_.numberOfDts(packet_->dts);
            if (number <= lastFed_ && lastFed_ > 0) {
                // A chunk read twice, or junk: the opening gave it no frame of its own.
                av_packet_unref(packet_.get());
                continue;
            }
            lastFed_ = number;
        } else {
            ++lastFed_;
        }
        // Damaged data is skipped; the frames it held come out as undecodable.
        const bool damaged = (packet_->flags & AV_PKT_FLAG_CORRUPT) || index_.damaged(packet_->dts);
        if (index_.numbering() != FrameNumbering::TimeRank) {
            // The decoder hands each picture the pts of its own packet: a tag
            // that tells which pictures came from damaged data.
            packet_->pts = damaged ? kDamagedTag : packet_->dts;
        }
        errorInPicture_ = false;
        if (setup_.freshPerPicture) restartDecoder();  // each picture from the decoder's opening state (chunk_decoder.h)
        // A picture whose data runs out is damage, also where the decoder does not say so.
        if (setup_.checkEnd && !pictureEndsWithinItsData(decoder_.get(), packet_.get())) errorInPicture_ = true;
        if (setup_.packets) ++*setup_.packets;
        int sent = avcodec_send_packet(decoder_.get(), packet_.get());
        if (sent == AVERROR(EAGAIN)) {
            // The decoder is full (it should have been emptied): empty it and send again.
            receiveAll();
            sent = avcodec_send_packet(decoder_.get(), packet_.get());
        }
        if ((sent < 0 && sent != AVERROR(EAGAIN)) || damaged) lostPicture();
        checkDecoderLog();
        av_packet_unref(packet_.get());
        receiveAll();
        return true;
    }
}

void DecoderCursor::lostPicture() {
    // A decoder that reorders releases its pictures later once one is lost, so
    // the numbers of the pictures after it are unsure until the next seek; with
    // inter-frame codecs the pictures after it lack their reference.
    if (!setup_.intraOnly) unsure_ = true;
}

void DecoderCursor::checkDecoderLog() {
    const int errors = decodeErrors_.errors.load();
    if (errors != errorsSeen_) {
        errorsSeen_ = errors;
        // Where every picture stands alone, the error belongs to the picture
        // of the packet just fed, and to no other.
        if (setup_.intraOnly) errorInPicture_ = true;
        lostPicture();
    }
}

void DecoderCursor::forgetDecoderLog() {
    // A new decoder: what the old one logged belongs to pictures that are gone.
    errorsSeen_ = decodeErrors_.errors.load();
    errorInPicture_ = false;
}

void DecoderCursor::receiveAll() {
    for (;;) {
        const int r = avcodec_receive_frame(decoder_.get(), received_.get());
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        if (r < 0) {
            lostPicture();
            av_frame_unref(received_.get());
            return;
        }
        ff::Frame f = ff::makeFrame();
        if (!f) {
            av_frame_unref(received_.get());
            return;
        }
        av_frame_move_ref(f.get(), received_.get());
        if (draining_ && f->pkt_dts == AV_NOPTS_VALUE) ++drained_;
        checkDecoderLog();
        if (measuring_) {
            // The first picture of the file is frame 1: the slots between the
            // packet that released it and the first are the decoder's delay.
            delay_ = std::max(0, (f->pkt_dts != AV_NOPTS_VALUE ? index_.numberOfDts(f->pkt_dts) : lastFed_) - 1);
            reorderAtOpen_ = decoder_->has_b_frames;
            measuring_ = false;
        }
        const int n = numberOf(f.get());
        accept(std::move(f), n);
    }
}

void DecoderCursor::accept(ff::Frame f, int number) {
    if (!seenKey_) {
        // After a seek, the pictures before the keyframe's own one lack their
        // references (the leading pictures of an open GOP): drop them.
        const bool key = setup_.intraOnly || fromStart_ || f->key_frame || f->pict_type == AV_PICTURE_TYPE_I;
        if (!key) return;
        if (number < seekSlot_) {
            // The keyframe's picture never shows before its slot: the numbers
            // are wrong. Keep nothing; the caller starts from an earlier keyframe.
            unsure_ = true;
            return;
        }
        seenKey_ = true;
        firstAfterSeek_ = number;
    } else if (number <= lastOut_) {
        number = lastOut_ + 1;  // damaged timing: keep the decoder's order
    }
    if (number < 1 || number > index_.frameCount()) {
        if (number > index_.frameCount() && index_.frameCount() > 0) lastOut_ = number;
        return;
    }
    if (unsure_) return;
    if (index_.incomplete() && f->pkt_dts == AV_NOPTS_VALUE && delay_ > 0) {
        // Pictures held back until the end of a file that is cut off: which
        // frames they are depends on the pictures that are missing.
        return;
    }
    // A picture of another size than the video's is damage too (a damaged
    // header), never a picture to show in the video's place.
    const bool damaged = (f->flags & AV_FRAME_FLAG_CORRUPT) || f->decode_error_flags != 0 ||
                         (index_.numbering() != FrameNumbering::TimeRank && f->pts == kDamagedTag) || errorInPicture_ ||
                         (setup_.keyframesOnly && !f->key_frame) ||
                         (width_ > 0 && (f->width != width_ || f->height != height_));
    std::lock_guard lock(shared_.mutex);
    if (lastOut_ > 0) {
        // Slots skipped between two pictures: an empty slot repeats the
        // previous picture (a dropped frame); a slot with data that gave no
        // picture is damaged.
        for (int m = lastOut_ + 1; m < number && m - lastOut_ <= kOverrun; ++m) {
            if (shared_.cache.has(m)) continue;
            if (!index_.hasPacketFor(m) && previous_) shared_.cache.insert(m, ff::refFrame(previous_.get()));
            else shared_.cache.insertFailure(m);
        }
    }
    lastOut_ = number;
    if (damaged) {
        // A damaged picture is an error, not a picture patched from its
        // neighbours; with inter-frame codecs the pictures that refer to it
        // carry the damage on.
        shared_.cache.insertFailure(number);
        previous_.reset();
        if (!setup_.intraOnly) unsure_ = true;
        return;
    }
    previous_ = ff::refFrame(f.get());
    if (number < keepFrom_ && !shared_.cache.has(number)) return;  // its buffer goes back to the decoder
    shared_.cache.insert(number, std::move(f));
    shared_.ready.notify_all();
}

DecoderCursor::Outcome DecoderCursor::decodeTo(int target, bool background, const Yield& yield) {
    {
        std::lock_guard lock(shared_.mutex);
        if (shared_.cache.has(target)) return Outcome::Done;
    }
    if (aborted()) return Outcome::Failed;
    int keyIndex = index_.keyIndexFor(target);
    int stepBack = 1;
    for (;;) {
        const bool continued = canContinueTo(target);
        if (!continued) {
            if (!seekToKeyframe(keyIndex)) {
                if (aborted()) return Outcome::Failed;
                std::lock_guard lock(shared_.mutex);
                shared_.cache.insertFailure(target);
                return Outcome::Failed;
            }
        }
        bool preempted = false;
        for (;;) {
            {
                std::lock_guard lock(shared_.mutex);
                if (shared_.cache.has(target) && lastOut_ >= target) return Outcome::Done;
            }
            if (lastOut_ >= target || unsure_) break;
            if (lastFed_ > target + delay_ + kOverrun && lastOut_ < target) break;  // it never comes
            if (!step(background, target, preempted, yield)) break;
        }
        if (preempted) return Outcome::Preempted;
        if (aborted()) return Outcome::Failed;
        // Passed the target (kept, or not kept because it lies too far from the position).
        if (lastOut_ >= target && (!seenKey_ || firstAfterSeek_ <= target)) return Outcome::Done;
        positioned_ = positioned_ && !draining_;
        if (seenKey_ && firstAfterSeek_ > target && keyIndex > 0) {
            // The keyframe shows after the target (an open GOP): start earlier.
            keyIndex = std::max(0, keyIndex - stepBack);
            stepBack *= 2;
            positioned_ = false;
            continue;
        }
        if (!continued && keyIndex > 0 && (!seenKey_ || unsure_ || lastOut_ < target)) {
            // No keyframe picture came out (the index marks a frame as a
            // keyframe that is not one), the pictures after the seek lost
            // their numbers (the leading pictures of an open GOP failed to
            // decode, or damage), or the decoder held back the pictures after
            // the keyframe (H.264 after a seek to an I-frame that is not an
            // IDR). Start earlier: decoding on through this keyframe gives
            // its pictures their references. Where no keyframe picture came
            // out, the keyframe just before is tried next, never skipped: the
            // frame must come from the nearest keyframe that is one, as it
            // does when the decoder reaches it by continuing from there.
            if (seenKey_) {
                keyIndex = std::max(0, keyIndex - stepBack);
                stepBack *= 2;
            } else {
                --keyIndex;
            }
            positioned_ = false;
            continue;
        }
        if (continued) {
            // Damage met on the way spoils only what follows it up to the next
            // keyframe: try again from the target's own keyframe.
            positioned_ = false;
            continue;
        }
        std::lock_guard lock(shared_.mutex);
        if (!shared_.cache.has(target)) shared_.cache.insertFailure(target);
        positioned_ = false;
        return Outcome::Failed;
    }
}

}  // namespace wl
