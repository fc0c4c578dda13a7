/*
 * Turns a pass record into indented JSON text and reads such text back into a record. Writing
 * builds one JSON object per part: details, video, sample plan, calibration, runs and signatures.
 * Reading walks the same keys through Node, which throws a Fault at the first missing, mistyped,
 * out-of-range or inconsistent value; parsePassFile turns that Fault into a PassFileError that
 * describe words for the operator. Each read measurement is replayed into a scratch PassState, so
 * a file whose points would not record as they say is refused. Saving goes through QSaveFile and
 * explains a failure by looking at the folder. Separate helpers find passes left mid-measurement
 * and format the file's date-times.
 */
#include "model/pass_file.h"

#include "core/number_text.h"
#include "core/signed_text.h"
#include "model/pass.h"
#include "model/pass_replay.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <memory>

namespace wl {

namespace {

// ---------------------------------------------------------------- names

const char* methodName(MeasurementMethod m) {
    // The word for each method must match the words in kMethods below, or a written file could not
    // be read back.
    switch (m) {
        case MeasurementMethod::FullRecordPath: return "fullRecordPath";
        case MeasurementMethod::ShortRecordPath: return "shortRecordPath";
        case MeasurementMethod::EveryFrame: return "everyFrame";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// Every value other than AwayFromCamera is written as "toward"; kDirections maps both words back.
const char* directionName(BoatDirection d) { return d == BoatDirection::AwayFromCamera ? "away" : "toward"; }

const char* statusName(MeasurementRun::Status s) {
    switch (s) {
        case MeasurementRun::Status::Measuring: return "measuring";
        case MeasurementRun::Status::Complete: return "complete";
        case MeasurementRun::Status::Aborted: return "aborted";
    }
    return "";
}

const char* eventName(PassEvent::Kind k) {
    switch (k) {
        case PassEvent::Kind::Resample: return "resample";
        case PassEvent::Kind::Abort: return "abort";
        case PassEvent::Kind::Report: return "report";
        case PassEvent::Kind::Resumed: return "resumed";
        case PassEvent::Kind::ResumeDeclined: return "resumeDeclined";
    }
    return "";
}

// Gate buoy k = 1..4 in words, for readers of the file.
const char* gateBuoyName(int k) {
    // Index 0 is an empty entry, so buoy numbers 1 to 4 index the table directly;
    // calibrationObject passes only 1..4.
    static const char* names[] = {"", "upper right", "lower right", "upper left", "lower left"};
    return names[k];
}

// ---------------------------------------------------------------- writing

QJsonValue optionalInt(int v, bool present) { return present ? QJsonValue(v) : QJsonValue(QJsonValue::Null); }

QJsonObject point(PlanePoint p) { return {{"x", p.x}, {"y", p.y}}; }

QJsonObject detailsObject(const PassRecord& r) {
    const PassDetails& d = r.details;
    // The line length is taken from the record rather than the details, and it is written beside
    // the option. readDetails hands it back through its reference argument.
    return {{"skierName", d.skierName},
            {"tournament", d.tournament},
            {"location", d.location},
            {"date", d.date},
            {"boat", d.boat},
            {"driver", d.driver},
            {"videoFile", d.videoFile},
            {"lineLengthOption", optionalInt(d.lineLengthOption, d.lineLengthOption != 0)},
            {"lineLength", r.lineLength},
            {"direction", directionName(d.direction)},
            {"method", methodName(d.method)},
            {"frameInterval", optionalInt(d.frameInterval, d.frameInterval != 0)}};
}

QJsonObject videoObject(const VideoIdentity& v) {
    // A negative size means unknown and is written as null; readVideo turns an absent or null size
    // back into -1. The size is written as a double because JSON numbers are doubles.
    QJsonObject o{{"path", v.path},
                  {"size", v.size >= 0 ? QJsonValue(double(v.size)) : QJsonValue(QJsonValue::Null)},
                  {"frameCount", v.frameCount},
                  {"codec", v.codec},
                  {"frameRate", v.frameRate}};
    // The hash and the picture size are written only when known, which matches the optional reads
    // in readVideo.
    if (!v.sha256.isEmpty()) o.insert("sha256", v.sha256);
    if (v.width > 0 && v.height > 0) {
        o.insert("width", v.width);
        o.insert("height", v.height);
    }
    return o;
}

QJsonObject samplePlanObject(const SamplePlanRecord& p) {
    QJsonArray samples;
    // Frames and distances are paired by index up to the shorter of the two vectors, so any extra
    // entry in the longer one is not written.
    for (std::size_t i = 0; i < p.frames.size() && i < p.distances.size(); ++i)
        samples.append(QJsonObject{{"frame", p.frames[i]}, {"distance", p.distances[i]}});
    return {{"lineLength", p.lineLength}, {"runFrames", p.runFrames}, {"samples", samples}};
}

// Every check buoy with its course position; a clicked one with where it was
// clicked and, for readers, its residual by the calibration of the file.
QJsonArray checkBuoysArray(const CalibrationRecord& c) {
    // Residuals are computed afresh from the coefficients at every write. readCalibration does not
    // read them back, so they serve the file's readers only.
    const CalibrationCheck check = checkCalibration(c.values.coefficients, c.checkBuoys);
    QJsonArray out;
    for (std::size_t i = 0; i < c.checkBuoys.size(); ++i) {
        const CheckBuoy& b = c.checkBuoys[i];
        QJsonObject o{{"name", QString::fromStdString(b.name)}, {"courseX", b.course.x}, {"courseY", b.course.y}};
        if (b.image) {
            o.insert("imageX", b.image->x);
            o.insert("imageY", b.image->y);
        }
        // A check buoy that was never clicked, or one past the end of the residual list, gets no
        // residual keys.
        if (i < check.residuals.size() && check.residuals[i]) {
            o.insert("residualAcross", check.residuals[i]->across);
            o.insert("residualAlong", check.residuals[i]->along);
        }
        out.append(o);
    }
    return out;
}

QJsonObject driftObject(const FrameDrift& d) {
    QJsonArray marks;
    for (const MarkMatch& m : d.marks)
        marks.append(QJsonObject{{"found", m.found},
                                 {"disagrees", m.disagrees},
                                 {"x", m.shift.x},
                                 {"y", m.shift.y},
                                 {"score", m.score}});
    // Written as the drift's overall shift and found count together with its four per-buoy
    // matches. readDrift requires exactly four marks.
    return {{"found", d.found},    {"x", d.shift.x},           {"y", d.shift.y},
            {"largest", d.largest}, {"threshold", d.threshold}, {"marks", marks}};
}

QJsonObject calibrationObject(const CalibrationRecord& c) {
    QJsonArray buoys;
    // Each entry carries its own buoy number. readCalibration places an entry by that number, not
    // by its position in the list.
    for (int k = 1; k <= 4; ++k) {
        const GateBuoyValues& b = c.values.buoy(k);
        buoys.append(QJsonObject{{"buoy", k},
                                 {"position", gateBuoyName(k)},
                                 {"imageX", b.imageX},
                                 {"imageY", b.imageY},
                                 {"surveyX", b.surveyX},
                                 {"surveyY", b.surveyY}});
    }
    QJsonArray coefficients;
    // Coefficients sit in slots 1..8 and are written as a plain list of eight; the reader requires
    // exactly eight numbers and refills slots 1..8 in the same order.
    for (int i = 1; i <= 8; ++i) coefficients.append(c.values.coefficients[i]);
    QJsonObject o{{"buoys", buoys},
                  {"coefficients", coefficients},
                  {"jump", QJsonObject{{"x", c.values.jumpX}, {"y", c.values.jumpY}}},
                  {"setupFile", QString::fromStdString(c.fileName)},
                  {"description", QString::fromStdString(c.description)},
                  {"valid", c.valid},
                  {"surveyUncertainty", c.surveyUncertainty},
                  {"markStep", c.markStep}};
    // The optional calibration parts are written only when set. When a key is absent the reader
    // leaves the CalibrationRecord default in place.
    if (!c.checkBuoys.empty()) o.insert("checkBuoys", checkBuoysArray(c));
    if (c.driftReferenceFrame > 0) o.insert("driftReferenceFrame", c.driftReferenceFrame);
    if (c.frameWidth > 0 && c.frameHeight > 0) {
        o.insert("frameWidth", c.frameWidth);
        o.insert("frameHeight", c.frameHeight);
    }
    if (!c.madeOnVideo.path.isEmpty()) o.insert("madeOnVideo", videoObject(c.madeOnVideo));
    return o;
}

QJsonObject pointObject(const RecordedPoint& p) {
    QJsonObject o{{"number", p.number},
                  {"index", p.index},
                  {"frame", p.frame},
                  {"distance", p.distance},
                  {"line", point(p.line)},
                  {"deviation", p.deviation},
                  {"courseX", p.course.x},
                  {"courseY", p.course.y},
                  {"buoy", p.buoy},
                  {"autoAdvance", p.autoAdvance},
                  {"loopCount", p.loopCount},
                  {"time", isoDateTime(p.time)}};
    if (p.drift) o.insert("drift", driftObject(*p.drift));
    // A line step equal to kWholePixelStep is left out, and readRun keeps the default when the key
    // is absent. Any other step is written and must lie above 0 and at most kWholePixelStep to be
    // read back.
    if (p.lineStep != kWholePixelStep) o.insert("lineStep", p.lineStep);
    return o;
}

QJsonObject runObject(const MeasurementRun& run) {
    QJsonArray points;
    for (const RecordedPoint& p : run.points) points.append(pointObject(p));
    QJsonArray events;
    for (const PassEvent& e : run.events) {
        // Only a resample event names its point. cameraChecked is written whenever set, but
        // readRun reads it back only on a resumed event.
        QJsonObject o{{"type", eventName(e.kind)}, {"time", isoDateTime(e.time)}};
        if (e.kind == PassEvent::Kind::Resample) o.insert("point", e.point);
        if (e.cameraChecked) o.insert("cameraChecked", *e.cameraChecked);
        events.append(o);
    }
    QJsonObject o{{"official", run.official},
                  {"started", isoDateTime(run.started)},
                  {"status", statusName(run.status)},
                  {"method", methodName(run.method)},
                  {"direction", directionName(run.direction)},
                  {"frameStep", run.frameStep},
                  {"startFrame", run.startFrame},
                  {"endFrame", run.endFrame},
                  {"points", points},
                  {"autoAdvanced", run.autoAdvancedPoints()},
                  {"events", events}};
    if (run.ended) o.insert("ended", isoDateTime(*run.ended));
    // A withdrawn point is written as a full point object plus the time it was withdrawn, so
    // readRun reads it with the same point reader.
    if (!run.withdrawn.empty()) {
        QJsonArray withdrawn;
        for (const WithdrawnPoint& w : run.withdrawn) {
            QJsonObject p = pointObject(w.point);
            p.insert("withdrawn", isoDateTime(w.time));
            withdrawn.append(p);
        }
        o.insert("withdrawn", withdrawn);
    }
    // Written only when true; an absent key reads back as the run's default.
    if (run.driftCorrected) o.insert("driftCorrected", true);
    return o;
}

QJsonArray signaturesArray(const std::vector<PassSignature>& signatures) {
    QJsonArray out;
    for (const PassSignature& s : signatures) {
        QJsonObject sections;
        for (const auto& [key, digest] : s.sections) sections.insert(key, digest);
        // The fingerprint is derived from the public key at write time. If the key is not 64 hex
        // digits an empty fingerprint is written, which readSignatures would refuse, since it
        // recomputes the fingerprint and requires a match.
        const auto publicKey = fromHex<32>(s.publicKey.toStdString());
        out.append(QJsonObject{{"official", s.official},
                               {"fingerprint", publicKey ? QString::fromStdString(keyFingerprint(*publicKey)) : QString()},
                               {"publicKey", s.publicKey},
                               {"signed", isoDateTime(s.signedAt)},
                               {"remeasures", s.remeasures},
                               {"sha256", s.sha256},
                               {"sections", sections},
                               {"signature", s.signature}});
    }
    return out;
}

// ---------------------------------------------------------------- reading

// Reading throws the first fault it finds; parsePassFile turns it into the result.
struct Fault {
    PassFileError error;
};

// Every reading helper ends here on a bad value. The throw abandons the whole read, so only the
// first fault found is reported.
[[noreturn]] void fail(PassFileError::Kind kind, const QString& where, const QString& detail = {}) {
    throw Fault{{kind, where, detail}};
}

// Numbers in messages use the program's plain number text rather than Qt's own formatting.
QString numberWords(double v) { return QString::fromStdString(plainNumberText(v)); }

// One JSON object being read, with the path of its keys for the messages.
class Node {
public:
    Node(QJsonObject object, QString path) : o_(std::move(object)), path_(std::move(path)) {}

    // At the root the key stands alone; inside "details" the key "date" becomes "details.date".
    QString at(const char* key) const { return path_.isEmpty() ? QString::fromLatin1(key) : path_ + '.' + key; }
    // A key holding null counts as absent, matching the nulls that optionalInt and videoObject
    // write for missing values.
    bool has(const char* key) const { return o_.contains(QLatin1String(key)) && !o_.value(QLatin1String(key)).isNull(); }

    QJsonValue value(const char* key) const {
        // A missing key is a Missing fault. A key present with null passes here, and the typed
        // getters below then fail it as WrongType.
        if (!o_.contains(QLatin1String(key))) fail(PassFileError::Kind::Missing, at(key));
        return o_.value(QLatin1String(key));
    }
    QString text(const char* key) const {
        const QJsonValue v = value(key);
        if (!v.isString()) fail(PassFileError::Kind::WrongType, at(key), QStringLiteral("a text"));
        return v.toString();
    }
    bool flag(const char* key) const {
        const QJsonValue v = value(key);
        if (!v.isBool()) fail(PassFileError::Kind::WrongType, at(key), QStringLiteral("true or false"));
        return v.toBool();
    }
    // A finite number within -limit..limit.
    double number(const char* key, double limit) const { return checked(value(key), at(key), limit); }
    // A whole number within low..high.
    int whole(const char* key, double low, double high) const {
        // The magnitude check uses the larger bound, so the type and finiteness are checked first.
        // Then wholeness, then the exact range. With low 1 and high 10, a value of 0 passes the
        // magnitude check, is whole, and fails as "0, outside 1 to 10"; 2.5 fails as not whole.
        const double v = checked(value(key), at(key), std::max(std::fabs(low), std::fabs(high)));
        if (v != std::floor(v)) fail(PassFileError::Kind::WrongType, at(key), QStringLiteral("a whole number"));
        if (v < low || v > high)
            fail(PassFileError::Kind::OutOfRange, at(key),
                 QStringLiteral("%1, outside %2 to %3").arg(numberWords(v), numberWords(low), numberWords(high)));
        // The value already lies within low..high here, and every caller's bounds fit an int.
        return static_cast<int>(v);
    }
    Node object(const char* key) const {
        const QJsonValue v = value(key);
        if (!v.isObject()) fail(PassFileError::Kind::WrongType, at(key), QStringLiteral("an object"));
        return Node(v.toObject(), at(key));
    }
    std::vector<Node> objects(const char* key, std::size_t most) const {
        const QJsonValue v = value(key);
        if (!v.isArray()) fail(PassFileError::Kind::WrongType, at(key), QStringLiteral("a list"));
        const QJsonArray a = v.toArray();
        // The list length is checked before any entry is read, so an oversized list is refused
        // without building its nodes.
        if (static_cast<std::size_t>(a.size()) > most)
            fail(PassFileError::Kind::OutOfRange, at(key),
                 QStringLiteral("a list of %1 entries, but at most %2 can be right").arg(a.size()).arg(most));
        std::vector<Node> nodes;
        for (qsizetype i = 0; i < a.size(); ++i) {
            // Each entry's path gets its index, so a fault inside one reads like
            // "measurements[1].points".
            const QString where = at(key) + QStringLiteral("[%1]").arg(i);
            if (!a[i].isObject()) fail(PassFileError::Kind::WrongType, where, QStringLiteral("an object"));
            nodes.emplace_back(a[i].toObject(), where);
        }
        return nodes;
    }
    std::vector<double> numbers(const char* key, std::size_t count, double limit) const {
        const QJsonValue v = value(key);
        if (!v.isArray()) fail(PassFileError::Kind::WrongType, at(key), QStringLiteral("a list"));
        const QJsonArray a = v.toArray();
        // The count must match exactly. A wrong count is reported as Inconsistent rather than
        // OutOfRange.
        if (static_cast<std::size_t>(a.size()) != count)
            fail(PassFileError::Kind::Inconsistent, at(key), QStringLiteral("should hold %1 numbers, not %2").arg(count).arg(a.size()));
        std::vector<double> out;
        for (qsizetype i = 0; i < a.size(); ++i) out.push_back(checked(a[i], at(key) + QStringLiteral("[%1]").arg(i), limit));
        return out;
    }
    QStringList keys() const { return o_.keys(); }
    LocalDateTime time(const char* key) const {
        // The text must have the exact form isoDateTime writes and name a real date and time.
        const auto t = parseIsoDateTime(text(key));
        if (!t) fail(PassFileError::Kind::WrongType, at(key), QStringLiteral("a date and time such as 2026-12-07T09:41:03"));
        return *t;
    }
    template <typename E, std::size_t N>
    E choice(const char* key, const std::array<std::pair<const char*, E>, N>& names) const {
        const QString t = text(key);
        // The match is exact and case-sensitive. An unknown word is reported with every allowed
        // word quoted, and because fail never returns, no return is needed after it.
        for (const auto& [name, value] : names)
            if (t == QLatin1String(name)) return value;
        QStringList allowed;
        for (const auto& n : names) allowed << QStringLiteral("\"%1\"").arg(QLatin1String(n.first));
        fail(PassFileError::Kind::WrongType, at(key), QStringLiteral("one of %1").arg(allowed.join(QStringLiteral(", "))));
    }

private:
    // Checks run in order: the value must be a number, then finite, then no larger than limit in
    // magnitude. The first failing check decides the message.
    static double checked(const QJsonValue& v, const QString& where, double limit) {
        if (!v.isDouble()) fail(PassFileError::Kind::WrongType, where, QStringLiteral("a number"));
        const double d = v.toDouble();
        if (!std::isfinite(d)) fail(PassFileError::Kind::OutOfRange, where, QStringLiteral("not a finite number"));
        if (std::fabs(d) > limit)
            fail(PassFileError::Kind::OutOfRange, where,
                 QStringLiteral("%1, far beyond what it can be (at most %2)").arg(numberWords(d), numberWords(limit)));
        return d;
    }

    QJsonObject o_;
    QString path_;
};

// Each name table must hold exactly the words its writing function produces, so a written file
// reads back to the same values.
constexpr std::array<std::pair<const char*, MeasurementMethod>, 3> kMethods{{
    {"fullRecordPath", MeasurementMethod::FullRecordPath},
    {"shortRecordPath", MeasurementMethod::ShortRecordPath},
    {"everyFrame", MeasurementMethod::EveryFrame},
}};
constexpr std::array<std::pair<const char*, BoatDirection>, 2> kDirections{{
    {"toward", BoatDirection::TowardCamera},
    {"away", BoatDirection::AwayFromCamera},
}};
// The order word of a second measurement maps to its shuffled flag, and the writer uses the same
// two words.
constexpr std::array<std::pair<const char*, bool>, 2> kOrders{{{"inOrder", false}, {"shuffled", true}}};

constexpr std::array<std::pair<const char*, MeasurementRun::Status>, 3> kStatuses{{
    {"measuring", MeasurementRun::Status::Measuring},
    {"complete", MeasurementRun::Status::Complete},
    {"aborted", MeasurementRun::Status::Aborted},
}};
constexpr std::array<std::pair<const char*, PassEvent::Kind>, 5> kEvents{{
    {"resample", PassEvent::Kind::Resample},
    {"abort", PassEvent::Kind::Abort},
    {"report", PassEvent::Kind::Report},
    {"resumed", PassEvent::Kind::Resumed},
    {"resumeDeclined", PassEvent::Kind::ResumeDeclined},
}};

// Limits of what a value can be in any real pass.
constexpr double kMaxTwips = 1e9;        // image positions
constexpr double kMaxMetres = 1e6;       // course positions, survey, distances
constexpr double kMaxCoefficient = 1e12;
constexpr double kMaxFrame = 1e7;
constexpr double kMaxDeviation = 1e4;
constexpr double kMaxPixels = 1e6;       // camera movement
// Together with kMaxCheckBuoys, these bound the picture size and list lengths read from the file.
constexpr double kMaxPicture = 100000;   // a frame's width or height, pixels
constexpr std::size_t kMaxCheckBuoys = 1000;

// The line length has no field in PassDetails, so it is handed back through lineLength for the
// record.
PassDetails readDetails(const Node& n, double& lineLength) {
    PassDetails d;
    d.skierName = n.text("skierName");
    d.tournament = n.text("tournament");
    d.location = n.text("location");
    d.date = n.text("date");
    d.boat = n.text("boat");
    d.driver = n.text("driver");
    d.videoFile = n.text("videoFile");
    // Absent or null reads as 0, meaning no option selected, which matches what detailsObject
    // writes for 0.
    d.lineLengthOption = n.has("lineLengthOption") ? n.whole("lineLengthOption", 1, 10) : 0;
    lineLength = n.number("lineLength", 1000);
    d.direction = n.choice("direction", kDirections);
    d.method = n.choice("method", kMethods);
    d.frameInterval = 0;
    if (n.has("frameInterval")) {
        // The range 1..6 admits 4 and 5, so the value must also be one of kFrameIntervals. A file
        // saying 4 passes the range and fails here.
        d.frameInterval = n.whole("frameInterval", 1, 6);
        if (std::find(kFrameIntervals.begin(), kFrameIntervals.end(), d.frameInterval) == kFrameIntervals.end())
            fail(PassFileError::Kind::OutOfRange, n.at("frameInterval"),
                 QStringLiteral("%1, but the frame interval is 1, 2, 3 or 6").arg(d.frameInterval));
    }
    return d;
}

VideoIdentity readVideo(const Node& n) {
    VideoIdentity v;
    v.path = n.text("path");
    // An absent or null size becomes -1, meaning unknown. A size present in the file is cast to an
    // integer after the magnitude check.
    v.size = n.has("size") ? static_cast<qint64>(n.number("size", 1e18)) : -1;
    if (v.size < -1) fail(PassFileError::Kind::OutOfRange, n.at("size"), QStringLiteral("negative"));
    v.frameCount = n.whole("frameCount", 0, kMaxFrame);
    v.codec = n.text("codec");
    v.frameRate = n.number("frameRate", 1e6);
    if (n.has("sha256")) {
        v.sha256 = n.text("sha256");
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        if (!hex.match(v.sha256).hasMatch())
            fail(PassFileError::Kind::WrongType, n.at("sha256"), QStringLiteral("64 lower-case hexadecimal digits"));
    }
    // Either key being present requires both, each within 1..kMaxPicture.
    if (n.has("width") || n.has("height")) {
        v.width = n.whole("width", 1, kMaxPicture);
        v.height = n.whole("height", 1, kMaxPicture);
    }
    return v;
}

// A frame number that must lie in the video, when the video's length is known.
void checkFrame(double frame, const QString& where, const VideoIdentity& video) {
    // A frame count of 0 means the video's length is unknown, and then no frame is checked. With
    // 900 frames, frame 0 or 901 is refused.
    if (video.frameCount > 0 && (frame < 1 || frame > video.frameCount))
        fail(PassFileError::Kind::OutOfRange, where,
             QStringLiteral("%1, but the video has frames 1 to %2").arg(numberWords(frame)).arg(video.frameCount));
}

void checkFrameText(const QString& text, const QString& where, const VideoIdentity& video) {
    // A blank box is allowed, since the frame selection window may leave it empty; any other text
    // is read as a number and checked.
    if (text.trimmed().isEmpty()) return;
    checkFrame(readNumber(text.toStdString()), where, video);
}

SamplePlanRecord readSamplePlan(const Node& n, const VideoIdentity& video) {
    SamplePlanRecord p;
    p.lineLength = n.number("lineLength", 1000);
    p.runFrames = n.number("runFrames", kMaxFrame);
    // At most kMaxSamples samples, each frame checked against the video's length.
    for (const Node& s : n.objects("samples", kMaxSamples)) {
        p.frames.push_back(s.number("frame", kMaxFrame));
        checkFrame(p.frames.back(), s.at("frame"), video);
        p.distances.push_back(s.number("distance", kMaxMetres));
    }
    return p;
}

CalibrationRecord readCalibration(const Node& n) {
    CalibrationRecord c;
    const std::vector<Node> buoys = n.objects("buoys", 4);
    // The list must hold exactly four entries; objects has already refused more than four.
    if (buoys.size() != 4) fail(PassFileError::Kind::Inconsistent, n.at("buoys"), QStringLiteral("should hold the four gate buoys"));
    for (const Node& b : buoys) {
        // The entry's own buoy number chooses the slot it fills.
        const int k = b.whole("buoy", 1, 4);
        GateBuoyValues& v = c.values.buoy(k);
        v.imageX = b.number("imageX", kMaxTwips);
        v.imageY = b.number("imageY", kMaxTwips);
        v.surveyX = b.number("surveyX", kMaxMetres);
        v.surveyY = b.number("surveyY", kMaxMetres);
    }
    const std::vector<double> cs = n.numbers("coefficients", 8, kMaxCoefficient);
    // File entry i-1 fills coefficient slot i, mirroring calibrationObject's loop over 1..8.
    for (int i = 1; i <= 8; ++i) c.values.coefficients[i] = cs[static_cast<std::size_t>(i - 1)];
    const Node jump = n.object("jump");
    c.values.jumpX = jump.number("x", kMaxMetres);
    c.values.jumpY = jump.number("y", kMaxMetres);
    c.fileName = n.text("setupFile").toStdString();
    c.description = n.text("description").toStdString();
    c.valid = n.flag("valid");
    // Absent keeps the record's default. A value of 0 is accepted, but a negative one is refused.
    if (n.has("surveyUncertainty")) {
        c.surveyUncertainty = n.number("surveyUncertainty", kMaxMetres);
        if (c.surveyUncertainty < 0)
            fail(PassFileError::Kind::OutOfRange, n.at("surveyUncertainty"), QStringLiteral("negative"));
    }
    // The mark step must be above 0; absent keeps the default.
    if (n.has("markStep")) {
        c.markStep = n.number("markStep", kMaxTwips);
        if (c.markStep <= 0) fail(PassFileError::Kind::OutOfRange, n.at("markStep"), QStringLiteral("not above 0"));
    }
    if (n.has("checkBuoys"))
        for (const Node& b : n.objects("checkBuoys", kMaxCheckBuoys)) {
            CheckBuoy buoy;
            buoy.name = b.text("name").toStdString();
            buoy.course = {b.number("courseX", kMaxMetres), b.number("courseY", kMaxMetres)};
            // The click position is optional, but either coordinate being present requires both.
            if (b.has("imageX") || b.has("imageY"))
                buoy.image = PlanePoint{b.number("imageX", kMaxTwips), b.number("imageY", kMaxTwips)};
            c.checkBuoys.push_back(std::move(buoy));
        }
    // Accepts 0 to kMaxFrame, though the writer writes the key only when it is above 0.
    if (n.has("driftReferenceFrame")) c.driftReferenceFrame = n.whole("driftReferenceFrame", 0, kMaxFrame);
    if (n.has("frameWidth") || n.has("frameHeight")) {
        c.frameWidth = n.whole("frameWidth", 1, kMaxPicture);
        c.frameHeight = n.whole("frameHeight", 1, kMaxPicture);
    }
    if (n.has("madeOnVideo")) c.madeOnVideo = readVideo(n.object("madeOnVideo"));
    return c;
}

FrameDrift readDrift(const Node& n) {
    FrameDrift d;
    const std::vector<Node> marks = n.objects("marks", 4);
    // Unlike the calibration buoys, marks carry no number, so their position in the list decides
    // which of the four slots they fill.
    if (marks.size() != 4) fail(PassFileError::Kind::Inconsistent, n.at("marks"), QStringLiteral("should hold the four gate buoys"));
    for (std::size_t k = 0; k < 4; ++k) {
        MarkMatch& m = d.marks[k];
        m.found = marks[k].flag("found");
        m.disagrees = marks[k].flag("disagrees");
        m.shift = {marks[k].number("x", kMaxPixels), marks[k].number("y", kMaxPixels)};
        // The match score must lie within -10..10.
        m.score = marks[k].number("score", 10);
    }
    d.found = n.whole("found", 0, 4);
    d.shift = {n.number("x", kMaxPixels), n.number("y", kMaxPixels)};
    d.largest = n.number("largest", kMaxPixels);
    d.threshold = n.number("threshold", kMaxPixels);
    return d;
}

MeasurementRun readRun(const Node& n, const VideoIdentity& video) {
    MeasurementRun run;
    run.official = n.text("official");
    run.started = n.time("started");
    if (n.has("ended")) run.ended = n.time("ended");
    run.status = n.choice("status", kStatuses);
    run.method = n.choice("method", kMethods);
    run.direction = n.choice("direction", kDirections);
    // The frame step and frame limits are bounded to the range of a 16-bit signed integer; the
    // step must be at least 1.
    run.frameStep = n.whole("frameStep", 1, 32767);
    run.startFrame = n.whole("startFrame", -32768, 32767);
    run.endFrame = n.whole("endFrame", -32768, 32767);
    // A single point reader serves both the recorded points and the withdrawn ones, so both are
    // checked alike.
    auto readPoint = [&](const Node& p) {
        RecordedPoint r;
        // The number runs 1..kMaxSamples+1 and the index 0..kMaxSamples. Both are checked against
        // the recorded tables only when the run is replayed.
        r.number = p.whole("number", 1, kMaxSamples + 1);
        r.index = p.whole("index", 0, kMaxSamples);
        r.frame = p.number("frame", kMaxFrame);
        checkFrame(r.frame, p.at("frame"), video);
        r.distance = p.number("distance", kMaxMetres);
        const Node line = p.object("line");
        r.line = {line.number("x", kMaxTwips), line.number("y", kMaxTwips)};
        r.deviation = p.number("deviation", kMaxDeviation);
        r.course = {p.number("courseX", kMaxMetres), p.number("courseY", kMaxMetres)};
        // Accepts 0 to 6 for the point's buoy.
        r.buoy = p.whole("buoy", 0, 6);
        r.autoAdvance = p.flag("autoAdvance");
        r.loopCount = p.whole("loopCount", 0, 32767);
        r.time = p.time("time");
        if (p.has("drift")) r.drift = readDrift(p.object("drift"));
        if (p.has("lineStep")) {
            r.lineStep = p.number("lineStep", kMaxTwips);
            // The step must lie above 0 and at most kWholePixelStep.
            if (r.lineStep <= 0 || r.lineStep > kWholePixelStep)
                fail(PassFileError::Kind::OutOfRange, p.at("lineStep"),
                     QStringLiteral("%1, not a step of the measuring line (above 0, at most 15 twips)")
                         .arg(numberWords(r.lineStep)));
        }
        return r;
    };
    // A run may hold one more point than the sample plan's cap, the same bound used for the point
    // number.
    for (const Node& p : n.objects("points", kMaxSamples + 1)) run.points.push_back(readPoint(p));
    // Optional: the points taken back (files of earlier programs have none).
    if (n.has("withdrawn"))
        for (const Node& p : n.objects("withdrawn", 1000000)) run.withdrawn.push_back({readPoint(p), p.time("withdrawn")});
    // A summary for readers of the file; files of earlier programs lack it.
    if (n.has("autoAdvanced")) {
        const int said = n.whole("autoAdvanced", 0, kMaxSamples + 1);
        // With two of three points flagged autoAdvance, a file that says 3 is refused as "is 3,
        // but 2 of the points say auto-advance recorded them".
        if (said != run.autoAdvancedPoints())
            fail(PassFileError::Kind::Inconsistent, n.at("autoAdvanced"),
                 QStringLiteral("is %1, but %2 of the points say auto-advance recorded them")
                     .arg(said)
                     .arg(run.autoAdvancedPoints()));
    }
    for (const Node& e : n.objects("events", 1000000)) {
        PassEvent event;
        event.kind = e.choice("type", kEvents);
        event.time = e.time("time");
        // The point is read only for a resample event, and cameraChecked only for a resumed event.
        // Either key on any other event is ignored.
        if (event.kind == PassEvent::Kind::Resample) event.point = e.whole("point", 0, kMaxSamples);
        if (event.kind == PassEvent::Kind::Resumed && e.has("cameraChecked"))
            event.cameraChecked = e.flag("cameraChecked");
        run.events.push_back(event);
    }
    if (n.has("driftCorrected")) run.driftCorrected = n.flag("driftCorrected");
    // Checked after the whole run is read, so other faults in the run are reported first. A
    // complete or aborted run must carry an end time; a run still measuring may lack one.
    if (run.status != MeasurementRun::Status::Measuring && !run.ended)
        fail(PassFileError::Kind::Missing, n.at("ended"), QStringLiteral("(a %1 measurement has an end)").arg(statusName(run.status)));
    return run;
}

// Lower-case hexadecimal of `bytes` bytes.
QString hexField(const Node& n, const char* key, int bytes) {
    // The length must be exactly twice the byte count, in lower-case hex digits only. For 32 bytes
    // that is 64 characters, and upper-case digits are refused.
    const QString t = n.text(key);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]*$"));
    if (t.size() != 2 * bytes || !hex.match(t).hasMatch())
        fail(PassFileError::Kind::WrongType, n.at(key), QStringLiteral("%1 lower-case hexadecimal digits").arg(2 * bytes));
    return t;
}

std::vector<PassSignature> readSignatures(const Node& n) {
    std::vector<PassSignature> out;
    for (const Node& s : n.objects("signatures", 1000)) {
        PassSignature sig;
        sig.official = s.text("official");
        // The signer's name must pass isSignableText.
        if (!isSignableText(sig.official.toStdString()))
            fail(PassFileError::Kind::WrongType, s.at("official"), QStringLiteral("a name on one line"));
        sig.publicKey = hexField(s, "publicKey", 32);
        // The key has just been checked as 64 hex digits. The fingerprint is derived from it and
        // must equal the stored one, so a key and fingerprint that were edited apart are refused.
        const QString fingerprint = QString::fromStdString(keyFingerprint(*fromHex<32>(sig.publicKey.toStdString())));
        if (s.text("fingerprint") != fingerprint)
            fail(PassFileError::Kind::Inconsistent, s.at("fingerprint"),
                 QStringLiteral("is %1, but the public key's fingerprint is %2").arg(s.text("fingerprint"), fingerprint));
        sig.signedAt = s.time("signed");
        sig.remeasures = s.whole("remeasures", 0, 1000);
        sig.sha256 = hexField(s, "sha256", 32);
        const Node sections = s.object("sections");
        for (const QString& key : sections.keys()) {
            const std::string name = key.toStdString();
            // A section key must be ASCII below 0x7f and signable text, and its value must be a
            // 32-byte digest in hex.
            const bool ascii = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x7f; });
            if (!ascii || !isSignableText(name))
                fail(PassFileError::Kind::WrongType, sections.at(name.c_str()), QStringLiteral("a key on one line"));
            sig.sections.emplace_back(key, hexField(sections, name.c_str(), 32));
        }
        // A signature is 64 bytes, that is 128 hex digits.
        sig.signature = hexField(s, "signature", 64);
        out.push_back(std::move(sig));
    }
    return out;
}

PassRecord readRecord(const QJsonObject& root) {
    const Node n(root, {});
    // The format is checked before anything else. A file without it, or with another format, is
    // NotAPassFile and names no key.
    if (!root.contains(QLatin1String("format")) || root.value(QLatin1String("format")) != QLatin1String(kPassFileFormat))
        fail(PassFileError::Kind::NotAPassFile, {});
    const QJsonValue version = root.value(QLatin1String("version"));
    // The version must equal kPassFileVersion exactly. Any other number, lower or higher, is
    // reported as NewerVersion with that number, and a version that is not a number is reported as
    // "unknown".
    if (!version.isDouble() || version.toDouble() != kPassFileVersion)
        fail(PassFileError::Kind::NewerVersion, QStringLiteral("version"),
             version.isDouble() ? numberWords(version.toDouble()) : QStringLiteral("unknown"));

    PassRecord r;
    r.program = n.text("program");
    r.saved = n.time("saved");
    // readDetails also fills r.lineLength through its reference argument.
    r.details = readDetails(n.object("details"), r.lineLength);
    r.video = readVideo(n.object("video"));
    const Node frames = n.object("frames");
    // The frames stay as the boxes' text, including any leading blank.
    r.frames = {frames.text("setup"), frames.text("start"), frames.text("end")};
    // The video is read first because these checks bound each frame by its frame count.
    checkFrameText(r.frames.setup, frames.at("setup"), r.video);
    checkFrameText(r.frames.start, frames.at("start"), r.video);
    checkFrameText(r.frames.end, frames.at("end"), r.video);
    r.samplePlan = readSamplePlan(n.object("samplePlan"), r.video);
    r.calibration = readCalibration(n.object("calibration"));
    const std::vector<Node> runs = n.objects("measurements", 1000);
    for (const Node& run : runs) r.measurements.push_back(readRun(run, r.video));
    // Every measurement must record into the tables as it says it did.
    for (std::size_t i = 0; i < r.measurements.size(); ++i) {
        // Each run is replayed into a fresh scratch state. A reason returned by replayRun becomes
        // an Inconsistent fault located at that run's points.
        PassState scratch;
        if (const auto why = replayRun(scratch, r.measurements[i]))
            fail(PassFileError::Kind::Inconsistent, runs[i].at("points"), *why);
    }
    // Optional: blind re-measures by further officials, in the order shown.
    if (n.has("secondMeasurements")) {
        const std::vector<Node> seconds = n.objects("secondMeasurements", 1000);
        // An empty list is accepted in every case. A non-empty one needs a complete first
        // measurement, the same condition comparePass requires.
        if (!seconds.empty() &&
            (r.measurements.empty() || r.measurements.front().status != MeasurementRun::Status::Complete))
            fail(PassFileError::Kind::Inconsistent, QStringLiteral("secondMeasurements"),
                 QStringLiteral("a re-measure of a pass whose first measurement is not complete"));
        for (const Node& second : seconds) {
            SecondMeasurement m;
            m.run = readRun(second, r.video);
            m.shuffled = second.choice("order", kOrders);
            // Each re-measure gets its own fresh state, so no replay sees another run's points.
            auto scratch = std::make_unique<PassState>();
            if (const auto why = replayRun(*scratch, m.run))
                fail(PassFileError::Kind::Inconsistent, second.at("points"), *why);
            r.secondMeasurements.push_back(std::move(m));
        }
    }
    // Optional: the officials' signatures (files written before signing have none).
    if (n.has("signatures")) r.signatures = readSignatures(n);
    return r;
}

}  // namespace

