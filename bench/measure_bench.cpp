// measure_bench [--frames N] [--size WxH] [--points N] [--dir DIR] [--codec NAME]... [--work MS]... [--stand-in]
//
// The time the operator waits between points: from the click on "Record
// Deviation" to the next measuring frame painted on the measurement screen
// (player commands, wait for the position, capture, picture, repaint), with
// the whole measurement loop and screens as the program runs them.
//
// Each codec is measured with three working times per point, the time the
// operator spends on a frame before recording it: 0 ms (recording at once,
// nothing can be decoded ahead), 300 ms and 1000 ms (the next frame is
// decoded meanwhile). The videos (MJPEG, and MPEG-4 part 2 with a keyframe
// every 250 frames) are written once into DIR with the AVI writer and played
// by the real player. --codec picks among mjpeg, mpeg4 and h264 (H.264 with
// B-frames and a keyframe every 250 frames, as phones and cameras record; not
// measured unless asked for), --work among the working times.
//
// With --stand-in the recording player (no decoding, no paced playing) takes
// the real player's place, so the figures cover the loop and the screen alone.
#include "test_session.h"
#include "start/form1.h"
#include "app/session.h"
#include "gate_marks.h"
#include "core/transform.h"
#include "frames/fselect.h"
#include "measure/measure.h"
#include "avi_writer/avi_writer.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/key_state.h"
#include "platform/picture_memory.h"
#include "platform/video_player.h"
#include "recording_player.h"
#include "scripted_dialogs.h"
#include "test_doubles.h"


#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace wl;
using wl::test::child;

namespace {

struct Options {
    int frames = 900;
    QSize size{640, 480};
    int points = 60;
    QString dir;
    bool standIn = false;
    QStringList codecs;  // empty: MJPEG and MPEG-4
    QList<int> works;    // empty: 0, 300 and 1000 ms
};

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs events until `done` or `ms` have passed; false on time-out.
bool spinUntil(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
    return v[i];
}

// Notes the first repaint of the measurement screen's picture after arm().
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QWidget* canvas) {
        canvas->installEventFilter(this);
        clock.start();
    }
    void arm() {
        armed = true;
        firstPaint = -1;
    }
    QElapsedTimer clock;
    bool armed = false;
    qint64 firstPaint = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && armed && firstPaint < 0) firstPaint = clock.nsecsElapsed();
        return QObject::eventFilter(watched, event);
    }
};

void calibrate(PassState& s) {
    test::setGateBuoy(s, UpperRight, 5430, 2400, 0, 0);
    test::setGateBuoy(s, LowerRight, 7050, 6300, 0, -259);
    test::setGateBuoy(s, UpperLeft, 4170, 2400, 2.5, 0);
    test::setGateBuoy(s, LowerLeft, 2550, 6300, 2.5, -259);
    (void)SolveTransform(s);
    s.SetupValid = 1;
}

struct Figures {
    std::vector<double> ms;  // Record Deviation -> next frame painted
    // Its parts: the click to the next point's positioning (the point recorded
    // and saved), the positioning plays, and the wait for the repaint.
    std::vector<double> recorded, positioned, painted;
    int wrongFrames = 0;
};

