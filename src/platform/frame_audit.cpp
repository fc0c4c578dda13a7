// The frame-integrity audit: one pass over the file, reading every packet and
// decoding every picture in order.
//
// Frames are numbered by the frame index (frame_index.h) made from the same
// table of packets as the video source's (video_index.h), and every packet
// is given the decode time the video source gives it, so that "frame N"
// means the same picture in both:
//   - AVI: each chunk is one frame slot. A decoder that reorders (B-frames)
//     releases picture k when it is fed the packet d slots later: a picture's
//     number is the slot of the packet that released it minus d, measured at
//     the first picture (and deeper when the decoder finds it must reorder
//     deeper later). Slots without data (empty chunks) are frames that show
//     the picture before them: the missing frames.
//   - other containers: the rank of a picture's time among all packets' times
//     (or, when some packet has no time, the rank of the releasing packet's
//     decode time minus the delay; where decode times go back, the packet's
//     place in the file); missing frames have no numbers, and a gap shows as
//     a step between two pictures' times longer than a frame.
// Pictures are numbered after the last packet.
#include "platform/frame_audit.h"

#include "platform/background.h"
#include "platform/chunk_decoder.h"
#include "platform/ffmpeg_handles.h"
#include "platform/frame_check_record.h"
#include "platform/frame_index.h"
#include "platform/picture_conversion.h"
#include "platform/video_cache.h"
#include "platform/video_file.h"
#include "platform/video_index.h"

extern "C" {
#include <libavutil/pixdesc.h>
}

#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstring>
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif
#include <memory>