QByteArray passFileText(const PassRecord& r) {
    QJsonArray runs;
    for (const MeasurementRun& run : r.measurements) runs.append(runObject(run));
    const QJsonObject root{{"format", kPassFileFormat},
                           {"version", kPassFileVersion},
                           {"program", r.program},
                           {"saved", isoDateTime(r.saved)},
                           {"details", detailsObject(r)},
                           {"frames", QJsonObject{{"setup", r.frames.setup}, {"start", r.frames.start}, {"end", r.frames.end}}},
                           {"video", videoObject(r.video)},
                           {"samplePlan", samplePlanObject(r.samplePlan)},
                           {"calibration", calibrationObject(r.calibration)},
                           {"measurements", runs}};
    // The copy lets the optional sections be added only when present.
    QJsonObject whole = root;
    if (!r.secondMeasurements.empty()) {
        // Only when there is one, so a pass without keeps the text it always had.
        QJsonArray seconds;
        for (const SecondMeasurement& m : r.secondMeasurements) {
            QJsonObject o = runObject(m.run);
            // The word here must be one of those in kOrders.
            o.insert("order", m.shuffled ? "shuffled" : "inOrder");
            seconds.append(o);
        }
        whole.insert("secondMeasurements", seconds);
    }
    if (!r.signatures.empty()) whole.insert("signatures", signaturesArray(r.signatures));
    // The file is written as indented JSON.
    return QJsonDocument(whole).toJson(QJsonDocument::Indented);
}

