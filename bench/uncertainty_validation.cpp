// uncertainty_validation [--passes N] [--seed N] [--size WxH] [--threads N] [--keep DIR] [--verbose]
//
// Whether the uncertainty model holds: random generated passes with a known
// boat path are measured by a simulated official, and the intervals the model
// gives are compared with the truth.
//
// Each pass (pass i of N) is coming toward the camera when i is even and going
// away when odd; its camera is still for i = 0, 1 (mod 4) and shaken on about
// half of its frames by 1 pixel for i = 2, 3; it is MJPEG for i = 0..3 (mod 8)
// and MPEG-4 with B-frames for i = 4..7; it is measured on the full record
// path for i = 0..7 (mod 16) and on the short one for i = 8..15. Frame rate (25 or 30), speed,
// line length, the boat's path (its seed, and a swing of 0 to 15 cm toward
// each buoy) are drawn from the seed. Only the frames the official looks at are
// drawn (with two frames either side for the codec); the rest repeat them.
//
// The simulated official, with errors of known size:
//   - clicks each gate buoy on the setup frame (a still frame with the boat
//     beyond the far gate) at the pixel nearest to its true pixel moved by a
//     uniform error of +-0.5 pixel: within one step of the truth;
//   - at every measuring point puts the line on the pixel nearest to the boat's
//     true pixel in that frame moved by +-0.5 pixel, and records the
//     deviation the program shows (two decimals);
//   - types the survey values twice: as the buoys really lie (the passes'
//     buoys are where the default survey says), and with a normal error of
//     0.02 m, the model's survey uncertainty, on each coordinate.
// The camera movement of each measuring frame is measured on the decoded
// video (the gate buoy marks found again in the redness of the picture) and
// enters the uncertainty.
//
// Printed: coverage (the share of buoy deviations, and of cumulative
// deviations, whose true value lies inside the interval; goal at least 95 %),
// the mean interval width, the verdicts against the limits right, wrong and
// indeterminate (goal: none wrong), the shake detection rate on the shaken
// frames (goal at least 99 %) and the false alarms on still passes (goal none).
#include "core/camera_drift.h"
#include "core/measurement_record.h"
#include "core/number_text.h"
#include "core/sample_plan.h"
#include "core/setup_file.h"
#include "core/statistics.h"
#include "core/uncertainty.h"
#include "passgen/pass_generator.h"
#include "passgen/pass_random.h"
#include "platform/video_source.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <numbers>
#include <set>
#include <thread>
#include <vector>

using namespace wl;

namespace {

// Effective line lengths of the ten line options.
constexpr double kLineLengths[] = {18.25, 16.0, 14.25, 13.0, 12.75, 12.5, 12.25, 12.0, 11.75, 11.65};
const PlanePoint kSurvey[4] = {{0, 0}, {0, -259}, {2.5, 0}, {2.5, -259}};

struct Options {
    int passes = 100;
    std::uint32_t seed = 1;
    QSize size{640, 480};
    int threads = 2;
    QString keep;  // keep the generated passes here; empty: a temporary folder
    bool verbose = false;
};

// The intervals of one way of surveying the course against the truth.
struct IntervalTally {
    int buoys = 0, covered = 0;
    int cumulatives = 0, cumulativeCovered = 0;
    double widthSum = 0, cumulativeWidthSum = 0;
    int right = 0, wrong = 0, indeterminate = 0;
    int overallRight = 0, overallWrong = 0, overallIndeterminate = 0;
    double largestMiss = 0;  // the largest |error| / U of a buoy deviation

    void add(const IntervalTally& t) {
        buoys += t.buoys, covered += t.covered;
        cumulatives += t.cumulatives, cumulativeCovered += t.cumulativeCovered;
        widthSum += t.widthSum, cumulativeWidthSum += t.cumulativeWidthSum;
        right += t.right, wrong += t.wrong, indeterminate += t.indeterminate;
        overallRight += t.overallRight, overallWrong += t.overallWrong;
        overallIndeterminate += t.overallIndeterminate;
        largestMiss = std::max(largestMiss, t.largestMiss);
    }
};

// What the passes gave.
struct Tally {
    int passes = 0;
    IntervalTally exact, surveyed;  // survey values as the buoys lie, and with survey errors
    IntervalTally exactNoSurvey;    // as the buoys lie, the model without a survey uncertainty
    int shakenFrames = 0, detected = 0, shakenNotMeasured = 0;
    int stillFrames = 0, falseAlarms = 0, stillNotMeasured = 0;  // frames of still passes
    int stillInShakenPasses = 0, falseAlarmsInShakenPasses = 0;
    double largestStillDrift = 0, smallestShakenDrift = 1e9;
    std::vector<std::string> errors;

