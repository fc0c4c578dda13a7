/*
 * Turns pass settings into the ground truth of a generated pass, writes that truth as a text file,
 * reads such a file back, and turns the truth into setup data. The flow is: checkPassSettings
 * rejects bad settings; passTruth then projects the gate, guide and skier buoys through the pass
 * camera and computes each frame's boat position, deviation, shake and image point; truthFileText
 * and parseTruthFile carry all of this through a line-based key/value file. passTruth relies on
 * settings having passed checkPassSettings, because it unwraps every projection with value(). The
 * boat curve and the frame shake come only from the seed and the distance or frame number, so
 * every call gives the same numbers.
 */
#include "passgen/pass_truth.h"

#include "core/check_buoys.h"
#include "passgen/pass_random.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <numbers>

namespace wl {

namespace {

using passrandom::smoothStep;
using passrandom::unit;

// Writes the shortest text that std::from_chars reads back to the same double, independent of
// locale, so a written and re-read truth file keeps every value exactly.
std::string text(double v) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, r.ptr);
}

// Survey positions of the four gate buoys. Only the survey fields are set here; passTruth fills in
// the image fields from the camera.
const GateBuoyValues kSurvey[4] = {
    {0, 0, 0, 0},                 // 1 upper right
    {0, 0, 0, -kCourseLength},    // 2 lower right
    {0, 0, 2.5, 0},               // 3 upper left
    {0, 0, 2.5, -kCourseLength},  // 4 lower left
};

// The closest the boat may come to the camera along the course.
constexpr double kNearestToCamera = 15.0;
// Pixels between a gate buoy and the picture's edge, on every frame.
constexpr double kGateBuoyMargin = 4.0;

}  // namespace

// These words are the ones truthFileText writes and parseTruthFile accepts; the parser compares
// against the same literals, so the two must change together.
QString directionName(PassDirection direction) {
    return direction == PassDirection::Toward ? QStringLiteral("toward") : QStringLiteral("away");
}

QString codecName(PassCodec codec) {
    return codec == PassCodec::Mjpeg ? QStringLiteral("mjpeg") : QStringLiteral("mpeg4");
}

QString lensName(PassLens lens) {
    return lens == PassLens::Standard ? QStringLiteral("standard") : QStringLiteral("wide");
}

// Toward the camera, distance 0 is at y 0 and distance kCourseLength is at -kCourseLength; going
// away, the order is reversed, so a distance of 10 gives 10 - kCourseLength. Writing 0.0 -
// distance makes distance 0 give +0 instead of -0, so text() never prints "-0".
double courseYOfDistance(PassDirection direction, double distance) {
    return direction == PassDirection::Toward ? 0.0 - distance : distance - kCourseLength;  // 0 - 0 is +0
}

// The result sums a seed-drawn offset, two sines with seed-drawn amplitude, wavelength and phase,
// and a noise wobble. bound adds the largest size of each term, and when it exceeds kMaxDeviation
// the whole sum is scaled down, so the result stays within kMaxDeviation.
double passDeviation(std::uint32_t seed, double distance) {
    constexpr double twoPi = 2 * std::numbers::pi;
    const double a1 = 0.07 + 0.05 * unit(seed, 1, 0), l1 = 180 + 160 * unit(seed, 2, 0), p1 = twoPi * unit(seed, 3, 0);
    const double a2 = 0.03 + 0.03 * unit(seed, 4, 0), l2 = 60 + 60 * unit(seed, 5, 0), p2 = twoPi * unit(seed, 6, 0);
    const double offset = 0.08 * (unit(seed, 7, 0) - 0.5);
    constexpr double noise = 0.015, knotSpacing = 4.0;
    // Knots sit every 4 m and each knot value depends only on the seed and its index; t eases from
    // knot k to knot k+1. For example, distance 10 gives k = 2 and a fraction of 0.5.
    const double k = std::floor(distance / knotSpacing);
    const auto knot = [&](double i) { return noise * (2 * unit(seed, 8, static_cast<std::int64_t>(i)) - 1); };
    const double t = smoothStep(distance / knotSpacing - k);
    const double wobble = knot(k) + (knot(k + 1) - knot(k)) * t;
    const double bound = a1 + a2 + std::abs(offset) + noise;
    const double scale = bound > kMaxDeviation ? kMaxDeviation / bound : 1.0;
    return scale *
           (offset + a1 * std::sin(twoPi * distance / l1 + p1) + a2 * std::sin(twoPi * distance / l2 + p2) + wobble);
}

