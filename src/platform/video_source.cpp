// The FFmpeg video source.
//
// Opening. The file is opened by the video code itself (video_file.h: only a
// regular file, never a path handed to FFmpeg), on the worker thread, while
// the caller waits at most the open limit. The table of the stream's packets
// comes from the cache, or from the container's index (AVI, MP4/MOV) where
// that is whole, or else from reading every packet once (video_index.h).
//
// Numbering. A frame's number is its place in display order, counted from the
// first picture the decoder gives (1), by the rules of frame_index.h, which
// the frame check follows too. Where the frame index numbers a picture by the
// packet that released it (AVI, and streams without presentation times), a
// decoder with reordering (B-frames) returns picture k when it is fed the
// packet d slots later, d being its delay; a frame's number is therefore the
// number of the packet that made the decoder return it, minus the delay,
// which is measured once at opening by decoding from the first packet. The
// pictures the decoder gives once told the file has ended are those that the
// packets after the last one would have released. Where the decode times go
// back, every frame is decoded from the first packet.
//
// Reaching frame N: seek to the last keyframe whose slot is at or before N,
// flush the decoder, feed packets from that keyframe on and drop the pictures
// that come out before the keyframe's own picture (after a seek those lack
// their references). When the keyframe's picture is already past N (N is one
// of the pictures that an open GOP shows before its keyframe), or the
// pictures after the seek lost their numbers, start again one keyframe
// earlier. Every picture decoded on the way is kept, decoded, in a cache
// capped by bytes that keeps the pictures nearest the position, so that
// stepping back is a lookup; stepping forward continues the decoder.
//
// Intra-only AVI with a complete index needs none of this: the interface
// thread reads frame N's chunk and decodes it itself (chunk_decoder.h), and the
// worker decodes the frames it works ahead on from their chunks too, never from
// the demuxer's packets (in a damaged file those may not be the index's chunks).
// When the interface wants the chunk the worker is decoding, it waits for it.
//
// Threads. The worker thread owns the demuxer and its decoder; the interface
// thread reads the cache (under the mutex), decodes chunks of intra-only
// video, and converts a picture the first time it is asked for (the image is
// kept with it). Work for the worker, in order: the frame the interface is
// waiting for, frames announced by prefetch() and the frames before a cached
// run that stepping back is about to leave, and a few frames of read-ahead;
// it starts nothing while the interface decodes a chunk. Every wait of the
// interface on the worker ends within the frame limit.
#include "platform/video_source.h"

#include "platform/chunk_decoder.h"
#include "platform/ffmpeg_handles.h"
#include "platform/frame_index.h"
#include "platform/picture_conversion.h"
#include "platform/video_file.h"
#include "platform/video_index.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace wl {

QString describeVideoError(VideoError error, const QString& path, const QString& detail) {
    const QString name = path.isEmpty() ? QStringLiteral("The video") : QStringLiteral("The video %1").arg(path);
    const QString reason = detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(detail);
    switch (error) {
        case VideoError::None: return {};
        case VideoError::FileNotFound: return QStringLiteral("%1 does not exist.").arg(name);
        case VideoError::NotReadable: return QStringLiteral("%1 cannot be read%2.").arg(name, reason);
        case VideoError::UnknownFormat:
            return QStringLiteral("%1 is not a video file that Wakeline can read%2.").arg(name, reason);
        case VideoError::NoVideoStream: return QStringLiteral("%1 contains no pictures.").arg(name);
        case VideoError::UnsupportedCodec:
            return QStringLiteral("%1 uses a compression that Wakeline cannot decode%2.").arg(name, reason);
        case VideoError::NoFrames:
            return QStringLiteral("%1 contains no picture that can be decoded; the file may be damaged%2.").arg(name, reason);
        case VideoError::FrameOutOfRange: return QStringLiteral("Frame %1 is not in the video.").arg(detail);
        case VideoError::DecodeFailed:
            return QStringLiteral("Frame %1 of the video cannot be decoded; the file is damaged or cut off.").arg(detail);
        case VideoError::Closed: return QStringLiteral("The video was closed.");
        case VideoError::TimedOut:
            return QStringLiteral("%1 did not answer in time%2; the disk or network it is on may not be responding.")
                .arg(name, reason);
    }
    return {};
}

namespace {

using Clock = std::chrono::steady_clock;

std::size_t bytesOf(const AVFrame* f) {
    std::size_t n = 0;
    for (const AVBufferRef* b : f->buf)
        if (b) n += b->size;
    for (int i = 0; i < f->nb_extended_buf; ++i) n += f->extended_buf[i]->size;
    return n + sizeof(AVFrame);
}

struct CacheEntry {
    ff::Frame frame;  // the decoded picture; null once converted, or when the frame cannot be decoded
    QImage image;     // the frame converted for showing, once it was asked for
    std::size_t bytes = 0;
    bool ok() const { return frame || !image.isNull(); }
};

constexpr int kReadAhead = 6;        // frames decoded ahead of the last one shown
constexpr int kBackMargin = 24;      // stepping back this close to an uncached frame fetches more
constexpr int kBackStep = 6;         // a frame at most this far before the one asked for before is a step back
constexpr int kKeepBehind = 12;      // frames kept before a frame the interface waited for
constexpr std::size_t kMaxWanted = 32;  // background targets queued at most
constexpr std::size_t kSpareImages = 4;  // converted pictures' buffers kept ready: a measuring point shows three new frames
constexpr int kOverrun = 48;         // packets past the target after which a decode gives up
constexpr auto kCloseLimit = std::chrono::seconds(2);  // closing waits this long for the worker, then leaves it
constexpr std::int64_t kDamagedTag = INT64_MIN + 1;  // the pts given to packets with damaged data

// The decoding engine. The worker thread holds it too (a shared pointer), so
// that a worker stuck in a read that never returns can be left behind when
// the source is closed: it frees the engine when the read comes back.
class FfmpegVideoSource final : public std::enable_shared_from_this<FfmpegVideoSource> {
public:
    FfmpegVideoSource(QString path, VideoSourceOptions options) : path_(std::move(path)), options_(options) {}

