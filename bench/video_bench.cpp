// video_bench [--dir DIR] [--frames N] [--size WxH] [--samples N] [--cache-mb MB] [--codec NAME]... [--mp4] [--open-only]
//
// Prints, per codec, the times that make the player feel instant or not:
//   cold          opening the file with no frame index kept (numbered from the
//                 container's index, or from a reading of every packet), first picture
//   open          opening it again: the frame index from the cache, first picture
//   random        showing a random frame on a freshly opened file (median)
//   bound         the plain decode of that frame: seek to its keyframe, decode
//                 from there up to it, nothing else (median, same frames, same run);
//                 ratio: random / bound, frame by frame (median)
//   in file       showing a random frame in a file kept open, as an official
//                 types frame numbers: a frame none of whose neighbours was
//                 decoded (at least 8 frames from every frame asked for before,
//                 beyond the read-ahead), asked for once the work started by the
//                 one before has settled; ratio: against the bound of that frame,
//                 measured after the same wait
//   back cached   one step back near the end of a long GOP, stepping back at 30 steps/s
//                 (an operator holding the key) once the frame shown has been on screen a moment
//   back across   one step back over a keyframe after stepping back through a GOP at 30 steps/s
//   forward       one step forward, right after showing a frame
//   fwd far       one step forward after a far frame: frame 1,000 (2/3 of the
//                 video), then frame 700 (300 before), then 20 steps forward at
//                 30 steps/s (median)
//   fwd back      the same after 30 steps back from the far frame
//   frame decode  the plain decode time of one frame (sequential decoding)
// and the peak memory of the process after each codec, with the cache capped at
// --cache-mb, and that of the video path alone (far frames, steps back, every
// frame in order, in a process of its own) against that cap. With --open-only (for long files), only the opening times, the
// frame before the last on a fresh opening (the opening included, as
// --export-frame does) against its bound, and the peak memory. With --mp4 the videos are MP4 files, not AVI. The frame index is
// kept in DIR/cache, emptied before each cold opening. The test videos (1,500 frames of 720 x 480 by default, a keyframe
// every 250 frames; DV is always 720 x 480 at 29.97 fps) are made once in DIR
// and reused. Random access is measured on --samples frames (200 by default),
// each on a freshly opened file, and on as many in one open file (at most one
// every 17 frames). The frame's bytes are read from the file before each
// measurement, so that both the source and the bound find them in memory.
#include "frame_code.h"
#include "avi_writer/avi_writer.h"
#include "platform/ffmpeg_handles.h"
#include "platform/picture_memory.h"
#include "platform/video_source.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <random>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace wl;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

long peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// A line of /proc/self/status in MB (VmHWM, VmRSS); -1 when it cannot be read.
long statusMb(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(static_cast<int>(std::strlen(field))).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

// The memory of the video path alone, in a child process of its own, so that
// the benchmark's plain decoders do not count: the peak (VmHWM) and the
// memory at its start (MB), after five far frames, 30 steps back from the last
// frame and every frame in order. -1 when it fails.
std::pair<long, long> videoPathPeakMb(const QString& file, const VideoSourceOptions& options, int frames) {
    int fds[2];
    if (pipe(fds) != 0) return {-1, -1};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        long result[2] = {-1, statusMb("VmRSS:")};
        {
            OpenedVideo v = openVideoFile(file, options);
            if (v.source) {
                for (int i = 1; i <= 5; ++i) v.source->frame(std::max(1, frames * i / 6));
                for (int n = frames; n > std::max(0, frames - 30); --n) v.source->frame(n);
                for (int n = 1; n <= frames; ++n) v.source->frame(n);
                result[0] = statusMb("VmHWM:");
            }
        }
        const bool written = write(fds[1], result, sizeof result) == sizeof result;
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    long result[2] = {-1, -1};
    if (child < 0 || read(fds[0], result, sizeof result) != sizeof result) result[0] = result[1] = -1;
    close(fds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return {result[0], result[1]};
}

// A picture with texture like water and a slow pan, the frame number in blocks.
QImage benchFrame(int n, QSize size, const QImage& texture) {
    QImage image = test::frameWithCode(n, size);
    const int dx = (n * 3) % (texture.width() - size.width());
    const int dy = (n * 2) % (texture.height() - size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* tex = reinterpret_cast<const QRgb*>(texture.constScanLine(y + dy)) + dx;
        for (int x = 0; x < size.width(); ++x) {
            const int d = qRed(tex[x]) / 8 - 16;  // -16 .. +15
            line[x] = qRgb(qBound(0, qRed(line[x]) + d, 255), qBound(0, qGreen(line[x]) + d, 255),
                           qBound(0, qBlue(line[x]) + d, 255));
        }
    }
    return image;
}

QSize makeTextureSize(QSize size) { return {size.width() + 400, size.height() + 200}; }

QImage makeTexture(QSize size) {
    QImage t(makeTextureSize(size), QImage::Format_RGB32);
    QRandomGenerator random(17);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            // Waves: smooth stripes plus grain.
            const int v = int(128 + 60 * std::sin(x * 0.09 + y * 0.03) * std::sin(y * 0.21)) + int(random.bounded(40)) - 20;
            t.setPixel(x, y, qRgb(qBound(0, v, 255), 0, 0));
        }
    return t;
}

struct BenchCodec {
    const char* name;
    AviCodec codec;
    int bFrames;
    bool fixedSize;  // DV: 720 x 480 only
};

// The plain decode of frame n: seek to the keyframe at or before it, decode up to it.
struct PlainDecoder {
    ff::Input format;
    ff::Codec decoder;
    ff::Packet packet = ff::makePacket();
    ff::Frame frame = ff::makeFrame();
    int stream = -1;
    // The keyframes: their place in the stream (the frame index of a closed
    // GOP's first frame) and their time stamps, for seeking (AVI: the same; MP4: the stream's time base).
    std::vector<std::int64_t> keys, keyTimes;

    bool open(const QString& path) {
        AVFormatContext* raw = nullptr;
        if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0) return false;
        format.reset(raw);
        const AVCodec* codec = nullptr;
        stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (stream < 0) return false;
        decoder.reset(avcodec_alloc_context3(codec));
        avcodec_parameters_to_context(decoder.get(), raw->streams[stream]->codecpar);
        decoder->thread_count = 0;
        // The same threading as the video source.
        const AVCodecDescriptor* d = avcodec_descriptor_get(codec->id);
        // (FFV1, whose keyframes the source reads one by one where every chunk is one, too.)
        const bool single = (d && (d->props & AV_CODEC_PROP_INTRA_ONLY)) || codec->id == AV_CODEC_ID_FFV1;
        decoder->thread_type = single ? FF_THREAD_SLICE : FF_THREAD_FRAME | FF_THREAD_SLICE;
        if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return false;
        AVStream* st = raw->streams[stream];
        for (int i = 0; i < avformat_index_get_entries_count(st); ++i) {
            const AVIndexEntry* e = avformat_index_get_entry(st, i);
            if (e->flags & AVINDEX_KEYFRAME) {
                keys.push_back(i);
                keyTimes.push_back(e->timestamp);
            }
        }
        return !keys.empty();
    }
    // Reads, without decoding, what decodeTo(n) decodes: the kernel keeps a
    // file's pages in memory only while they are used (on some machines it
    // lets idle ones go within a minute), and whichever decode read them first
    // would pay for reading the disk.
    void readTo(int n) {
        const auto it = std::upper_bound(keys.begin(), keys.end(), std::int64_t(n - 1));
        const std::int64_t key = *(it - 1);
        av_seek_frame(format.get(), stream, keyTimes[std::size_t(it - 1 - keys.begin())], AVSEEK_FLAG_BACKWARD);
        for (int read = 0; read < int(n - key) && av_read_frame(format.get(), packet.get()) >= 0;) {
            if (packet->stream_index == stream) ++read;
            av_packet_unref(packet.get());
        }
    }
    // Decodes from the keyframe at or before frame n (1-based, closed GOPs) to n; returns frames decoded.
    int decodeTo(int n) {
        const auto it = std::upper_bound(keys.begin(), keys.end(), std::int64_t(n - 1));
        const std::int64_t key = *(it - 1);
        avcodec_flush_buffers(decoder.get());
        av_seek_frame(format.get(), stream, keyTimes[std::size_t(it - 1 - keys.begin())], AVSEEK_FLAG_BACKWARD);
        int out = 0;
        const int wanted = int(n - key);
        bool eof = false;
        while (out < wanted) {
            if (!eof) {
                if (av_read_frame(format.get(), packet.get()) < 0) {
                    eof = true;
                    avcodec_send_packet(decoder.get(), nullptr);
                } else if (packet->stream_index == stream) {
                    avcodec_send_packet(decoder.get(), packet.get());
                    av_packet_unref(packet.get());
                } else {
                    av_packet_unref(packet.get());
                    continue;
                }
            }
            int r;
            while ((r = avcodec_receive_frame(decoder.get(), frame.get())) == 0) ++out;
            if (eof && r == AVERROR_EOF) break;
        }
        return out;
    }
};

}  // namespace