// A zero swing returns the plain curve. Otherwise inCourse fades the swing in over the first 15 m
// of the course and out over the last 15 m. The cosine has a period of 82 m: at distance 27 it is
// 1 (full swing toward buoy 1's side), and at 68 it is -1 (toward the other side).
double boatDeviation(const PassSettings& s, double distance) {
    const double curve = passDeviation(s.seed, distance);
    if (s.buoySwing == 0) return curve;
    constexpr double fade = 15.0;
    const double inCourse = smoothStep(std::clamp(distance / fade, 0.0, 1.0)) *
                            smoothStep(std::clamp((kCourseLength - distance) / fade, 0.0, 1.0));
    // Buoy 1 lies on the side of larger x coming toward the camera, of smaller x going away.
    const double towardBuoy1 = s.direction == PassDirection::Toward ? 1.0 : -1.0;
    return curve + towardBuoy1 * s.buoySwing * inCourse * std::cos(std::numbers::pi * (distance - 27.0) / 41.0);
}

// A frame is shaken when its draw from stream 131 is below shakeShare; the negated comparison also
// leaves a NaN share unshaken. The offset always has length shakePixels, at an angle drawn from
// stream 132.
QPointF frameShake(const PassSettings& s, int n) {
    if (s.shakePixels == 0 || !(unit(s.seed, 131, n) < s.shakeShare)) return {0, 0};
    const double angle = 2 * std::numbers::pi * unit(s.seed, 132, n);
    return {s.shakePixels * std::cos(angle), s.shakePixels * std::sin(angle)};
}

// Returns an empty string when the settings are usable, otherwise one message for the first rule
// broken. The !(...) forms also reject NaN values.
QString checkPassSettings(const PassSettings& s) {
    if (s.fps < 1 || s.fps > 240) return QStringLiteral("The frame rate must be 1 to 240 frames per second.");
    if (s.size.width() < 64 || s.size.height() < 48 || s.size.width() > 4096 || s.size.height() > 4096 ||
        s.size.width() % 2 != 0 || s.size.height() % 2 != 0)
        return QStringLiteral("The size must be even numbers from 64 x 48 to 4096 x 4096 pixels.");
    if (s.entranceFrame < 1) return QStringLiteral("The entrance frame must be 1 or later.");
    if (s.exitFrame <= s.entranceFrame) return QStringLiteral("The exit frame must come after the entrance frame.");
    if (s.frameCount < s.exitFrame || s.frameCount > 100000)
        return QStringLiteral("The video must hold the exit frame and at most 100000 frames.");
    // Metres per frame, computed only after exitFrame > entranceFrame is checked, so it never
    // divides by zero. For example, entrance 1 and exit 101 give kCourseLength / 100. first and
    // last are the distances at frame 1 and at the last frame; the first is negative when the
    // entrance comes after frame 1.
    const double speed = kCourseLength / (s.exitFrame - s.entranceFrame);
    const double first = (1 - s.entranceFrame) * speed, last = (s.frameCount - s.entranceFrame) * speed;
    if (!(s.buoySwing >= 0 && s.buoySwing <= 1)) return QStringLiteral("The swing toward the buoys must be 0 to 1 m.");
    if (!(s.shakePixels >= 0 && s.shakePixels <= 20)) return QStringLiteral("The shake must be 0 to 20 pixels.");
    if (!(s.shakeShare >= 0 && s.shakeShare <= 1))
        return QStringLiteral("The share of shaken frames must be 0 to 1.");
    // A shaken frame moves the picture by up to the shake (a little more
    // toward the edges of the wide camera): the gate buoys must stay far
    // enough inside to be seen and clicked.
    const PinholeCamera camera = passCamera(s.size, s.lens);
    // For example, a 10-pixel shake needs each gate buoy 4 + 11 = 15 pixels inside every edge.
    const double room = kGateBuoyMargin + 1.1 * s.shakePixels;
    for (const GateBuoyValues& b : kSurvey) {
        const auto at = camera.project({b.surveyX, b.surveyY, 0});
        if (!at || at->x() < room || at->y() < room || at->x() > s.size.width() - 1 - room ||
            at->y() > s.size.height() - 1 - room)
            return QStringLiteral("A shake of %1 pixels would move the gate buoys out of a %2 x %3 picture.")
                .arg(s.shakePixels)
                .arg(s.size.width())
                .arg(s.size.height());
    }
    // The camera stands behind the near gate at y = -kCourseLength, so the boat is nearest at its
    // smallest y, which is reached at either the first or the last frame.
    const double cameraY = -kCourseLength - lensSettings(s.lens).behindNearGate;
    const double nearest = std::min(courseYOfDistance(s.direction, first), courseYOfDistance(s.direction, last));
    if (nearest - cameraY < kNearestToCamera)
        return QStringLiteral(
                   "The boat would come closer than %1 m to the camera; "
                   "give it fewer frames before the entrance gate or after the exit gate.")
            .arg(kNearestToCamera);
    return {};
}