namespace wl {

bool ff::samePlanes(const AVFrame* a, const AVFrame* b) {
    const auto format = static_cast<AVPixelFormat>(a->format);
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    if (!d) return false;
    for (int plane = 0; plane < 4 && a->data[plane]; ++plane) {
        const int bytes = av_image_get_linesize(format, a->width, plane);
        if (bytes <= 0 || !b->data[plane]) return false;
        const bool chroma = plane == 1 || plane == 2;
        const int rows = chroma ? AV_CEIL_RSHIFT(a->height, d->log2_chroma_h) : a->height;
        for (int y = 0; y < rows; ++y)
            if (std::memcmp(a->data[plane] + std::ptrdiff_t{y} * a->linesize[plane],
                            b->data[plane] + std::ptrdiff_t{y} * b->linesize[plane], static_cast<std::size_t>(bytes)) != 0)
                return false;
    }
    return true;
}

namespace {

constexpr std::int64_t kDamagedTag = INT64_MIN + 1;  // the pts given to packets with damaged data

// ---------------------------------------------------------------- comparing pictures

// Whether an 8-bit planar format's first plane is the picture's brightness.
bool hasLumaPlane(AVPixelFormat format) {
    const AVPixFmtDescriptor* d = av_pix_fmt_desc_get(format);
    if (!d || (d->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)))
        return false;
    return (d->flags & AV_PIX_FMT_FLAG_PLANAR || d->nb_components == 1) && d->comp[0].plane == 0 &&
           d->comp[0].step == 1 && d->comp[0].depth == 8;
}

// How much two pictures of a format with a brightness plane differ: the
// largest mean absolute difference of brightness (0..255) of a 16 x 16 block
// (the blocks at the right and bottom edges may be smaller), and the mean
// absolute difference over the whole picture.
struct Difference {
    double worstBlock = 0;
    double mean = 0;
};

Difference brightnessDifference(const AVFrame* a, const AVFrame* b) {
    constexpr int kBlock = 16;
    const int w = a->width, h = a->height;
    const int columns = (w + kBlock - 1) / kBlock;
    std::vector<int> sums(static_cast<std::size_t>(columns));
    Difference d;
    double total = 0;
    for (int top = 0; top < h; top += kBlock) {
        const int rows = std::min(kBlock, h - top);
        std::fill(sums.begin(), sums.end(), 0);
        for (int y = top; y < top + rows; ++y) {
            const std::uint8_t* p = a->data[0] + std::ptrdiff_t{y} * a->linesize[0];
            const std::uint8_t* q = b->data[0] + std::ptrdiff_t{y} * b->linesize[0];
            for (int c = 0; c < columns; ++c) {
                const int from = c * kBlock, to = std::min(w, from + kBlock);
                int sum = 0;
                for (int x = from; x < to; ++x) sum += std::abs(int{p[x]} - int{q[x]});
                sums[static_cast<std::size_t>(c)] += sum;
            }
        }
        for (int c = 0; c < columns; ++c) {
            const int pixels = (std::min(w, (c + 1) * kBlock) - c * kBlock) * rows;
            const double sum = sums[static_cast<std::size_t>(c)];
            d.worstBlock = std::max(d.worstBlock, sum / pixels);
            total += sum;
        }
    }
    d.mean = w > 0 && h > 0 ? total / (static_cast<double>(w) * h) : 0;
    return d;
}

// Tells duplicates from new pictures, in display order. A picture is a
// duplicate when it is the same as the last new picture byte for byte, or
// nearly the same while the video moves:
//   - no 16 x 16 block more than 2.5 levels of brightness (0..255) apart on
//     average, and the whole picture within 0.6: an MPEG-4 copy stays within
//     2.2 and 0.45, while a frame of a boat moving far off, or between shaken
//     frames, differs by 2.6 and 0.56 and more;
//   - and its mean difference at most half, its worst block at most 0.6 of
//     the recent ones between new pictures (the medians of the last eight
//     steps): the frames of a still scene, nearly the same one after the
//     other, are not a run of copies.
// The figures come from generated passes of every camera, size, codec,
// direction and shake: in them every copy is found and no real frame taken
// for one, each condition holding with some 10 % to spare. H.264 copies
// differ more than MPEG-4 ones (at CRF 20 up to 2.9 and 0.6) and are mostly
// not found.
class DuplicateFinder {
public:
    // Whether `f` repeats the last new picture; `f` becomes the last new picture when not.
    bool repeats(ff::Frame& f) {
        if (!last_) {
            last_ = std::move(f);
            return false;
        }
        const AVFrame* a = last_.get();
        const bool comparable = a->format == f->format && a->width == f->width && a->height == f->height;
        if (comparable && ff::samePlanes(a, f.get())) return true;
        if (comparable && hasLumaPlane(static_cast<AVPixelFormat>(f->format))) {
            Difference d = brightnessDifference(a, f.get());
            if (d.worstBlock <= kWorstBlock && d.mean <= kMean && !steps_.empty()) {
                const Difference recent = medianStep();
                if (d.mean <= kMeanShare * recent.mean && d.worstBlock <= kWorstShare * recent.worstBlock) return true;
            }
            // A boat far off and a boat near make blocks differ by a few levels
            // or by a hundred: a step's worst block counts up to a bound.
            d.worstBlock = std::min(d.worstBlock, kStepBound);
            steps_.push_back(d);
            if (steps_.size() > 8) steps_.erase(steps_.begin());
        }
        last_ = std::move(f);
        return false;
    }
    // After damage: the next picture is not compared with the one before it.
    void forget() { last_.reset(); }

private:
    static constexpr double kWorstBlock = 2.5;
    static constexpr double kMean = 0.6;
    static constexpr double kMeanShare = 0.5;
    static constexpr double kWorstShare = 0.6;
    static constexpr double kStepBound = 6;

    Difference medianStep() const {
        std::vector<double> means, worsts;
        for (const Difference& d : steps_) {
            means.push_back(d.mean);
            worsts.push_back(d.worstBlock);
        }
        const auto middle = [](std::vector<double>& v) {
            std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
            return v[v.size() / 2];
        };
        return {middle(worsts), middle(means)};
    }

    ff::Frame last_;
    std::vector<Difference> steps_;  // between the last new pictures
};

// ---------------------------------------------------------------- the audit

// A picture as the decoder gave it, before numbering.
struct Picture {
    std::int64_t releasedBy;  // the slot (AVI) or decode time of the packet that released it; AV_NOPTS_VALUE at the end
    std::int64_t time;        // its presentation time (other containers)
    int deeper;               // reorder depth gained since the first picture
    bool damaged;
    bool sameAsBefore;        // the same picture as the last new one decoded before it
    ff::Frame kept;           // the picture itself, when the caller looks at the pictures
};

int interrupted(void* opaque) {
    const auto* cancelled = static_cast<const std::function<bool()>*>(opaque);
    return *cancelled && (*cancelled)() ? 1 : 0;
}

class Audit {
public:
    Audit(const QString& path, const AuditProgress& progress, std::function<bool()> cancelled,
          const AuditPicture& pictures = {})
        : path_(path), progress_(progress), cancelled_(std::move(cancelled)), observer_(pictures) {}