    void add(const Tally& t) {
        passes += t.passes;
        exact.add(t.exact);
        exactNoSurvey.add(t.exactNoSurvey);
        surveyed.add(t.surveyed);
        shakenFrames += t.shakenFrames, detected += t.detected, shakenNotMeasured += t.shakenNotMeasured;
        stillFrames += t.stillFrames, falseAlarms += t.falseAlarms, stillNotMeasured += t.stillNotMeasured;
        stillInShakenPasses += t.stillInShakenPasses, falseAlarmsInShakenPasses += t.falseAlarmsInShakenPasses;
        largestStillDrift = std::max(largestStillDrift, t.largestStillDrift);
        smallestShakenDrift = std::min(smallestShakenDrift, t.smallestShakenDrift);
        errors.insert(errors.end(), t.errors.begin(), t.errors.end());
    }
};

// Random numbers of the official and of the pass's draw.
double unit(std::uint32_t seed, std::uint64_t stream, std::int64_t index) {
    return passrandom::unit(seed, stream, index);
}
double normal(std::uint32_t seed, std::uint64_t stream, std::int64_t index) {
    const double u1 = std::max(unit(seed, stream, 2 * index), 1e-300), u2 = unit(seed, stream, 2 * index + 1);
    return std::sqrt(-2 * std::log(u1)) * std::cos(2 * std::numbers::pi * u2);
}

// The gate buoys' channel: how much redder than the rest a pixel is. Red buoys
// stand out; the water, the white boat and the foam are near 0, so the
// ripples and the wake that change from frame to frame do not pull the match.
GreyImage rednessOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    GreyImage g;
    g.width = rgb.width();
    g.height = rgb.height();
    g.pixels.resize(static_cast<std::size_t>(g.width) * static_cast<std::size_t>(g.height));
    for (int y = 0; y < g.height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < g.width; ++x)
            g.pixels[static_cast<std::size_t>(y) * g.width + x] =
                static_cast<float>(std::max(0.0, qRed(line[x]) - 0.5 * (qGreen(line[x]) + qBlue(line[x]))));
    }
    return g;
}

// The buoy-side sign of the report: + towards the buoy.
double buoySide(int buoy, PassDirection direction) {
    const bool odd = buoy % 2 == 1;
    return (direction == PassDirection::Away ? odd : !odd) ? -1.0 : 1.0;
}

PassSettings passSettings(int i, const Options& o) {
    const std::uint32_t draw = o.seed * 7919u + static_cast<std::uint32_t>(i);
    PassSettings s;
    s.direction = i % 2 == 0 ? PassDirection::Toward : PassDirection::Away;
    s.shakePixels = i % 4 < 2 ? 0.0 : 1.0;
    s.codec = i % 8 < 4 ? PassCodec::Mjpeg : PassCodec::Mpeg4;
    s.shakeShare = 0.5;
    s.size = o.size;
    s.fps = unit(draw, 1, 0) < 0.5 ? 25 : 30;
    s.entranceFrame = static_cast<int>(std::lround(s.fps * (0.8 + 0.4 * unit(draw, 2, 0))));
    s.exitFrame = s.entranceFrame + static_cast<int>(std::lround(s.fps * (15.5 + 2.0 * unit(draw, 3, 0))));
    s.frameCount = s.exitFrame + s.fps;
    s.seed = draw;
    s.buoySwing = 0.15 * unit(draw, 4, 0);
    return s;
}

// A still frame with the boat beyond the far gate: before the entrance coming
// toward the camera, after the exit going away.
int setupFrameOf(const PassTruth& t) {
    const PassSettings& s = t.settings;
    const int margin = s.fps / 2;
    if (s.direction == PassDirection::Toward) {
        for (int n = 1; n <= s.entranceFrame - margin; ++n)
            if (!t.frame(n).shaken()) return n;
        return 1;
    }
    for (int n = s.frameCount; n >= s.exitFrame + margin; --n)
        if (!t.frame(n).shaken()) return n;
    return s.frameCount;
}

