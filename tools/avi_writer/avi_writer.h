#pragma once
// Writes AVI files with the FFmpeg libraries: pictures in, one video stream out.
// Tests make their videos with it, and so does the demo pass generator.
//
//   AviWriterSettings s{AviCodec::Mpeg4, {640, 480}};
//   s.keyframeInterval = 250;
//   s.bFrames = 2;
//   QString error;
//   auto writer = AviWriter::create("/tmp/pass.avi", s, &error);
//   if (!writer) ... error says why ...
//   for (...) if (!writer->write(picture)) ... writer->error() ...
//   if (!writer->finish()) ... writer->error() ...
//
// The file is written under a temporary name beside the target and renamed
// when finish() succeeds, so a failed or abandoned writer never leaves a
// half-written video under the target's name.
#include <QImage>
#include <QSize>
#include <QString>
#include <memory>

namespace wl {

enum class AviCodec {
    Mjpeg,      // Motion JPEG, every frame a keyframe
    Mpeg4,      // MPEG-4 part 2 (FMP4), P- and B-frames
    MsMpeg4v2,  // Microsoft MPEG-4 version 2 (MP42)
    MsMpeg4v3,  // Microsoft MPEG-4 version 3 (DIV3)
    Mpeg2,      // MPEG-2 video, P- and B-frames
    H264,       // H.264 through libx264, P- and B-frames
    Ffv1,       // FFV1, lossless RGB, intra only
    HuffYuv,    // HuffYUV, lossless RGB, intra only
    UtVideo,    // Ut Video, lossless, intra only
    Raw,        // uncompressed 24-bit DIB
    Dv,         // DV; 720 x 576 at 25 fps or 720 x 480 at 30000/1001 fps only
};

// The short name used on command lines and in reports: "mjpeg", "mpeg4", "h264", ...
QString aviCodecName(AviCodec codec);

struct AviWriterSettings {
    AviCodec codec = AviCodec::Mjpeg;
    QSize size{640, 480};
    int fpsNumerator = 30;  // frames per second = numerator / denominator
    int fpsDenominator = 1;
    // Codecs with P-frames: a keyframe every this many frames, and no others.
    int keyframeInterval = 250;
    // Codecs with B-frames (MPEG-4 part 2, MPEG-2, H.264): at most this many in a row.
    int bFrames = 0;
    // With B-frames: let the B-frames before a keyframe refer to the frame
    // before it (an open GOP), as camcorders and most encoders do by default.
    bool openGop = true;
    // FFV1: a keyframe every this many frames; the pictures between go on
    // from the coder states of the one before (1: every picture stands alone).
    int ffv1KeyframeInterval = 1;
    // Lossy codecs: the quantiser (2 best .. 31 worst; H.264: CRF 0..51); 0 picks a good default.
    int quality = 0;
    // The file an MP4 (as phones and action cameras record) instead of an AVI.
    bool mp4 = false;
    // H.264: the encoder's speed preset ("veryfast" when empty): long benchmark
    // videos are made with "ultrafast".
    QString preset;
};

class AviWriter {
public:
    // Creates the encoder and the file; nullptr with `error` set when that fails
    // (unknown or unavailable codec, a size the codec cannot take, a folder that
    // cannot be written).
    static std::unique_ptr<AviWriter> create(const QString& path, const AviWriterSettings& settings, QString* error);
    ~AviWriter();
    AviWriter(const AviWriter&) = delete;
    AviWriter& operator=(const AviWriter&) = delete;

    // Appends one frame; the picture must have the video's size.
    bool write(const QImage& picture);
    // Leaves the next frame's place empty, as a recorder does that misses a
    // frame: the file holds an empty chunk there (players repeat the picture
    // before it). Takes effect only when a frame is written after it.
    void skip();
    // Flushes the encoder, completes the file and gives it its name.
    bool finish();

    QString error() const;  // why the last call failed
    int framesWritten() const;

private:
    struct State;
    explicit AviWriter(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace wl