QString describe(const PassFileError& e, const QString& path) {
    // Every message starts with the file's path. For example, a Missing fault at
    // "measurements[0].ended" with a detail reads "...: measurements[0].ended is missing (a
    // complete measurement has an end)."
    const QString start = QStringLiteral("Could not open %1: ").arg(path);
    switch (e.kind) {
        case PassFileError::Kind::CannotRead: return start + e.detail + '.';
        case PassFileError::Kind::TooLarge:
            return start + QStringLiteral("at %1 it is far larger than any pass file.").arg(e.detail);
        case PassFileError::Kind::NotJson: return start + QStringLiteral("it is not a complete pass file (%1).").arg(e.detail);
        case PassFileError::Kind::NotAPassFile: return start + QStringLiteral("it is not a Wakeline pass file.");
        case PassFileError::Kind::NewerVersion:
            return start + QStringLiteral("it is a pass file of version %1, and this program reads version %2 only.")
                               .arg(e.detail)
                               .arg(kPassFileVersion);
        case PassFileError::Kind::Missing:
            // A space is added before the detail only when there is one.
            return start + QStringLiteral("%1 is missing%2.").arg(e.where, e.detail.isEmpty() ? QString() : ' ' + e.detail);
        case PassFileError::Kind::WrongType: return start + QStringLiteral("%1 should be %2.").arg(e.where, e.detail);
        case PassFileError::Kind::OutOfRange: return start + QStringLiteral("%1 is %2.").arg(e.where, e.detail);
        case PassFileError::Kind::Inconsistent: return start + QStringLiteral("%1: %2.").arg(e.where, e.detail);
    }
    return start;
}