    // Opens the file on the worker thread, waiting at most the open limit.
    OpenedVideo start();
    // Stops the worker; waits a moment for it, then leaves it to end alone.
    void close();

    const VideoInfo& info() const { return info_; }
    VideoFrame frame(int n);
    FrameStatus decode(int n) { return fetch(n, nullptr, nullptr); }
    void prefetch(int first, int last);
    std::uint64_t packetsDecoded() const { return packetsDecoded_.load(); }

private:
    // ---- opening (worker thread, before its loop) ----
    VideoError open(QString* detail);
    VideoError decodeFirst(QString* detail);
    bool decodeFirstChunk();
    void convertFirst();
    // The picture of frame n converted, and kept in the cache in its place;
    // a null image when it cannot be converted.
    QImage convertAndKeep(int n, ff::Frame picture);

    // ---- worker ----
    void work();  // opens, then runs
    void run();
    enum class Outcome { Done, Failed, Preempted };
    // Decodes until frame `target` is in the cache (or known to be undecodable).
    Outcome decodeTo(int target, bool background);
    bool canContinueTo(int target) const;
    bool seekToKeyframe(int keyIndex);
    bool seekToStart();
    // Feeds one packet (or, at the end, drains); false when nothing more comes.
    bool step(bool background, int target, bool& preempted);
    void receiveAll();
    void lostPicture();
    void checkDecoderLog();
    void forgetDecoderLog();
    void restartDecoder();
    void accept(ff::Frame f, int number);
    int numberOf(const AVFrame* f) const;
    bool shouldYield(int target) const;  // a background job gives way to the interface

    // ---- interface thread ----
    // Frame n decoded (waiting for the worker, or decoding its chunk here):
    // a new reference to its picture and its converted image, when asked for.
    // With `later`, the background work that follows frame n is planned by
    // the caller (planLater()), once the picture is converted.
    FrameStatus fetch(int n, ff::Frame* picture, QImage* image, bool later = false);
    void planLater();
    FrameStatus timedOut(int n) const;
    // Frame n from its chunk, by `decoder` (the interface's or the
    // worker's), into the cache; false when the source is stopped meanwhile.
    bool decodeChunk(int n, std::unique_lock<std::mutex>& lock, ChunkDecoder& decoder, bool interface);
    // `from`: the frame asked for before n.
    void planBackground(int n, int from);

    // ---- cache (mutex held) ----
    void insertLocked(int number, ff::Frame f);
    void insertFailureLocked(int number);
    void evictLocked();
    // The converted image of frame n's picture, kept with it while it is cached.
    void keepImageLocked(int n, const std::uint8_t* picture, const QImage& image);
    bool cachedLocked(int n) const { return cache_.count(n) != 0; }


    const QString path_;
    const VideoSourceOptions options_;
    VideoInfo info_;
    std::shared_ptr<VideoFile> file_;

    ff::ErrorCount decodeErrors_;  // errors the decoder logged; outlives the decoder
    // Worker-owned after opening.
    ff::Input format_;
    ff::Codec decoder_;
    ff::Packet packet_;
    ff::Frame received_;
    int stream_ = -1;
    FrameIndex index_;                       // the frames' numbers, keyframes and chunks
    std::unique_ptr<ChunkDecoder> chunks_;   // intra-only with the chunks known: the interface thread decodes chunks itself
    std::unique_ptr<ChunkDecoder> workerChunks_;  // and the worker decodes chunks too, never the demuxer's packets
    bool intraOnly_ = false;
    bool freshPerPicture_ = false;           // intra-only, and the decoder carries state from picture to picture
    bool keyframesOnly_ = false;             // intra-only, and a picture that is not a keyframe is damage (chunk_decoder.h)
    bool checkEnd_ = false;                  // intra-only, and a picture whose data runs out is not reported (chunk_decoder.h)
    const AVCodec* codec_ = nullptr;
    int workerThreads_ = 0;
    int delay_ = 0;                          // numbers between a packet's slot and the picture it releases
    int reorderAtOpen_ = 0;                  // the decoder's reorder depth when delay_ was measured
    // Decoder position.
    bool positioned_ = false;  // continuing the decoder gives the pictures after lastOut_
    bool draining_ = false;    // the demuxer is at its end: the decoder was told so
    int drained_ = 0;          // pictures without a packet the decoder gave since it was told so
    int lastFed_ = 0;          // number of the slot of the last packet fed
    int lastOut_ = 0;          // number of the last picture accepted since the seek; 0 none yet
    bool seenKey_ = false;     // the keyframe's own picture came out since the seek
    bool fromStart_ = false;   // the decoder started at the first packet: its first picture is frame 1
    int seekSlot_ = 0;         // the number of the keyframe's slot sought to; no picture after it shows earlier
    bool measuring_ = false;   // opening: the first picture fixes delay_
    int errorsSeen_ = 0;
    bool errorInPicture_ = false;  // intra-only: the decoder logged an error for the packet just fed
    bool unsure_ = false;      // a reordering decoder lost a picture since the seek: numbers are unsure
    int firstAfterSeek_ = 0;   // the number of that picture
    std::int64_t skipBelowDts_ = AV_NOPTS_VALUE;  // after a seek: packets before the keyframe are dropped
    ff::Frame previous_;       // the last picture accepted (repeated for empty slots)
    int keepFrom_ = 0;         // pictures numbered below this are decoded on the way only, not kept

    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_, ready_;
    std::map<int, CacheEntry> cache_;
    std::size_t cacheBytes_ = 0;
    int focus_ = 1;       // the frame last asked for
    int urgent_ = 0;      // the frame the interface waits for; 0 none
    bool urgentDone_ = false;
    bool newHint_ = false;  // prefetch() was given frames after the worker took its job in hand
    int hintFirst_ = 0, hintLast_ = -1;  // the newest hint's frames
    std::uint64_t urgentWait_ = 0;  // counts the interface's waits: a job done for an earlier one answers none
    std::deque<int> wanted_;  // background targets
    int behind_ = 0;          // stepping back: the frame before the cached run, decoded after wanted_; 0 none
    int chunkDecoding_ = 0;   // the interface thread decodes a chunk: the worker starts nothing meanwhile
    int workerChunk_ = 0;     // the frame whose chunk the worker decodes; 0 none
    int readAheadTo_ = 0;
    int readAheadAt_ = 0;  // intra-only: the last frame read ahead since the interface last asked
    bool stop_ = false;
    bool stalled_ = false;  // a wait timed out and the worker has not come back since
    bool opened_ = false, finished_ = false;  // the worker's opening is over; the worker has ended
    VideoError openError_ = VideoError::None;
    QString openDetail_;
    std::atomic<bool> abort_{false};  // breaks FFmpeg's reading (closing, a stuck read)
    std::atomic<std::uint64_t> packetsDecoded_{0};
    std::thread worker_;

