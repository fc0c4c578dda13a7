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
    ff::ErrorCount errors_;  // what the decoder logs; outlives the decoder
    ff::Codec decoder_;
    ff::Packet packet_;      // its buffer is reused while it is large enough
};

}  // namespace wl