    FrameAuditResult run();

private:
    VideoError open(QString* detail);
    VideoError openFormat(QString* detail, const AVCodec** codec);
    void read();
    void feed(AVPacket* packet);
    void receive();
    void number();
    void findRate();
    bool stopped() {
        if (cancelled_ && cancelled_()) abort_ = true;
        return abort_;
    }

    const QString path_;
    const AuditProgress& progress_;
    const std::function<bool()> cancelled_;
    const AuditPicture& observer_;
    std::atomic<bool> abort_{false};  // breaks the file's reading off once cancelled
    FrameAuditResult result_;

    std::shared_ptr<VideoFile> file_;
    ff::Input format_;
    ff::Codec decoder_;
    ff::Codec checker_;  // decodes single pictures whose damage the decoder does not report (chunk_decoder.h)
    ff::ErrorCount checkerErrors_;
    std::vector<std::int64_t> cutOff_;  // decode times of the packets whose pictures run past their data, ascending
    int stream_ = -1;
    FrameIndex index_;  // the video source's numbering
    int expected_ = 0;
    int fed_ = 0;  // packets given to the decoder

    std::vector<Picture> pictures_;
    DuplicateFinder duplicates_;
    int reorderAtStart_ = -1;
};

FrameAuditResult Audit::run() {
    QString detail;
    const VideoError error = open(&detail);
    if (error != VideoError::None || stopped()) {
        result_.outcome = stopped() ? AuditOutcome::Cancelled : AuditOutcome::Failed;
        result_.error = error;
        result_.detail = detail;
        return result_;
    }
    read();
    if (stopped()) {
        result_.outcome = AuditOutcome::Cancelled;
        result_.audited = fed_;
        result_.frames = std::max(expected_, result_.audited);
        return result_;
    }
    number();
    findRate();
    if (result_.decoded == 0) {
        result_ = FrameAuditResult{};
        result_.error = VideoError::NoFrames;
        result_.detail = QStringLiteral("no picture");
        return result_;
    }
    result_.outcome = AuditOutcome::Complete;
    result_.audited = result_.frames;
    // A file is checked once.
    writeCachedFact(*file_, CachedFact::FrameCheck, encodeFrameCheck(result_));
    return result_;
}

VideoError Audit::openFormat(QString* detail, const AVCodec** codec) {
    int r = 0;
    format_ = file_->openInput(path_.toUtf8(), &abort_, &r);
    if (!format_) {
        if (file_->readError() != 0) {
            *detail = ff::errorText(AVERROR(file_->readError()));
            return VideoError::NotReadable;
        }
        return VideoError::UnknownFormat;
    }
    format_->interrupt_callback = AVIOInterruptCB{interrupted, const_cast<std::function<bool()>*>(&cancelled_)};
    if (std::strcmp(format_->iformat->name, "avi") != 0) {
        r = avformat_find_stream_info(format_.get(), nullptr);
        if (r < 0) {
            *detail = ff::errorText(r);
            return VideoError::UnknownFormat;
        }
    }
    r = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, codec, 0);
    if (r == AVERROR_STREAM_NOT_FOUND) return VideoError::NoVideoStream;
    if (r < 0 || !*codec) {
        for (unsigned i = 0; i < format_->nb_streams; ++i) {
            const AVCodecParameters* p = format_->streams[i]->codecpar;
            if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
                *detail = p->codec_id == AV_CODEC_ID_NONE ? QStringLiteral("unknown")
                                                          : QString::fromLatin1(avcodec_get_name(p->codec_id));
                return VideoError::UnsupportedCodec;
            }
        }
        return VideoError::NoVideoStream;
    }
    stream_ = r;
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
    return VideoError::None;
}

