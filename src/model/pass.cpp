/*
 * Holds one pass: its details, the chosen frames, the identity of the opened video, the
 * calibration and the measurement runs, and keeps its pass file in step with them. Selecting the
 * start and end frames rebuilds the sample plan through steps_calculation and lists it in
 * steps.txt. beginMeasurement, load and takeForBlindRemeasure open a file under a lock through
 * startFile. recordPoint and the other run changes hand a snapshot to the background PassWriter,
 * while save writes at once after waiting for that writer. noteSave compares the change numbers of
 * successful and failed writes; while the file lags, a timer retries and lagText and unsavedText
 * explain why. During a blind re-measure the first runs stay hidden until endMeasurement replays
 * them.
 */
#include "model/pass.h"

#include "core/number_text.h"
#include "core/sample_plan.h"
#include "core/text_file.h"
#include "model/pass_file.h"
#include "model/pass_replay.h"
#include "model/pass_writer.h"
#include "model/program_version.h"
#include "model/video_fingerprint.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cmath>

namespace wl {

namespace {

const QString kEndingTooClose = QStringLiteral("The ending frame must be 100 greater than the starting frame");

// Turns a refused plan into the operator's message; TooManySamples quotes the count the plan would
// need beside kMaxSamples.
QString refusalMessage(const PlanRefusal& refusal) {
    switch (refusal.reason) {
        case PlanRefusal::Reason::NoLeadDistance:
            return QStringLiteral("The line length must be longer than 11.5 m to plan the samples at the buoys.");
        case PlanRefusal::Reason::WindowTooShort:
            return QStringLiteral(
                "The starting and ending frames are too close together to plan the samples at the six buoys.");
        case PlanRefusal::Reason::TooManySamples:
            return QStringLiteral(
                       "The starting and ending frames are too far apart: the sample plan would need %1 samples, "
                       "and at most %2 can be measured.\nChoose the frames where the boat passes the entrance and "
                       "the exit gate.")
                .arg(QString::fromStdString(plainNumberText(refusal.sampleCount)))
                .arg(kMaxSamples);
    }
    // Reached only for a reason the switch does not list; the message is then empty.
    return {};
}

double numberIn(const QString& text) { return readNumber(text.toStdString()); }

}  // namespace

// Keeps letters, digits and hyphens, and turns each run of other characters into one underscore.
// It then drops leading underscores and hyphens, cuts to 60 characters and drops trailing
// underscores. E.g. "  A. B-C  " builds "_A_B-C_" and ends as "A_B-C"; an empty or all-punctuation
// text gives an empty part.
QString fileNamePart(const QString& text) {
    QString out;
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c == QLatin1Char('-')) out += c;
        else if (!out.endsWith(QLatin1Char('_'))) out += QLatin1Char('_');
    }
    while (out.startsWith(QLatin1Char('_')) || out.startsWith(QLatin1Char('-'))) out.remove(0, 1);
    // Cut before the end is trimmed, so a cut that lands just after an underscore still loses it.
    out.truncate(60);
    while (out.endsWith(QLatin1Char('_'))) out.chop(1);
    return out;
}

// calibration_ works on the shared state. Outcomes of the background writer are collected as each
// save finishes. The retry timer is only set up here; noteSave starts it while the file lags.
Pass::Pass(ModelServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), calibration_(state), writer_(std::make_unique<PassWriter>()) {
    connect(writer_.get(), &PassWriter::finished, this, &Pass::collectSaves);
    retry_.setInterval(kRetryMs);
    connect(&retry_, &QTimer::timeout, this, &Pass::retrySave);
}

Pass::~Pass() = default;

// ---------------------------------------------------------------- details

void Pass::setDetailText(DetailText field, const QString& text) {
    // Emits only on a real change, so setting the same text again does not wake the listeners; the
    // other setters below follow the same rule.
    if (details_.text(field) == text) return;
    details_.text(field) = text;
    emit detailsChanged();
}

void Pass::setLineLengthOption(int option) {
    // A valid option (1-based into kLineLengthOptions) sets the stored line length even when the
    // option is unchanged. An option outside the range still becomes the option but leaves
    // LineLength as it was.
    if (option >= 1 && option <= static_cast<int>(kLineLengthOptions.size()))
        state.LineLength = kLineLengthOptions[static_cast<std::size_t>(option - 1)].stored;
    if (details_.lineLengthOption == option) return;
    details_.lineLengthOption = option;
    emit detailsChanged();
}

void Pass::setDirection(BoatDirection direction) {
    if (details_.direction == direction) return;
    details_.direction = direction;
    emit detailsChanged();
}

void Pass::setMethod(MeasurementMethod method) {
    if (details_.method == method) return;
    details_.method = method;
    emit detailsChanged();
}

void Pass::setFrameInterval(int step) {
    if (details_.frameInterval == step) return;
    details_.frameInterval = step;
    emit detailsChanged();
}

void Pass::chooseVideo(const QString& path) {
    setDetailText(DetailText::VideoFile, path);
    // A new video resets the frame boxes to a fresh choice ("1" and two empty boxes) and makes the
    // calibration invalid, whatever it was made on.
    const FrameChoice fresh{QStringLiteral("1"), {}, {}};
    if (frames_ != fresh) {
        frames_ = fresh;
        emit framesChanged();
    }
    calibration_.invalidate();
    emit videoChosen();
}

// ---------------------------------------------------------------- frames

