#pragma once
// A pass as its file holds it (docs/pass-file.md): plain data, written and read
// by pass_file.h, built from and loaded into the live model by pass.h.
//
//   PassRecord
//     details, frames           as the report last used them
//     video                     the file measured: path, size, frames, codec, rate, SHA-256
//     samplePlan                the record-path sample plan when the pass file was made
//     calibration               the working calibration the measurement used
//     measurements              the first is the original; each with its plan,
//                               recorded points and events
//     secondMeasurements        blind re-measures of the original by other
//                               officials, each in the order its frames were shown
//     signatures                the officials' signatures of the file (pass_signature.h)
#include "core/camera_drift.h"
#include "core/check_buoys.h"
#include "core/date_time.h"
#include "core/measurement_record.h"
#include "core/setup_file.h"
#include "core/transform.h"
#include "core/uncertainty.h"
#include "model/pass_details.h"

#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace wl {

inline constexpr int kPassFileVersion = 1;
inline constexpr const char* kPassFileFormat = "wakeline-pass";
inline constexpr const char* kPassFileSuffix = "wlpass";
// One pixel of the picture, in image twips: the measuring line's coarsest step.
inline constexpr double kWholePixelStep = 15;

// The video file a pass was measured on.
struct VideoIdentity {
    QString path;
    qint64 size = -1;     // bytes; -1 when unknown
    int frameCount = 0;
    QString codec;        // the decoder's name
    double frameRate = 0; // frames per second
    QString sha256;       // of the whole file, lower-case hex; empty until computed
    int width = 0, height = 0;  // the frames' size, pixels; 0 when unknown (files of earlier programs)
    bool operator==(const VideoIdentity&) const = default;
};

// The record-path sample plan (SampleFrame, SampleDistance) and what it was built from.
struct SamplePlanRecord {
    double lineLength = 0;  // LineLength, metres
    double runFrames = 0;   // RunFrames
    std::vector<double> frames, distances;  // [i] is sample i + 1
    bool operator==(const SamplePlanRecord&) const = default;
};

struct CalibrationRecord {
    CalibrationValues values;  // the four gate buoys, c1..c8, the jump point
    std::string fileName;      // the setup file it came from (GridFileName of slot 1)
    std::string description;   // its description line
    bool valid = false;        // SetupValid
    // What the uncertainty rests on (docs/uncertainty.md). A file written
    // before these were kept reads as no check buoys, 0.02 m and 15 twips.
    std::vector<CheckBuoy> checkBuoys;  // further buoys, clicked or not
    double surveyUncertainty = kDefaultSurveyUncertainty;  // metres, each surveyed coordinate
    double markStep = 15;               // twips: how finely the gate buoy marks are placed
    int driftReferenceFrame = 0;        // the setup frame camera movement was measured against; 0: none
    // The frames it was made on: their size (0 when unknown: files of earlier
    // programs, or no picture), and the video, when it is not the video
    // measured (a setup kept for a later pass; empty path: the video measured).
    // The drift reference frame is a frame of that video.
    int frameWidth = 0, frameHeight = 0;
    VideoIdentity madeOnVideo;
    bool operator==(const CalibrationRecord&) const = default;
};

// One recorded point of a measurement.
struct RecordedPoint {
    int number = 0;        // shown as "Sample Number": the sample, or n + 1 on the every-frame method
    int index = 0;         // Deviation[index]: the sample, or the frame
    double frame = 0;      // the frame measured
    double distance = 0;   // metres from the start, as shown
    PlanePoint line;       // where the measuring line met the reference line, image twips
    double deviation = 0;  // as shown and recorded, metres, two decimals
    PlanePoint course;     // the course position of that point, metres
    int buoy = 0;          // record path: the buoy the sample went to; 0 on the every-frame method
    bool autoAdvance = false;  // recorded by auto-advance rather than "Record Deviation"
    int loopCount = 0;     // position notifications before the frame came (deviation.txt)
    LocalDateTime time;
    // The camera's movement on this frame since the setup frame; none when it
    // was not measured (no setup picture, or a file written before it was kept).
    std::optional<FrameDrift> drift;
    // The step of the measuring line's last move before the point was
    // recorded, twips: 15 (one pixel) unless it was moved by a fraction of a
    // pixel (zoomed in, or with Ctrl). Files written before it was kept read 15.
    double lineStep = kWholePixelStep;
    bool operator==(const RecordedPoint&) const = default;
};