// Unshaken frames map water straight to twips. Shaken frames map water to pixels, move by the
// shake, and then scale pixels to twips. The result is empty when the point does not project.
std::optional<PlanePoint> PassTruth::imageOf(int n, PlanePoint course) const {
    const QPointF shake = frameShake(settings, n);
    const Homography scale{{{{kTwipsPerPixelOfPass, 0, 0}, {0, kTwipsPerPixelOfPass, 0}, {0, 0, 1}}}};
    if (shake.isNull()) return camera.waterToTwips().apply(course);
    return scale.times(shakeHomography(camera, shake.x(), shake.y())).times(camera.waterToPixel()).apply(course);
}

// Each frame n is placed at distance (n - entrance) * speed: 0 at the entrance frame,
// kCourseLength at the exit frame, and negative before the entrance. The stable sort keeps
// standardCheckBuoys order among buoys with equal x.
PassTruth passTruth(const PassSettings& settings) {
    PassTruth t;
    t.settings = settings;
    t.camera = passCamera(settings.size, settings.lens);
    t.speed = kCourseLength / (settings.exitFrame - settings.entranceFrame);
    const Homography toTwips = t.camera.waterToTwips();
    for (int k = 0; k < 4; ++k) {
        GateBuoyValues b = kSurvey[k];
        const PlanePoint image = toTwips.apply({b.surveyX, b.surveyY}).value();
        b.imageX = image.x;
        b.imageY = image.y;
        t.gateBuoys[static_cast<std::size_t>(k)] = b;
    }
    for (const CheckBuoy& b : standardCheckBuoys()) {
        const PlanePoint image = toTwips.apply(b.course).value();
        const CourseBuoyTruth truth{b.course, image.x, image.y};
        if (b.name.starts_with("Skier")) t.skierBuoys.push_back(truth);
        else t.guideBuoys.push_back(truth);
    }
    // The right guide buoys by station, then the left ones.
    std::stable_sort(t.guideBuoys.begin(), t.guideBuoys.end(),
                     [](const CourseBuoyTruth& a, const CourseBuoyTruth& b) { return a.course.x < b.course.x; });
    // Indexed 1 to 8 by the writer and parser; element 0 is neither written nor read.
    t.coefficients = imageToCourseCoefficients(t.camera);
    t.boat.reserve(static_cast<std::size_t>(settings.frameCount));
    for (int n = 1; n <= settings.frameCount; ++n) {
        BoatTruth b;
        b.frame = n;
        b.distance = (n - settings.entranceFrame) * t.speed;
        b.deviation = boatDeviation(settings, b.distance);
        b.x = kCourseCentreX + b.deviation;
        b.y = courseYOfDistance(settings.direction, b.distance);
        const QPointF shake = frameShake(settings, n);
        b.shakeX = shake.x();
        b.shakeY = shake.y();
        const PlanePoint image = t.imageOf(n, {b.x, b.y}).value();
        b.imageX = image.x;
        b.imageY = image.y;
        t.boat.push_back(b);
    }
    return t;
}

