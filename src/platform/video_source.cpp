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
// earlier (decoder_cursor.h). Every picture decoded on the way is kept,
// decoded, in a cache capped by bytes that keeps the pictures nearest the
// position (frame_cache.h), so that stepping back is a lookup; stepping
// forward continues the decoder.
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
// kept with it). Work for the worker (video_worker.cpp), in order: the frame
// the interface is waiting for, frames announced by prefetch(), the frames
// before a cached run that a step back is about to leave, and a few frames
// of read-ahead; it starts nothing while the interface decodes a chunk.
// Every wait of the interface on the worker ends within the frame limit.
//
// This file: opening, and the interface thread's side.
#include "platform/video_source.h"

#include "platform/video_engine.h"
#include "platform/video_index.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <utility>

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

constexpr auto kCloseLimit = std::chrono::seconds(2);  // closing waits this long for the worker, then leaves it

int interruptCallback(void* opaque) { return static_cast<std::atomic<bool>*>(opaque)->load() ? 1 : 0; }

// The VideoSource the caller holds: closing it stops the engine's worker.
class SourceHandle final : public VideoSource {
public:
    explicit SourceHandle(std::shared_ptr<VideoEngine> engine) : engine_(std::move(engine)) {}
    ~SourceHandle() override { engine_->close(); }
    const VideoInfo& info() const override { return engine_->info(); }
    VideoFrame frame(int n) override { return engine_->frame(n); }
    FrameStatus decode(int n) override { return engine_->decode(n); }
    void prefetch(int first, int last) override { engine_->prefetch(first, last); }
    std::uint64_t packetsDecoded() const override { return engine_->packetsDecoded(); }
    std::size_t memoryBytes() const override { return engine_->memoryBytes(); }

private:
    std::shared_ptr<VideoEngine> engine_;
};

}  // namespace