// Reading happens in three stages: JSON syntax, then a top-level object, then the full record. The
// error of the first failing stage is kept, and record is set only when every stage passes.
PassFileRead parsePassFile(const QByteArray& text) {
    PassFileRead read;
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        // Gives Qt's parser message and the character offset where parsing stopped.
        read.error = {PassFileError::Kind::NotJson, {},
                      QStringLiteral("%1 at character %2").arg(parse.errorString()).arg(parse.offset)};
        return read;
    }
    if (!doc.isObject()) {
        read.error = {PassFileError::Kind::NotAPassFile, {}, {}};
        return read;
    }
    try {
        // Any Fault thrown while reading is caught here; no partial record is kept.
        read.record = readRecord(doc.object());
    } catch (const Fault& f) {
        read.error = f.error;
    }
    return read;
}

// The file's existence, kind and size are checked before it is opened, so an oversized file is
// never read into memory.
PassFileRead loadPassFile(const QString& path, QByteArray* text) {
    PassFileRead read;
    const QFileInfo info(path);
    if (!info.exists()) {
        read.error = {PassFileError::Kind::CannotRead, {}, QStringLiteral("the file does not exist")};
        return read;
    }
    if (!info.isFile()) {
        read.error = {PassFileError::Kind::CannotRead, {}, QStringLiteral("it is not a file")};
        return read;
    }
    if (info.size() > kMaxPassFileBytes) {
        // The size is given in whole megabytes, rounded down; 3,145,728 bytes reads as "3 MB".
        read.error = {PassFileError::Kind::TooLarge, {}, QStringLiteral("%1 MB").arg(info.size() >> 20)};
        return read;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        read.error = {PassFileError::Kind::CannotRead, {}, QStringLiteral("it cannot be read (%1)").arg(file.errorString())};
        return read;
    }
    const QByteArray bytes = file.readAll();
    // When requested, the raw bytes are handed back even if parsing then fails.
    if (text) *text = bytes;
    return parsePassFile(bytes);
}