// Header lines come first, one "key values" line each, and the frame lines come last, because
// parseTruthFile ends the header at the first line whose first word is "frame". The video name
// must be one word, since the parser wants exactly one word after "video".
std::string truthFileText(const PassTruth& t, std::string_view videoName) {
    const PassSettings& s = t.settings;
    TextLines out;
    out.line(std::string(kTruthHeader));
    out.line("video " + std::string(videoName));
    out.line("direction " + directionName(s.direction).toStdString());
    out.line("fps " + std::to_string(s.fps));
    out.line("size " + std::to_string(s.size.width()) + " " + std::to_string(s.size.height()));
    out.line("frames " + std::to_string(s.frameCount));
    out.line("entrance " + std::to_string(s.entranceFrame));
    out.line("exit " + std::to_string(s.exitFrame));
    out.line("speed " + text(t.speed));
    out.line("seed " + std::to_string(s.seed));
    out.line("codec " + codecName(s.codec).toStdString());
    out.line("lens " + lensName(s.lens).toStdString());
    out.line("swing " + text(s.buoySwing));
    out.line("shake " + text(s.shakePixels) + " " + text(s.shakeShare));
    const PinholeCamera& c = t.camera;
    out.line("camera " + text(c.position.x) + " " + text(c.position.y) + " " + text(c.position.z) + " " +
             text(c.pitch) + " " + text(c.focal) + " " + text(c.cx) + " " + text(c.cy));
    for (int k = 1; k <= 4; ++k) {
        const GateBuoyValues& b = t.gateBuoy(k);
        out.line("buoy " + std::to_string(k) + " " + text(b.imageX) + " " + text(b.imageY) + " " + text(b.surveyX) +
                 " " + text(b.surveyY));
    }
    // Numbers the buoys from 1 in vector order; parseTruthFile requires exactly this consecutive
    // numbering.
    const auto buoyLines = [&](const char* key, const std::vector<CourseBuoyTruth>& buoys) {
        for (std::size_t k = 0; k < buoys.size(); ++k)
            out.line(std::string(key) + " " + std::to_string(k + 1) + " " + text(buoys[k].imageX) + " " +
                     text(buoys[k].imageY) + " " + text(buoys[k].course.x) + " " + text(buoys[k].course.y));
    };
    buoyLines("guide", t.guideBuoys);
    buoyLines("skier", t.skierBuoys);
    std::string coefficients = "coefficients";
    for (int i = 1; i <= 8; ++i) coefficients += " " + text(t.coefficients[i]);
    out.line(coefficients);
    // The parser stores this line as the header key "columns" and never reads it.
    out.line("columns frame x deviation distance y X Y dX dY");
    for (const BoatTruth& b : t.boat)
        out.line("frame " + std::to_string(b.frame) + " " + text(b.x) + " " + text(b.deviation) + " " +
                 text(b.distance) + " " + text(b.y) + " " + text(b.imageX) + " " + text(b.imageY) + " " +
                 text(b.shakeX) + " " + text(b.shakeY));
    return out.str();
}

namespace {

// Splits only at spaces, so runs of spaces give no empty words, and tabs stay inside words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> w;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) w.push_back(line.substr(start, i - start));
    }
    return w;
}

// Succeeds only when the whole word is a number: "12x" fails, where a bare from_chars would stop
// at the x.
template <typename T>
bool readValue(std::string_view word, T& value) {
    const auto r = std::from_chars(word.data(), word.data() + word.size(), value);
    return r.ec == std::errc() && r.ptr == word.data() + word.size();
}

}  // namespace

