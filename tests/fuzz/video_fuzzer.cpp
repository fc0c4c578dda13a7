// The video source: any file opened and its frames read, through the
// program's own video source. A file that opens has frames; frame N read twice,
// in any order and with nothing kept in between, is the same picture (or the
// same error) both times.
#include "fuzz_target.h"
#include "platform/video_source.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <unistd.h>

namespace wl::fuzz {
namespace {

// One file rewritten for every input, in memory when /dev/shm is there.
const std::string& inputPath() {
    // The path is made once per process. Later inputs rewrite the same file.
    static const std::string path = [] {
        std::string pattern = (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm") : QDir::tempPath().toStdString()) +
                              "/wakeline-video-fuzz-XXXXXX.avi";
        // A suffix length of 4 keeps ".avi" while the six X characters are replaced. The file is
        // created empty and closed, then reopened by writeInput.
        const int fd = ::mkstemps(pattern.data(), 4);
        if (fd < 0) std::abort();
        ::close(fd);
        // Registered after the path exists, so the file is removed at exit.
        std::atexit([] { std::remove(inputPath().c_str()); });
        return pattern;
    }();
    return path;
}

void writeInput(std::string_view input) {
    // The file already exists, so O_TRUNC drops the previous input. A failed or short write aborts
    // instead of testing stale bytes.
    const int fd = ::open(inputPath().c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0 || ::write(fd, input.data(), input.size()) != static_cast<ssize_t>(input.size())) std::abort();
    ::close(fd);
}

// Holds what the first read of a frame gave, for comparison on later reads.
struct Seen {
    VideoError error;
    QImage image;
};

}  // namespace

void fuzzOne(std::string_view input) {
    writeInput(input);
    const QString path = QString::fromStdString(inputPath());
    VideoSourceOptions options;
    options.cacheBytes = 1;  // keeps only the frame asked for: every visit decodes again
    options.decoderThreads = 1;
    OpenedVideo opened = openVideoFile(path, options);
    // A refused file must name an error and describe it in text.
    if (!opened.source) {
        FUZZ_CHECK(opened.error != VideoError::None, "no source and no error");
        FUZZ_CHECK(!describeVideoError(opened.error, path, opened.detail).isEmpty(), "");
        return;
    }
    VideoSource& video = *opened.source;
    const VideoInfo info = video.info();
    FUZZ_CHECK(info.frameCount >= 1 && info.width > 0 && info.height > 0,
               info.frameCount << " frames of " << info.width << " x " << info.height);
    const int last = info.frameCount;

    // First, last, first, middle, last - 1, and one frame the input chooses; then all again backwards.
    unsigned pick = 0;
    // Hashes up to 64 leading bytes into a frame choice. For example, "AB" gives 65 * 31 + 66 =
    // 2081; with 6 frames, 2081 % 6 = 5 picks frame 6.
    for (char c : input.substr(0, 64)) pick = pick * 31 + static_cast<unsigned char>(c);
    // Frames are numbered from 1. With a single frame, every entry is 1.
    std::vector<int> visits{1, last, 1, (last + 1) / 2, std::max(1, last - 1), 1 + static_cast<int>(pick % last)};
    // Appends entries 5 down to 0, giving twelve visits; the second half revisits each frame in
    // reverse order.
    for (int i = 5; i >= 0; --i) visits.push_back(visits[static_cast<std::size_t>(i)]);

    std::map<int, Seen> seen;
    for (int n : visits) {
        const VideoFrame f = video.frame(n);
        if (f.ok())
            FUZZ_CHECK_KNOWN("video-frame-size", f.image.width() == info.width && f.image.height() == info.height,
                             "frame " << n << " is " << f.image.width() << " x " << f.image.height() << " in a video of "
                                      << info.width << " x " << info.height);
        else
            FUZZ_CHECK(f.image.isNull(), "frame " << n << ": an error with a picture");
        // try_emplace stores only the first read of frame n. Any later read is compared against
        // it, error and picture both.
        const auto [it, first] = seen.try_emplace(n, Seen{f.error, f.image});
        if (first) continue;
        FUZZ_CHECK_KNOWN("video-revisit", it->second.error == f.error,
                         "frame " << n << " read again: error " << int(it->second.error) << " then " << int(f.error));
        FUZZ_CHECK_KNOWN("video-revisit", it->second.image == f.image, "frame " << n << " read again is another picture");
    }
    // Frame 0 and frame last + 1 must both be out of range, confirming the 1-based bounds.
    FUZZ_CHECK(video.frame(0).error == VideoError::FrameOutOfRange, "");
    FUZZ_CHECK(video.frame(last + 1).error == VideoError::FrameOutOfRange, "");
}

std::vector<Seed> seeds() {
    struct Kind {
        const char* name;
        AviWriterSettings settings;
        int frames;
    };
    using test::videoSettings;
    const Kind kinds[] = {
        {"mjpeg", videoSettings(AviCodec::Mjpeg, {16, 16}), 6},
        {"raw", videoSettings(AviCodec::Raw, {16, 16}), 6},
        {"mpeg4-b-frames", videoSettings(AviCodec::Mpeg4, {32, 32}, 5, 2), 12},
        {"mpeg4-closed-gop", videoSettings(AviCodec::Mpeg4, {32, 32}, 4, 1, false), 9},
        {"msmpeg4v2", videoSettings(AviCodec::MsMpeg4v2, {32, 32}, 4), 8},
        {"h264-b-frames", videoSettings(AviCodec::H264, {32, 32}, 5, 2), 12},
        {"ffv1", videoSettings(AviCodec::Ffv1, {16, 16}), 4},
        {"huffyuv", videoSettings(AviCodec::HuffYuv, {16, 16}), 4},
        {"mpeg2-b-frames", videoSettings(AviCodec::Mpeg2, {32, 32}, 6, 2), 10},
    };
    QTemporaryDir folder;
    std::vector<Seed> s;
    for (const Kind& k : kinds) {
        // Every kind reuses one file name. It is removed after reading, so the next kind writes
        // afresh.
        const QString file = folder.filePath(QStringLiteral("seed.avi"));
        // A non-empty result means the video could not be written, and that kind is left out of
        // the seeds.
        if (!test::writeCodedVideo(file, k.settings, k.frames).isEmpty()) continue;  // a codec this FFmpeg lacks
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QByteArray bytes = f.readAll();
        s.push_back({std::string(k.name) + ".avi", bytes.toStdString()});
        f.close();
        f.remove();
    }
    return s;
}

}  // namespace wl::fuzz