// One measurement over `points` samples spread over the video, recording
// each point `workMs` after it is painted.
Figures measure(const std::function<Player*(QWidget*)>& makePlayer, const QString& video, int videoFrames,
                int points, int workMs) {
    ScriptedDialogs dialogs;
    FixedClock clock;
    MemoryClipboard clipboard;
    ScriptedKeys keys;
    QTemporaryDir folder;
    Services services{dialogs, clock, clipboard, keys, makePlayer, folder.path(), 1920, 1080, [] {}, {}};
    Session session(services);
    session.start();
    Form1& start = session.form1();
    child<QLineEdit>(start, "txtCapturedFiles")->setText(video);
    child<QPushButton>(start, "Command1")->click();
    fSelect& frames = session.frameSelection();
    PassState& s = session.state;
    calibrate(s);

    // Samples every few frames from frame 20 on, as a record path spaces them.
    const int first = 20;
    const int step = std::max(1, (videoFrames - first - 10) / points);
    child<QLineEdit>(frames, "txtStartFrame")->setText(QString::number(first));
    child<QLineEdit>(frames, "txtLastFrame")->setText(QString::number(first + step * points));
    s.SampleCount = points;
    for (int i = 1; i <= points; ++i) {
        s.SampleFrame[i] = first + step * (i - 1);
        s.SampleDistance[i] = 259.0 * (i - 1) / points;
    }

    Measure& m = session.measure();
    PaintWatch paints(child<PictureCanvas>(m, "picture"));
    // A new point is on the picture when the loop waits for its answer; the
    // first repaint after that shows it.
    qint64 showing = -1, waiting = -1;
    QObject::connect(&m.loop(), &MeasurementLoop::stateChanged, &paints, [&](MeasurementLoop::State st) {
        if (st == MeasurementLoop::State::Showing) showing = paints.clock.nsecsElapsed();
        if (st == MeasurementLoop::State::Waiting) {
            waiting = paints.clock.nsecsElapsed();
            paints.arm();
        }
    });
    Figures f;
    child<QPushButton>(frames, "btnGoToMeasure")->click();
    for (int j = 0; j < points; ++j) {
        const auto shown = [&] { return m.loop().state() == MeasurementLoop::State::Waiting && m.loop().pointIndex() == j; };
        if (!spinUntil(shown, 10000)) {
            std::fprintf(stderr, "point %d never shown\n", j);
            break;
        }
        spin(workMs);
        const qint64 clicked = paints.clock.nsecsElapsed();
        child<QPushButton>(m, "Command1")->click();
        if (j + 1 == points) break;
        paints.armed = false;
        const auto painted = [&] {
            return m.loop().state() == MeasurementLoop::State::Waiting && m.loop().pointIndex() == j + 1 &&
                   paints.firstPaint >= 0;
        };
        if (!spinUntil(painted, 10000)) {
            std::fprintf(stderr, "point %d never painted\n", j + 1);
            break;
        }
        f.ms.push_back(static_cast<double>(paints.firstPaint - clicked) / 1e6);
        f.recorded.push_back(static_cast<double>(showing - clicked) / 1e6);
        f.positioned.push_back(static_cast<double>(waiting - showing) / 1e6);
        f.painted.push_back(static_cast<double>(paints.firstPaint - waiting) / 1e6);
        if (frames.player().position() != static_cast<int>(s.SampleFrame[j + 2])) ++f.wrongFrames;
    }
    spinUntil([&] { return !m.loop().running(); }, 10000);
    return f;
}

void report(const char* what, int workMs, const Figures& f) {
    std::printf("%-34s work %4d ms   median %6.1f ms   p90 %6.1f ms   max %6.1f ms   (%zu points%s)\n", what,
                workMs, percentile(f.ms, 0.5), percentile(f.ms, 0.9), percentile(f.ms, 1.0), f.ms.size(),
                f.wrongFrames ? ", WRONG FRAMES" : "");
    std::printf("%-34s   median/max ms: recorded and saved %5.1f/%-6.1f positioned %5.1f/%-6.1f painted %5.1f/%.1f\n",
                "", percentile(f.recorded, 0.5), percentile(f.recorded, 1.0), percentile(f.positioned, 0.5),
                percentile(f.positioned, 1.0), percentile(f.painted, 0.5), percentile(f.painted, 1.0));
}

// Water-like texture, a slow pan and the frame number, so that the inter-frame
// codec has real motion to encode.
QImage benchFrame(int n, QSize size, const QImage& texture) {
    QImage image(size, QImage::Format_RGB32);
    const int dx = (n * 3) % (texture.width() - size.width());
    const int dy = (n * 2) % (texture.height() - size.height());
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const auto* tex = reinterpret_cast<const QRgb*>(texture.constScanLine(y + dy)) + dx;
        for (int x = 0; x < size.width(); ++x) line[x] = tex[x];
    }
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(size.height() / 8);
    p.setFont(font);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QString::number(n));
    return image;
}

QImage makeTexture(QSize size) {
    QImage t(size.width() + 600, size.height() + 400, QImage::Format_RGB32);
    QRandomGenerator random(17);
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x) {
            const int v = int(110 + 50 * std::sin(x * 0.09 + y * 0.03) * std::sin(y * 0.21)) +
                          int(random.bounded(40)) - 20;
            t.setPixel(x, y, qRgb(qBound(0, v / 2, 255), qBound(0, v, 255), qBound(0, v + 30, 255)));
        }
    return t;
}