void Pass::setFrameText(FrameRole role, const QString& text) {
    if (frames_.text(role) == text) return;
    frames_.text(role) = text;
    emit framesChanged();
}

QString Pass::frameNumberProblem(const QString& text) const {
    // Returns the message for the first problem found, or empty when the text names a whole frame
    // in the video. With no known frame count (0 or less), only frames below 1 are refused. E.g.
    // with 500 frames, "501" gives "Frame 501 is not in the video, which has frames 1 to 500."
    const int last = video_.frameCount;
    const QString range = last > 0 ? QStringLiteral("from 1 to %1").arg(last) : QStringLiteral("from 1 on");
    const std::optional<double> n = readWholeNumber(text.toStdString());
    if (text.trimmed().isEmpty()) return QStringLiteral("\"Selected Frame\" is empty. Type a whole frame number %1.").arg(range);
    // A text readWholeNumber cannot read, or one with a fractional part, is quoted back trimmed
    // and cut to 40 characters plus an ellipsis.
    if (!n || *n != std::floor(*n)) {
        QString shown = text.trimmed();
        if (shown.size() > 40) shown = shown.left(40) + QStringLiteral("...");
        return QStringLiteral("\"%1\" is not a frame number. Type a whole frame number %2 in \"Selected Frame\".")
            .arg(shown, range);
    }
    if (*n < 1 || (last > 0 && *n > last)) {
        const QString frame = QString::fromStdString(plainNumberText(*n));
        if (last > 0) return QStringLiteral("Frame %1 is not in the video, which has frames 1 to %2.").arg(frame).arg(last);
        return QStringLiteral("Frame %1 is not in the video: its first frame is 1.").arg(frame);
    }
    return {};
}

bool Pass::selectFrame(FrameRole role, const QString& selectedText) {
    if (const QString problem = frameNumberProblem(selectedText); !problem.isEmpty()) {
        services_.dialogs.inform(problem, MessageIcon::Exclamation);
        return false;
    }
    setFrameText(role, selectedText);
    // The setup frame needs no pair check, and neither does a start or end box until both limits
    // are set.
    if (role == FrameRole::Setup || !frames_.limitsSet()) return true;
    // The ending frame must lie at least 101 frames after the starting frame.
    const double d = numberIn(frames_.end) - numberIn(frames_.start);
    // E.g. start 1000 and end 1100 give d = 100: the pair is refused and the box just typed is
    // emptied. End 1101 passes with RunFrames 102.
    if (d <= 100) {
        services_.dialogs.inform(kEndingTooClose, MessageIcon::Exclamation);
        setFrameText(role, {});
        return false;
    }
    // A pair becomes effective only with its plan: a refused plan leaves the
    // last accepted RunFrames and plan in place, like a refused pair.
    const double previous = state.RunFrames;
    // RunFrames counts both end frames, hence the +1. steps_calculation reads it, so it is set
    // before the plan is rebuilt.
    state.RunFrames = d + 1;
    if (!rebuildSamplePlan()) {
        state.RunFrames = previous;
        setFrameText(role, {});
        return false;
    }
    return true;
}

// Empties each frame box whose text frameNumberProblem now refuses for the opened video, and tells
// the operator once, naming all of them. Empty boxes and fitting numbers stay. Without a frame
// count nothing is checked. Returns whether any box was emptied.
bool Pass::dropFramesOutsideVideo() {
    const int last = video_.frameCount;
    if (last <= 0) return false;
    static const std::pair<FrameRole, const char*> kBoxes[] = {
        {FrameRole::Setup, "setup frame"}, {FrameRole::Start, "starting frame"}, {FrameRole::End, "ending frame"}};
    QStringList dropped;
    for (const auto& [role, name] : kBoxes) {
        const QString text = frames_.text(role).trimmed();
        if (text.isEmpty() || frameNumberProblem(text).isEmpty()) continue;
        dropped << QStringLiteral("the %1 %2").arg(QLatin1String(name), text);
        setFrameText(role, {});
    }
    if (dropped.isEmpty()) return false;
    const bool one = dropped.size() == 1;
    // Two or more boxes are joined as "a, b and c"; e.g. setup and end give "the setup frame 10
    // and the ending frame 900".
    const QString which = one ? dropped.front()
                              : QStringList(dropped.mid(0, dropped.size() - 1)).join(QStringLiteral(", ")) +
                                    QStringLiteral(" and ") + dropped.back();
    services_.dialogs.inform(
        QStringLiteral("%1 has frames 1 to %2, so %3 %4 not in it. %5 now empty: select %6 again.")
            .arg(QFileInfo(video_.path).fileName())
            .arg(last)
            .arg(which, one ? QStringLiteral("is") : QStringLiteral("are"),
                 one ? QStringLiteral("Its box is") : QStringLiteral("Their boxes are"),
                 one ? QStringLiteral("the frame") : QStringLiteral("the frames")),
        MessageIcon::Exclamation);
    return true;
}

