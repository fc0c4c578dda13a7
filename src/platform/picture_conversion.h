#pragma once
// Decoded pictures to the QImage the player shows (Format_RGB32, at the
// picture's own size). Private to the platform library's video code; tests
// convert their reference pictures with it, so that a picture the player
// shows can be compared bit for bit with a plain decode.
//
// 4:2:0, 4:2:2 and 4:1:1 YUV, the pictures of nearly every video, are
// converted by the video code itself (yuv_to_rgb.h), in about three quarters
// of the time FFmpeg's scaler takes, and DV's 4:1:1 without first widening its
// colour to a layout the scaler converts fast. Other layouts go through the
// scaler. It writes whole blocks of pixels, past the end of a row and past
// the end of the picture (tens of bytes), and expects its destination to be
// padded and aligned for that. Every destination therefore has the layout
// that FFmpeg's own allocator gives a picture of that size (av_frame_get_buffer:
// its row stride, its padded size, its alignment): the first one is allocated
// by FFmpeg, and later ones are buffers of exactly that size, taken where they
// can be from pictures no longer shown, by any converter. The
// QImage shares its buffer and gives it back with its last copy. Rows are
// converted in order on the calling thread: the scaler's slice threads write
// those overhanging blocks into rows that another thread already converted.
#include "platform/ffmpeg_handles.h"
#include "platform/yuv_to_rgb.h"

#include <QImage>
#include <optional>

namespace wl::ff {

class PictureConverter {
public:
    PictureConverter() = default;
    PictureConverter(const PictureConverter&) = delete;
    PictureConverter& operator=(const PictureConverter&) = delete;

    // The picture as RGB32; a null image when it cannot be converted.
    QImage toImage(const AVFrame* f);

    // Makes one more picture buffer of the size converted last ready for the
    // next conversion (in any converter), its memory touched on the calling
    // thread, while fewer than `count` are ready: a thread with nothing to do
    // takes the page faults of fresh memory off the one that converts.
    // False when there was nothing to do.
    static bool readySpare(std::size_t count);
    // The most the store of spare buffers keeps of buffers of `size` bytes.
    static std::size_t spareStoreBytes(std::size_t size);
    // The size of the buffer of a picture converted here (0 before the first).
    std::size_t bufferBytes() const { return bufferSize_; }

private:
    struct Setup {
        int width = 0, height = 0, format = -1, colorspace = -1;
        bool fullRange = false;
        bool operator==(const Setup&) const = default;
    };
    bool prepare(const Setup& s);
    Frame destination();

    Setup setup_;
    std::optional<YuvToRgb> yuv_;   // the layouts converted here
    int chromaShift_ = 1;           // with yuv_: a colour sample covers 1 << chromaShift_ pixels across
    int chromaRowShift_ = 0;        // and 1 << chromaRowShift_ rows
    Sws sws_;                       // the scaler, for every other layout but 32-bit RGB (copied)
    int linesize_ = 0;
    std::size_t bufferSize_ = 0;  // with FFmpeg's padding
};

}  // namespace wl::ff