    // Interface thread only (the worker converts the first picture while
    // opening, before the interface can ask for anything).
    ff::PictureConverter converter_;
    int laterFor_ = 0;         // planLater(): the frame asked for; 0 nothing to plan
    bool wakeLater_ = false;   // planLater(): wake the worker, which waited for the interface's chunk
    int laterFrom_ = 0;
};

int interruptCallback(void* opaque) { return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0; }

// The VideoSource the caller holds: closing it stops the engine's worker.
class SourceHandle final : public VideoSource {
public:
    explicit SourceHandle(std::shared_ptr<FfmpegVideoSource> engine) : engine_(std::move(engine)) {}
    ~SourceHandle() override { engine_->close(); }
    const VideoInfo& info() const override { return engine_->info(); }
    VideoFrame frame(int n) override { return engine_->frame(n); }
    FrameStatus decode(int n) override { return engine_->decode(n); }
    void prefetch(int first, int last) override { engine_->prefetch(first, last); }
    std::uint64_t packetsDecoded() const override { return engine_->packetsDecoded(); }

private:
    std::shared_ptr<FfmpegVideoSource> engine_;
};

void FfmpegVideoSource::close() {
    std::unique_lock lock(mutex_);
    stop_ = true;
    abort_ = true;
    wake_.notify_all();
    ready_.notify_all();
    const bool ended = ready_.wait_for(lock, kCloseLimit, [&] { return finished_; });
    lock.unlock();
    if (!worker_.joinable()) return;
    if (ended) worker_.join();
    else worker_.detach();  // it holds the engine, and frees it when its read comes back
}

OpenedVideo FfmpegVideoSource::start() {
    auto failed = [](VideoError e, QString detail = {}) { return OpenedVideo{nullptr, e, std::move(detail)}; };
    VideoError error = VideoError::None;
    QString detail;
    file_ = VideoFile::open(path_, &error, &detail);
    if (!file_) return failed(error, detail);
    worker_ = std::thread([self = shared_from_this()] { self->work(); });
    std::unique_lock lock(mutex_);
    if (!ready_.wait_for(lock, options_.openLimit, [&] { return opened_; })) {
        lock.unlock();
        close();
        return failed(VideoError::TimedOut,
                      QStringLiteral("opening it took more than %1 seconds").arg(options_.openLimit.count() / 1000.0));
    }
    if (openError_ != VideoError::None) {
        OpenedVideo result = failed(openError_, openDetail_);
        lock.unlock();
        close();
        return result;
    }
    return OpenedVideo{std::make_unique<SourceHandle>(shared_from_this()), VideoError::None, {}};
}

void FfmpegVideoSource::work() {
    QString detail;
    const VideoError e = open(&detail);
    {
        std::lock_guard lock(mutex_);
        openError_ = e;
        openDetail_ = detail;
        opened_ = true;
        ready_.notify_all();
    }
    if (e == VideoError::None) run();
    // Nothing of FFmpeg's outlives the worker that used it.
    decoder_.reset();
    format_.reset();
    std::lock_guard lock(mutex_);
    finished_ = true;
    ready_.notify_all();
}

VideoError FfmpegVideoSource::open(QString* detail) {
    auto failed = [detail](VideoError e, QString why = {}) {
        *detail = std::move(why);
        return e;
    };
    int r = 0;
    format_ = file_->openInput(path_.toUtf8(), &abort_, &r);
    if (!format_) {
        if (abort_) return failed(VideoError::Closed);
        if (file_->readError() != 0) return failed(VideoError::NotReadable, ff::errorText(AVERROR(file_->readError())));
        if (r == AVERROR(ENOMEM)) return failed(VideoError::NotReadable, QStringLiteral("out of memory"));
        return failed(VideoError::UnknownFormat);
    }
    format_->interrupt_callback = AVIOInterruptCB{interruptCallback, &abort_};
    const bool avi = std::strcmp(format_->iformat->name, "avi") == 0;
    if (!avi) {
        r = avformat_find_stream_info(format_.get(), nullptr);
        if (r < 0) return failed(VideoError::UnknownFormat, ff::errorText(r));
    }

    const AVCodec* codec = nullptr;
    r = av_find_best_stream(format_.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (r == AVERROR_STREAM_NOT_FOUND) return failed(VideoError::NoVideoStream);
    if (r < 0 || !codec) {
        int s = -1;
        for (unsigned i = 0; i < format_->nb_streams; ++i)
            if (format_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) s = static_cast<int>(i);
        if (s < 0) return failed(VideoError::NoVideoStream);
        const AVCodecID id = format_->streams[s]->codecpar->codec_id;
        return failed(VideoError::UnsupportedCodec,
                      id == AV_CODEC_ID_NONE ? QStringLiteral("unknown") : QString::fromLatin1(avcodec_get_name(id)));
    }
    stream_ = r;
    AVStream* st = format_->streams[stream_];
    for (unsigned i = 0; i < format_->nb_streams; ++i)
        if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;

    packet_ = ff::makePacket();
    received_ = ff::makeFrame();
    if (!packet_ || !received_) return failed(VideoError::NotReadable, QStringLiteral("out of memory"));
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
    codec_ = codec;
    std::optional<StreamTable> table = loadPacketTable(format_.get(), stream_, *file_, packet_.get(), &abort_);
    if (!table) return failed(VideoError::Closed);
    // FFV1's pictures between its keyframes go on from the one before (FFmpeg
    // does not count it intra-only): they stand alone where every chunk is a
    // keyframe. (Other intra-only codecs' keyframe flags are often missing
    // from the index, and mean nothing.)
    const bool allKeyframes = std::all_of(table->table.packets.begin(), table->table.packets.end(),
                                          [](const PacketEntry& p) { return p.key; });
    index_ = FrameIndex(std::move(table->table));
    if (index_.empty()) return VideoError::NoFrames;
    if (keyframesStandAlone(codec->id)) intraOnly_ = index_.hasChunks() && allKeyframes;
    else intraOnly_ = descriptor && (descriptor->props & AV_CODEC_PROP_INTRA_ONLY);
    freshPerPicture_ = intraOnly_ && carriesStateAcrossPictures(codec->id);
    keyframesOnly_ = intraOnly_ && keyframesStandAlone(codec->id);
    checkEnd_ = freshPerPicture_ && finishesCutOffPicturesSilently(codec->id);
    // Pictures with a palette take it from the demuxer, which reading chunks
    // directly would leave out.
    const bool palette = st->codecpar->format == AV_PIX_FMT_PAL8 ||
                         (codec->id == AV_CODEC_ID_RAWVIDEO && st->codecpar->bits_per_coded_sample <= 8);
    const bool chunkwise = intraOnly_ && index_.hasChunks() && !palette;
    // With chunks decoded by the interface thread, the worker only works
    // ahead: one thread leaves the processor to the frame that is waited for.
    workerThreads_ = chunkwise ? 1 : options_.decoderThreads;
    decoder_ = openPictureDecoder(st, codec, workerThreads_, &decodeErrors_);
    if (!decoder_) return failed(VideoError::UnsupportedCodec, QString::fromLatin1(codec->name));
    info_.frameCount = index_.frameCount();
    if (!seekToStart()) return failed(VideoError::NoFrames, QStringLiteral("cannot return to the first frame"));
    VideoError e = VideoError::None;
    if (chunkwise) {
        // Every picture comes from its chunk, so that a frame is the same
        // picture whichever thread decodes it and whatever was read before:
        // where the index and the chunks the demuxer finds disagree (a
        // damaged file), the demuxer's packets would give other pictures.
        chunks_ = ChunkDecoder::create(file_, st, codec, options_.decoderThreads);
        workerChunks_ = ChunkDecoder::create(file_, st, codec, 1);
        if (!chunks_ || !workerChunks_ || !decodeFirstChunk()) {
            // The chunks do not give the first picture: read the file through the demuxer.
            chunks_.reset();
            workerChunks_.reset();
        }
    }
    if (!chunks_) e = decodeFirst(detail);
    if (e != VideoError::None) return e;
    if (abort_) return failed(VideoError::Closed);
    convertFirst();

    info_.codecName = QString::fromUtf8(codec->long_name ? codec->long_name : codec->name);
    // An AVI stream's time base is its frame duration (dwScale / dwRate).
    const AVRational rate = avi && st->time_base.num > 0 ? av_inv_q(st->time_base)
                                                        : av_guess_frame_rate(format_.get(), st, nullptr);
    info_.fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    return VideoError::None;
}

VideoError FfmpegVideoSource::decodeFirst(QString* detail) {
    // Decode from the first packet until the first picture: it fixes the
    // decoder's delay and proves that the file gives pictures.
    measuring_ = true;
    bool preempted = false;
    int packets = 0;
    while (lastOut_ == 0) {
        if (!step(false, 1, preempted)) break;
        if (++packets > 1000) break;
    }
    measuring_ = false;
    std::lock_guard lock(mutex_);
    const auto it = cache_.find(1);
    if (lastOut_ == 0 || it == cache_.end() || !it->second.frame) {
        *detail = QStringLiteral("no picture");
        return VideoError::NoFrames;
    }
    info_.width = it->second.frame->width;
    info_.height = it->second.frame->height;
    return VideoError::None;
}

bool FfmpegVideoSource::decodeFirstChunk() {
    // With the interface's decoder: its first picture costs more than the
    // ones after it (buffers and threads set up), which the frame asked for
    // first would pay.
    std::unique_lock lock(mutex_);
    if (!decodeChunk(1, lock, *chunks_, false)) return false;
    const auto it = cache_.find(1);
    if (it == cache_.end() || !it->second.frame) {
        cache_.clear();
        cacheBytes_ = 0;
        return false;
    }
    info_.width = it->second.frame->width;
    info_.height = it->second.frame->height;
    lock.unlock();
    // The frame asked for first need not open a decoder either.
    chunks_->readyFreshDecoder();
    return true;
}

void FfmpegVideoSource::convertFirst() {
    // The first picture is the one a newly opened video shows, and converting
    // it sets the converter up (the scaler's tables, the buffer layout) for
    // every picture after it.
    ff::Frame picture;
    {
        std::lock_guard lock(mutex_);
        const auto it = cache_.find(1);
        if (it == cache_.end() || !it->second.frame || !it->second.image.isNull()) return;
        picture = ff::refFrame(it->second.frame.get());
    }
    convertAndKeep(1, std::move(picture));
}

QImage FfmpegVideoSource::convertAndKeep(int n, ff::Frame picture) {
    const QImage image = converter_.toImage(picture.get());
    if (image.isNull()) return image;
    // The cache's own reference is the one left, which keepImageLocked lets go.
    const std::uint8_t* converted = picture->data[0];
    picture.reset();
    std::lock_guard lock(mutex_);
    keepImageLocked(n, converted, image);
    return image;
}

// ---------------------------------------------------------------- positions

int FfmpegVideoSource::numberOf(const AVFrame* f) const {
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

bool FfmpegVideoSource::canContinueTo(int target) const {
    if (!positioned_ || unsure_ || target <= lastOut_) return false;
    // Continue when the keyframe a seek would start from was already fed.
    return index_.keys()[static_cast<std::size_t>(index_.keyIndexFor(target))].number <= lastFed_ + 1;
}

void FfmpegVideoSource::restartDecoder() {
    // A new decoder rather than a flushed one: a flush keeps what earlier
    // packets set (stream headers, tables), which damaged data may have set
    // wrong, and a frame must decode the same whatever came before it.
    if (ff::Codec fresh = openPictureDecoder(format_->streams[stream_], codec_, workerThreads_, &decodeErrors_))
        decoder_ = std::move(fresh);
    else
        avcodec_flush_buffers(decoder_.get());
    forgetDecoderLog();
}

bool FfmpegVideoSource::seekToStart() {
    restartDecoder();
    int r = -1;
    if (index_.numbering() == FrameNumbering::FileOrder) {
        // To the first packet's place; no time leads there.
        const std::int64_t first = index_.firstPos();
        r = first >= 0 ? avformat_seek_file(format_.get(), -1, first, first, first, AVSEEK_FLAG_BYTE) : -1;
    } else {
        const std::int64_t first = index_.firstDts();
        r = avformat_seek_file(format_.get(), stream_, INT64_MIN, first, first, 0);
        if (r < 0) r = av_seek_frame(format_.get(), stream_, first, AVSEEK_FLAG_BACKWARD);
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

bool FfmpegVideoSource::seekToKeyframe(int keyIndex) {
    if (keyIndex <= 0) return seekToStart();
    const Keyframe& k = index_.keys()[static_cast<std::size_t>(keyIndex)];
    restartDecoder();
    int r = avformat_seek_file(format_.get(), stream_, INT64_MIN, k.dts, k.dts, 0);
    if (r < 0) r = av_seek_frame(format_.get(), stream_, k.dts, AVSEEK_FLAG_BACKWARD);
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

bool FfmpegVideoSource::shouldYield(int target) const {
    // Under mutex_ by the caller.
    if (stop_) return true;
    if (chunkDecoding_ > 0) return true;
    // A newer hint goes first, unless this job makes one of its frames.
    if (newHint_ && std::find(wanted_.begin(), wanted_.end(), target) == wanted_.end()) return true;
    if (urgent_ == 0 || urgentDone_) return false;
    // Keep going when this job is about to produce the wanted frame anyway.
    return !(urgent_ > lastOut_ && urgent_ <= target && positioned_);
}

bool FfmpegVideoSource::step(bool background, int target, bool& preempted) {
    if (abort_) return false;
    if (background) {
        std::lock_guard lock(mutex_);
        if (shouldYield(target)) {
            preempted = true;
            return false;
        }
    }
    if (draining_) return false;
    for (;;) {
        const int r = av_read_frame(format_.get(), packet_.get());
        if (r == AVERROR(EAGAIN)) continue;
        if (r < 0 && (abort_ || r == AVERROR_EXIT)) {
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
        if (packet_->stream_index != stream_ || packet_->size <= 0) {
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
        if (freshPerPicture_) restartDecoder();  // each picture from the decoder's opening state (chunk_decoder.h)
        // A picture whose data runs out is damage, also where the decoder does not say so.
        if (checkEnd_ && !pictureEndsWithinItsData(decoder_.get(), packet_.get())) errorInPicture_ = true;
        ++packetsDecoded_;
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

void FfmpegVideoSource::lostPicture() {
    // A decoder that reorders releases its pictures later once one is lost, so
    // the numbers of the pictures after it are unsure until the next seek; with
    // inter-frame codecs the pictures after it lack their reference.
    if (!intraOnly_) unsure_ = true;
}

void FfmpegVideoSource::checkDecoderLog() {
    const int errors = decodeErrors_.errors.load();
    if (errors != errorsSeen_) {
        errorsSeen_ = errors;
        // Where every picture stands alone, the error belongs to the picture
        // of the packet just fed, and to no other.
        if (intraOnly_) errorInPicture_ = true;
        lostPicture();
    }
}

void FfmpegVideoSource::forgetDecoderLog() {
    // A new decoder: what the old one logged belongs to pictures that are gone.
    errorsSeen_ = decodeErrors_.errors.load();
    errorInPicture_ = false;
}

void FfmpegVideoSource::receiveAll() {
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

void FfmpegVideoSource::accept(ff::Frame f, int number) {
    if (!seenKey_) {
        // After a seek, the pictures before the keyframe's own one lack their
        // references (the leading pictures of an open GOP): drop them.
        const bool key = intraOnly_ || fromStart_ || f->key_frame || f->pict_type == AV_PICTURE_TYPE_I;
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
    if (number < 1 || number > info_.frameCount) {
        if (number > info_.frameCount && info_.frameCount > 0) lastOut_ = number;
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
                         (keyframesOnly_ && !f->key_frame) ||
                         (info_.width > 0 && (f->width != info_.width || f->height != info_.height));
    std::lock_guard lock(mutex_);
    if (lastOut_ > 0) {
        // Slots skipped between two pictures: an empty slot repeats the
        // previous picture (a dropped frame); a slot with data that gave no
        // picture is damaged.
        for (int m = lastOut_ + 1; m < number && m - lastOut_ <= kOverrun; ++m) {
            if (cachedLocked(m)) continue;
            if (!index_.hasPacketFor(m) && previous_) insertLocked(m, ff::refFrame(previous_.get()));
            else insertFailureLocked(m);
        }
    }
    lastOut_ = number;
    if (damaged) {
        // A damaged picture is an error, not a picture patched from its
        // neighbours; with inter-frame codecs the pictures that refer to it
        // carry the damage on.
        insertFailureLocked(number);
        previous_.reset();
        if (!intraOnly_) unsure_ = true;
        return;
    }
    previous_ = ff::refFrame(f.get());
    if (number < keepFrom_ && !cachedLocked(number)) return;  // its buffer goes back to the decoder
    insertLocked(number, std::move(f));
    ready_.notify_all();
}

FfmpegVideoSource::Outcome FfmpegVideoSource::decodeTo(int target, bool background) {
    {
        std::lock_guard lock(mutex_);
        if (cachedLocked(target)) return Outcome::Done;
    }
    if (abort_) return Outcome::Failed;
    int keyIndex = index_.keyIndexFor(target);
    int stepBack = 1;
    for (;;) {
        const bool continued = canContinueTo(target);
        if (!continued) {
            if (!seekToKeyframe(keyIndex)) {
                if (abort_) return Outcome::Failed;
                std::lock_guard lock(mutex_);
                insertFailureLocked(target);
                return Outcome::Failed;
            }
        }
        bool preempted = false;
        for (;;) {
            {
                std::lock_guard lock(mutex_);
                if (cachedLocked(target) && lastOut_ >= target) return Outcome::Done;
            }
            if (lastOut_ >= target || unsure_) break;
            if (lastFed_ > target + delay_ + kOverrun && lastOut_ < target) break;  // it never comes
            if (!step(background, target, preempted)) break;
        }
        if (preempted) return Outcome::Preempted;
        if (abort_) return Outcome::Failed;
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
        std::lock_guard lock(mutex_);
        if (!cachedLocked(target)) insertFailureLocked(target);
        positioned_ = false;
        return Outcome::Failed;
    }
}

void FfmpegVideoSource::run() {
    for (;;) {
        int target = 0;
        bool background = true;
        std::uint64_t wait = 0;  // the interface's wait this job answers
        bool wanted = false;  // asked for by prefetch() or stepping back, not read-ahead
        bool sparesReady = false;
        {
            std::unique_lock lock(mutex_);
            for (;;) {
                if (stop_) return;
                if (urgent_ != 0 && !urgentDone_) {
                    if (cachedLocked(urgent_)) {
                        urgentDone_ = true;
                        ready_.notify_all();
                        continue;
                    }
                    target = urgent_;
                    background = false;
                    wait = urgentWait_;
                    break;
                }
                if (chunkDecoding_ > 0) {
                    wake_.wait(lock);
                    continue;
                }
                while (!wanted_.empty() && cachedLocked(wanted_.front())) wanted_.pop_front();
                if (!wanted_.empty()) {
                    target = wanted_.front();
                    wanted_.pop_front();
                    wanted = true;
                    break;
                }
                if (behind_ != 0 && cachedLocked(behind_)) behind_ = 0;
                if (behind_ != 0) {
                    // Kept until decoded, or until the interface asks for
                    // anything but a step back.
                    target = behind_;
                    break;
                }
                if (readAheadTo_ > 0) {
                    // Read ahead only by continuing, never by seeking (a
                    // seek costs nothing where every frame is a keyframe).
                    int next = intraOnly_ ? std::max(focus_, readAheadAt_) + 1 : lastOut_ + 1;
                    while (next <= readAheadTo_ && cachedLocked(next)) ++next;
                    if (next <= readAheadTo_ && next <= info_.frameCount &&
                        (intraOnly_ || (canContinueTo(next) && next == lastOut_ + 1))) {
                        target = next;
                        readAheadAt_ = next;  // on from there, also when the cache does not keep it
                        break;
                    }
                    readAheadTo_ = 0;
                }
                if (!sparesReady) {
                    // Nothing to decode: the buffers the next pictures are
                    // converted into, and the decoders they are decoded by, are
                    // made ready here, not when they are waited for.
                    lock.unlock();
                    bool worked = ff::PictureConverter::readySpare(kSpareImages);
                    if (chunks_ && chunks_->readyFreshDecoder()) worked = true;
                    if (workerChunks_ && workerChunks_->readyFreshDecoder()) worked = true;
                    sparesReady = !worked;
                    lock.lock();
                    continue;
                }
                wake_.wait(lock);
                sparesReady = false;
            }
            newHint_ = false;
        }
        // The interface waits: keep only the frames just before the target, so
        // that the decoder reuses its buffers; the rest of the GOP is fetched
        // in the background once stepping back comes near it.
        keepFrom_ = background ? 0 : target - kKeepBehind;
        Outcome outcome = Outcome::Done;
        if (workerChunks_) {
            std::unique_lock lock(mutex_);
            if (!cachedLocked(target) && !decodeChunk(target, lock, *workerChunks_, false)) outcome = Outcome::Failed;
        } else {
            outcome = decodeTo(target, background);
        }
        keepFrom_ = 0;
        std::lock_guard lock(mutex_);
        if (!background && urgent_ == target && wait == urgentWait_) urgentDone_ = true;
        if (outcome == Outcome::Preempted && wanted && !cachedLocked(target)) {
            // Given way to the interface: taken up again afterwards; given
            // way to a newer hint: after the frames of that hint.
            if (newHint_) {
                if (std::find(wanted_.begin(), wanted_.end(), target) == wanted_.end() && wanted_.size() < kMaxWanted)
                    wanted_.push_back(target);
            } else {
                wanted_.push_front(target);
                while (wanted_.size() > kMaxWanted) wanted_.pop_back();
            }
        }
        if (abort_ && !stop_) {
            // A wait gave up on this job and broke its reading off: the
            // demuxer's position is unknown, and the worker is back.
            abort_ = false;
            positioned_ = false;
        }
        stalled_ = false;
        ready_.notify_all();
    }
}

// ---------------------------------------------------------------- cache

void FfmpegVideoSource::insertLocked(int number, ff::Frame f) {
    if (!f) return insertFailureLocked(number);
    if (const auto it = cache_.find(number); it != cache_.end() && it->second.ok()) return;  // the same picture
    // A picture the slot before shares (a dropped frame) takes no more memory.
    const std::size_t bytes = f->data[0] && cache_.count(number - 1) && cache_.at(number - 1).frame &&
                                      cache_.at(number - 1).frame->data[0] == f->data[0]
                                  ? sizeof(AVFrame)
                                  : bytesOf(f.get());
    // A picture farther from the position than everything kept is not kept
    // when it does not fit.
    if (cacheBytes_ + bytes > options_.cacheBytes && !cache_.empty()) {
        const int far = std::max(std::abs(cache_.begin()->first - focus_), std::abs(cache_.rbegin()->first - focus_));
        if (std::abs(number - focus_) >= far && number != focus_ && number != urgent_) return;
    }
    auto& entry = cache_[number];
    cacheBytes_ -= entry.bytes;
    entry.frame = std::move(f);
    entry.image = QImage();
    entry.bytes = bytes;
    cacheBytes_ += bytes;
    evictLocked();
}

void FfmpegVideoSource::insertFailureLocked(int number) {
    auto& entry = cache_[number];
    cacheBytes_ -= entry.bytes;
    entry.frame.reset();
    entry.image = QImage();
    entry.bytes = 0;
}

void FfmpegVideoSource::keepImageLocked(int n, const std::uint8_t* picture, const QImage& image) {
    const auto it = cache_.find(n);
    if (it == cache_.end() || !it->second.frame || it->second.frame->data[0] != picture || !it->second.image.isNull())
        return;
    // The decoded picture is of no more use once converted (a decoder keeps
    // its own references to the pictures it predicts from). Let go, it takes
    // no room in the cache, and goes back to its decoder, whose next picture
    // then reuses memory that is already mapped instead of faulting in fresh
    // pages: the entry is the image alone.
    CacheEntry& entry = it->second;
    const auto bytes = static_cast<std::size_t>(image.sizeInBytes());
    cacheBytes_ = cacheBytes_ - entry.bytes + bytes;
    entry.bytes = bytes;
    entry.image = image;
    entry.frame.reset();
    evictLocked();
}

void FfmpegVideoSource::evictLocked() {
    while (cacheBytes_ > options_.cacheBytes && cache_.size() > 1) {
        auto low = cache_.begin();
        auto high = std::prev(cache_.end());
        auto victim = std::abs(low->first - focus_) >= std::abs(high->first - focus_) ? low : high;
        if (victim->first == focus_ || victim->first == urgent_) break;
        cacheBytes_ -= victim->second.bytes;
        cache_.erase(victim);
    }
}

// ---------------------------------------------------------------- interface thread

FrameStatus FfmpegVideoSource::fetch(int n, ff::Frame* picture, QImage* image, bool later) {
    if (n < 1 || n > info_.frameCount) return {VideoError::FrameOutOfRange, QString::number(n)};
    std::unique_lock lock(mutex_);
    const int from = focus_;
    focus_ = n;
    if (!cachedLocked(n)) {
        if (chunks_) {
            if (!decodeChunk(n, lock, *chunks_, true)) return {VideoError::Closed, {}};
            // The worker, which started nothing meanwhile, goes on now, or
            // once the picture is converted.
            if (later) wakeLater_ = true;
            else wake_.notify_all();
        } else {
            // After a wait that timed out, a worker that has not come back
            // is not waited for again.
            if (stalled_) return timedOut(n);
            urgent_ = n;
            urgentDone_ = false;
            ++urgentWait_;
            wake_.notify_all();
            const bool done = ready_.wait_for(lock, options_.frameLimit,
                                              [&] { return stop_ || urgentDone_ || cachedLocked(n); });
            urgent_ = 0;
            if (!done) {
                // A read that does not come back, or a decode that takes too
                // long: break it off.
                stalled_ = true;
                abort_ = true;
                return timedOut(n);
            }
        }
    }
    const auto it = cache_.find(n);
    if (n >= hintFirst_ && n <= hintLast_) {
        // A frame of the newest hint: the caller said what comes next, and
        // guessing more (frames ahead, frames below when stepping back)
        // would only take the processor from it.
        readAheadTo_ = 0;
    } else if (later) {
        laterFor_ = n;
        laterFrom_ = from;
    } else {
        planBackground(n, from);
    }
    if (it == cache_.end()) {
        if (stop_) return {VideoError::Closed, {}};
        return {VideoError::DecodeFailed, QString::number(n)};
    }
    if (!it->second.ok()) return {VideoError::DecodeFailed, QString::number(n)};
    if (picture && it->second.frame) *picture = ff::refFrame(it->second.frame.get());
    if (image) *image = it->second.image;
    return {};
}

bool FfmpegVideoSource::decodeChunk(int n, std::unique_lock<std::mutex>& lock, ChunkDecoder& decoder, bool interface) {
    // The slot's own chunk, or for an empty slot (a dropped frame) the last
    // chunk before it, whose picture the slot repeats.
    const std::optional<FrameChunk> chunk = index_.chunkFor(n);
    if (!chunk) {
        insertFailureLocked(n);
        return true;
    }
    const int source = chunk->number;
    if (interface && workerChunk_ == source) {
        // The worker is decoding this very chunk: decoding it again here would
        // only halve the processor each gets.
        ready_.wait_for(lock, options_.frameLimit, [&] { return stop_ || workerChunk_ != source; });
        if (stop_) return false;
    }
    ff::Frame picture;
    if (const auto it = cache_.find(source); it != cache_.end()) {
        if (it->second.frame) {
            picture = ff::refFrame(it->second.frame.get());
        } else if (!it->second.image.isNull()) {
            // The source's picture was let go once converted: the slot shows its image.
            if (!cachedLocked(n)) {
                CacheEntry& entry = cache_[n];
                entry.image = it->second.image;
                entry.bytes = sizeof(AVFrame);
                cacheBytes_ += entry.bytes;
                evictLocked();
            }
            return true;
        }
    } else {
        if (interface) ++chunkDecoding_;
        else workerChunk_ = source;
        lock.unlock();
        ++packetsDecoded_;
        picture = decoder.decode(chunk->pos, chunk->size);
        lock.lock();
        // A picture of another size than the video's is damage (opening fixes the size).
        if (picture && info_.width > 0 && (picture->width != info_.width || picture->height != info_.height))
            picture.reset();
        if (interface) {
            --chunkDecoding_;  // the worker is woken by fetch(), or once the picture is converted
        } else {
            workerChunk_ = 0;
            ready_.notify_all();
        }
        if (stop_) return false;
        if (source != n) insertLocked(source, picture ? ff::refFrame(picture.get()) : ff::Frame());
    }
    // Frame n is the position, which the cache always keeps.
    if (picture) insertLocked(n, std::move(picture));
    else insertFailureLocked(n);
    return true;
}

void FfmpegVideoSource::planBackground(int n, int from) {
    // Mutex held. What to decode next in the background: a few frames ahead,
    // and, when stepping back, the frames before a cached run it is about to
    // leave. Fetching those moves the decoder away, so only a step back asks
    // for them, and any other frame asked for drops them: stepping forward and
    // playing continue the decoder, also after a far frame or steps back.
    const bool backwards = n < from;
    readAheadTo_ = std::min(info_.frameCount, n + kReadAhead);
    readAheadAt_ = 0;
    behind_ = 0;
    if (intraOnly_ && backwards) {
        // Every frame is a keyframe: the few frames below are fetched one by one.
        for (int m = n - 1; m >= std::max(1, n - kReadAhead); --m)
            if (!cachedLocked(m) && std::find(wanted_.begin(), wanted_.end(), m) == wanted_.end()) wanted_.push_back(m);
        while (wanted_.size() > kMaxWanted) wanted_.pop_front();
        wake_.notify_all();
        return;
    }
    int below = n - 1;
    while (below >= 1 && n - below <= kBackMargin && cachedLocked(below)) --below;
    if (backwards && from - n <= kBackStep && below >= 1 && n - below <= kBackMargin) behind_ = below;
    wake_.notify_all();
}

void FfmpegVideoSource::planLater() {
    if (laterFor_ == 0) {
        if (std::exchange(wakeLater_, false)) wake_.notify_all();
        return;
    }
    wakeLater_ = false;  // planning wakes the worker
    std::lock_guard lock(mutex_);
    planBackground(laterFor_, laterFrom_);
    laterFor_ = 0;
}

VideoFrame FfmpegVideoSource::frame(int n) {
    ff::Frame picture;
    QImage image;
    // Intra-only video decoded here: the worker, which would decode the frames
    // ahead on the other processor, starts once the picture is converted.
    struct Plan {
        FfmpegVideoSource* source;
        ~Plan() { source->planLater(); }
    } plan{this};
    const FrameStatus status = fetch(n, &picture, &image, chunks_ != nullptr);
    if (!status.ok()) return {{}, status.error, status.detail};
    if (image.isNull()) {
        // Converted once: the image is kept in the picture's place.
        image = convertAndKeep(n, std::move(picture));
        if (image.isNull()) return {{}, VideoError::DecodeFailed, QString::number(n)};
    }
    return {std::move(image), VideoError::None, {}};
}

FrameStatus FfmpegVideoSource::timedOut(int n) const {
    return {VideoError::TimedOut,
            QStringLiteral("frame %1 took more than %2 seconds").arg(n).arg(options_.frameLimit.count() / 1000.0)};
}

void FfmpegVideoSource::prefetch(int first, int last) {
    const int givenFirst = first, givenLast = last;
    if (first > last) std::swap(first, last);
    first = std::max(first, 1);
    last = std::min(last, info_.frameCount);
    if (first > last) return;
    std::lock_guard lock(mutex_);
    hintFirst_ = first;
    hintLast_ = last;
    // Long-GOP video in order: decoding to the first continues to the others.
    // Intra-only video in the order given, which is the order they will be
    // asked for (a measuring frame is come to from the frames after it).
    // The newest hint comes first: the frames of older ones are behind, or
    // dropped, when the operator has moved on.
    const int count = std::min(last - first + 1, static_cast<int>(kMaxWanted));
    std::deque<int> hinted;
    for (int i = 0; i < count; ++i) {
        const int n = intraOnly_ && givenFirst > givenLast ? last - i : first + i;
        if (cachedLocked(n)) continue;
        wanted_.erase(std::remove(wanted_.begin(), wanted_.end(), n), wanted_.end());
        hinted.push_back(n);
    }
    wanted_.insert(wanted_.begin(), hinted.begin(), hinted.end());
    while (wanted_.size() > kMaxWanted) wanted_.pop_back();
    if (!hinted.empty()) newHint_ = true;
    wake_.notify_all();
}

// Pictures and the decoders' buffers are megabytes each, allocated and freed
// all the time. The C library maps such blocks fresh from the system, or gives
// freed memory back once a few megabytes are free, and every page of fresh
// memory costs a fault when first written: a new decoder (after every seek)
// and a newly opened video then spend as long on faults as on decoding. Kept
// in the heap instead, and up to 64 MB of it kept when freed, the memory of the
// last pictures is reused.
void keepFreedMemory() {
#if defined(__GLIBC__)
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
#endif
}

}  // namespace

OpenedVideo openVideoFile(const QString& path, const VideoSourceOptions& options) {
    ff::installLog();
    keepFreedMemory();
    if (path.isEmpty()) return {nullptr, VideoError::FileNotFound, {}};
    return std::make_shared<FfmpegVideoSource>(path, options)->start();
}

}  // namespace wl
