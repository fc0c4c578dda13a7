#pragma once
// Frame-exact access to the pictures of a video file. Frame 1 is the first
// picture the video shows; frame(n) always gives picture n, whatever the codec
// (intra-only, P- and B-frames, open GOPs), and never by guessing from times.
//
//   auto opened = openVideoFile("/data/pass.avi");
//   if (!opened.source) ... describeVideoError(opened.error, path, opened.detail) ...
//   VideoFrame f = opened.source->frame(345);
//   if (f.error != VideoError::None) ... else ... f.image ...
//
// A source is used from one thread (the interface's). Decoding runs on a
// worker thread of the source; frame() waits for it only when the picture is
// not decoded yet, and never longer than the options' limits: opening and
// every frame end, in time, with the picture or an error. Intra-only video
// (every frame a keyframe: MJPEG, DV, FFV1, uncompressed) with a complete
// index is decoded on the calling thread instead, straight from the frame's
// chunk: the frame asked for never waits behind background work.
//
// A picture is converted for showing once, when it is first asked for by
// frame(); decode() makes a frame ready without converting it.
#include <QImage>
#include <QString>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace wl {

enum class VideoError {
    None,
    FileNotFound,      // no file by that name
    NotReadable,       // exists, but cannot be read (permissions, a folder, a named pipe, a read error)
    UnknownFormat,     // not a video file that FFmpeg recognises
    NoVideoStream,     // a media file without pictures
    UnsupportedCodec,  // no decoder for the pictures' compression
    NoFrames,          // the video stream holds no picture that decodes
    FrameOutOfRange,   // a frame number below 1 or past the last frame
    DecodeFailed,      // this frame's data is damaged or cut off
    Closed,            // the source was closed while waiting
    TimedOut,          // reading the file did not come back in time (a disk or network that hangs)
};

// The operator's words for an error; `path` names the file, `detail` adds
// what the error is about (the codec name, the frame number, FFmpeg's reason).
QString describeVideoError(VideoError error, const QString& path, const QString& detail = {});

struct VideoInfo {
    int width = 0;
    int height = 0;
    int frameCount = 0;
    double fps = 0;        // frames per second of the stream (25, 29.97, ...)
    QString codecName;     // FFmpeg's long name of the decoder ("MPEG-4 part 2")
};

struct VideoFrame {
    QImage image;  // the picture at the video's own size (Format_RGB32)
    VideoError error = VideoError::None;
    QString detail;  // with an error: what went wrong
    bool ok() const { return error == VideoError::None; }
};

// Whether a frame can be shown, without its picture.
struct FrameStatus {
    VideoError error = VideoError::None;
    QString detail;
    bool ok() const { return error == VideoError::None; }
};

class VideoSource {
public:
    virtual ~VideoSource() = default;
    virtual const VideoInfo& info() const = 0;
    // Picture n, 1 <= n <= info().frameCount; blocks until it is decoded.
    virtual VideoFrame frame(int n) = 0;
    // Decodes picture n (blocking like frame()) but does not convert it: a
    // later frame(n) is a lookup and the conversion alone.
    virtual FrameStatus decode(int n) = 0;
    // A hint that frames first..last (in either order) will be asked for
    // soon: they are decoded in the background, after anything the interface
    // waits for, and never delay it. The newest hint is served first, and
    // its frames, when asked for, start no reading ahead of their own.
    virtual void prefetch(int first, int last) = 0;
    void prefetch(int n) { prefetch(n, n); }
    // The packets given to the decoders since opening, by every thread: the
    // work the source did, for tests and benchmarks.
    virtual std::uint64_t packetsDecoded() const = 0;
    // The memory the source keeps by its own count, in bytes: the pictures in
    // its cache, and what it sets aside for the rest (its decoders' own
    // buffers, the pictures on their way, the spare buffers converted
    // pictures are drawn from). At most the options' cacheBytes, but for the
    // frame shown and the one waited for, which are always kept.
    virtual std::size_t memoryBytes() const = 0;
};

struct VideoSourceOptions {
    // The memory cap of the whole video path: the decoded pictures around the
    // position are kept up to this many bytes less what the decoders, the
    // pictures on their way and the spare buffers take.
    std::size_t cacheBytes = std::size_t{512} << 20;
    // Decoder threads; 0 lets FFmpeg choose.
    int decoderThreads = 0;
    // The longest wait for opening the file and for one frame; past it the
    // wait ends with TimedOut (the reading is broken off).
    std::chrono::milliseconds openLimit{60'000};
    std::chrono::milliseconds frameLimit{20'000};
    // With a stall limit, a frame is waited for as long as the decoding goes
    // on, however long that is, and the wait ends with TimedOut only when no
    // packet is decoded for this long (a read that hangs); frameLimit is then
    // not used.
    std::chrono::milliseconds stallLimit{0};
};

struct OpenedVideo {
    std::unique_ptr<VideoSource> source;  // null when the file cannot be used
    VideoError error = VideoError::None;
    QString detail;
};

// Opens a video file: indexes its frames and keyframes and decodes its first
// picture, so that a file which opens shows pictures.
OpenedVideo openVideoFile(const QString& path, const VideoSourceOptions& options = {});

}  // namespace wl