// One measuring point as the video showed it.
struct Seen {
    MeasuringPoint point;
    FrameDrift drift;
};

// The official measures the pass with one calibration; the intervals against the truth.
IntervalTally measureWith(int i, const PassTruth& truth, const MeasurementPlan& plan, PassState state,
                          const CalibrationValues& values, const UncertaintySettings& model,
                          const std::vector<Seen>& seen, bool verbose, std::string& error) {
    IntervalTally tally;
    const PassSettings& settings = truth.settings;
    const std::uint32_t draw = settings.seed;
    const BoatDirection direction = plan.direction;
    const Coefficients& c = values.coefficients;
    startMeasurement(state, plan);
    BuoySamples samples;
    std::array<std::vector<double>, 6> truths;
    for (const Seen& s : seen) {
        const MeasuringPoint& p = s.point;
        const BoatTruth& boat = truth.frame(static_cast<int>(p.frame));
        const auto reference = courseToImage(c, {1.25, nominalCourseY(p.distance, direction)});
        // The line on the pixel nearest the boat's true pixel moved by +-0.5 pixel.
        const double lineX = 15.0 * std::round(boat.imageX / 15.0 + unit(draw, 21, p.index) - 0.5);
        const PlanePoint point{lineX, reference ? reference->y : 0.0};
        const auto course = imageToCourse(c, point);
        if (!reference || !course) {
            error = "the line maps nowhere";
            return tally;
        }
        const double deviation = roundTo(course->x - 1.25, 2);
        double effect = 0;
        if (s.drift.measured())
            if (const auto correction = driftCorrection(values, s.drift)) effect = correction->effect(point).value_or(0.0);
        const RecordResult r = recordPoint(state, plan, p, deviation, course->y);
        if (!r.recorded || r.buoy < 1 || r.buoy > 6) {
            error = "a point not recorded: " + r.refusal;
            return tally;
        }
        samples[static_cast<std::size_t>(r.buoy - 1)].push_back({point, deviation, 15.0, effect});
        truths[static_cast<std::size_t>(r.buoy - 1)].push_back(boat.deviation);
    }

    const CalibrationUncertainty calibration = CalibrationUncertainty::of(values, model);
    const auto figures = recordCheckFigures(state, direction);
    const RecordCheckUncertainty u = recordCheckUncertainty(figures, samples, direction, c, calibration, model);
    double cumulativeTruth = 0;
    bool truthExceeds = false;
    const auto judge = [&](Verdict v, double truthValue, double limit) {
        const bool exceeds = truthValue > limit;
        truthExceeds = truthExceeds || exceeds;
        if (v == Verdict::Indeterminate) ++tally.indeterminate;
        else if ((v == Verdict::Exceeds) == exceeds) ++tally.right;
        else ++tally.wrong;
    };
    for (int b = 1; b <= 6; ++b) {
        const BuoyUncertainty& bu = u.buoys[static_cast<std::size_t>(b - 1)];
        const std::vector<double>& t = truths[static_cast<std::size_t>(b - 1)];
        if (t.empty() || bu.outcome != UncertaintyOutcome::Ok) {
            error = "buoy " + std::to_string(b) + " without an interval";
            return tally;
        }
        double mean = 0;
        for (double v : t) mean += v / static_cast<double>(t.size());
        const double trueD = buoySide(b, settings.direction) * mean;
        cumulativeTruth += trueD;
        const FigureUncertainty& f = bu.deviation;
        const double miss = std::fabs(f.value - trueD);
        ++tally.buoys;
        if (miss <= f.expanded + 1e-12) ++tally.covered;
        else if (verbose)
            std::fprintf(stderr,
                         "pass %d buoy %d (%d samples): %.3f, truth %.4f, U %.3f (calibration %.4f, placement %.4f, "
                         "recording %.4f, camera %.4f, spread %.4f)\n",
                         i, b, int(t.size()), f.value, trueD, f.expanded, f.calibration, f.placement, f.recording,
                         f.camera, f.spread);
        tally.largestMiss = std::max(tally.largestMiss, miss / f.expanded);
        tally.widthSum += 2 * f.expanded;
        ++tally.cumulatives;
        if (std::fabs(bu.cumulative.value - cumulativeTruth) <= bu.cumulative.expanded + 1e-12)
            ++tally.cumulativeCovered;
        tally.cumulativeWidthSum += 2 * bu.cumulative.expanded;
        judge(bu.individual, trueD, kBuoyWarningLimit);
        judge(bu.cumulativeVerdict, cumulativeTruth, kCumulativeLimits[static_cast<std::size_t>(b - 1)]);
    }
    switch (u.overall.kind) {
        case OverallVerdict::Kind::Within: (truthExceeds ? tally.overallWrong : tally.overallRight)++; break;
        case OverallVerdict::Kind::Exceeds: (truthExceeds ? tally.overallRight : tally.overallWrong)++; break;
        default: ++tally.overallIndeterminate; break;
    }
    return tally;
}

