/*
 * Checks the settings, the fault request and the file name, then renders each frame of the pass
 * through PassRenderer into an AVI writer, dropping or repeating frames as the fault plan says.
 * After the video is finished it writes the truth text file and the setup file beside it. Any
 * failure stops at once and returns a PassGeneration whose error says why, holding only the paths
 * and truth filled in by then.
 */
#include "passgen/pass_generator.h"

#include "core/text_file.h"
#include "avi_writer/avi_writer.h"

#include <QDir>
#include <QFileInfo>

namespace wl {

namespace {

// The frame rate is a whole number of frames over 1. Only MPEG-4 gets B-frames, because MJPEG
// codes each frame on its own.
AviWriterSettings writerSettings(const PassSettings& s) {
    AviWriterSettings w;
    w.codec = s.codec == PassCodec::Mjpeg ? AviCodec::Mjpeg : AviCodec::Mpeg4;
    w.size = s.size;
    w.fpsNumerator = s.fps;
    w.fpsDenominator = 1;
    w.keyframeInterval = 250;
    w.bFrames = s.codec == PassCodec::Mpeg4 ? 2 : 0;
    return w;
}

QString fileError(FileError error, const QString& path) {
    return QString::fromStdString(describe(error, path.toStdString()));
}

}  // namespace

PassGeneration generatePass(const PassSettings& settings, const QString& folder, const QString& name,
                            const PassProgress& progress, const PassFramesDrawn& drawn, const FrameFaults& faults) {
    PassGeneration g;
    if (const QString why = checkPassSettings(settings); !why.isEmpty()) {
        g.error = why;
        return g;
    }
    if (const QString why = checkFrameFaults(faults, settings.frameCount); !why.isEmpty()) {
        g.error = why;
        return g;
    }
    // An empty name, or one with a path separator, would make the three derived names something
    // other than plain file names inside `folder`.
    if (name.isEmpty() || name.contains('/') || name.contains('\\')) {
        g.error = QStringLiteral("The name \"%1\" cannot name a file.").arg(name);
        return g;
    }
    if (!QDir().mkpath(folder)) {
        g.error = QStringLiteral("Cannot create the folder %1.").arg(folder);
        return g;
    }
    const QDir dir(folder);
    g.videoPath = dir.absoluteFilePath(name + ".avi");
    g.truthPath = dir.absoluteFilePath(name + ".truth.txt");
    g.setupPath = dir.absoluteFilePath(name + ".ipt");
    // The truth is computed before the writer is created, so a writer failure still returns it.
    g.truth = passTruth(settings);

    QString error;
    auto writer = AviWriter::create(g.videoPath, writerSettings(settings), &error);
    if (!writer) {
        g.error = error;
        return g;
    }
    const PassRenderer renderer(g.truth);
    g.faults = planFaults(faults, settings.seed, settings.frameCount);
    // Kept across iterations: a frame that is not freshly rendered writes whatever this last held.
    // For example, with `drawn` true only for n = 40, frames 2 to 39 all write frame 1's picture.
    QImage picture;
    for (int n = 1; n <= settings.frameCount; ++n) {
        const Recorded recorded = recordedAs(g.faults, n);
        // A dropped frame writes no picture but still counts toward progress.
        if (recorded == Recorded::Drop) {
            writer->skip();
        } else {
            // Frame 1 is rendered whenever it is recorded as a Picture, so later repeats have
            // something to write. Recorded states other than Picture and Drop write the previous
            // picture unchanged.
            if (recorded == Recorded::Picture && (n == 1 || !drawn || drawn(n))) picture = renderer.frame(n);
            if (!writer->write(picture)) {
                g.error = writer->error();
                return g;
            }
        }
        if (progress) progress(n, settings.frameCount);
    }
    // The video must be complete before the truth and setup files are written, so a failed finish
    // leaves neither behind.
    if (!writer->finish()) {
        g.error = writer->error();
        return g;
    }

    // The truth file names the video by its bare file name, with no folder, so it points to the
    // video beside it.
    const std::string videoName = QFileInfo(g.videoPath).fileName().toStdString();
    if (const FileError e = writeFileAtomically(g.truthPath.toStdString(), truthFileText(g.truth, videoName));
        e != FileError::None) {
        g.error = fileError(e, g.truthPath);
        return g;
    }
    if (const FileError e =
            writeSetupFile(g.setupPath.toStdString(), passSetupData(g.truth, g.setupPath.toStdString()));
        e != FileError::None) {
        g.error = fileError(e, g.setupPath);
        return g;
    }
    return g;
}

// Builds the truth and the whole scene again on every call. For many frames of one pass, keeping
// one PassRenderer is cheaper.
QImage renderPassFrame(const PassSettings& settings, int n) {
    const PassTruth truth = passTruth(settings);
    return PassRenderer(truth).frame(n);
}

}  // namespace wl
