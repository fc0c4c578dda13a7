/*
 * Writes one frame of a video as a picture file for the command line. The output name and frame
 * text are checked before the video is opened, the frame number against the frame count after it.
 * The picture is encoded in memory, then written to disk in a single atomic write. Every failure
 * becomes exit code 1 with one message line.
 */
#include "app/frame_export.h"

#include "core/text_file.h"
#include "platform/video_source.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>

namespace wl {

namespace {

struct PictureFormat {
    const char* name;  // for QImageWriter; null: not a picture extension
    int quality;       // -1: the format's own
};

// The extension is lowered first, so "OUT.JPEG" gives jpeg at quality 95; a name with no extension
// gives a null name and is refused.
PictureFormat formatForExtension(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("png")) return {"png", -1};
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg")) return {"jpeg", 95};
    if (extension == QLatin1String("bmp")) return {"bmp", -1};
    return {nullptr, -1};
}

}  // namespace

FrameExport exportFrame(const QString& video, const QString& frameText, const QString& output) {
    // Every failure exits with 1 and a message prefixed "wakeline: ".
    auto fail = [](const QString& text) { return FrameExport{1, QStringLiteral("wakeline: ") + text}; };
    bool isNumber = false;
    // Surrounding spaces are allowed (" 12 " reads as 12), but "12a" or "" is refused.
    const int n = frameText.trimmed().toInt(&isNumber);
    if (!isNumber) return fail(QStringLiteral("'%1' is not a frame number.").arg(frameText));
    if (output.isEmpty()) return fail(QStringLiteral("no output file is named."));
    const PictureFormat format = formatForExtension(output);
    if (!format.name)
        return fail(QStringLiteral("%1 is not a picture name that Wakeline can write: end it in .png, .jpg, .jpeg or .bmp.")
                        .arg(output));

    // One frame of a long file may need a whole GOP decoded: only a read that
    // stops ends the wait, not the time the frame takes.
    VideoSourceOptions options;
    // 64 << 20 is 67,108,864 bytes of cache.
    options.cacheBytes = std::size_t{64} << 20;
    options.stallLimit = std::chrono::seconds(20);
    const OpenedVideo opened = openVideoFile(video, options);
    if (!opened.source) return fail(describeVideoError(opened.error, video, opened.detail));
    const int count = opened.source->info().frameCount;
    // Frames count from 1: with 300 frames, 0 and 301 are refused.
    if (n < 1 || n > count)
        return fail(QStringLiteral("frame %1 is not in the video %2, which has frames 1 to %3.").arg(n).arg(video).arg(count));
    const VideoFrame frame = opened.source->frame(n);
    if (!frame.ok()) return fail(describeVideoError(frame.error, video, frame.detail));

    // Encoding into memory first means a failed encode leaves no file on disk.
    QByteArray picture;
    QBuffer buffer(&picture);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format.name);
    writer.setQuality(format.quality);
    if (!writer.write(frame.image)) return fail(QStringLiteral("cannot encode the frame: %1.").arg(writer.errorString()));
    const std::filesystem::path path(output.toStdString());
    const FileError e =
        writeFileAtomically(path, std::string_view(picture.constData(), static_cast<std::size_t>(picture.size())));
    if (e != FileError::None) return fail(QString::fromStdString(describe(e, path)));
    // A default FrameExport: exit code 0 and an empty message.
    return {};
}

}  // namespace wl