VideoError Audit::open(QString* detail) {
    // Only plain files, opened as the video source opens them: a named pipe
    // or a device could block the audit forever.
    VideoError error = VideoError::None;
    file_ = VideoFile::open(path_, &error, detail);
    if (!file_) return error;
    const AVCodec* codec = nullptr;
    error = openFormat(detail, &codec);
    if (error != VideoError::None) return error;

    // The frames as the video source numbers them, from the same table.
    ff::Packet scratch = ff::makePacket();
    if (!scratch) {
        *detail = QStringLiteral("out of memory");
        return VideoError::NotReadable;
    }
    std::optional<StreamTable> table = loadPacketTable(format_.get(), stream_, *file_, scratch.get(), &abort_);
    if (!table) return VideoError::None;  // cancelled
    index_ = FrameIndex(std::move(table->table));
    if (table->moved) {
        // Every packet is read from the start again, by a new demuxer.
        format_.reset();
        error = openFormat(detail, &codec);
        if (error != VideoError::None) return error;
    }
    AVStream* st = format_->streams[stream_];

    decoder_.reset(avcodec_alloc_context3(codec));
    if (!decoder_) {
        *detail = QStringLiteral("out of memory");
        return VideoError::NotReadable;
    }
    if (avcodec_parameters_to_context(decoder_.get(), st->codecpar) < 0) {
        *detail = QString::fromLatin1(codec->name);
        return VideoError::UnsupportedCodec;
    }
    // Every picture in order: frame threads decode several at once.
    decoder_->thread_count = 0;
    decoder_->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    decoder_->pkt_timebase = st->time_base;
    // As in the video source: a damaged picture is an error, not one patched from its neighbours.
    decoder_->err_recognition |= AV_EF_CRCCHECK;
    if (codec->id == AV_CODEC_ID_H264) decoder_->err_recognition |= AV_EF_EXPLODE;
    if (avcodec_open2(decoder_.get(), codec, nullptr) < 0) {
        *detail = QString::fromLatin1(codec->name);
        return VideoError::UnsupportedCodec;
    }
    if (finishesCutOffPicturesSilently(codec->id)) {
        checker_ = openPictureDecoder(st, codec, 1, &checkerErrors_, true);
        if (!checker_) {
            *detail = QString::fromLatin1(codec->name);
            return VideoError::UnsupportedCodec;
        }
    }

    result_.statedFrames = st->nb_frames > 0 && st->nb_frames < (1 << 30) ? static_cast<int>(st->nb_frames) : 0;
    const bool avi = index_.numbering() == FrameNumbering::Slots;
    const AVRational rate = avi && st->time_base.num > 0 ? av_inv_q(st->time_base)
                                                        : av_guess_frame_rate(format_.get(), st, nullptr);
    result_.rate.stated = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    expected_ = std::max(index_.frameCount(), result_.statedFrames);
    return VideoError::None;
}

void Audit::read() {
    ff::Packet packet = ff::makePacket();
    if (!packet || index_.empty()) return;
    // Each packet is given the decode time the video source gives it
    // (frame_index.h), and the packets it skips are skipped.
    std::int64_t read = 0, lastFed = kNoTime;
    const bool byTime = index_.numbering() == FrameNumbering::TimeRank;
    for (;;) {
        if (stopped()) return;
        const int r = av_read_frame(format_.get(), packet.get());
        if (r == AVERROR(EAGAIN)) continue;
        if (r < 0) break;  // the end, or damage: what was read is the video
        if (packet->stream_index != stream_ || packet->size <= 0) {
            av_packet_unref(packet.get());
            continue;
        }
        std::int64_t dts = index_.decodeTimeOf(packet->pos, packet->dts, read++);
        if (dts == kNoTime && packet->dts != kNoTime) {  // not a chunk of the index: junk
            av_packet_unref(packet.get());
            continue;
        }
        if (dts == kNoTime) dts = lastFed == kNoTime ? 0 : lastFed + 1;
        if (lastFed != kNoTime && dts <= lastFed) {  // a chunk read twice, or junk
            av_packet_unref(packet.get());
            continue;
        }
        lastFed = dts;
        const bool damaged = (packet->flags & AV_PKT_FLAG_CORRUPT) || index_.damaged(dts);
        packet->dts = dts;
        if (checker_ && !pictureEndsWithinItsData(checker_.get(), packet.get())) cutOff_.push_back(dts);
        // The decoder hands each picture the pts of its own packet: without
        // numbering by presentation times, a tag that tells which pictures
        // came from damaged data.
        if (!byTime) packet->pts = damaged ? kDamagedTag : dts;
        feed(packet.get());
        av_packet_unref(packet.get());
        ++fed_;
        if (progress_) progress_(fed_, std::max(expected_, fed_));
    }
    if (stopped()) return;
    avcodec_send_packet(decoder_.get(), nullptr);
    receive();
}

