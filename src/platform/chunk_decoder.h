#pragma once
// Single pictures of an intra-only video, decoded straight from their chunks
// in the file: one read at the chunk's place, one decode, on the calling
// thread, without the demuxer and without a seek. Private to the video source,
// which knows every chunk's place from the file's index.
#include "platform/ffmpeg_handles.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace wl {

class VideoFile;

// A decoder for a stream's pictures, set as the video code needs it: frame
// threads only where pictures depend on each other and come in runs (not
// with `singlePictures`), a damaged picture an error rather than patched
// (errors the decoder logs reach `errors`). Null when the codec cannot be opened.
ff::Codec openPictureDecoder(const AVStream* stream, const AVCodec* codec, int threads, ff::ErrorCount* errors,
                             bool singlePictures = false);

// Whether a decoder may carry what one picture defines (Motion JPEG's tables,
// HuffYUV's adaptive tables) into the pictures after it: every intra-only
// codec but those known to keep nothing (uncompressed, DV; FFV1 keeps nothing
// across its keyframes). Such a decoder decodes every picture of intra-only
// video from its opening state, so that a picture is the same whatever was
// decoded before it, damaged files included.
bool carriesStateAcrossPictures(AVCodecID codec);

// Whether only the codec's keyframes stand alone, its other pictures going on
// from the decoder's state after the picture before (FFV1's coder states).
// Where every chunk is a keyframe, a picture that says it is not one is damage:
// decoding it would give a picture that depends on what was decoded before.
bool keyframesStandAlone(AVCodecID codec);

// Whether the codec's decoder, given a picture whose data ends before the
// picture does, stops reading without a word and makes up the rest of the
// picture from scratch buffers it never wrote (HuffYUV): such a picture comes
// out differently from one decoder to the next, and must be found by
// pictureEndsWithinItsData().
bool finishesCutOffPicturesSilently(AVCodecID codec);

// Whether `packet`'s picture lies whole within its data. It is decoded twice by
// `decoder` (one that decodes single pictures, each standing alone), once with
// zero bytes after the data and once with bytes of all ones: a decoder that
// reads past the data gives two different pictures. The decoder is left
// flushed; `picture`, when given, gets the picture of a packet that passes.
bool pictureEndsWithinItsData(AVCodecContext* decoder, const AVPacket* packet, ff::Frame* picture = nullptr);

// The marker segments of a JPEG picture, every byte but its entropy-coded
// data (and the restart markers in it): all that a picture sets in a Motion
// JPEG decoder besides its own pixels (tables, restart interval, field order,
// size). Two pictures with the same segments leave a decoder in the same state.
void jpegHeaders(const std::uint8_t* data, std::size_t size, std::string* out);

class ChunkDecoder {
public:
    // A decoder for the stream's pictures; null when the codec cannot be opened.
    static std::unique_ptr<ChunkDecoder> create(std::shared_ptr<VideoFile> file, const AVStream* stream,
                                                const AVCodec* codec, int threads);

    // The picture held by the `size` bytes at `pos`; null when they cannot
    // be read or their picture is damaged (never a picture patched up).
    ff::Frame decode(std::int64_t pos, int size);

    // For codecs whose pictures each need a decoder in its opening state:
    // opens the decoder the next such picture takes, and closes the one it
    // let go, so that neither is part of that picture's wait. For another
    // thread with nothing else to do; returns whether there was work.
    bool readyFreshDecoder();

private:
    ChunkDecoder() = default;
    ff::Codec freshDecoder();  // the one made ready, or one opened now
    std::shared_ptr<VideoFile> file_;
    const AVStream* stream_ = nullptr;
    const AVCodec* codec_ = nullptr;
    int threads_ = 0;
    bool fresh_ = false;     // a picture must not depend on the pictures decoded before it
    bool sameHeaders_ = false;  // JPEG: the decoder is kept while the pictures' headers are the same
    bool used_ = false;      // the decoder has been given a picture since it was opened
    bool dirty_ = false;     // its last picture was damaged: it may hold what the damage set
    std::string headers_;    // JPEG: the headers of the pictures the decoder has decoded
    std::string next_;       // and of the picture being decoded
    bool keyframesOnly_ = false;  // a picture that is not a keyframe is damage
    bool checkEnd_ = false;       // a picture must lie whole within its data (finishesCutOffPicturesSilently)
    ff::ErrorCount errors_;  // what the decoder logs; outlives the decoder
    ff::Codec decoder_;
    ff::Packet packet_;      // its buffer is reused while it is large enough
    std::mutex readyMutex_;  // guards the two below, shared with readyFreshDecoder's thread
    ff::Codec ready_;        // opened, never given a picture; logs to readyErrors_ until taken
    ff::Codec retired_;      // let go, to be closed
    ff::ErrorCount readyErrors_;
};

}  // namespace wl
