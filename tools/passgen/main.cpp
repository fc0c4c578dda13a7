// wakeline-passgen [options]: renders a slalom pass with a known boat path and
// writes FOLDER/NAME.avi, NAME.truth.txt (the truth) and NAME.ipt (a setup
// data file for its camera). See pass_truth.h for the course model and the
// truth file.
#include "passgen/pass_generator.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <cmath>
#include <cstdio>
#include <type_traits>
#include <unistd.h>

namespace {

// Returns 2 for a bad command line, which keeps it apart from the 1 that main returns when
// generation fails.
int fail(const QString& message) {
    std::fprintf(stderr, "wakeline-passgen: %s\n", qPrintable(message));
    return 2;
}

// A number option from low to high, whole when T is; false with `error` set
// when it is not one.
template <typename T>
bool numberOption(const QCommandLineParser& parser, const QString& option, T low, T high, T& value, QString& error) {
    // An option that is not given leaves `value` unchanged, so the caller's default stands.
    if (!parser.isSet(option)) return true;
    bool ok = false;
    const QString text = parser.value(option);
    // Whole numbers are parsed as integers, so "2.5" fails for them; decimals are parsed as
    // doubles.
    const T v = std::is_integral_v<T> ? static_cast<T>(text.toLongLong(&ok)) : static_cast<T>(text.toDouble(&ok));
    // The negated range test also rejects NaN, for which every comparison is false. Example:
    // --swing 1.5 gives --swing takes a number from 0 to 1, not "1.5".
    if (!ok || !(v >= low && v <= high)) {
        error = QStringLiteral("--%1 takes a %2 from %3 to %4, not \"%5\"")
                    .arg(option, std::is_integral_v<T> ? QStringLiteral("whole number") : QStringLiteral("number"))
                    .arg(low)
                    .arg(high)
                    .arg(text);
        return false;
    }
    value = v;
    return true;
}

// Fixing T to long long lets callers pass plain int bounds; the template alone could not deduce
// one T from int literals and a long long variable.
bool wholeNumber(const QCommandLineParser& parser, const QString& option, long long low, long long high,
                 long long& value, QString& error) {
    return numberOption(parser, option, low, high, value, error);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("wakeline-passgen"));
    QCommandLineParser parser;
    // The two lens settings only supply the distances and heights printed in the help text.
    const wl::LensSettings standard = wl::lensSettings(wl::PassLens::Standard);
    const wl::LensSettings wide = wl::lensSettings(wl::PassLens::Wide);
    parser.setApplicationDescription(
        QStringLiteral(
            "Renders a water-ski slalom pass seen from a camera %1 m behind the near gate, %2 m above the water\n"
            "(--camera wide: %3 m behind, %4 m above), with a boat whose path is known, and writes\n"
            "FOLDER/NAME.avi, NAME.truth.txt (the true boat position on every frame, the buoys' image\n"
            "positions) and NAME.ipt (a setup data file with the camera's exact calibration).")
            .arg(standard.behindNearGate)
            .arg(standard.height)
            .arg(wide.behindNearGate)
            .arg(wide.height));
    parser.addHelpOption();
    parser.addOptions({
        {"direction", "toward (the default) or away: the boat comes toward the camera or goes away.", "toward|away"},
        {"fps", "Frames per second (default 25).", "N"},
        {"size", "Picture size in pixels (default 640x480); a wider picture than 4:3 shows more water to each side.",
         "WxH"},
        {"entrance-frame", "The frame on which the boat is at the entrance gate (default 1.6 s in).", "N"},
        {"exit-frame", "The frame on which it is at the exit gate (default 16.4 s later).", "N"},
        {"frames", "Frames in the video (default the exit frame plus 1.6 s).", "N"},
        {"seed", "Seed of the boat's deviation curve and of the scene (default 1).", "N"},
        {"codec", "mjpeg (the default) or mpeg4 (MPEG-4 part 2, a keyframe every 250 frames, B-frames).", "codec"},
        {"camera",
         "standard (the default: a telephoto that shows the far gate as wide as a record needs) or wide "
         "(a wide angle whose far gate is too small: the calibration screen warns about its back ratio).",
         "standard|wide"},
        {"swing", "Metres by which the boat swings toward each skier buoy in turn (default 0, at most 1).", "M"},
        {"shake", "Camera shake: the picture moves by this many pixels on shaken frames (default 0, at most 20).",
         "PIXELS"},
        {"shake-share", "The share of frames shaken, 0 to 1 (default 0.5).", "SHARE"},
        {"out", "Folder to write into (default the current folder).", "FOLDER"},
        {"name", "Base name of the files (default pass).", "NAME"},
        {"still", "Write only frame N as NAME-N.png (no video, no truth), to look at the picture.", "N"},
        {"duplicate-frames", "Record N frames as a copy of the frame before, as a camera that repeats a picture\n"
                             "does (frames drawn from the seed; default 0).", "N"},
        {"drop-frames", "Drop N frames, leaving an empty chunk in their place, as a recorder that misses a\n"
                        "frame does (frames drawn from the seed; default 0).", "N"},
    });
    // process() handles --help and unknown options itself before any settings are read.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        return fail("unexpected argument " + parser.positionalArguments().first() + " (see --help)");