namespace {

// Why a save failed, found by looking at the folder: the words of the system
// ("Permission denied") tell the operator less than these.
QString whySaveFailed(const QString& path, qint64 bytes, const QString& systemWords) {
    const QFileInfo target(path);
    if (target.isDir()) return QStringLiteral("a folder has taken its name");
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir()) return QStringLiteral("its folder %1 does not exist").arg(folder.absoluteFilePath());
    const QStorageInfo disk(folder.absoluteFilePath());
    // A read-only disk, an unwritable folder, or an existing target that cannot be written all
    // give kFolderReadOnly.
    if ((disk.isValid() && disk.isReadOnly()) || !folder.isWritable() ||
        (target.exists() && !target.isWritable()))
        return kFolderReadOnly;
    // The new file is written beside the old one before it takes its place.
    if (disk.isValid() && disk.bytesAvailable() < bytes + (qint64{64} << 10)) return kFolderFull;
    return systemWords.isEmpty() ? QStringLiteral("the system gave no reason") : systemWords;
}

}  // namespace

PassFileSave storePassFile(const QString& path, const PassRecord& record, const PassSigner& signer) {
    // The text is signed through signer before anything is written.
    const QByteArray text = signedPassFileText(record, signer);
    QSaveFile file(path);
    // Flushed before the commit: a write that fails while QSaveFile empties
    // its buffer (a full disk) would not stop the commit, and an empty or cut
    // file would take the place of the good one.
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.flush() && file.commit()) return {};
    const QString reason = whySaveFailed(path, text.size(), file.errorString());
    // Returns both the short reason and the full message; both stay empty on success.
    return {reason, QStringLiteral("Could not save the pass file %1: %2.").arg(path, reason)};
}

