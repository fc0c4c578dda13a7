#pragma once
// Single pictures of an intra-only video, decoded straight from their chunks
// in the file: one read at the chunk's place, one decode, on the calling
// thread, without the demuxer and without a seek. Private to the video source,
// which knows every chunk's place from the file's index.
#include "platform/ffmpeg_handles.h"

#include <cstdint>
#include <memory>

namespace wl {

class VideoFile;

// A decoder for a stream's pictures, set as the video code needs it: frame
// threads only where pictures depend on each other, a damaged picture an
// error rather than patched (errors the decoder logs reach `errors`). Null
// when the codec cannot be opened.
ff::Codec openPictureDecoder(const AVStream* stream, const AVCodec* codec, int threads, ff::ErrorCount* errors);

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

class ChunkDecoder {
public:
    // A decoder for the stream's pictures; null when the codec cannot be opened.
    static std::unique_ptr<ChunkDecoder> create(std::shared_ptr<VideoFile> file, const AVStream* stream,
                                                const AVCodec* codec, int threads);

    // The picture held by the `size` bytes at `pos`; null when they cannot
    // be read or their picture is damaged (never a picture patched up).
    ff::Frame decode(std::int64_t pos, int size);

private:
    ChunkDecoder() = default;
    std::shared_ptr<VideoFile> file_;
    const AVStream* stream_ = nullptr;
    const AVCodec* codec_ = nullptr;
    int threads_ = 0;
    bool fresh_ = false;     // a new decoder for every picture
    bool keyframesOnly_ = false;  // a picture that is not a keyframe is damage
    ff::ErrorCount errors_;  // what the decoder logs; outlives the decoder
    ff::Codec decoder_;
    ff::Packet packet_;      // its buffer is reused while it is large enough
};

}  // namespace wl