struct PassEvent {
    enum class Kind {
        Resample,        // the point was shown again
        Abort,           // the measurement was aborted
        Report,          // the results screen built the report (its date and time are in the report)
        Resumed,         // measuring went on after the program had ended in the middle
        ResumeDeclined,  // the operator set the unfinished measurement aside
    };
    Kind kind = Kind::Report;
    LocalDateTime time;
    int point = 0;  // Resample: the index (sample or frame) of the point
    // Resumed: whether camera movement is measured from there on (the setup
    // frame read again from the video); none in files of earlier programs.
    std::optional<bool> cameraChecked = std::nullopt;
    bool operator==(const PassEvent&) const = default;
};

// A recorded point taken back ("Undo Last Point"), with when it was.
struct WithdrawnPoint {
    RecordedPoint point;
    LocalDateTime time;
    bool operator==(const WithdrawnPoint&) const = default;
};

struct MeasurementRun {
    enum class Status { Measuring, Complete, Aborted };
    QString official;  // who measured; empty for the operator of this program
    LocalDateTime started;
    std::optional<LocalDateTime> ended;  // complete or aborted
    Status status = Status::Measuring;
    // The plan: method, direction, frame step (the sample step on a record
    // path) and, every frame, the starting and ending frame.
    MeasurementMethod method = MeasurementMethod::FullRecordPath;
    BoatDirection direction = BoatDirection::TowardCamera;
    int frameStep = 1;
    int startFrame = 0, endFrame = 0;
    std::vector<RecordedPoint> points;
    std::vector<PassEvent> events;
    // The points taken back, in the order they were (optional in the file).
    std::vector<WithdrawnPoint> withdrawn;
    // The operator asked for the drift-corrected measurement beside the
    // measurement itself (the report then shows both, the second labelled).
    bool driftCorrected = false;

    // The time of the last report, else the end: the time the report of a replay shows.
    std::optional<LocalDateTime> reportTime() const;
    // How many points auto-advance recorded rather than "Record Deviation",
    // and how many of those with the measuring line where the point before
    // left it (nobody moved it).
    int autoAdvancedPoints() const;
    int autoAdvancedWithLineUnmoved() const;
    bool operator==(const MeasurementRun&) const = default;
};

// A second official's blind re-measure of the original measurement: the same
// video, calibration and points; its points in the order they were shown.
struct SecondMeasurement {
    MeasurementRun run;     // run.official names the second official
    bool shuffled = false;  // the frames came in a shuffled order
    bool operator==(const SecondMeasurement&) const = default;
};

// An official's signature of the pass file, as the file keeps it
// (docs/signing.md): it covers the file less its signatures and less the
// re-measures after the first `remeasures`.
struct PassSignature {
    QString official;       // the name in the signing key
    QString publicKey;      // 64 lower-case hexadecimal digits (Ed25519)
    LocalDateTime signedAt;
    int remeasures = 0;     // 0: the first official's; n: the one of re-measure n
    QString sha256;         // of the bytes it covers
    // The SHA-256 of each top-level member of those bytes, by key.
    std::vector<std::pair<QString, QString>> sections;
    QString signature;      // 128 lower-case hexadecimal digits
    bool operator==(const PassSignature&) const = default;
};

struct PassRecord {
    QString program;     // "Wakeline Version 20.0"
    LocalDateTime saved;
    PassDetails details;
    double lineLength = 12.5;  // LineLength when the report was built (the option's stored value)
    FrameChoice frames;
    VideoIdentity video;
    SamplePlanRecord samplePlan;
    CalibrationRecord calibration;
    std::vector<MeasurementRun> measurements;
    std::vector<SecondMeasurement> secondMeasurements;
    // As read. A save writes only those that still hold over what it writes.
    std::vector<PassSignature> signatures;
    bool operator==(const PassRecord&) const = default;
};

// "2026-12-07T09:41:03" and back; nullopt for any other text or an impossible date.
QString isoDateTime(const LocalDateTime& t);
std::optional<LocalDateTime> parseIsoDateTime(const QString& text);

}  // namespace wl