bool Pass::rebuildSamplePlan() {
    // A refusal is told here and false returned; selectFrame then puts back RunFrames and empties
    // the box.
    if (const auto refusal = steps_calculation(state, numberIn(frames_.start))) {
        services_.dialogs.inform(refusalMessage(*refusal), MessageIcon::Exclamation);
        return false;
    }
    // A steps.txt that cannot be written is reported but keeps the new plan:
    // the file is a listing for the official, the measurement uses the plan.
    const QString path = services_.pathInApplicationFolder(QStringLiteral("steps.txt"));
    const FileError error = writeFileAtomically(QFile::encodeName(path).toStdString(), stepsFileText(state));
    // Not told when the folder was already reported unwritable, which tellsWriteFailure decides.
    if (error != FileError::None && services_.tellsWriteFailure(path))
        services_.dialogs.inform(QString::fromStdString(describe(error, QFile::encodeName(path).toStdString())) +
                                     QStringLiteral("\nThe sample plan is in place; only its listing steps.txt is "
                                                    "missing."),
                                 MessageIcon::Exclamation);
    return true;
}

// ---------------------------------------------------------------- the video

void Pass::videoOpened(const QString& path, int frameCount, const QString& codec, double frameRate,
                       QSize frameSize) {
    // Builds the identity of the opened video: size -1 when the file does not exist, width and
    // height only for a valid, non-empty frame size.
    const QFileInfo info(path);
    VideoIdentity v;
    v.path = path;
    v.size = info.exists() ? info.size() : -1;
    v.frameCount = frameCount;
    v.codec = codec;
    v.frameRate = frameRate;
    if (frameSize.isValid() && !frameSize.isEmpty()) {
        v.width = frameSize.width();
        v.height = frameSize.height();
    }
    // Path, size and frame count matching the previous identity keep its hash, so reopening the
    // same file does not hash it again. Otherwise a regular file is hashed in the background.
    if (video_.path == v.path && video_.size == v.size && video_.frameCount == v.frameCount && !video_.sha256.isEmpty())
        v.sha256 = video_.sha256;  // the same file opened again
    const bool hash = v.sha256.isEmpty() && info.isFile();
    video_ = v;
    // Every opened video is remembered by path, so calibrationRecord can describe the video a
    // calibration was made on.
    videosOpened_.insert(path, v);
    if (hash) startHashing(path);
}

// The fingerprinter is made and connected once. A failed hash is ignored, and a finished one is
// stored only where path and size still match: on the current video, on the remembered one, and on
// the pass file's video. The pass file gets it only when the file is written (not view-only) and
// had no hash, and it is then saved.
void Pass::startHashing(const QString& path) {
    if (!fingerprint_) {
        fingerprint_ = std::make_unique<VideoFingerprint>();
        connect(fingerprint_.get(), &VideoFingerprint::finished, this, [this](const FileFingerprint& r) {
            if (!r.ok()) return;
            if (video_.path == r.path && video_.size == r.size) video_.sha256 = r.sha256;
            if (const auto seen = videosOpened_.find(r.path); seen != videosOpened_.end() && seen->size == r.size)
                seen->sha256 = r.sha256;
            // The pass file being measured gets it at once.
            if (!filePath_.isEmpty() && !viewOnly_ && fileVideo_.path == r.path && fileVideo_.size == r.size &&
                fileVideo_.sha256.isEmpty()) {
                fileVideo_.sha256 = r.sha256;
                save();
            }
        });
    }
    fingerprint_->start(path);
}

void Pass::waitForVideoHash() {
    if (fingerprint_) fingerprint_->wait();
}

// Blocks only when the writable pass file's video is the open one and still lacks its hash, so the
// file can get the hash before going on.
void Pass::completeVideoHash() {
    if (!filePath_.isEmpty() && !viewOnly_ && fileVideo_.sha256.isEmpty() && fileVideo_.path == video_.path)
        waitForVideoHash();
}

void Pass::setVideoCheck(VideoCheck check) {
    if (videoCheck_ == check) return;
    videoCheck_ = check;
    emit videoCheckChanged();
}

// ---------------------------------------------------------------- the calibration and the video

namespace {
QString nameOf(const QString& path) { return path.isEmpty() ? QStringLiteral("a picture") : QFileInfo(path).fileName(); }
}  // namespace

// Empty unless both sizes are known and differ. An invalid calibration, one whose frames have no
// known size, or a video of unknown size is not refused here. E.g. made on 1920 x 1080 while the
// video is 1280 x 720 gives the message naming both files.
QString Pass::calibrationProblem() const {
    const auto& made = calibration_.madeOn();
    if (!calibration_.valid() || !made || !made->sizeKnown() || video_.width <= 0 || video_.height <= 0) return {};
    if (made->width == video_.width && made->height == video_.height) return {};
    return QStringLiteral("The calibration was made on %1 x %2 frames (%3), but the frames of %4 are %5 x %6: its "
                          "marks do not lie on this video's buoys, so it cannot measure it.\n\nOn the setup screen, "
                          "load a setup data file made for this camera, or place the four gate buoys on this "
                          "video's setup frame and press \"Complete\".")
        .arg(made->width)
        .arg(made->height)
        .arg(nameOf(QString::fromStdString(made->video)), nameOf(video_.path))
        .arg(video_.width)
        .arg(video_.height);
}

// The path of the video the calibration was made on when it is not the open one; empty when they
// match or either path is unknown.
QString Pass::calibrationFromOtherVideo() const {
    const auto& made = calibration_.madeOn();
    if (!made || made->video.empty() || video_.path.isEmpty()) return {};
    const QString video = QString::fromStdString(made->video);
    return video == video_.path ? QString() : video;
}

// ---------------------------------------------------------------- the pass file