void VideoEngine::close() {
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

OpenedVideo VideoEngine::start() {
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

VideoError VideoEngine::open(QString* detail) {
    auto failed = [detail](VideoError e, QString why = {}) {
        *detail = std::move(why);
        return e;
    };
    int r = 0;
    ff::Input format = file_->openInput(path_.toUtf8(), &abort_, &r);
    if (!format) {
        if (abort_) return failed(VideoError::Closed);
        if (file_->readError() != 0) return failed(VideoError::NotReadable, ff::errorText(AVERROR(file_->readError())));
        if (r == AVERROR(ENOMEM)) return failed(VideoError::NotReadable, QStringLiteral("out of memory"));
        return failed(VideoError::UnknownFormat);
    }
    format->interrupt_callback = AVIOInterruptCB{interruptCallback, &abort_};
    const bool avi = std::strcmp(format->iformat->name, "avi") == 0;
    if (!avi) {
        r = avformat_find_stream_info(format.get(), nullptr);
        if (r < 0) return failed(VideoError::UnknownFormat, ff::errorText(r));
    }

    const AVCodec* codec = nullptr;
    r = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (r == AVERROR_STREAM_NOT_FOUND) return failed(VideoError::NoVideoStream);
    if (r < 0 || !codec) {
        int s = -1;
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if (format->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) s = static_cast<int>(i);
        if (s < 0) return failed(VideoError::NoVideoStream);
        const AVCodecID id = format->streams[s]->codecpar->codec_id;
        return failed(VideoError::UnsupportedCodec,
                      id == AV_CODEC_ID_NONE ? QStringLiteral("unknown") : QString::fromLatin1(avcodec_get_name(id)));
    }
    const int stream = r;
    AVStream* st = format->streams[stream];
    for (unsigned i = 0; i < format->nb_streams; ++i)
        if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;

    ff::Packet scratch = ff::makePacket();
    if (!scratch) return failed(VideoError::NotReadable, QStringLiteral("out of memory"));
    const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codec->id);
    std::optional<StreamTable> table = loadPacketTable(format.get(), stream, *file_, scratch.get(), &abort_);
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
    // Pictures with a palette take it from the demuxer, which reading chunks
    // directly would leave out.
    const bool palette = st->codecpar->format == AV_PIX_FMT_PAL8 ||
                         (codec->id == AV_CODEC_ID_RAWVIDEO && st->codecpar->bits_per_coded_sample <= 8);
    const bool chunkwise = intraOnly_ && index_.hasChunks() && !palette;
    // With chunks decoded by the interface thread, the worker only works
    // ahead: one thread leaves the processor to the frame that is waited for.
    DecoderCursor::Setup setup;
    setup.stream = stream;
    setup.codec = codec;
    setup.threads = chunkwise ? 1 : options_.decoderThreads;
    setup.index = &index_;
    setup.intraOnly = intraOnly_;
    setup.freshPerPicture = intraOnly_ && carriesStateAcrossPictures(codec->id);
    setup.keyframesOnly = intraOnly_ && keyframesStandAlone(codec->id);
    setup.checkEnd = setup.freshPerPicture && finishesCutOffPicturesSilently(codec->id);
    setup.abort = &abort_;
    setup.packets = &packetsDecoded_;
    // An AVI stream's time base is its frame duration (dwScale / dwRate).
    const AVRational rate = avi && st->time_base.num > 0 ? av_inv_q(st->time_base)
                                                        : av_guess_frame_rate(format.get(), st, nullptr);
    setup.format = std::move(format);
    cursor_ = DecoderCursor::create(std::move(setup), {mutex_, ready_, cache_});
    if (!cursor_) return failed(VideoError::UnsupportedCodec, QString::fromLatin1(codec->name));
    info_.frameCount = index_.frameCount();
    if (!cursor_->seekToStart()) return failed(VideoError::NoFrames, QStringLiteral("cannot return to the first frame"));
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
    setAsideOutsideCache();

    info_.codecName = QString::fromUtf8(codec->long_name ? codec->long_name : codec->name);
    info_.fps = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0.0;
    return VideoError::None;
}

VideoError VideoEngine::decodeFirst(QString* detail) {
    // It fixes the decoder's delay and proves that the file gives pictures.
    const bool decoded = cursor_->decodeFirst();
    std::lock_guard lock(mutex_);
    const CachedFrame* first = cache_.find(1);
    if (!decoded || !first || !first->frame) {
        *detail = QStringLiteral("no picture");
        return VideoError::NoFrames;
    }
    info_.width = first->frame->width;
    info_.height = first->frame->height;
    pictureBytes_ = FrameCache::bytesOf(first->frame.get());
    cursor_->setPictureSize(info_.width, info_.height);
    return VideoError::None;
}

bool VideoEngine::decodeFirstChunk() {
    // With the interface's decoder: its first picture costs more than the
    // ones after it (buffers and threads set up), which the frame asked for
    // first would pay.
    std::unique_lock lock(mutex_);
    if (!decodeChunk(1, lock, *chunks_, false)) return false;
    const CachedFrame* first = cache_.find(1);
    if (!first || !first->frame) {
        cache_.clear();
        return false;
    }
    info_.width = first->frame->width;
    info_.height = first->frame->height;
    pictureBytes_ = FrameCache::bytesOf(first->frame.get());
    cursor_->setPictureSize(info_.width, info_.height);
    lock.unlock();
    // The frame asked for first need not open a decoder either.
    chunks_->readyFreshDecoder();
    return true;
}

void VideoEngine::convertFirst() {
    // The first picture is the one a newly opened video shows, and converting
    // it sets the converter up (the scaler's tables, the buffer layout) for
    // every picture after it.
    ff::Frame picture;
    {
        std::lock_guard lock(mutex_);
        const CachedFrame* first = cache_.find(1);
        if (!first || !first->frame || !first->image.isNull()) return;
        picture = ff::refFrame(first->frame.get());
    }
    convertAndKeep(1, std::move(picture));
}

void VideoEngine::setAsideOutsideCache() {
    // Counted in pictures of the stream's size (decoded) and images (converted).
    const std::size_t picture = pictureBytes_, image = converter_.bufferBytes();
    std::size_t decoders = 0;
    if (chunks_) {
        // The interface's and the worker's chunk decoders, each with the
        // decoder in use, one made ready and one let go: a picture each.
        decoders = 2 * 3 * picture;
    } else {
        const DecoderCursor::Holding held = cursor_->holding();
        decoders = picture * static_cast<std::size_t>(held.pictures) + picture / 2 * static_cast<std::size_t>(held.threads);
    }
    // On their way: the decoder's last picture and the one it gives next, a
    // picture being converted, and the image it is converted into.
    const std::size_t onTheWay = 3 * picture + image;
    const std::size_t spares = ff::PictureConverter::spareStoreBytes(image);
    std::lock_guard lock(mutex_);
    cache_.setReserved(decoders + onTheWay + spares);
}

std::size_t VideoEngine::memoryBytes() {
    std::lock_guard lock(mutex_);
    return cache_.bytes() + cache_.reserved();
}

QImage VideoEngine::convertAndKeep(int n, ff::Frame picture) {
    const QImage image = converter_.toImage(picture.get());
    if (image.isNull()) return image;
    // The cache's own reference is the one left, which keepImageLocked lets go.
    const std::uint8_t* converted = picture->data[0];
    picture.reset();
    std::lock_guard lock(mutex_);
    cache_.keepImage(n, converted, image);
    return image;
}

// ---------------------------------------------------------------- interface thread

FrameStatus VideoEngine::fetch(int n, ff::Frame* picture, QImage* image, bool later) {
    if (n < 1 || n > info_.frameCount) return {VideoError::FrameOutOfRange, QString::number(n)};
    std::unique_lock lock(mutex_);
    const int from = cache_.focus();
    cache_.setFocus(n);
    // Frames before a cached run are fetched for a step back only: the
    // worker must not start on them between this frame and its planning.
    if (!isStepBack(n, from)) behind_ = 0;
    if (!cache_.has(n)) {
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
            cache_.setUrgent(n);
            urgentDone_ = false;
            ++urgentWait_;
            wake_.notify_all();
            const auto arrived = [&] { return stop_ || urgentDone_ || cache_.has(n); };
            bool done = false;
            if (options_.stallLimit.count() > 0) {
                // As long as the worker decodes: only a read that stops ends the wait.
                for (std::uint64_t before = packetsDecoded_.load();; before = packetsDecoded_.load()) {
                    done = ready_.wait_for(lock, options_.stallLimit, arrived);
                    if (done || packetsDecoded_.load() == before) break;
                }
            } else {
                done = ready_.wait_for(lock, options_.frameLimit, arrived);
            }
            cache_.setUrgent(0);
            if (!done) {
                // A read that does not come back, or a decode that takes too
                // long: break it off.
                stalled_ = true;
                abort_ = true;
                return timedOut(n);
            }
        }
    }
    const CachedFrame* entry = cache_.find(n);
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
    if (!entry) {
        if (stop_) return {VideoError::Closed, {}};
        return {VideoError::DecodeFailed, QString::number(n)};
    }
    if (!entry->ok()) return {VideoError::DecodeFailed, QString::number(n)};
    if (picture && entry->frame) *picture = ff::refFrame(entry->frame.get());
    if (image) *image = entry->image;
    return {};
}