void Audit::feed(AVPacket* packet) {
    if (avcodec_send_packet(decoder_.get(), packet) == AVERROR(EAGAIN)) {
        // The decoder is full (it should have been emptied): empty it and send again.
        receive();
        avcodec_send_packet(decoder_.get(), packet);
    }
    receive();
}

void Audit::receive() {
    const bool byTime = index_.numbering() == FrameNumbering::TimeRank;
    for (;;) {
        ff::Frame f = ff::makeFrame();
        if (!f) return;
        const int r = avcodec_receive_frame(decoder_.get(), f.get());
        if (r < 0) return;  // EAGAIN, the end, or a picture lost to damage (its frame stays without one)
        if (reorderAtStart_ < 0) reorderAtStart_ = decoder_->has_b_frames;
        const bool damaged = (f->flags & AV_FRAME_FLAG_CORRUPT) || f->decode_error_flags != 0 ||
                             (!byTime && f->pts == kDamagedTag) ||
                             std::binary_search(cutOff_.begin(), cutOff_.end(), f->pkt_dts);
        const std::int64_t time = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
        Picture picture{f->pkt_dts, time, std::max(0, decoder_->has_b_frames - reorderAtStart_), damaged, false, {}};
        if (observer_ && !damaged) picture.kept = ff::refFrame(f.get());
        if (damaged) duplicates_.forget();
        else picture.sameAsBefore = duplicates_.repeats(f);
        pictures_.push_back(std::move(picture));
    }
}