QString Pass::newPassFileName(const LocalDateTime& t) const {
    // The stem has the form name_YYYY-MM-DD_HHMM. The name is the skier's name passed through
    // fileNamePart, or "Pass" when nothing is left of it.
    const QString skier = fileNamePart(details_.skierName);
    const QString stem = QStringLiteral("%1_%2-%3-%4_%5%6")
                             .arg(skier.isEmpty() ? QStringLiteral("Pass") : skier)
                             .arg(t.year, 4, 10, QLatin1Char('0'))
                             .arg(t.month, 2, 10, QLatin1Char('0'))
                             .arg(t.day, 2, 10, QLatin1Char('0'))
                             .arg(t.hour, 2, 10, QLatin1Char('0'))
                             .arg(t.minute, 2, 10, QLatin1Char('0'));
    const QString suffix = QLatin1Char('.') + QLatin1String(kPassFileSuffix);
    QString name = stem + suffix;
    const auto taken = [this](const QString& candidate) {
        const QString path = services_.pathInApplicationFolder(candidate);
        return QFileInfo::exists(path) || QFileInfo::exists(passLockPath(path));
    };
    // A name counts as taken while the pass file or its lock file exists; "_2", "_3" and so on go
    // before the suffix until a free name is found.
    for (int n = 2; taken(name); ++n) name = stem + QStringLiteral("_%1").arg(n) + suffix;
    return name;
}

QString Pass::beginMeasurement(const MeasurementPlan& plan) {
    const LocalDateTime now = services_.clock.now();
    viewOnly_ = false;
    setVideoCheck(VideoCheck::Unchecked);
    // Its own lock, taken before anything is written (another program starting
    // a pass of the same skier in the same minute takes the next name).
    PassLock lock;
    QString path = services_.pathInApplicationFolder(newPassFileName(now));
    // Up to 100 more names are tried while another program holds the lock. Each try looks for a
    // free name again, so a lock that appeared under one name moves the next try on.
    for (int tries = 0; tries < 100 && lock.take(path) == PassLock::Outcome::HeldElsewhere; ++tries)
        path = services_.pathInApplicationFolder(newPassFileName(now));
    startFile(path, std::move(lock));
    // The file keeps the video, sample plan and calibration as they are now. record uses these
    // copies once a file exists, so later choices do not change it.
    fileVideo_ = video_;
    fileSamplePlan_ = samplePlanOf(state);
    fileCalibration_ = calibrationRecord();
    MeasurementRun run;
    run.official = details_.official.simplified();
    run.started = now;
    run.method = plan.method;
    run.direction = plan.direction;
    run.frameStep = plan.frameStep;
    run.startFrame = plan.startFrame;
    run.endFrame = plan.endFrame;
    run.driftCorrected = driftCorrected_;
    // A new measurement starts its file with this one run. Second measurements, signatures and a
    // record read for re-measuring are dropped.
    runs_.clear();
    runs_.push_back(run);
    remeasured_.reset();
    seconds_.clear();
    fileSignatures_.clear();
    blind_ = false;
    takeSigningKey(run.official);
    // The first save's message, empty on success.
    return save();
}

const std::vector<MeasurementRun>& Pass::runs() const {
    // During a blind re-measure the first official's runs are hidden behind an empty list.
    static const std::vector<MeasurementRun> hidden;
    return blind_ ? hidden : runs_;
}

// While blind, the second official's latest run; otherwise the last run. activeRun below is the
// same but null for a view-only pass, so the changes that use it write nothing then.
const MeasurementRun* Pass::currentRun() const {
    if (blind_) return seconds_.empty() ? nullptr : &seconds_.back().run;
    return runs_.empty() ? nullptr : &runs_.back();
}

MeasurementRun* Pass::activeRun() {
    if (viewOnly_) return nullptr;
    if (blind_) return seconds_.empty() ? nullptr : &seconds_.back().run;
    return runs_.empty() ? nullptr : &runs_.back();
}

// Appended in memory first and written by the background writer; a failure shows up later through
// noteSave.
void Pass::recordPoint(const RecordedPoint& point) {
    MeasurementRun* run = activeRun();
    if (!run) return;
    run->points.push_back(point);
    saveSoon();
}

void Pass::withdrawLastPoint() {
    // The measurement being made: during a blind re-measure the second
    // official's, never the first official's.
    MeasurementRun* run = activeRun();
    if (!run || run->points.empty()) return;
    // The point goes among the withdrawn with the time it was taken back, so the file still shows
    // it.
    run->withdrawn.push_back({run->points.back(), services_.clock.now()});
    run->points.pop_back();
    saveSoon();
}

// Takes the whole new point list, which must be as long as the run's, so later points changed
// along with point j come too. Only point j is kept as withdrawn. An index out of range or a
// length mismatch changes nothing.
void Pass::replacePoint(std::size_t j, const std::vector<RecordedPoint>& points) {
    MeasurementRun* run = activeRun();
    if (!run || j >= run->points.size() || points.size() != run->points.size()) return;
    run->withdrawn.push_back({run->points[j], services_.clock.now()});
    run->points = points;
    saveSoon();
}

// Events are saved at once, not in the background; the time defaults to now.
QString Pass::addEvent(PassEvent::Kind kind, int point, std::optional<LocalDateTime> time,
                       std::optional<bool> cameraChecked) {
    MeasurementRun* run = activeRun();
    if (!run) return {};
    run->events.push_back({kind, time ? *time : services_.clock.now(), point, cameraChecked});
    return save();
}

