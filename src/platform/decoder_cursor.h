#pragma once
// The video source's demuxer and decoder, and where they are in the stream:
// it decodes until a frame is in the cache, continuing from the frames before
// when it can and seeking to a keyframe otherwise, and numbers every picture
// it gives by the frame index. Used by the source's worker thread alone,
// which creates and destroys it; the cache it fills is shared under the
// source's lock. Private to the video source (video_source.cpp tells how a
// frame is reached).
#include "platform/ffmpeg_handles.h"
#include "platform/frame_index.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace wl {

class FrameCache;

class DecoderCursor {
public:
    struct Setup {
        ff::Input format;  // taken over; its other streams discarded
        int stream = -1;
        const AVCodec* codec = nullptr;
        int threads = 0;              // decoder threads; 0 lets FFmpeg choose
        const FrameIndex* index = nullptr;
        bool intraOnly = false;       // every picture stands alone
        bool freshPerPicture = false;  // intra-only, and the decoder carries state from picture to picture
        bool keyframesOnly = false;    // intra-only, and a picture that is not a keyframe is damage (chunk_decoder.h)
        bool checkEnd = false;         // intra-only, and a picture whose data runs out is not reported (chunk_decoder.h)
        const std::atomic<bool>* abort = nullptr;       // breaks reading off
        std::atomic<std::uint64_t>* packets = nullptr;  // counts the packets decoded
    };
    // Where decoded pictures go: the cache, under the lock, with `ready`
    // told of every picture kept.
    struct Shared {
        std::mutex& mutex;
        std::condition_variable& ready;
        FrameCache& cache;
    };
    // Asked under the lock, before every packet of a background job: whether
    // to give way to the interface (true breaks the job off).
    using Yield = std::function<bool(int target)>;
    enum class Outcome { Done, Failed, Preempted };

    // Null when the codec cannot be opened.
    static std::unique_ptr<DecoderCursor> create(Setup setup, Shared shared);
    ~DecoderCursor();

    // From the first packet until the first picture, which fixes the
    // decoder's delay; false when no picture comes.
    bool decodeFirst();
    // Pictures of another size than the first are damage.
    void setPictureSize(int width, int height);
    // Decodes until frame `target` is in the cache, or known to be undecodable.
    Outcome decodeTo(int target, bool background, const Yield& yield);
    // Whether decoding on from where the decoder is reaches `target` without a seek.
    bool canContinueTo(int target) const;
    // The number of the last picture given since the last seek; 0 none.
    int lastOut() const { return lastOut_; }
    // Whether continuing the decoder gives the pictures after lastOut().
    bool positioned() const { return positioned_; }
    // Pictures numbered below this are decoded on the way only, not kept (0: all kept).
    void setKeepFrom(int n) { keepFrom_ = n; }
    // The demuxer's position is unknown (a read was broken off): the next job seeks.
    void lose() { positioned_ = false; }
    bool seekToStart();
    AVFormatContext* format() const { return format_.get(); }
    // How many pictures of the stream's size the decoder keeps for itself, at
    // most (an estimate from its settings): its reference pictures, those it
    // holds back to reorder, one on the way in each frame thread, and a
    // spare in its buffer pool; and the tables of each thread, counted as
    // half a picture each (the second number).
    struct Holding {
        int pictures = 0;
        int threads = 0;
    };
    Holding holding() const;

private:
    DecoderCursor(Setup setup, Shared shared);
    bool seekToKeyframe(int keyIndex);
    // Feeds one packet (or, at the end, drains); false when nothing more comes.
    bool step(bool background, int target, bool& preempted, const Yield& yield);
    void receiveAll();
    void lostPicture();
    void checkDecoderLog();
    void forgetDecoderLog();
    void restartDecoder();
    void accept(ff::Frame f, int number);
    int numberOf(const AVFrame* f) const;
    bool aborted() const;

    Setup setup_;
    Shared shared_;
    const FrameIndex& index_;
    ff::ErrorCount decodeErrors_;  // errors the decoder logged; outlives the decoder
    ff::Input format_;
    ff::Codec decoder_;
    ff::Packet packet_;
    ff::Frame received_;
    int width_ = 0, height_ = 0;
    int delay_ = 0;             // numbers between a packet's slot and the picture it releases
    int reorderAtOpen_ = 0;     // the decoder's reorder depth when delay_ was measured
    bool positioned_ = false;   // continuing the decoder gives the pictures after lastOut_
    bool draining_ = false;     // the demuxer is at its end: the decoder was told so
    int drained_ = 0;           // pictures without a packet the decoder gave since it was told so
    int lastFed_ = 0;           // number of the slot of the last packet fed
    int lastOut_ = 0;           // number of the last picture accepted since the seek; 0 none yet
    bool seenKey_ = false;      // the keyframe's own picture came out since the seek
    bool fromStart_ = false;    // the decoder started at the first packet: its first picture is frame 1
    int seekSlot_ = 0;          // the number of the keyframe's slot sought to; no picture after it shows earlier
    bool measuring_ = false;    // opening: the first picture fixes delay_
    int errorsSeen_ = 0;
    bool errorInPicture_ = false;  // intra-only: the decoder logged an error for the packet just fed
    bool unsure_ = false;       // a reordering decoder lost a picture since the seek: numbers are unsure
    int firstAfterSeek_ = 0;    // the number of that picture
    std::int64_t skipBelowDts_ = AV_NOPTS_VALUE;  // after a seek: packets before the keyframe are dropped
    ff::Frame previous_;        // the last picture accepted (repeated for empty slots)
    int keepFrom_ = 0;
};

}  // namespace wl