QString savePassFile(const QString& path, const PassRecord& record, const PassSigner& signer) {
    // Returns only the message, which is empty on success.
    return storePassFile(path, record, signer).message;
}

std::vector<UnfinishedPass> findUnfinishedPasses(const QString& folder, int newest) {
    std::vector<UnfinishedPass> found;
    const QFileInfoList files =
        QDir(folder).entryInfoList({QStringLiteral("*.") + QLatin1String(kPassFileSuffix)}, QDir::Files, QDir::Time);
    for (qsizetype i = 0; i < files.size() && i < newest; ++i) {
        PassFileRead read = loadPassFile(files[i].absoluteFilePath());
        // A file that cannot be read, or that holds no measurement, is skipped without a word.
        if (!read.ok() || read.record->measurements.empty()) continue;
        // Only the last measurement decides. The file counts when that run is still measuring and
        // the operator never declined to resume it.
        const MeasurementRun& run = read.record->measurements.back();
        if (run.status != MeasurementRun::Status::Measuring) continue;
        const bool setAside = std::any_of(run.events.begin(), run.events.end(), [](const PassEvent& e) {
            return e.kind == PassEvent::Kind::ResumeDeclined;
        });
        if (setAside) continue;
        UnfinishedPass u;
        u.path = files[i].absoluteFilePath();
        u.recorded = static_cast<int>(run.points.size());
        // The planned count comes from re-planning the run on a scratch state, using the file's
        // line length and sample plan and the run's own method, direction, frame limits and step.
        PassState scratch;
        scratch.LineLength = read.record->lineLength;
        restoreSamplePlan(scratch, read.record->samplePlan);
        MeasurementRequest request;
        request.method = run.method;
        request.direction = run.direction;
        // The planner takes its frame limits as text, as they come from the frame selection boxes.
        request.startFrameText = std::to_string(run.startFrame);
        request.endFrameText = std::to_string(run.endFrame);
        request.frameInterval = run.frameStep;
        u.planned = static_cast<int>(planMeasurement(scratch, request).points.size());
        // The record is moved only after planning, which no longer needs it.
        u.record = std::move(*read.record);
        found.push_back(std::move(u));
    }
    return found;
}