QString Pass::endMeasurement(MeasurementRun::Status status) {
    MeasurementRun* run = activeRun();
    if (!run) return {};
    run->status = status;
    run->ended = services_.clock.now();
    // An abort is also logged as an Abort event at point 0 with the end time.
    if (status == MeasurementRun::Status::Aborted) run->events.push_back({PassEvent::Kind::Abort, *run->ended, 0});
    const QString error = save();
    if (blind_) {
        // The blindness ends: the first measurement's results come back, to be
        // shown beside the second, and nothing more is written (but what the
        // file still lacks). The end is told once the file holds it.
        blind_ = false;
        viewOnly_ = true;
        if (!runs_.empty()) replayRun(state, runs_.front());
        // Kept until noteSave finds the file caught up, which then emits secondMeasurementEnded
        // once.
        secondEnded_ = status == MeasurementRun::Status::Complete;
        // No change number and no message: this only runs noteSave's checks now, so a file already
        // caught up announces the end at once.
        noteSave(0, 0, {}, {});
    }
    return error;
}

// When another program holds the file, load returns its holder and nothing else changes. Otherwise
// the record read becomes remeasured_, so record writes it back as read with only the second
// measurements added. Every result table is then emptied.
std::optional<PassHolder> Pass::takeForBlindRemeasure(const PassRecord& r, const QString& path) {
    if (auto holder = load(r, path, false)) return holder;
    remeasured_ = r;
    seconds_ = r.secondMeasurements;
    blind_ = true;
    // Nothing of the first measurement stays in the tables.
    const MeasurementPlan plan = blindPlan();
    startMeasurement(state, plan);
    state.MeasurementDone = 0;
    state.Deviation = {};
    state.BuoyDeviation = {};
    state.BuoyPosition = {};
    state.FramesMeasured = state.MaxDeviationFrame = 0;
    state.MeanAbsDeviation = state.MaxAbsDeviation = state.FitMeanDeviation = state.FitMaxDeviation = 0;
    state.LeftShare = state.CenterShare = state.RightShare = 0;
    // From here savedPoints_ counts the second official's points, which pointsNow returns while
    // blind.
    savedPoints_ = 0;
    return std::nullopt;
}

// The plan of the first run's recorded points; empty when the file has no run.
MeasurementPlan Pass::blindPlan() const {
    if (runs_.empty()) return {};
    return recordedPlan(runs_.front());
}

// Only during a blind re-measure: appends a second measurement with its own run, takes the second
// official's key and saves at once.
QString Pass::beginSecondMeasurement(const MeasurementPlan& plan, const QString& official, bool shuffled) {
    if (!blind_) return {};
    SecondMeasurement m;
    m.shuffled = shuffled;
    m.run.official = official;
    m.run.started = services_.clock.now();
    m.run.method = plan.method;
    m.run.direction = plan.direction;
    m.run.frameStep = plan.frameStep;
    m.run.startFrame = plan.startFrame;
    m.run.endFrame = plan.endFrame;
    seconds_.push_back(m);
    takeSigningKey(official);
    return save();
}

// Without a key folder the file is left unsigned without a message. A key that cannot be found or
// made is told here, when the measurement starts, and the file goes on unsigned.
void Pass::takeSigningKey(const QString& official) {
    signingKey_.reset();
    if (services_.signingKeyFolder.isEmpty()) return;
    const SigningKeyLookup found =
        findOrMakeSigningKey(services_.signingKeyFolder, official, isoDateTime(services_.clock.now()));
    signingKey_ = found.key;
    if (!found.key)
        services_.dialogs.inform(found.problem + QStringLiteral("\n\nThe pass file is saved as always, but it is not "
                                                                "signed: `wakeline verify` will say so."),
                                 MessageIcon::Exclamation);
}

PassSigner Pass::signer() const { return {signingKey_, services_.clock.now()}; }

// Values come from workingCalibration; the file name and description are those at index 1 of the
// grid tables.
CalibrationRecord Pass::calibrationRecord() const {
    CalibrationRecord c;
    c.values = workingCalibration(state, kTrailingOfComplete);
    c.fileName = state.GridFileName[1];
    c.description = state.GridDescription[1];
    c.valid = calibration_.valid();
    c.checkBuoys = calibration_.checkBuoys();
    c.surveyUncertainty = calibration_.surveyUncertainty();
    c.markStep = calibration_.markStep();
    const SetupPicture* reference = calibration_.reference();
    // The drift reference frame is set only when a setup picture is held, the frame size only when
    // the size of the frames it was made on is known.
    if (reference) c.driftReferenceFrame = reference->frame;
    if (const auto& made = calibration_.madeOn(); made && made->sizeKnown()) {
        c.frameWidth = made->width;
        c.frameHeight = made->height;
    }
    // The video of the frames it was made on (the reference frame's), when
    // it is not the one measured.
    const SetupPicture* origin = reference ? reference : (calibration_.madeOn() ? &*calibration_.madeOn() : nullptr);
    if (origin && !origin->video.empty() && QString::fromStdString(origin->video) != video_.path) {
        const QString path = QString::fromStdString(origin->video);
        // Its identity is the one remembered when that video was opened here; otherwise an empty
        // identity that holds only the path.
        c.madeOnVideo = videosOpened_.value(path);
        c.madeOnVideo.path = path;
    }
    return c;
}

