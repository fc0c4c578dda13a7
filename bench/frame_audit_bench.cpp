// frame_audit_bench [--dir DIR] [--frames N] [--size WxH] [--runs N] [--codec NAME]...
//
// Prints, per codec, the time of the frame-integrity audit of a whole video
// against a plain decode of the same file (every packet read and decoded, with
// the same decoder threads, nothing else), their ratio (the goal: at most 2),
// and the audit's summary; and the processor time of both (all threads), and
// the time of a second check of the file, which gives the kept result. Each
// audit but that second one starts with the kept results emptied (DIR/cache).
// The videos (a generated pass, 1,500 frames of 720 x 480 by default, a
// keyframe every 250 frames) are made once in DIR and reused; times are the
// medians of --runs runs.
#include "avi_writer/avi_writer.h"
#include "passgen/pass_generator.h"
#include "platform/ffmpeg_handles.h"
#include "platform/frame_audit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

using namespace wl;
using Clock = std::chrono::steady_clock;

namespace {

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The processor time of the process, all its threads, in seconds.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct BenchCodec {
    const char* name;
    AviCodec codec;
    int bFrames;
};

// Reads and decodes every packet; the number of pictures, or -1.
int plainDecode(const QString& path) {
    AVFormatContext* raw = nullptr;
    if (avformat_open_input(&raw, path.toUtf8().constData(), nullptr, nullptr) < 0) return -1;
    ff::Input format(raw);
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0) return -1;
    ff::Codec decoder(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(decoder.get(), raw->streams[stream]->codecpar);
    decoder->thread_count = 0;  // as the audit
    decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(decoder.get(), codec, nullptr) < 0) return -1;
    ff::Packet packet = ff::makePacket();
    ff::Frame frame = ff::makeFrame();
    int pictures = 0;
    const auto receive = [&] {
        while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) ++pictures;
    };
    while (av_read_frame(raw, packet.get()) >= 0) {
        if (packet->stream_index == stream && packet->size > 0) avcodec_send_packet(decoder.get(), packet.get());
        av_packet_unref(packet.get());
        receive();
    }
    avcodec_send_packet(decoder.get(), nullptr);
    receive();
    return pictures;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);  // the pass renderer draws with QPainter
    QString dir = QDir::temp().filePath("wakeline-bench");
    int frames = 1500, runs = 5;
    QSize size(720, 480);
    QStringList only;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        const QString v = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        if (a == "--dir") dir = v, ++i;
        else if (a == "--frames") frames = v.toInt(), ++i;
        else if (a == "--runs") runs = std::max(1, v.toInt()), ++i;
        else if (a == "--codec") only << v, ++i;
        else if (a == "--size") {
            const QStringList wh = v.split('x');
            if (wh.size() == 2) size = QSize(wh[0].toInt(), wh[1].toInt());
            ++i;
        } else {
            std::fprintf(stderr, "usage: frame_audit_bench [--dir DIR] [--frames N] [--size WxH] [--runs N] [--codec NAME]...\n");
            return 2;
        }
    }
    const BenchCodec codecs[] = {{"mjpeg", AviCodec::Mjpeg, 0}, {"mpeg4", AviCodec::Mpeg4, 2}, {"h264", AviCodec::H264, 3}};
    QDir().mkpath(dir);
    // The kept frame check results, in a folder of the benchmark's own.
    const QString cacheHome = QDir(dir).filePath("cache");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cacheHome));
    auto fileOf = [&](const BenchCodec& c) {
        return QDir(dir).filePath(
            QStringLiteral("pass_%1_%2x%3_%4.avi").arg(c.name).arg(size.width()).arg(size.height()).arg(frames));
    };

    // Make the missing videos: each frame of the pass is drawn once and written to every codec's file.
    PassSettings pass;
    pass.size = size;
    pass.frameCount = frames;
    pass.entranceFrame = std::max(2, frames / 40);
    pass.exitFrame = frames - pass.entranceFrame;
    std::vector<std::unique_ptr<AviWriter>> writers;
    for (const BenchCodec& c : codecs) {
        if ((!only.isEmpty() && !only.contains(c.name)) || QFileInfo::exists(fileOf(c))) continue;
        AviWriterSettings s;
        s.codec = c.codec;
        s.size = size;
        s.fpsNumerator = pass.fps;
        s.keyframeInterval = 250;
        s.bFrames = c.bFrames;
        QString error;
        auto writer = AviWriter::create(fileOf(c), s, &error);
        if (!writer) {
            std::fprintf(stderr, "%s: %s\n", c.name, qPrintable(error));
            return 1;
        }
        std::printf("making %s ...\n", qPrintable(fileOf(c)));
        writers.push_back(std::move(writer));
    }
    if (!writers.empty()) {
        if (const QString why = checkPassSettings(pass); !why.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(why));
            return 1;
        }
        std::fflush(stdout);
        const PassRenderer renderer(passTruth(pass));
        for (int n = 1; n <= frames; ++n) {
            const QImage picture = renderer.frame(n);
            for (auto& w : writers)
                if (!w->write(picture)) {
                    std::fprintf(stderr, "%s\n", qPrintable(w->error()));
                    return 1;
                }
        }
        for (auto& w : writers)
            if (!w->finish()) return 1;
    }

    std::printf("%d frames of %dx%d (a generated pass), keyframe every 250 frames, %u cores, median of %d runs\n", frames,
                size.width(), size.height(), std::thread::hardware_concurrency(), runs);
    std::printf("%-7s %10s %10s %7s %9s %9s %9s %7s %8s  %s\n", "codec", "decode ms", "audit ms", "ratio", "ms/frame",
                "decode s", "audit s", "ratio", "kept ms", "summary");
    for (const BenchCodec& c : codecs) {
        if (!only.isEmpty() && !only.contains(c.name)) continue;
        const QString file = fileOf(c);
        std::vector<double> decodes, audits, decodeCpu, auditCpu, kept;
        FrameAuditResult result;
        for (int i = 0; i < runs; ++i) {
            auto t = Clock::now();
            double cpu = cpuSeconds();
            if (plainDecode(file) < 0) {
                std::fprintf(stderr, "%s: cannot decode %s\n", c.name, qPrintable(file));
                return 1;
            }
            decodes.push_back(msSince(t));
            decodeCpu.push_back(cpuSeconds() - cpu);
            QDir(cacheHome).removeRecursively();
            t = Clock::now();
            cpu = cpuSeconds();
            result = auditFrames(file);
            audits.push_back(msSince(t));
            auditCpu.push_back(cpuSeconds() - cpu);
            t = Clock::now();
            const FrameAuditResult again = auditFrames(file);
            kept.push_back(msSince(t));
            if (auditSummary(again, file) != auditSummary(result, file)) {
                std::fprintf(stderr, "%s: the kept result differs: %s\n", c.name, qPrintable(auditSummary(again, file)));
                return 1;
            }
        }
        const double decode = median(decodes), audit = median(audits);
        const double decodeS = median(decodeCpu), auditS = median(auditCpu);
        std::printf("%-7s %10.1f %10.1f %7.2f %9.2f %9.2f %9.2f %7.2f %8.1f  %s\n", c.name, decode, audit,
                    decode > 0 ? audit / decode : 0, audit / std::max(1, result.frames), decodeS, auditS,
                    decodeS > 0 ? auditS / decodeS : 0, median(kept), qPrintable(auditSummary(result, file)));
        std::fflush(stdout);
    }
    std::printf("ratio = audit / plain decode (goal: at most 2); s = processor seconds, all threads; kept = a second check\n");
    return 0;
}
