#pragma once
// Decoded pictures to the QImage the player shows (Format_RGB32, at the
// picture's own size). Private to the platform library's video code; tests
// convert their reference pictures with it, so that a picture the player
// shows can be compared bit for bit with a plain decode.
//
// The scaler writes whole blocks of pixels, past the end of a row and past
// the end of the picture (tens of bytes), and expects its destination to be
// padded and aligned for that. The destination is therefore always one that
// FFmpeg allocates itself (sws_scale_frame with an empty frame); the QImage
// shares that buffer and releases it with its last copy.
#include "platform/ffmpeg_handles.h"

#include <QImage>

namespace wl::ff {

class PictureConverter {
public:
    // The picture as RGB32; a null image when it cannot be converted.
    QImage toImage(const AVFrame* f);

private:
    struct Setup {
        int width = 0, height = 0, format = -1, colorspace = -1;
        bool fullRange = false;
        bool operator==(const Setup&) const = default;
    };
    bool prepare(const Setup& s);

    Setup setup_;
    Sws sws_;
};

}  // namespace wl::ff