// The choice is always remembered for the next run. It is written into the last run only while
// that run is still measuring, the pass is writable and the value differs.
QString Pass::setDriftCorrected(bool on) {
    driftCorrected_ = on;
    if (runs_.empty() || viewOnly_ || runs_.back().status != MeasurementRun::Status::Measuring ||
        runs_.back().driftCorrected == on)
        return {};
    runs_.back().driftCorrected = on;
    return save();
}

PassRecord Pass::record() const {
    if (remeasured_) {
        // The file as it was read, with the second measurements; "program" and
        // "saved" too, so that the first official's signature still holds.
        PassRecord r = *remeasured_;
        r.secondMeasurements = seconds_;
        return r;
    }
    PassRecord r;
    r.program = QString::fromLatin1(kProgramVersion);
    r.saved = services_.clock.now();
    r.details = details_;
    r.details.official.clear();  // the file keeps it with the measurement
    r.lineLength = state.LineLength;
    r.frames = frames_;
    // Before a file exists, the record is made from the current video, plan and calibration;
    // after, from the copies taken when the file began or was loaded.
    if (filePath_.isEmpty()) {
        r.video = video_;
        r.samplePlan = samplePlanOf(state);
        r.calibration = calibrationRecord();
    } else {
        r.video = fileVideo_;
        r.samplePlan = fileSamplePlan_;
        r.calibration = fileCalibration_;
    }
    r.measurements = runs_;
    r.secondMeasurements = seconds_;
    r.signatures = fileSignatures_;
    return r;
}

// Waits for the background saves and takes their outcomes first, so this write carries the highest
// change number and no older outcome is counted after it. Returns the error message, empty on
// success or when no file is open.
QString Pass::save() {
    if (filePath_.isEmpty()) return {};
    writer_->wait();  // after the saves started before
    collectSaves();
    const std::uint64_t change = ++change_;
    const PassFileSave saved = storePassFile(filePath_, record(), signer());
    noteSave(change, pointsNow(), saved.reason, saved.message);
    return saved.message;
}

// Hands a snapshot of the record to the background writer with the next change number and the
// point count; its outcome comes back through collectSaves.
void Pass::saveSoon() {
    if (!filePath_.isEmpty()) writer_->save(filePath_, record(), ++change_, pointsNow(), signer());
}

void Pass::waitForSaves() {
    writer_->wait();
    collectSaves();
}

// ---------------------------------------------------------------- a file that lags behind

// The points of the measurement being made (a second official's, when there is one).
int Pass::pointsNow() const {
    // During or after a blind re-measure, the latest second measurement's points count; otherwise
    // the last run's.
    if ((blind_ || remeasured_) && !seconds_.empty()) return static_cast<int>(seconds_.back().run.points.size());
    return runs_.empty() ? 0 : static_cast<int>(runs_.back().points.size());
}

void Pass::collectSaves() {
    for (const PassWriter::Outcome& o : writer_->takeOutcomes()) noteSave(o.change, o.points, o.reason, o.message);
}

// A success moves savedChange_ and savedPoints_ only forward; a failure moves failedChange_ and
// keeps its reason and message. Outcomes older than those recorded are ignored. E.g. save 5
// failing and save 6 succeeding leave failedChange_ 5 and savedChange_ 6, in either order of
// arrival.
void Pass::noteSave(std::uint64_t change, int points, const QString& reason, const QString& message) {
    const bool wasBehind = behind();
    if (message.isEmpty()) {
        if (change > savedChange_) {
            savedChange_ = change;
            savedPoints_ = points;
        }
    } else if (change > failedChange_) {
        failedChange_ = change;
        saveProblem_ = reason;
        saveMessage_ = message;
    }
    // While behind, the retry timer runs and each new outcome is announced. Once caught up the
    // timer stops, a view-only pass gives up its lock, and saveStateChanged fires only if the file
    // lagged before.
    if (behind()) {
        if (!retry_.isActive()) retry_.start();
        emit saveStateChanged();
        return;
    }
    retry_.stop();
    // A view-only pass (a blind re-measure that has ended) writes nothing more.
    if (viewOnly_) lock_.release();
    if (wasBehind) emit saveStateChanged();
    // A second measurement's end is announced only here, once the file holds it, and only once.
    if (secondEnded_) {
        const bool complete = *secondEnded_;
        secondEnded_.reset();
        emit secondMeasurementEnded(complete);
    }
}

// Called by the timer and by saveBeforeLeaving; writes only while the file lags.
void Pass::retrySave() {
    if (behind()) save();
}

// A new file counts as saved up to the current change, with no points, so no outcome of an earlier
// file can count against it. Listeners hear of the switch only when the old file lagged.
void Pass::startFile(const QString& path, PassLock lock) {
    const bool wasBehind = behind();
    filePath_ = path;
    lock_ = std::move(lock);
    savedChange_ = failedChange_ = change_;
    savedPoints_ = 0;
    saveProblem_.clear();
    saveMessage_.clear();
    secondEnded_.reset();
    retry_.stop();
    if (wasBehind) emit saveStateChanged();
}

