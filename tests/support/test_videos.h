#pragma once
// Short AVI files for the video tests, made with AviWriter: every frame
// carries its own number (frame_code.h).
#include "frame_code.h"
#include "avi_writer/avi_writer.h"

#include <QFile>
#include <QString>

namespace wl::test {

struct TestVideo {
    const char* name;
    AviWriterSettings settings;
    int frames;
};

// The file name of a video of a test's table: its name, blanks made underscores.
inline QString fileNameOf(const QString& name) {
    QString file = name;
    file.replace(' ', '_');
    return file + ".avi";
}

// Writes `frames` coded frames; an empty text on success, else the reason.
inline QString writeCodedVideo(const QString& path, const AviWriterSettings& settings, int frames) {
    QString error;
    auto writer = AviWriter::create(path, settings, &error);
    if (!writer) return error;
    for (int n = 1; n <= frames; ++n)
        if (!writer->write(frameWithCode(n, settings.size))) return writer->error();
    if (!writer->finish()) return writer->error();
    return {};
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

// The file's first `bytes` bytes only, as a copy cut off in the middle would be.
inline bool writeTruncatedCopy(const QString& from, const QString& to, qint64 bytes) {
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly)) return false;
    return out.write(in.read(bytes)) >= 0;
}

}  // namespace wl::test