QString describeUnfinished(const UnfinishedPass& u) {
    // Relies on measurements being non-empty, which findUnfinishedPasses ensures for every entry
    // it returns.
    const MeasurementRun& run = u.record.measurements.back();
    const QString who = u.record.details.skierName.trimmed().isEmpty() ? QStringLiteral("A pass without a skier name")
                                                                       : u.record.details.skierName.trimmed();
    // The result reads like "A pass without a skier name, measured YYYY-MM-DD HH:MM, 12 of 40
    // points recorded", with every date and time part zero-padded.
    const LocalDateTime& t = run.started;
    // An ISO date: "12-14-2026" reads one way in one country and another way elsewhere.
    return QStringLiteral("%1, measured %2-%3-%4 %5:%6, %7 of %8 points recorded")
        .arg(who)
        .arg(t.year, 4, 10, QLatin1Char('0'))
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(u.recorded)
        .arg(u.planned);
}

// ---------------------------------------------------------------- times

QString isoDateTime(const LocalDateTime& t) {
    // The form is zero-padded year-month-day, then T, then hours, minutes and seconds, with no
    // time zone. parseIsoDateTime accepts only this exact form.
    return QStringLiteral("%1-%2-%3T%4:%5:%6")
        .arg(t.year, 4, 10, QLatin1Char('0'))
        .arg(t.month, 2, 10, QLatin1Char('0'))
        .arg(t.day, 2, 10, QLatin1Char('0'))
        .arg(t.hour, 2, 10, QLatin1Char('0'))
        .arg(t.minute, 2, 10, QLatin1Char('0'))
        .arg(t.second, 2, 10, QLatin1Char('0'));
}