Tally measurePass(int i, const Options& o, const QString& folder) {
    Tally tally;
    tally.passes = 1;
    const PassSettings settings = passSettings(i, o);
    const std::uint32_t draw = settings.seed;
    const PassTruth truth = passTruth(settings);
    const BoatDirection direction =
        settings.direction == PassDirection::Toward ? BoatDirection::TowardCamera : BoatDirection::AwayFromCamera;
    const auto fail = [&](const std::string& why) {
        tally.errors.push_back("pass " + std::to_string(i) + ": " + why);
        return tally;
    };

    // The measuring points, as the program plans them: the full record path,
    // or every second sample (the short record path) on every other pair of passes.
    auto state = std::make_unique<PassState>();
    state->LineLength = kLineLengths[static_cast<int>(unit(draw, 5, 0) * 10)];
    state->RunFrames = settings.exitFrame - settings.entranceFrame + 1;
    if (steps_calculation(*state, settings.entranceFrame)) return fail("no sample plan");
    const MeasurementMethod method = i % 16 < 8 ? MeasurementMethod::FullRecordPath : MeasurementMethod::ShortRecordPath;
    const MeasurementPlan plan = planMeasurement(*state, {method, direction, {}, {}, {}});
    if (!plan.canMeasure()) return fail(plan.refusal);
    const int setupFrame = setupFrameOf(truth);

    // Only the frames the official sees are drawn; for MPEG-4 also their
    // neighbours, which the codec predicts them from.
    const int around = settings.codec == PassCodec::Mpeg4 ? 1 : 0;
    std::set<int> drawn{setupFrame};
    for (const MeasuringPoint& p : plan.points)
        for (int d = -around; d <= around; ++d) drawn.insert(static_cast<int>(p.frame) + d);
    const QString passFolder = QDir(folder).filePath(QStringLiteral("pass%1").arg(i));
    const PassGeneration g = generatePass(settings, passFolder, QStringLiteral("pass"), {},
                                          [&](int n) { return drawn.count(n) > 0; });
    if (!g.ok()) return fail(g.error.toStdString());
    VideoSourceOptions decoding;
    decoding.decoderThreads = 1;  // the passes run side by side
    OpenedVideo video = openVideoFile(g.videoPath, decoding);
    if (!video.source) return fail(describeVideoError(video.error, g.videoPath, video.detail).toStdString());

    // The official's marks, on the pixel nearest each buoy's true pixel moved
    // by +-0.5 pixel, and the camera movement of every measuring frame.
    std::array<PlanePoint, 4> marks;
    for (int k = 1; k <= 4; ++k) {
        const PlanePoint at = truth.imageOf(setupFrame, kSurvey[k - 1]).value();
        const auto click = [&](double twips, int stream) {
            return 15.0 * std::round(twips / 15.0 + unit(draw, static_cast<std::uint64_t>(stream), k) - 0.5);
        };
        marks[static_cast<std::size_t>(k - 1)] = {click(at.x, 11), click(at.y, 12)};
    }
    const VideoFrame setup = video.source->frame(setupFrame);
    if (!setup.ok()) return fail("setup frame: " + setup.detail.toStdString());
    const DriftTracker tracker(rednessOf(setup.image), marks);
    std::vector<Seen> seen;
    const bool shakenPass = settings.shakePixels > 0;
    for (const MeasuringPoint& p : plan.points) {
        const int frame = static_cast<int>(p.frame);
        const VideoFrame f = video.source->frame(frame);
        if (!f.ok()) return fail("frame " + std::to_string(frame) + ": " + f.detail.toStdString());
        const FrameDrift drift = tracker.measure(rednessOf(f.image));
        seen.push_back({p, drift});
        const BoatTruth& boat = truth.frame(frame);
        const bool misjudged = boat.shaken() != drift.moved();
        if (boat.shaken()) {
            ++tally.shakenFrames;
            if (!drift.measured()) ++tally.shakenNotMeasured;
            else tally.smallestShakenDrift = std::min(tally.smallestShakenDrift, drift.pixels());
            if (drift.moved()) ++tally.detected;
        } else if (shakenPass) {
            ++tally.stillInShakenPasses;
            if (drift.moved()) ++tally.falseAlarmsInShakenPasses;
        } else {
            ++tally.stillFrames;
            if (!drift.measured()) ++tally.stillNotMeasured;
            else tally.largestStillDrift = std::max(tally.largestStillDrift, drift.pixels());
            if (drift.moved()) ++tally.falseAlarms;
        }
        if (o.verbose && misjudged) {
            std::fprintf(stderr, "pass %d frame %d: shake (%.2f, %.2f), drift %.2f pixel from %d marks:", i, frame,
                         boat.shakeX, boat.shakeY, drift.pixels(), drift.found);
            for (const MarkMatch& m : drift.marks)
                std::fprintf(stderr, " [%s (%.2f, %.2f) score %.3f]",
                             m.found ? "found" : m.disagrees ? "disagrees" : "not found", m.shift.x, m.shift.y,
                             m.score);
            std::fprintf(stderr, "\n");
        }
    }

    // The official's calibration: the survey values as the buoys lie, and as
    // a survey with errors of 0.02 m (normal) would give them; the model with
    // its default survey uncertainty, and without one.
    struct Scenario {
        bool surveyErrors;
        double surveyUncertainty;
        IntervalTally Tally::*into;
    };
    const double sigma = UncertaintySettings{}.surveyUncertainty;
    for (const Scenario& scenario : {Scenario{false, sigma, &Tally::exact}, Scenario{false, 0.0, &Tally::exactNoSurvey},
                                     Scenario{true, sigma, &Tally::surveyed}}) {
        CalibrationValues values;
        for (int k = 1; k <= 4; ++k) {
            const PlanePoint m = marks[static_cast<std::size_t>(k - 1)];
            const double error = scenario.surveyErrors ? sigma : 0.0;
            values.buoy(k) = {m.x, m.y, kSurvey[k - 1].x + error * normal(draw, 13, k),
                              kSurvey[k - 1].y + error * normal(draw, 14, k)};
            state->BuoyImageX[k] = m.x;
            state->BuoyImageY[k] = m.y;
            state->BuoySurveyX[k] = values.buoy(k).surveyX;
            state->BuoySurveyY[k] = values.buoy(k).surveyY;
        }
        if (!SolveTransform(*state).solved()) return fail("the official's marks have no solution");
        values.coefficients = state->TransformCoefficients;
        UncertaintySettings model;
        model.surveyUncertainty = scenario.surveyUncertainty;
        std::string error;
        tally.*scenario.into = measureWith(i, truth, plan, *state, values, model, seen, o.verbose, error);
        if (!error.empty()) return fail(error);
    }
    return tally;
}

