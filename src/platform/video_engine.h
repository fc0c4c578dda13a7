#pragma once
// The video source's engine (video_source.cpp tells how it works): opening,
// the interface thread's side (frames asked for, chunks decoded, pictures
// converted) in video_source.cpp, and the worker thread's scheduling of what
// to decode next in video_worker.cpp. The decoder's position is the
// DecoderCursor's, the pictures kept the FrameCache's. Private to the video
// source.
#include "platform/chunk_decoder.h"
#include "platform/decoder_cursor.h"
#include "platform/frame_cache.h"
#include "platform/frame_index.h"
#include "platform/picture_conversion.h"
#include "platform/video_file.h"
#include "platform/video_source.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace wl {

// The worker thread holds the engine too (a shared pointer), so that a
// worker stuck in a read that never returns can be left behind when the
// source is closed: it frees the engine when the read comes back.
class VideoEngine final : public std::enable_shared_from_this<VideoEngine> {
public:
    VideoEngine(QString path, VideoSourceOptions options)
        : path_(std::move(path)), options_(options), cache_(options.cacheBytes) {}

    // Opens the file on the worker thread, waiting at most the open limit.
    OpenedVideo start();
    // Stops the worker; waits a moment for it, then leaves it to end alone.
    void close();

    const VideoInfo& info() const { return info_; }
    VideoFrame frame(int n);
    FrameStatus decode(int n) { return fetch(n, nullptr, nullptr); }
    void prefetch(int first, int last);
    std::uint64_t packetsDecoded() const { return packetsDecoded_.load(); }
    std::size_t memoryBytes();

private:
    // ---- opening (worker thread, before its loop) ----
    VideoError open(QString* detail);
    VideoError decodeFirst(QString* detail);
    bool decodeFirstChunk();
    void convertFirst();
    // Sets what the source keeps outside the cache aside from its cap: the
    // decoders' own buffers, the pictures on their way, the spare buffers.
    void setAsideOutsideCache();
    // The picture of frame n converted, and kept in the cache in its place;
    // a null image when it cannot be converted.
    QImage convertAndKeep(int n, ff::Frame picture);

    // ---- worker (video_worker.cpp) ----
    void work();  // opens, then runs
    void run();
    bool shouldYield(int target) const;  // mutex held: a background job gives way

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
    // Mutex held: what to decode next in the background; `from` is the
    // frame asked for before n.
    void planBackground(int n, int from);
    // Whether asking for frame n after frame `from` is a step back.
    static bool isStepBack(int n, int from) { return n < from && from - n <= 6; }

    const QString path_;
    const VideoSourceOptions options_;
    VideoInfo info_;
    std::shared_ptr<VideoFile> file_;

    // Worker-owned after opening.
    FrameIndex index_;                       // the frames' numbers, keyframes and chunks
    std::unique_ptr<DecoderCursor> cursor_;  // the demuxer and decoder
    std::unique_ptr<ChunkDecoder> chunks_;   // intra-only with the chunks known: the interface thread decodes chunks itself
    std::unique_ptr<ChunkDecoder> workerChunks_;  // and the worker decodes chunks too, never the demuxer's packets
    bool intraOnly_ = false;
    std::size_t pictureBytes_ = 0;  // the memory of a decoded picture (its buffers)

    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_, ready_;
    FrameCache cache_;    // its focus: the frame last asked for; its urgent frame: the one the interface waits for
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

}  // namespace wl