std::optional<LocalDateTime> parseIsoDateTime(const QString& text) {
    // The pattern requires every digit and separator in place, with nothing before or after it.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})$"));
    const auto m = form.match(text);
    if (!m.hasMatch()) return std::nullopt;
    LocalDateTime t{m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                    m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()};
    // The calendar check refuses text that matches the pattern but names no real moment, such as a
    // thirteenth month or hour 24.
    if (!QDate::isValid(t.year, t.month, t.day) || !QTime::isValid(t.hour, t.minute, t.second)) return std::nullopt;
    return t;
}

int MeasurementRun::autoAdvancedPoints() const {
    // Counts the points flagged as recorded by auto-advance, withdrawn points not included.
    return static_cast<int>(std::count_if(points.begin(), points.end(), [](const RecordedPoint& p) { return p.autoAdvance; }));
}

int MeasurementRun::autoAdvancedWithLineUnmoved() const {
    int n = 0;
    // Starts at the second point, since each point is compared with the previous one's line x. The
    // first point is never counted.
    for (std::size_t i = 1; i < points.size(); ++i)
        if (points[i].autoAdvance && points[i].line.x == points[i - 1].line.x) ++n;
    return n;
}

std::optional<LocalDateTime> MeasurementRun::reportTime() const {
    // Searching from the end finds the latest report event. With none, the end time is returned,
    // which is empty for a run still measuring without one.
    for (auto e = events.rbegin(); e != events.rend(); ++e)
        if (e->kind == PassEvent::Kind::Report) return e->time;
    return ended;
}

}  // namespace wl