// E.g. saved up to point 4 in a full folder: "Not saved since point 4: " with the reason, then the
// advice to free space on its disk.
QString Pass::lagText() const {
    if (!behind()) return {};
    const QString since = savedPoints_ > 0 ? QStringLiteral("Not saved since point %1").arg(savedPoints_)
                                           : QStringLiteral("Not saved since the measurement began");
    QString advice = QStringLiteral("Use \"Save Pass As…\" to save the pass in another folder.");
    if (saveProblem_ == kFolderFull)
        advice = QStringLiteral("Free space on its disk, or use \"Save Pass As…\" to save the pass in another folder.");
    else if (saveProblem_ == kFolderReadOnly)
        advice = QStringLiteral("Make the folder writable, or use \"Save Pass As…\" to save the pass in another folder.");
    return QStringLiteral("%1: %2. %3").arg(since, saveProblem_, advice);
}

// E.g. 7 points with 4 saved give "Points 5 to 7 are only in memory"; 5 with 4 saved name point 5
// alone. No more points than saved names the pass's last changes.
QString Pass::unsavedText() const {
    const int now = pointsNow();
    QString what;
    if (now == savedPoints_ + 1) what = QStringLiteral("Point %1 is only in memory").arg(now);
    else if (now > savedPoints_) what = QStringLiteral("Points %1 to %2 are only in memory").arg(savedPoints_ + 1).arg(now);
    else what = QStringLiteral("The last changes of the pass are only in memory");
    return QStringLiteral("%1: the pass file %2 could not be saved (%3).").arg(what, filePath_, saveProblem_);
}

// The current path is just saved again. Another path is locked and written first. Only on success
// does it become the pass file with its lock, and the earlier file is then removed. A failure
// leaves the current file and lock as they were.
QString Pass::saveAs(const QString& path) {
    if (filePath_.isEmpty()) return QStringLiteral("There is no pass file to save yet.");
    writer_->wait();
    collectSaves();
    const QString target = QFileInfo(path).absoluteFilePath();
    if (target == QFileInfo(filePath_).absoluteFilePath()) {
        save();
        return behind() ? saveMessage_ : QString();
    }
    PassLock lock;
    if (lock.take(target) == PassLock::Outcome::HeldElsewhere)
        return QStringLiteral("%1 is held by another program (%2); choose another name.")
            .arg(target, lock.holder()->describe());
    const std::uint64_t change = ++change_;
    const PassFileSave saved = storePassFile(target, record(), signer());
    if (!saved.ok()) return saved.message;
    // The earlier file holds a part of what the new one holds.
    const QString earlier = filePath_;
    filePath_ = target;
    lock_ = std::move(lock);
    // The removal's result is not checked here; saveElsewhere tells the operator when the earlier
    // file is still there.
    if (QFileInfo(earlier).isFile()) QFile::remove(earlier);
    noteSave(change, pointsNow(), {}, {});
    return {};
}

// Asks for a path, starting in the home folder, and adds the pass suffix when none is typed. A
// failed save, or an earlier file left behind, is told. Returns whether the pass now lives at the
// chosen path.
bool Pass::saveElsewhere() {
    Dialogs& dialogs = services_.dialogs;
    FileRequest request;
    request.title = QStringLiteral("Save Pass As");
    request.filter = QStringLiteral("Pass Files (*.%1)|*.%1|").arg(QLatin1String(kPassFileSuffix));
    request.folder = QDir::homePath();
    request.initialName = QFileInfo(filePath_).fileName();
    const auto chosen = dialogs.saveFile(request);
    if (!chosen) return false;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty()) path += QLatin1Char('.') + QLatin1String(kPassFileSuffix);
    const QString earlier = filePath_;
    if (const QString error = saveAs(path); !error.isEmpty()) {
        dialogs.inform(error + QStringLiteral("\n\nThe pass is kept in memory; choose another folder."),
                       MessageIcon::Exclamation);
        return false;
    }
    if (QFileInfo(earlier).isFile() && earlier != filePath_)
        dialogs.inform(QStringLiteral("The pass is saved as %1. The earlier file %2 holds only a part of it and could "
                                      "not be removed: remove it once its folder can be written again.")
                           .arg(filePath_, earlier),
                       MessageIcon::Exclamation);
    return true;
}

// Tries once more first. Only if the file still lags is the operator asked. Leaving is allowed on
// Yes only when the save elsewhere succeeds, and never on No.
bool Pass::saveBeforeLeaving(const QString& leaving) {
    retrySave();
    if (!behind()) return true;
    const MessageAnswer a = services_.dialogs.message(
        {QStringLiteral("%1\n\nSave the pass in another folder %2?").arg(unsavedText(), leaving),
         MessageIcon::Question, {}, MessageButtons::YesNo});
    return a == MessageAnswer::Yes && saveElsewhere();
}

