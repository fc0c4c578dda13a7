#pragma once
// Short AVI files for the video tests, made with AviWriter: every frame
// carries its own number (frame_code.h).
#include "frame_code.h"
#include "avi_writer/avi_writer.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QString>

namespace wl::test {

struct TestVideo {
    const char* name;
    AviWriterSettings settings;
    int frames;
};

// Writes `frames` frames, every frame n with the code n, except where it
// plays a faulty recorder: a dropped frame is an empty chunk (players show the
// picture before it), a duplicated frame the picture before it coded again.
// An empty text on success, else the reason.
inline QString writeFaultyCodedVideo(const QString& path, const AviWriterSettings& settings, int frames,
                                     const QList<int>& dropped, const QList<int>& duplicated) {
    QString error;
    auto writer = AviWriter::create(path, settings, &error);
    if (!writer) return error;
    QImage picture;
    for (int n = 1; n <= frames; ++n) {
        if (dropped.contains(n)) {
            writer->skip();
            continue;
        }
        if (!duplicated.contains(n)) picture = frameWithCode(n, settings.size);
        if (!writer->write(picture)) return writer->error();
    }
    if (!writer->finish()) return writer->error();
    return {};
}

// Writes `frames` coded frames; an empty text on success, else the reason.
inline QString writeCodedVideo(const QString& path, const AviWriterSettings& settings, int frames) {
    return writeFaultyCodedVideo(path, settings, frames, {}, {});
}

inline AviWriterSettings videoSettings(AviCodec codec, QSize size, int keyframeInterval = 250, int bFrames = 0,
                                       bool openGop = true) {
    AviWriterSettings s;
    s.codec = codec;
    s.size = size;
    s.keyframeInterval = keyframeInterval;
    s.bFrames = bFrames;
    s.openGop = openGop;
    if (codec == AviCodec::Dv) s.fpsNumerator = 25;
    return s;
}

// The same in an MP4 file, as phones and action cameras record (name such
// videos with "MP4" in their names: fileNameOf gives them the extension).
inline AviWriterSettings mp4Settings(AviCodec codec, QSize size, int keyframeInterval = 250, int bFrames = 0,
                                     bool openGop = true) {
    AviWriterSettings s = videoSettings(codec, size, keyframeInterval, bFrames, openGop);
    s.mp4 = true;
    return s;
}

// One small video of every codec and kind of GOP the video code is checked
// with (keyframe interval, B-frames, open or closed GOP).
inline const TestVideo kEveryCodec[] = {
    {"mjpeg", videoSettings(AviCodec::Mjpeg, {160, 120}), 40},
    {"mpeg4 B-frames open GOP 250", videoSettings(AviCodec::Mpeg4, {160, 120}, 250, 2, true), 520},
    {"mpeg4 B-frames closed GOP 60", videoSettings(AviCodec::Mpeg4, {160, 120}, 60, 3, false), 130},
    {"h264 B-frames GOP 100", videoSettings(AviCodec::H264, {160, 120}, 100, 3, false), 230},
    {"h264 B-frames open GOP 50", videoSettings(AviCodec::H264, {160, 120}, 50, 3, true), 130},
    {"mpeg2 B-frames GOP 30", videoSettings(AviCodec::Mpeg2, {160, 120}, 30, 2, true), 70},
    {"msmpeg4v2 GOP 25", videoSettings(AviCodec::MsMpeg4v2, {160, 120}, 25), 60},
    {"msmpeg4v3 GOP 25", videoSettings(AviCodec::MsMpeg4v3, {160, 120}, 25), 60},
    {"ffv1", videoSettings(AviCodec::Ffv1, {160, 120}), 30},
    {"huffyuv", videoSettings(AviCodec::HuffYuv, {160, 120}), 20},
    {"utvideo", videoSettings(AviCodec::UtVideo, {160, 120}), 20},
    {"raw", videoSettings(AviCodec::Raw, {160, 120}), 20},
    {"dv", videoSettings(AviCodec::Dv, {720, 576}), 12},
};

// The file name of a test video: its name with underscores, ".avi".
inline QString fileNameOf(const QString& name) {
    QString file = name;
    file.replace(' ', '_');
    return file + (file.contains(QLatin1String("MP4")) ? ".mp4" : ".avi");
}

// Writes every video of kEveryCodec into `folder`, named by fileNameOf; an
// empty text, else the first reason.
inline QString writeEveryCodecVideo(const QString& folder) {
    for (const TestVideo& v : kEveryCodec)
        if (const QString error = writeCodedVideo(folder + '/' + fileNameOf(v.name), v.settings, v.frames); !error.isEmpty())
            return QStringLiteral("%1: %2").arg(QLatin1String(v.name), error);
    return {};
}

// The file's first `bytes` bytes only, as a copy cut off in the middle would be.
inline bool writeTruncatedCopy(const QString& from, const QString& to, qint64 bytes) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    return out.write(in.read(bytes)) >= 0;
}

// A copy with six runs of 64 bytes in the middle of the data overwritten with
// noise (drawn from `seed`), as a damaged disk or transfer leaves a file.
inline bool writeDamagedCopy(const QString& from, const QString& to, quint32 seed) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return false;
    QByteArray bytes = in.readAll();
    if (bytes.size() < 16384) return false;
    QRandomGenerator random(seed);
    for (int i = 0; i < 6; ++i) {
        const int at = 4096 + int(random.bounded(bytes.size() - 8192));
        for (int j = 0; j < 64; ++j) bytes[at + j] = char(random.bounded(256));
    }
    QFile out(to);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size();
}

}  // namespace wl::test