void Audit::number() {
    if (index_.empty()) return;
    const bool byTime = index_.numbering() == FrameNumbering::TimeRank;
    const bool slotted = index_.numbering() == FrameNumbering::Slots;
    const int frames = index_.frameCount();
    result_.frames = frames;

    // The decoder's delay: the first picture is frame 1.
    std::int64_t delay = 0;
    if (!byTime && !pictures_.empty() && pictures_.front().releasedBy != AV_NOPTS_VALUE)
        delay = std::max<std::int64_t>(0, index_.numberOfDts(pictures_.front().releasedBy) - 1);

    // Which frames have data: in AVI the slots with a chunk that was read or
    // that the index lists (a chunk whose header is damaged is not read, but
    // it is not missing either). Decode times run `delay` slots behind the
    // pictures' times, so the chunk in slot s stands for frame s - delay: an
    // empty chunk that a recorder wrote for a missing picture sits where that
    // picture's decode time would be. The last `delay` frames have no slot of
    // their own: those that the decoder gives at the end have data. Every
    // number has data in other containers. (Sorted lists, not a table by
    // frame: a damaged index may name a slot far beyond the others.)
    std::vector<std::int64_t> withData;
    if (slotted) {
        const auto mark = [&](std::int64_t slot) {
            const std::int64_t n = index_.numberOfDts(slot) - delay;
            if (n >= 1 && n <= frames) withData.push_back(n);
        };
        for (const std::int64_t dts : index_.packetDts()) mark(dts);
        for (const auto& listed : index_.listedSlots()) mark(listed.second);
    } else {
        for (int n = 1; n <= frames; ++n) withData.push_back(n);
    }
    std::sort(withData.begin(), withData.end());
    withData.erase(std::unique(withData.begin(), withData.end()), withData.end());
    const auto dataBetween = [&](std::int64_t from, std::int64_t to) {  // any frame with data in (from, to)
        const auto it = std::upper_bound(withData.begin(), withData.end(), from);
        return it != withData.end() && *it < to;
    };

    // The pictures the decoder gives at the end, after the last packet: the
    // last frames, counted back from the last one.
    const auto drained = static_cast<std::int64_t>(
        std::find_if(pictures_.rbegin(), pictures_.rend(), [](const Picture& p) { return p.releasedBy != AV_NOPTS_VALUE; }) -
        pictures_.rbegin());
    std::int64_t drainedSeen = 0;

    std::vector<std::int64_t> shown;  // ascending
    ff::PictureConverter converter;   // for the caller who looks at the pictures
    std::int64_t last = 0;
    bool first = true;
    std::int64_t shownBefore = 0;  // the number of the last picture shown, for duplicates
    for (const Picture& p : pictures_) {
        std::int64_t n;
        if (byTime) {
            const int ranked = index_.numberOfTime(p.time);
            n = ranked > 0 ? ranked : last + 1;
        } else if (p.releasedBy == AV_NOPTS_VALUE) {
            // Drained at the end: the last frames, unless the file is cut off,
            // when which frames they are depends on the missing pictures.
            if (index_.incomplete() && delay > 0) continue;
            n = slotted ? frames - drained + 1 + drainedSeen++ : last + 1;
        } else {
            n = index_.numberOfDts(p.releasedBy) - delay - p.deeper;
        }
        if (!first && n <= last) n = last + 1;  // damaged timing: keep the decoder's order
        first = false;
        if (n < 1 || n > frames) {
            if (n > frames) last = n;
            continue;
        }
        last = n;
        if (!std::binary_search(withData.begin(), withData.end(), n))
            withData.insert(std::upper_bound(withData.begin(), withData.end(), n), n);
        if (p.damaged) {
            shownBefore = 0;
            continue;
        }
        shown.push_back(n);
        ++result_.decoded;
        if (observer_ && p.kept) observer_(static_cast<int>(n), converter.toImage(p.kept.get()));
        // The frames between the picture before and this one show that picture
        // again (empty slots), so this one repeats what the frame before it shows.
        if (p.sameAsBefore && shownBefore > 0 && !dataBetween(shownBefore, n))
            result_.duplicates.push_back(static_cast<int>(n));
        shownBefore = n;
    }

    // Gaps between the frames with data; a frame with data but no picture
    // cannot be decoded, nor can one at the very start or end without data.
    std::int64_t before = 0;
    for (const std::int64_t n : withData) {
        if (n > before + 1) {
            if (before == 0)
                for (std::int64_t m = 1; m < n; ++m) result_.undecodable.push_back(static_cast<int>(m));
            else
                result_.gaps.push_back({static_cast<int>(before), static_cast<int>(n), static_cast<int>(n - before - 1)});
        }
        if (!std::binary_search(shown.begin(), shown.end(), n)) result_.undecodable.push_back(static_cast<int>(n));
        before = n;
    }
    for (std::int64_t m = before + 1; m <= frames; ++m) result_.undecodable.push_back(static_cast<int>(m));
}

void Audit::findRate() {
    const std::vector<std::int64_t>& times = index_.times();
    if (index_.numbering() != FrameNumbering::TimeRank || times.size() < 2) return;
    AVStream* st = format_->streams[stream_];
    const double tick = av_q2d(st->time_base);
    std::vector<std::int64_t> steps;
    for (std::size_t i = 1; i < times.size(); ++i) steps.push_back(times[i] - times[i - 1]);
    // A frame's length: the stated rate's, else the commonest step.
    double frame = result_.rate.stated > 0 ? 1.0 / result_.rate.stated / tick : 0;
    if (frame <= 0) {
        std::vector<std::int64_t> sorted = steps;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
        frame = static_cast<double>(sorted[sorted.size() / 2]);
    }
    if (frame <= 0) return;
    // Steps within a tick (time bases of whole milliseconds round 1/30 s) or
    // 1 % of a frame count as one frame.
    const double tolerance = std::max(1.0, frame * 0.01);
    result_.rate.fromTimes = true;
    double shortest = 0, longest = 0;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const double step = static_cast<double>(steps[i]);
        const auto frames = static_cast<std::int64_t>(std::llround(step / frame));
        double length = step;  // the step's length per frame, for the rate
        if (frames >= 2) {
            // Pictures missing: i + 1 and i + 2 are the frames around the gap.
            result_.gaps.push_back({static_cast<int>(i) + 1, static_cast<int>(i) + 2, static_cast<int>(frames - 1)});
            length = step / static_cast<double>(frames);
        }
        if (std::abs(step - static_cast<double>(std::max<std::int64_t>(frames, 1)) * frame) > tolerance)
            result_.rate.variable = true;
        shortest = shortest == 0 ? length : std::min(shortest, length);
        longest = std::max(longest, length);
    }
    std::sort(result_.gaps.begin(), result_.gaps.end(),
              [](const FrameGap& a, const FrameGap& b) { return a.firstAfter < b.firstAfter; });
    if (shortest > 0) result_.rate.fastest = 1.0 / (shortest * tick);
    if (longest > 0) result_.rate.slowest = 1.0 / (longest * tick);
}

}  // namespace