    wl::PassSettings s;
    QString error;
    if (parser.isSet("direction")) {
        const QString d = parser.value("direction");
        if (d != "toward" && d != "away") return fail("--direction takes toward or away, not \"" + d + "\"");
        s.direction = d == "toward" ? wl::PassDirection::Toward : wl::PassDirection::Away;
    }
    if (parser.isSet("codec")) {
        const QString c = parser.value("codec");
        if (c != "mjpeg" && c != "mpeg4") return fail("--codec takes mjpeg or mpeg4, not \"" + c + "\"");
        s.codec = c == "mjpeg" ? wl::PassCodec::Mjpeg : wl::PassCodec::Mpeg4;
    }
    if (parser.isSet("camera")) {
        const QString c = parser.value("camera");
        if (c != "standard" && c != "wide") return fail("--camera takes standard or wide, not \"" + c + "\"");
        s.lens = c == "standard" ? wl::PassLens::Standard : wl::PassLens::Wide;
    }
    const auto decimal = [&](const char* option, double low, double high, double& value) {
        return numberOption(parser, QLatin1String(option), low, high, value, error);
    };
    // The checks short-circuit, so parsing stops at the first bad option and that option's message
    // is the one reported.
    if (!decimal("swing", 0, 1, s.buoySwing) || !decimal("shake", 0, 20, s.shakePixels) ||
        !decimal("shake-share", 0, 1, s.shakeShare))
        return fail(error);
    if (parser.isSet("size")) {
        // The pattern checks only the form of the value, one to five digits on each side of the x,
        // not its range.
        const auto m = QRegularExpression(QStringLiteral("^(\\d{1,5})x(\\d{1,5})$")).match(parser.value("size"));
        if (!m.hasMatch())
            return fail("--size takes WIDTHxHEIGHT such as 640x480, not \"" + parser.value("size") + "\"");
        s.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    // A value of -1 means the option was not given, since each of these options needs at least 1;
    // a still of 0 means no still. The fps and seed start from the PassSettings defaults.
    long long fps = s.fps, seed = s.seed, entrance = -1, exit = -1, frames = -1, still = 0, duplicates = 0, drops = 0;
    // The upper bound of the seed is the largest 32-bit unsigned value, so the cast to uint32
    // keeps it exact.
    if (!wholeNumber(parser, "fps", 1, 240, fps, error) || !wholeNumber(parser, "seed", 0, 4294967295LL, seed, error) ||
        !wholeNumber(parser, "entrance-frame", 1, 100000, entrance, error) ||
        !wholeNumber(parser, "exit-frame", 1, 100000, exit, error) ||
        !wholeNumber(parser, "frames", 1, 100000, frames, error) ||
        !wholeNumber(parser, "still", 1, 100000, still, error) ||
        !wholeNumber(parser, "duplicate-frames", 0, 50000, duplicates, error) ||
        !wholeNumber(parser, "drop-frames", 0, 50000, drops, error))
        return fail(error);
    s.fps = static_cast<int>(fps);
    s.seed = static_cast<std::uint32_t>(seed);
    // The defaults follow one another: at 25 fps the entrance is frame 40, the exit 40 + 410 =
    // 450, and the video 450 + 40 = 490 frames.
    s.entranceFrame = entrance > 0 ? static_cast<int>(entrance) : static_cast<int>(std::lround(1.6 * s.fps));
    s.exitFrame = exit > 0 ? static_cast<int>(exit) : s.entranceFrame + static_cast<int>(std::lround(16.4 * s.fps));
    s.frameCount = frames > 0 ? static_cast<int>(frames) : s.exitFrame + static_cast<int>(std::lround(1.6 * s.fps));
    // The settings are checked only after the derived defaults are filled in, so the check sees
    // the final frame numbers.
    if (const QString why = wl::checkPassSettings(s); !why.isEmpty()) return fail(why);
    const wl::FrameFaults faults{static_cast<int>(duplicates), static_cast<int>(drops)};
    // Faults are checked against the final frame count, because the cap depends on it.
    if (const QString why = wl::checkFrameFaults(faults, s.frameCount); !why.isEmpty()) return fail(why);

    const QString folder = parser.isSet("out") ? parser.value("out") : QStringLiteral(".");
    const QString name = parser.isSet("name") ? parser.value("name") : QStringLiteral("pass");

    // A still renders one frame as a PNG and exits before any video or truth file is made.
    if (still > 0) {
        if (still > s.frameCount)
            return fail(QStringLiteral("--still %1 is past the last frame %2").arg(still).arg(s.frameCount));
        if (!QDir().mkpath(folder)) return fail("cannot create the folder " + folder);
        const QString path = QDir(folder).filePath(QStringLiteral("%1-%2.png").arg(name).arg(still));
        if (!wl::renderPassFrame(s, static_cast<int>(still)).save(path)) return fail("cannot write " + path);
        std::printf("%s\n", qPrintable(path));
        return 0;
    }

    // Progress is shown only when stderr is a terminal, so redirected output gets no
    // carriage-return lines.
    const bool showProgress = isatty(fileno(stderr));
    const wl::PassGeneration g = wl::generatePass(
        s, folder, name,
        [&](int done, int all) {
            // The line is redrawn in place every 25 frames and on the last frame.
            if (showProgress && (done % 25 == 0 || done == all)) std::fprintf(stderr, "\rframe %d of %d", done, all);
        },
        {}, faults);
    // The newline ends the progress line, which was drawn with carriage returns.
    if (showProgress) std::fprintf(stderr, "\n");
    if (!g.ok()) {
        std::fprintf(stderr, "wakeline-passgen: %s\n", qPrintable(g.error));
        return 1;
    }
    std::printf(
        "%s: %d frames, %d x %d, %d fps, %s, %s camera, boat %s the camera\n"
        "  entrance gate at frame %d, exit gate at frame %d\n%s\n%s\n",
        qPrintable(g.videoPath), s.frameCount, s.size.width(), s.size.height(), s.fps,
        qPrintable(wl::codecName(s.codec)), qPrintable(wl::lensName(s.lens)),
        s.direction == wl::PassDirection::Toward ? "coming toward" : "going away from", s.entranceFrame, s.exitFrame,
        qPrintable(g.truthPath), qPrintable(g.setupPath));
    // Joins frame numbers with commas, e.g. {113, 402} becomes "113, 402".
    const auto list = [](const std::vector<int>& numbers) {
        QStringList texts;
        for (const int n : numbers) texts << QString::number(n);
        return texts.join(", ");
    };
    if (!g.faults.duplicated.empty()) std::printf("  duplicated frames: %s\n", qPrintable(list(g.faults.duplicated)));
    if (!g.faults.dropped.empty()) std::printf("  dropped frames: %s\n", qPrintable(list(g.faults.dropped)));
    return 0;
}