QString makeVideo(const QString& dir, AviCodec codec, const Options& o) {
    const QString path = QDir(dir).filePath(QStringLiteral("measure_bench_%1_%2x%3_%4.avi")
                                                .arg(aviCodecName(codec))
                                                .arg(o.size.width())
                                                .arg(o.size.height())
                                                .arg(o.frames));
    if (QFileInfo::exists(path)) return path;
    AviWriterSettings settings;
    settings.codec = codec;
    settings.size = o.size;
    settings.keyframeInterval = 250;
    if (codec == AviCodec::H264) settings.bFrames = 3;
    QString error;
    auto writer = AviWriter::create(path, settings, &error);
    if (!writer) qFatal("cannot write %s: %s", qPrintable(path), qPrintable(error));
    const QImage texture = makeTexture(o.size);
    for (int n = 1; n <= o.frames; ++n)
        if (!writer->write(benchFrame(n, o.size, texture))) qFatal("%s", qPrintable(writer->error()));
    if (!writer->finish()) qFatal("%s", qPrintable(writer->error()));
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedPictureMemory();  // as the program does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Options o;
    const char* usage = "usage: measure_bench [--frames N] [--size WxH] [--points N] [--dir DIR] [--codec mjpeg|mpeg4|h264]... "
                        "[--work MS]... [--stand-in]\n";
    for (int i = 1; i < argc; ++i) {
        const char* name = argv[i];
        if (std::strcmp(name, "--stand-in") == 0) {
            o.standIn = true;
            continue;
        }
        if (i + 1 >= argc) {
            std::fputs(usage, stderr);
            return 2;
        }
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (std::strcmp(name, "--frames") == 0) o.frames = value.toInt();
        else if (std::strcmp(name, "--points") == 0) o.points = value.toInt();
        else if (std::strcmp(name, "--dir") == 0) o.dir = value;
        else if (std::strcmp(name, "--codec") == 0) o.codecs << value;
        else if (std::strcmp(name, "--work") == 0) o.works << value.toInt();
        else if (std::strcmp(name, "--size") == 0) {
            const QStringList wh = value.split('x');
            if (wh.size() == 2) o.size = {wh[0].toInt(), wh[1].toInt()};
        } else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (o.frames < o.points + 40 || o.points < 2 || o.size.isEmpty()) {
        std::fputs("measure_bench: at least 2 points, 40 frames more than points, and a size\n", stderr);
        return 2;
    }
    const QList<int> works = o.works.isEmpty() ? QList<int>{0, 300, 1000} : o.works;

    if (o.standIn) {
        std::printf("Record Deviation -> next frame painted, recording player (no decoding): %d points\n", o.points);
        for (int work : works) {
            const QSize size = o.size;
            const int frames = o.frames;
            const auto makePlayer = [size, frames](QWidget* parent) -> Player* {
                auto* p = new RecordingPlayer(parent);
                p->setVideo(frames, size);
                return p;
            };
            report("recording player", work,
                   measure(makePlayer, QStringLiteral("/bench/pass.avi"), o.frames, o.points, work));
        }
        return 0;
    }

    QTemporaryDir scratch;
    if (o.dir.isEmpty()) o.dir = scratch.path();
    QDir().mkpath(o.dir);
    std::printf("Record Deviation -> next frame painted; %d points over %d frames of %dx%d at 30 fps\n", o.points,
                o.frames, o.size.width(), o.size.height());
    struct BenchCodec {
        const char* option;
        AviCodec codec;
        const char* name;
        bool byDefault;
    };
    const BenchCodec codecs[] = {{"mjpeg", AviCodec::Mjpeg, "MJPEG", true},
                                 {"mpeg4", AviCodec::Mpeg4, "MPEG-4 part 2, keyframe every 250", true},
                                 {"h264", AviCodec::H264, "H.264 B-frames, keyframe every 250", false}};
    for (const QString& asked : o.codecs)
        if (std::none_of(std::begin(codecs), std::end(codecs), [&](const BenchCodec& c) { return asked == c.option; })) {
            std::fputs(usage, stderr);
            return 2;
        }
    for (const auto& [option, codec, name, byDefault] : codecs) {
        if (o.codecs.isEmpty() ? !byDefault : !o.codecs.contains(QLatin1String(option))) continue;
        const QString video = makeVideo(o.dir, codec, o);
        for (int work : works) {
            ScriptedDialogs playerDialogs;
            const auto makePlayer = [&playerDialogs](QWidget* parent) -> Player* {
                return new VideoPlayer(playerDialogs, parent);
            };
            report(name, work, measure(makePlayer, video, o.frames, o.points, work));
        }
    }
    return 0;
}