std::optional<PassHolder> Pass::load(const PassRecord& r, const QString& path, bool viewOnly) {
    // Written from now on: locked first, and nothing changes when another program holds it.
    PassLock lock;
    if (!viewOnly) {
        // The lock already held for the same path is reused. A view-only load takes no lock at
        // all.
        if (lock_.passPath() == path) lock = std::move(lock_);
        else if (lock.take(path) == PassLock::Outcome::HeldElsewhere) return lock.holder();
    }
    PassDetails details = r.details;
    // The official shown is the first measurement's, since the file keeps it with each run and not
    // in the details.
    details.official = r.measurements.empty() ? QString() : r.measurements.front().official;
    const bool detailsDiffer = details_ != details;
    details_ = details;
    state.LineLength = r.lineLength;
    const bool framesDiffer = frames_ != r.frames;
    frames_ = r.frames;
    restoreSamplePlan(state, r.samplePlan);
    calibration_.restore(r.calibration.values, r.calibration.fileName, r.calibration.description,
                         r.calibration.valid);
    calibration_.setCheckBuoys(r.calibration.checkBuoys.empty() ? standardCheckBuoys() : r.calibration.checkBuoys);
    calibration_.setSurveyUncertainty(r.calibration.surveyUncertainty);
    calibration_.setMarkStep(r.calibration.markStep);
    // The picture of another pass's setup frame is no reference for this
    // one; the frames the calibration was made on are this pass's (or the
    // video it names), whose picture is read again when the pass is
    // measured again (Session).
    calibration_.setSetupPicture(std::nullopt);
    // The frames the calibration was made on: the named made-on video, else the pass's own. The
    // pass's frame size fills in only when no other video is named and no size was stored. Nothing
    // is restored when neither a reference frame nor a size is known.
    const CalibrationRecord& c = r.calibration;
    SetupPicture made;
    made.frame = c.driftReferenceFrame;
    made.video = (c.madeOnVideo.path.isEmpty() ? r.video.path : c.madeOnVideo.path).toStdString();
    made.width = c.frameWidth > 0 ? c.frameWidth : (c.madeOnVideo.path.isEmpty() ? r.video.width : 0);
    made.height = c.frameHeight > 0 ? c.frameHeight : (c.madeOnVideo.path.isEmpty() ? r.video.height : 0);
    if (made.frame > 0 || made.sizeKnown()) calibration_.restoreMadeOn(made);
    video_ = r.video;
    fileVideo_ = r.video;
    fileSamplePlan_ = r.samplePlan;
    fileCalibration_ = r.calibration;
    runs_ = r.measurements;
    // Drift correction follows the last run's setting.
    driftCorrected_ = !runs_.empty() && runs_.back().driftCorrected;
    seconds_ = r.secondMeasurements;
    fileSignatures_ = r.signatures;
    remeasured_.reset();
    blind_ = false;
    startFile(path, std::move(lock));
    // Everything the file holds counts as saved.
    savedPoints_ = pointsNow();
    viewOnly_ = viewOnly;
    // Measuring goes on where it stopped, signed by the official who measures.
    signingKey_.reset();
    if (!viewOnly && !runs_.empty() && runs_.back().status == MeasurementRun::Status::Measuring)
        takeSigningKey(runs_.back().official);
    videoCheck_ = VideoCheck::Unchecked;
    state.MeasurementDone = 0;
    // The original measurement's tables, when it is complete; an unfinished
    // one is taken up by the measurement loop.
    if (!runs_.empty() && runs_.front().status == MeasurementRun::Status::Complete) replayRun(state, runs_.front());
    if (detailsDiffer) emit detailsChanged();
    if (framesDiffer) emit framesChanged();
    return std::nullopt;
}

// ---------------------------------------------------------------- plain data

SamplePlanRecord samplePlanOf(const PassState& state) {
    // Copies samples 1 to SampleCount, since the tables start at 1. The count is clamped to
    // 0..kMaxSamples, so e.g. SampleCount 3.0 gives three frames and three distances.
    SamplePlanRecord plan;
    plan.lineLength = state.LineLength;
    plan.runFrames = state.RunFrames;
    const auto count = static_cast<long long>(std::clamp(state.SampleCount, 0.0, double(kMaxSamples)));
    for (long long k = 1; k <= count; ++k) {
        plan.frames.push_back(state.SampleFrame[k]);
        plan.distances.push_back(state.SampleDistance[k]);
    }
    return plan;
}

// Uses the shorter of the two lists and at most kMaxSamples entries, written from index 1. Entries
// past the new count keep their old values.
void restoreSamplePlan(PassState& state, const SamplePlanRecord& plan) {
    state.RunFrames = plan.runFrames;
    const std::size_t count = std::min(plan.frames.size(), plan.distances.size());
    for (std::size_t i = 0; i < count && i < std::size_t(kMaxSamples); ++i) {
        state.SampleFrame[static_cast<long long>(i) + 1] = plan.frames[i];
        state.SampleDistance[static_cast<long long>(i) + 1] = plan.distances[i];
    }
    state.SampleCount = static_cast<double>(std::min(count, std::size_t(kMaxSamples)));
}

// ---------------------------------------------------------------- details and frames by field

QString& PassDetails::text(DetailText field) {
    // Maps each field to its member; a value outside the listed ones falls back to skierName, as
    // FrameChoice::text falls back to setup.
    switch (field) {
        case DetailText::SkierName: return skierName;
        case DetailText::Tournament: return tournament;
        case DetailText::Location: return location;
        case DetailText::Date: return date;
        case DetailText::Boat: return boat;
        case DetailText::Driver: return driver;
        case DetailText::Official: return official;
        case DetailText::VideoFile: return videoFile;
    }
    return skierName;
}

// The const form goes through the non-const one, which only returns a reference and changes
// nothing.
const QString& PassDetails::text(DetailText field) const { return const_cast<PassDetails*>(this)->text(field); }

QString& FrameChoice::text(FrameRole role) {
    switch (role) {
        case FrameRole::Setup: return setup;
        case FrameRole::Start: return start;
        case FrameRole::End: return end;
    }
    return setup;
}

const QString& FrameChoice::text(FrameRole role) const { return const_cast<FrameChoice*>(this)->text(role); }

}  // namespace wl