double percent(int part, int whole) { return whole > 0 ? 100.0 * part / whole : 0.0; }

void printIntervals(const char* title, const IntervalTally& t, int passes) {
    std::printf("%s\n", title);
    std::printf("  coverage: %d of %d buoy deviations inside their interval (%.1f %%, goal at least 95 %%),\n",
                t.covered, t.buoys, percent(t.covered, t.buoys));
    std::printf("            %d of %d cumulative deviations (%.1f %%); largest miss %.2f U\n", t.cumulativeCovered,
                t.cumulatives, percent(t.cumulativeCovered, t.cumulatives), t.largestMiss);
    std::printf("  mean interval width (2U): buoy deviation %.1f cm, cumulative %.1f cm\n",
                t.buoys > 0 ? 100 * t.widthSum / t.buoys : 0.0,
                t.cumulatives > 0 ? 100 * t.cumulativeWidthSum / t.cumulatives : 0.0);
    const int verdicts = t.right + t.wrong + t.indeterminate;
    std::printf("  verdicts against the limits (%d): right %d (%.1f %%), wrong %d, indeterminate %d (%.1f %%)\n",
                verdicts, t.right, percent(t.right, verdicts), t.wrong, t.indeterminate,
                percent(t.indeterminate, verdicts));
    std::printf("  overall verdicts (%d passes): right %d, wrong %d, cannot be decided %d\n", passes, t.overallRight,
                t.overallWrong, t.overallIndeterminate);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("uncertainty_validation"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Measures random generated passes with a simulated official and compares the uncertainty\n"
        "intervals with the truth: coverage, interval width, verdicts, camera shake detection."));
    parser.addHelpOption();
    parser.addOptions({
        {"passes", "Passes to measure (default 100).", "N"},
        {"seed", "Seed of the passes and of the official's errors (default 1).", "N"},
        {"size", "Picture size (default 640x480).", "WxH"},
        {"threads", "Passes made and measured at once (default 2).", "N"},
        {"keep", "Keep the generated passes in this folder.", "DIR"},
        {"verbose", "List every interval that misses the truth and every frame whose movement is misjudged."},
    });
    parser.process(app);
    Options o;
    o.verbose = parser.isSet("verbose");
    bool ok = true;
    if (parser.isSet("passes")) o.passes = parser.value("passes").toInt(&ok);
    if (ok && parser.isSet("seed")) o.seed = parser.value("seed").toUInt(&ok);
    if (ok && parser.isSet("threads")) o.threads = parser.value("threads").toInt(&ok);
    if (ok && parser.isSet("size")) {
        const auto m = QRegularExpression(QStringLiteral("^(\\d{2,4})x(\\d{2,4})$")).match(parser.value("size"));
        ok = m.hasMatch();
        if (ok) o.size = QSize(m.captured(1).toInt(), m.captured(2).toInt());
    }
    if (!ok || o.passes < 1 || o.threads < 1) {
        std::fprintf(stderr, "uncertainty_validation: bad option (see --help)\n");
        return 2;
    }
    QTemporaryDir temporary;
    const QString folder = parser.isSet("keep") ? parser.value("keep") : temporary.path();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "uncertainty_validation: cannot create %s\n", qPrintable(folder));
        return 2;
    }

    // The passes run side by side; Qt's own painting threads would only contend with them.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QElapsedTimer clock;
    clock.start();
    Tally all;
    std::mutex lock;
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < o.threads; ++w)
        workers.emplace_back([&] {
            for (int i = next++; i < o.passes; i = next++) {
                const Tally t = measurePass(i, o, folder);
                if (!parser.isSet("keep")) QDir(QDir(folder).filePath(QStringLiteral("pass%1").arg(i))).removeRecursively();
                const std::lock_guard<std::mutex> guard(lock);
                all.add(t);
                std::fprintf(stderr, "\rpass %d of %d", all.passes, o.passes);
            }
        });
    for (std::thread& t : workers) t.join();
    std::fprintf(stderr, "\n");
    const double seconds = double(clock.elapsed()) / 1000;

    std::printf("Uncertainty validation: %d passes, %d x %d, seed %u, %.0f s with %d threads\n", o.passes,
                o.size.width(), o.size.height(), o.seed, seconds, o.threads);
    std::printf("  coming toward and going away, MJPEG and MPEG-4, full and short record paths, half of them\n"
                "  with 1-pixel camera shake on about half of their frames; the official's marks and line\n"
                "  within one pixel of the truth\n");
    for (const std::string& e : all.errors) std::printf("  not measured: %s\n", e.c_str());
    printIntervals("Survey values as the buoys lie (the model's survey uncertainty 2 cm):", all.exact, all.passes);
    printIntervals("Survey values as the buoys lie, the model's survey uncertainty set to 0:", all.exactNoSurvey,
                   all.passes);
    printIntervals("Survey values with normal errors of 2 cm (the model's survey uncertainty):", all.surveyed,
                   all.passes);
    std::printf("Camera shake: %d of %d shaken measuring frames detected (%.1f %%, goal at least 99 %%), "
                "%d not measured\n",
                all.detected, all.shakenFrames, percent(all.detected, all.shakenFrames), all.shakenNotMeasured);
    if (all.shakenFrames > all.shakenNotMeasured)
        std::printf("  smallest drift found on a shaken frame %.2f pixel\n", all.smallestShakenDrift);
    std::printf("False alarms: %d on %d measuring frames of still passes (goal none), %d not measured;\n",
                all.falseAlarms, all.stillFrames, all.stillNotMeasured);
    std::printf("  largest drift found there %.2f pixel; %d on %d still frames of shaken passes\n",
                all.largestStillDrift, all.falseAlarmsInShakenPasses, all.stillInShakenPasses);
    return all.errors.empty() ? 0 : 1;
}