// Lines split at '\n' and lose a trailing '\r', and a final newline adds no empty line. Header
// lines go into a map until the first "frame" line, so a repeated key keeps only its last line.
// Error messages count lines from 1.
TruthFileRead parseTruthFile(std::string_view fileText) {
    TruthFileRead result;
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start < fileText.size();) {
        std::size_t end = fileText.find('\n', start);
        if (end == std::string_view::npos) end = fileText.size();
        std::string_view line = fileText.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    const auto fail = [&](std::size_t line, const std::string& why) {
        result.error = "line " + std::to_string(line + 1) + ": " + why;
        return result;
    };
    // The exact header text must be the first line.
    if (lines.empty() || lines[0] != kTruthHeader) return fail(0, "not a Wakeline pass truth file");

    PassTruth t;
    std::map<std::string, std::vector<std::string_view>, std::less<>> header;
    std::size_t i = 1;
    for (; i < lines.size(); ++i) {
        auto w = words(lines[i]);
        // i now indexes the first frame line; a missing header field is reported at that line.
        if (w.empty()) return fail(i, "empty line");
        if (w[0] == "frame") break;
        const std::string key(w[0]);
        w.erase(w.begin());
        header[key] = w;
    }
    const auto field = [&](const char* key, std::size_t count) -> const std::vector<std::string_view>* {
        const auto it = header.find(key);
        if (it == header.end() || it->second.size() != count) return nullptr;
        return &it->second;
    };
    // Every header line is needed; a missing or broken one is reported at the
    // line where the header ends.
    const auto missing = [&](const std::string& what) { return fail(i, "no " + what + " before the frames"); };
    const auto number = [&](const char* key, auto& value) {
        const auto* f = field(key, 1);
        return f && readValue((*f)[0], value);
    };
    PassSettings& s = t.settings;
    const auto* video = field("video", 1);
    if (!video) return missing("\"video NAME\" line");
    result.videoName = std::string((*video)[0]);
    const auto* direction = field("direction", 1);
    if (!direction || ((*direction)[0] != "toward" && (*direction)[0] != "away"))
        return missing("\"direction toward|away\" line");
    s.direction = (*direction)[0] == "toward" ? PassDirection::Toward : PassDirection::Away;
    const auto* size = field("size", 2);
    int width = 0, height = 0;
    if (!size || !readValue((*size)[0], width) || !readValue((*size)[1], height))
        return missing("\"size WIDTH HEIGHT\" line");
    s.size = QSize(width, height);
    const auto* codec = field("codec", 1);
    if (!codec || ((*codec)[0] != "mjpeg" && (*codec)[0] != "mpeg4")) return missing("\"codec mjpeg|mpeg4\" line");
    s.codec = (*codec)[0] == "mjpeg" ? PassCodec::Mjpeg : PassCodec::Mpeg4;
    if (!number("fps", s.fps)) return missing("\"fps N\" line");
    if (!number("frames", s.frameCount)) return missing("\"frames N\" line");
    if (!number("entrance", s.entranceFrame)) return missing("\"entrance N\" line");
    if (!number("exit", s.exitFrame)) return missing("\"exit N\" line");
    if (!number("seed", s.seed)) return missing("\"seed N\" line");
    if (!number("speed", t.speed)) return missing("\"speed V\" line");
    const auto* lens = field("lens", 1);
    if (!lens || ((*lens)[0] != "standard" && (*lens)[0] != "wide")) return missing("\"lens standard|wide\" line");
    s.lens = (*lens)[0] == "standard" ? PassLens::Standard : PassLens::Wide;
    if (!number("swing", s.buoySwing)) return missing("\"swing A\" line");
    const auto* shake = field("shake", 2);
    if (!shake || !readValue((*shake)[0], s.shakePixels) || !readValue((*shake)[1], s.shakeShare))
        return missing("\"shake PIXELS SHARE\" line");
    // Checks the read settings before they are used to size the camera and count the frames.
    if (const QString why = checkPassSettings(s); !why.isEmpty()) return fail(i, why.toStdString());

    const auto* camera = field("camera", 7);
    PinholeCamera& c = t.camera;
    // The size is not stored on the camera line, so it comes from the settings.
    c.size = s.size;
    if (!camera || !readValue((*camera)[0], c.position.x) || !readValue((*camera)[1], c.position.y) ||
        !readValue((*camera)[2], c.position.z) || !readValue((*camera)[3], c.pitch) ||
        !readValue((*camera)[4], c.focal) || !readValue((*camera)[5], c.cx) || !readValue((*camera)[6], c.cy))
        return missing("\"camera\" line with 7 numbers");
    // Repeated keys keep only their last line in the map, so the four buoy lines are collected
    // again from the raw header lines.
    std::vector<std::string_view> buoyLines;
    for (std::size_t k = 1; k < i; ++k)
        if (lines[k].starts_with("buoy ")) buoyLines.push_back(lines[k]);
    if (buoyLines.size() != 4) return missing("4 \"buoy\" lines");
    for (std::size_t k = 0; k < 4; ++k) {
        const auto w = words(buoyLines[k]);
        int index = 0;
        GateBuoyValues& b = t.gateBuoys[k];
        if (w.size() != 6 || !readValue(w[1], index) || index != static_cast<int>(k + 1) ||
            !readValue(w[2], b.imageX) || !readValue(w[3], b.imageY) || !readValue(w[4], b.surveyX) ||
            !readValue(w[5], b.surveyY))
            return fail(
                i, "buoy line " + std::to_string(k + 1) + " is not \"buoy " + std::to_string(k + 1) + " X Y x y\"");
    }
    // Guide and skier buoys: "guide k X Y x y", k = 1.. in order.
    const auto courseBuoys = [&](std::string_view key, std::size_t count,
                                 std::vector<CourseBuoyTruth>& into) -> std::optional<std::string> {
        // Rescans all header lines for this key; the k-th matching line must carry index k, and
        // exactly count lines must match.
        for (std::size_t k = 1; k < i; ++k) {
            const auto w = words(lines[k]);
            if (w.empty() || w[0] != key) continue;
            CourseBuoyTruth b;
            int index = 0;
            if (w.size() != 6 || !readValue(w[1], index) || index != static_cast<int>(into.size() + 1) ||
                !readValue(w[2], b.imageX) || !readValue(w[3], b.imageY) || !readValue(w[4], b.course.x) ||
                !readValue(w[5], b.course.y))
                return std::string(key) + " line " + std::to_string(into.size() + 1) + " is not \"" +
                       std::string(key) + " " + std::to_string(into.size() + 1) + " X Y x y\"";
            into.push_back(b);
        }
        if (into.size() != count) return "no " + std::to_string(count) + " \"" + std::string(key) + "\" lines";
        return std::nullopt;
    };
    if (const auto why = courseBuoys("guide", 12, t.guideBuoys)) return fail(i, *why + " before the frames");
    if (const auto why = courseBuoys("skier", 6, t.skierBuoys)) return fail(i, *why + " before the frames");
    const auto* coefficients = field("coefficients", 8);
    if (!coefficients) return missing("\"coefficients\" line with 8 numbers");
    for (int k = 1; k <= 8; ++k)
        if (!readValue((*coefficients)[static_cast<std::size_t>(k - 1)], t.coefficients[k]))
            return fail(i, "coefficient c" + std::to_string(k) + " is not a number");

    // Exactly frameCount frame lines must follow, numbered 1, 2, ... in order, each with 9
    // numbers.
    for (int n = 1; n <= s.frameCount; ++n, ++i) {
        if (i >= lines.size()) return fail(i, "the file ends before frame " + std::to_string(n));
        const auto w = words(lines[i]);
        BoatTruth b;
        if (w.size() != 10 || w[0] != "frame" || !readValue(w[1], b.frame) || b.frame != n ||
            !readValue(w[2], b.x) || !readValue(w[3], b.deviation) || !readValue(w[4], b.distance) ||
            !readValue(w[5], b.y) || !readValue(w[6], b.imageX) || !readValue(w[7], b.imageY) ||
            !readValue(w[8], b.shakeX) || !readValue(w[9], b.shakeY))
            return fail(i, "expected the line of frame " + std::to_string(n) + " with 9 numbers");
        t.boat.push_back(b);
    }
    // Only empty lines may follow the last frame.
    for (; i < lines.size(); ++i)
        if (!lines[i].empty()) return fail(i, "text after the last frame");
    result.truth = std::move(t);
    return result;
}

SetupData passSetupData(const PassTruth& t, const std::string& path) {
    SetupData d;
    d.path = path;
    // No comma and no double quote: a reader that splits the line at commas
    // must find one field.
    const PinholeCamera& c = t.camera;
    // The near gate is at y = -kCourseLength and the camera is behind it at a smaller y, so this
    // difference is the positive distance behind the gate.
    d.description = "Generated pass camera " + text(-kCourseLength - c.position.y) + " m behind the near gate and " +
                    text(c.position.z) + " m above the water with a focal length of " + text(c.focal) + " px";
    d.values.buoys = t.gateBuoys;
    d.values.coefficients = t.coefficients;
    // The camera's position on the water is stored as the jump values.
    d.values.jumpX = c.position.x;
    d.values.jumpY = c.position.y;
    d.values.trailing = trailingOfSave(1);
    return d;
}

}  // namespace wl