int main(int argc, char** argv) {
    keepFreedPictureMemory();  // as the program does
    QString dir = QDir::temp().filePath("wakeline-bench");
    int frames = 1500;
    int samples = 200;
    QSize size(720, 480);
    std::size_t cacheMb = 512;
    QStringList only;
    bool openOnly = false, mp4 = false;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString v = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == "--dir") dir = v, ++i;
        else if (a == "--frames") frames = v.toInt(), ++i;
        else if (a == "--cache-mb") cacheMb = v.toULong(), ++i;
        else if (a == "--samples") samples = qMax(1, v.toInt()), ++i;
        else if (a == "--codec") only << v, ++i;
        else if (a == "--open-only") openOnly = true;
        else if (a == "--mp4") mp4 = true;
        else if (a == "--size") {
            const QStringList wh = v.split('x');
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
            ++i;
        } else {
            std::fprintf(stderr, "usage: video_bench [--dir DIR] [--frames N] [--size WxH] [--samples N] [--cache-mb MB] "
                                 "[--codec NAME]... [--mp4] [--open-only]\n");
            return 2;
        }
    }
    const int gop = 250;
    const BenchCodec codecs[] = {{"mjpeg", AviCodec::Mjpeg, 0, false},
                                 {"dv", AviCodec::Dv, 0, true},
                                 {"ffv1", AviCodec::Ffv1, 0, false},
                                 {"mpeg4", AviCodec::Mpeg4, 2, false},
                                 {"h264", AviCodec::H264, 3, false}};
    QDir().mkpath(dir);
    auto sizeOf = [&](const BenchCodec& c) { return c.fixedSize ? QSize(720, 480) : size; };
    auto fileOf = [&](const BenchCodec& c) {
        const QSize s = sizeOf(c);
        return QDir(dir).filePath(QStringLiteral("%1_%2x%3_%4.%5")
                                       .arg(c.name)
                                       .arg(s.width())
                                       .arg(s.height())
                                       .arg(frames)
                                       .arg(mp4 ? "mp4" : "avi"));
    };

    // Make the missing videos in a child process, so that encoding does not count in the peak memory.
    const pid_t child = fork();
    if (child == 0) {
        QImage texture;
        for (const BenchCodec& c : codecs) {
            if ((!only.isEmpty() && !only.contains(c.name)) || QFileInfo::exists(fileOf(c))) continue;
            const QSize videoSize = sizeOf(c);
            if (texture.size() != makeTextureSize(videoSize)) texture = makeTexture(videoSize);
            std::printf("making %s ...\n", qPrintable(fileOf(c)));
            std::fflush(stdout);
            AviWriterSettings s;
            s.codec = c.codec;
            s.size = videoSize;
            if (c.codec == AviCodec::Dv) {
                s.fpsNumerator = 30000;
                s.fpsDenominator = 1001;
            }
            s.keyframeInterval = gop;
            s.bFrames = c.bFrames;
            s.openGop = false;
            s.mp4 = mp4;
            QString error;
            auto writer = AviWriter::create(fileOf(c), s, &error);
            if (!writer) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                _exit(1);
            }
            for (int n = 1; n <= frames; ++n)
                if (!writer->write(benchFrame(n, videoSize, texture))) {
                    std::fprintf(stderr, "%s\n", qPrintable(writer->error()));
                    _exit(1);
                }
            if (!writer->finish()) _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 1;

    // The frame indexes the opening keeps, in a folder of the benchmark's own.
    const QString cacheHome = QDir(dir).filePath("cache");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
    VideoSourceOptions options;
    options.cacheBytes = cacheMb << 20;
    std::printf("%d frames of %dx%d (DV 720x480), keyframe every %d frames, %d random frames, cache cap %zu MB, %u cores\n",
                frames, size.width(), size.height(), gop, samples, cacheMb, std::thread::hardware_concurrency());
    std::printf("%-7s %8s %8s %8s %8s %6s %8s %6s %8s %8s %8s %8s %8s %8s %8s %6s %s\n", "codec", "cold", "open", "random", "bound",
                "ratio", "in file", "ratio", "back", "across", "forward", "fwd far", "fwd back", "frame", "MB file", "peak",
                "exact");
    QStringList pathPeaks;
    for (const BenchCodec& c : codecs) {
        if (!only.isEmpty() && !only.contains(c.name)) continue;
        const QString file = fileOf(c);
        bool exact = true;
        auto check = [&](const VideoFrame& f, int n) {
            // The pictures carry the frame number modulo 4,096.
            if (!f.ok() || test::frameCodeOf(f.image) != (n & 0xfff)) exact = false;
        };

        // First, before this process holds pictures of this file.
        const auto [pathPeak, pathStart] = videoPathPeakMb(file, options, frames);
        pathPeaks.push_back(QStringLiteral("%1: video path alone %2 MB at its peak, %3 MB at its start, cap %4 MB")
                                .arg(c.name)
                                .arg(pathPeak)
                                .arg(pathStart)
                                .arg(cacheMb));

        std::vector<double> colds, opens;
        for (const bool cold : {true, false})
            for (int i = 0; i < 5; ++i) {
                if (cold) QDir(cacheHome).removeRecursively();
                const auto t = Clock::now();
                OpenedVideo v = openVideoFile(file, options);
                const double took = msSince(t);
                if (!v.source) {
                    std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(describeVideoError(v.error, file, v.detail)));
                    return 1;
                }
                check(v.source->frame(1), 1);
                (cold ? colds : opens).push_back(took);
            }
        if (openOnly) {
            // And the frame before the last, opening from the kept index included, against its bound.
            const int last = std::max(1, frames - 1);
            PlainDecoder plain;
            if (!plain.open(file)) return 1;
            std::vector<double> shownTimes, boundTimes;
            for (int i = 0; i < 5; ++i) {
                plain.readTo(last);
                auto t = Clock::now();
                OpenedVideo v = openVideoFile(file, options);
                check(v.source->frame(last), last);
                shownTimes.push_back(msSince(t));
                v.source.reset();
                t = Clock::now();
                plain.decodeTo(last);
                boundTimes.push_back(msSince(t));
            }
            const double shown = median(shownTimes), bound = median(boundTimes);
            std::printf("%-7s %8.1f %8.1f %8.1f %8.1f %6.2f %8s %6s %8s %8s %8s %8s %8s %8s %8.1f %6ld %s\n", c.name,
                        median(colds), median(opens), shown, bound, bound > 0 ? shown / bound : 0, "-", "-", "-", "-",
                        "-", "-", "-", "-", QFileInfo(file).size() / 1048576.0, peakRssMb(), exact ? "yes" : "NO");
            std::fflush(stdout);
            continue;
        }

        // Random frames on fresh sources, against the plain decode of the same frames.
        QRandomGenerator random(1234);
        std::vector<double> randoms, bounds, ratios;
        PlainDecoder plain;
        if (!plain.open(file)) return 1;
        for (int i = 0; i < samples; ++i) {
            const int n = 1 + int(random.bounded(frames));
            plain.readTo(n);
            OpenedVideo v = openVideoFile(file, options);
            auto t = Clock::now();
            const VideoFrame f = v.source->frame(n);
            const double shown = msSince(t);
            check(f, n);
            v.source.reset();
            t = Clock::now();
            plain.decodeTo(n);
            const double bound = msSince(t);
            randoms.push_back(shown);
            bounds.push_back(bound);
            ratios.push_back(bound > 0 ? shown / bound : 0);
        }

        // Random frames in a file kept open, far from every frame asked for before.
        std::vector<double> inFile, inFileRatios;
        {
            constexpr int spacing = 17;
            std::vector<int> order;
            for (int n = 1 + spacing / 2; n <= frames && static_cast<int>(order.size()) < samples; n += spacing)
                order.push_back(n);
            std::shuffle(order.begin(), order.end(), std::mt19937(1234));
            OpenedVideo v = openVideoFile(file, options);
            // Each decode, the source's and the plain one, comes after the same wait, in which
            // the source's background work ends. The wait is spent busy: after a sleep the first
            // computation runs slow on some machines (virtual ones). Even so, the first decode
            // after a wait runs slower than one right after another (the other processor has
            // gone idle), so both are measured after it, not one after the other.
            auto settle = [] {
                for (const auto until = Clock::now() + std::chrono::milliseconds(50); Clock::now() < until;) {
                }
            };
            for (const int n : order) {
                plain.readTo(n);
                settle();
                auto t = Clock::now();
                const VideoFrame f = v.source->frame(n);
                const double shown = msSince(t);
                check(f, n);
                settle();
                t = Clock::now();
                plain.decodeTo(n);
                const double bound = msSince(t);
                inFile.push_back(shown);
                inFileRatios.push_back(bound > 0 ? shown / bound : 0);
            }
        }

        // Steps back near the end of a long GOP, once it is decoded.
        std::vector<double> backs, across, forwards;
        {
            OpenedVideo v = openVideoFile(file, options);
            const int end = std::min(frames, gop * 2);  // the last frame of the second GOP
            check(v.source->frame(end), end);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            for (int n = end - 1; n >= end - 40; --n) {
                const auto t = Clock::now();
                const VideoFrame f = v.source->frame(n);
                backs.push_back(msSince(t));
                check(f, n);
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
            // On back through the GOP's start into the one before, at 30 steps a second.
            for (int n = end - 41; n >= gop - 20; --n) {
                const auto t = Clock::now();
                const VideoFrame f = v.source->frame(n);
                if (n <= gop + 1) across.push_back(msSince(t));
                check(f, n);
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
            }
            // Steps forward right after a frame is shown.
            for (int i = 0; i < 15; ++i) {
                const int n = 1 + int(random.bounded(frames - 1));
                check(v.source->frame(n), n);
                const auto t = Clock::now();
                const VideoFrame f = v.source->frame(n + 1);
                forwards.push_back(msSince(t));
                check(f, n + 1);
            }
            // Every frame in order (fills the cache up to its cap).
            for (int n = 1; n <= frames; ++n) check(v.source->frame(n), n);
        }

        // Steps forward after a far frame, and after steps back from it.
        std::vector<double> forwardsAfterFar, forwardsAfterBack;
        for (const bool stepsBack : {false, true}) {
            OpenedVideo v = openVideoFile(file, options);
            const int far = std::max(1, frames * 2 / 3), start = std::max(1, far - 300);
            check(v.source->frame(far), far);
            if (stepsBack)
                for (int n = far - 1; n >= std::max(1, far - 30); --n) {
                    check(v.source->frame(n), n);
                    std::this_thread::sleep_for(std::chrono::milliseconds(33));
                }
            check(v.source->frame(start), start);
            for (int n = start + 1; n <= std::min(frames, start + 20); ++n) {
                std::this_thread::sleep_for(std::chrono::milliseconds(33));
                const auto t = Clock::now();
                const VideoFrame f = v.source->frame(n);
                (stepsBack ? forwardsAfterBack : forwardsAfterFar).push_back(msSince(t));
                check(f, n);
            }
        }

        // The decode time of one frame: sequential decoding of a whole GOP.
        const auto t = Clock::now();
        const int decoded = plain.decodeTo(std::min(frames, gop));
        const double perFrame = msSince(t) / std::max(1, decoded);

        std::printf("%-7s %8.1f %8.1f %8.1f %8.1f %6.2f %8.2f %6.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.2f %8.1f %6ld %s\n", c.name,
                    median(colds), median(opens), median(randoms), median(bounds), median(ratios), median(inFile), median(inFileRatios),
                    median(backs), median(across), median(forwards), median(forwardsAfterFar), median(forwardsAfterBack),
                    perFrame, QFileInfo(file).size() / 1048576.0, peakRssMb(), exact ? "yes" : "NO");
        std::fflush(stdout);
    }
    std::printf("times in ms (medians); ratio = time / bound frame by frame; peak = process peak RSS in MB so far\n");
    for (const QString& line : pathPeaks) std::printf("%s\n", qPrintable(line));
    return 0;
}