bool VideoEngine::decodeChunk(int n, std::unique_lock<std::mutex>& lock, ChunkDecoder& decoder, bool interface) {
    // The slot's own chunk, or for an empty slot (a dropped frame) the last
    // chunk before it, whose picture the slot repeats.
    const std::optional<FrameChunk> chunk = index_.chunkFor(n);
    if (!chunk) {
        cache_.insertFailure(n);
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
    if (const CachedFrame* shown = cache_.find(source)) {
        if (shown->frame) {
            picture = ff::refFrame(shown->frame.get());
        } else if (!shown->image.isNull()) {
            // The source's picture was let go once converted: the slot shows its image.
            cache_.shareImage(n, shown->image);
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
        if (source != n) cache_.insert(source, picture ? ff::refFrame(picture.get()) : ff::Frame());
    }
    // Frame n is the position, which the cache always keeps.
    if (picture) cache_.insert(n, std::move(picture));
    else cache_.insertFailure(n);
    return true;
}

VideoFrame VideoEngine::frame(int n) {
    ff::Frame picture;
    QImage image;
    // Intra-only video decoded here: the worker, which would decode the frames
    // ahead on the other processor, starts once the picture is converted.
    struct Plan {
        VideoEngine* source;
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

FrameStatus VideoEngine::timedOut(int n) const {
    return {VideoError::TimedOut,
            options_.stallLimit.count() > 0
                ? QStringLiteral("reading frame %1 stopped for more than %2 seconds").arg(n).arg(options_.stallLimit.count() / 1000.0)
                : QStringLiteral("frame %1 took more than %2 seconds").arg(n).arg(options_.frameLimit.count() / 1000.0)};
}

OpenedVideo openVideoFile(const QString& path, const VideoSourceOptions& options) {
    ff::installLog();
    if (path.isEmpty()) return {nullptr, VideoError::FileNotFound, {}};
    return std::make_shared<VideoEngine>(path, options)->start();
}

}  // namespace wl