// ---------------------------------------------------------------- result

int FrameAuditResult::missingFrames() const {
    int n = 0;
    for (const FrameGap& g : gaps) n += g.missing;
    return n;
}

bool FrameAuditResult::clean() const {
    return outcome == AuditOutcome::Complete && gaps.empty() && duplicates.empty() && undecodable.empty() &&
           (statedFrames == 0 || statedFrames == frames) && !rate.variable;
}

FrameFlags FrameAuditResult::flagsOf(int frame) const {
    FrameFlags f;
    f.duplicate = std::binary_search(duplicates.begin(), duplicates.end(), frame);
    f.undecodable = std::binary_search(undecodable.begin(), undecodable.end(), frame);
    for (const FrameGap& g : gaps) {
        if (g.firstAfter == frame) f.missingBefore = g.missing;
        if (frame > g.lastBefore && frame < g.firstAfter) f.missing = true;
    }
    return f;
}

namespace {

// The result of an earlier check of the file as it is now, from the cache.
std::optional<FrameAuditResult> checkedBefore(const QString& path) {
    VideoError error = VideoError::None;
    QString detail;
    const std::shared_ptr<VideoFile> file = VideoFile::open(path, &error, &detail);
    if (!file) return std::nullopt;
    const std::optional<std::string> bytes = readCachedFact(*file, CachedFact::FrameCheck);
    return bytes ? decodeFrameCheck(*bytes) : std::nullopt;
}

// The frame check of a long file runs for minutes on threads of its own, at
// the lowest priority: the frames the official asks for come first. On Linux a
// thread's niceness is its own, and the decoder's threads started from it
// inherit it; a niced thread still runs a little on a busy machine, so a lock
// it holds is soon let go (an idle-class thread might wait for minutes).
QThreadPool& checkThreads() {
    static QThreadPool pool;
    return pool;
}

void lowerThisThread() {
#ifdef __linux__
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#else
    QThread::currentThread()->setPriority(QThread::LowestPriority);
#endif
}

}  // namespace

FrameAuditResult auditFrames(const QString& path, const AuditProgress& progress, const std::atomic<bool>* cancel,
                             const AuditPicture& pictures) {
    ff::installLog();
    if (!pictures) {
        if (std::optional<FrameAuditResult> before = checkedBefore(path)) {
            if (progress) progress(before->frames, before->frames);
            return *before;
        }
    }
    std::function<bool()> cancelled;
    if (cancel) cancelled = [cancel] { return cancel->load(); };
    return Audit(path, progress, std::move(cancelled), pictures).run();
}

QFuture<FrameAuditResult> startFrameAudit(const QString& path) {
    const auto work = [path](QPromise<FrameAuditResult>& promise) {
        lowerThisThread();
        ff::installLog();
        if (std::optional<FrameAuditResult> before = checkedBefore(path)) {
            promise.setProgressRange(0, before->frames);
            promise.setProgressValue(before->frames);
            promise.addResult(std::move(*before));
            return;
        }
        int maximum = -1;
        const AuditProgress progress = [&](int done, int expected) {
            if (expected != maximum) promise.setProgressRange(0, maximum = expected);
            promise.setProgressValue(done);
        };
        FrameAuditResult r = Audit(path, progress, [&] { return promise.isCanceled(); }).run();
        if (r.outcome != AuditOutcome::Cancelled) promise.addResult(std::move(r));
    };
    return runInBackground<FrameAuditResult>(work, &checkThreads());
}

}  // namespace wl
