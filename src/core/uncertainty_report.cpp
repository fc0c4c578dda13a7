/*
 * Turns the uncertainty results into the report's plain-text section, and sums up per-frame camera
 * drift. Both section writers begin with head, which states the model, the check buoys and the
 * camera movement from the UncertaintyContext. They then add a per-buoy table for a record check
 * or four rows for a full path. The drift-corrected writers print a separate comparison block with
 * values only. Lines build up in a TextLines and come back as one string, with widths from padLeft
 * and padRight so the columns line up. summariseCameraMovement stands apart from the writers and
 * produces the summary that goes into the context's camera field.
 */
#include "core/uncertainty_report.h"

#include "core/number_text.h"
#include "core/statistics.h"
#include "core/text_file.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace wl {
namespace {

const std::string kPlusMinus = "\u00b1";

std::string padLeft(std::string text, std::size_t width) {
    // Never cuts text: text already at or over the width comes back unchanged, so an overlong
    // figure pushes the later columns to the right.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padRight(std::string text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// Every cm figure in the section goes through this, at one decimal: 0.123 m gives "12.3".
std::string centimetres(double metres) { return formatFixed(metres * 100, 1, 1); }

// A number with at most `decimals` decimals and no trailing zeros: 1, 0.25, 2.5.
std::string plain(double v, int decimals) {
    std::string s = formatFixed(v, 1, decimals);
    // Zeros are stripped only after a decimal point, so 20 keeps its zero. 2.50 becomes 2.5, and
    // 1.00 becomes 1 because the bare point goes too.
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

// The plural starts only above 1: 0.5 and 1 read "pixel", 1.5 reads "pixels".
std::string pixelText(double p, int decimals) { return plain(p, decimals) + (p > 1 ? " pixels" : " pixel"); }
// Uses 15 twips to a pixel: a 15-twip step reads "1 pixel" and 7.5 twips reads "0.5 pixel".
std::string pixels(double twips) { return pixelText(twips / 15.0, 3); }

// "  12.3 ±  2.4 cm", 16 columns; or a word in its place.
std::string interval(const FigureUncertainty& f) {
    // Value padded to 6, then " ± ", then U padded to 4, then " cm": 16 visible columns, the same
    // width intervalOrWhy pads its words to. Value 0.123 with U 0.024 gives "  12.3 ±  2.4 cm".
    return padLeft(centimetres(f.value), 6) + " " + kPlusMinus + " " + padLeft(centimetres(f.expanded), 4) + " cm";
}

std::string intervalOrWhy(UncertaintyOutcome outcome, const FigureUncertainty& f) {
    if (outcome == UncertaintyOutcome::Ok) return interval(f);
    // Every outcome except Ok and NoSamples reads "no uncertainty": unsolvable, degenerate
    // Jacobian and no course position alike.
    return padRight(outcome == UncertaintyOutcome::NoSamples ? "  no samples" : "  no uncertainty", 16);
}

// The lines before the figures. `shared`: how the points combine, the end of
// the model's statement.
void head(TextLines& out, const UncertaintyContext& c, std::string_view shared, std::string_view sharedEnd) {
    const UncertaintySettings& s = c.settings;
    out.line();
    // The coverage factor is shown with at most two decimals, so 2.0 prints "k = 2".
    out.line("Uncertainty (expanded, coverage factor k = " + plain(s.coverageFactor, 2) + ", about 95 %)");
    // The step shown is the context's coarsest line step, not each point's own.
    out.line("Model: line within one step of the boat (steps up to " + pixels(c.largestLineStep) +
             "), gate marks within one step (" + pixels(s.markStep) + "),");
    // `shared` ends this line mid-sentence and `sharedEnd` finishes it on the next, so the two
    // arguments must read as one sentence.
    out.line("survey uncertainty " + centimetres(s.surveyUncertainty) + " cm a coordinate, values recorded to " +
             plain(s.recordingStep, 4) + " m; " + std::string(shared));
    out.line(sharedEnd);

    // A check with zero buoys clicked is reported the same as no check at all.
    if (!c.check || c.check->clicked == 0) {
        out.line("Check buoys: none clicked");
    } else {
        const CalibrationCheck& k = *c.check;
        // A flagged count of 0 prints "none". The flag limit is held in metres and shown in cm,
        // and the wrong-buoy clause appears only when that count is non-zero.
        out.line("Check buoys: " + std::to_string(k.clicked) + " clicked, RMS across the course " +
                 centimetres(k.rmsAcross) + " cm, " +
                 (k.flagged == 0 ? std::string("none") : std::to_string(k.flagged)) + " over " +
                 plain(kCheckFlagLimit * 100, 1) + " cm" +
                 (k.wrongBuoys == 0 ? std::string()
                                    : ", " + std::to_string(k.wrongBuoys) +
                                          " probably on the wrong buoy (metres off along the course)"));
    }

    // The resumed line must come last in either branch below: after "not measured" before the
    // early return, or after the list of moved frames.
    const auto resumedLine = [&] {
        if (!c.resumed) return;
        const ResumedMeasuring& r = *c.resumed;
        out.line("Measuring was resumed " + (r.times == 1 ? std::string("once") : std::to_string(r.times) + " times") +
                 " after the program ended; camera movement was checked on " + std::to_string(r.framesChecked) +
                 " of " + std::to_string(r.frames) + " frames");
    };
    // Without a camera summary the threshold, counts and frame list are all skipped.
    if (!c.camera) {
        out.line("Camera movement: not measured");
        resumedLine();
        return;
    }
    const CameraMovementSummary& m = *c.camera;
    // The threshold is shown to two decimals here; the largest drift is shown to one below.
    const std::string threshold = pixelText(m.threshold, 2);
    if (m.framesMoved.empty()) {
        out.line("Camera movement: none over " + threshold + " on " + std::to_string(m.framesMeasured) + " frames");
    } else {
        out.line("Camera movement: over " + threshold + " on " + std::to_string(m.framesMoved.size()) + " of " +
                 std::to_string(m.framesMeasured) + " frames, largest " + pixelText(m.largestPixels, 1) + " (" +
                 centimetres(m.largestEffect) + " cm at the boat)");
    }
    if (m.framesNotMeasured > 0)
        out.line("Camera movement not measured on " + std::to_string(m.framesNotMeasured) +
                 " frames (gate buoys hidden)");
    // The frames moved, fifteen to a line.
    for (std::size_t i = 0; i < m.framesMoved.size(); i += 15) {
        // Continuation lines start with 14 spaces, the width of "Frames moved: ", so their numbers
        // line up under the first line's.
        std::string frames = i == 0 ? "Frames moved: " : "              ";
        // The separator is left off only after the last frame of the whole list. A full line of 15
        // therefore ends in ", ", and the trim below leaves the comma to show the list goes on.
        // For 17 frames: 15 then 2.
        for (std::size_t j = i; j < m.framesMoved.size() && j < i + 15; ++j)
            frames += std::to_string(m.framesMoved[j]) + (j + 1 < m.framesMoved.size() ? ", " : "");
        while (!frames.empty() && frames.back() == ' ') frames.pop_back();
        out.line(frames);
    }
    resumedLine();
}

// The limit is shown in cm with at most one decimal: 0.2 gives "20 cm" and 0.35 gives "35 cm".
std::string limitCentimetres(double limit) { return padLeft(plain(limit * 100, 1), 2) + " cm"; }

}  // namespace

// The threshold is taken from every frame, so the last one's stands; empty input keeps the default
// threshold and zero counts. Unmeasured frames only add to their count. largestPixels covers every
// measured frame, including those under the threshold, while largestEffect covers moved frames
// only. The set sorts the moved frame numbers and drops repeats.
CameraMovementSummary summariseCameraMovement(const std::vector<FrameMovement>& frames) {
    CameraMovementSummary m;
    std::set<int> moved;
    for (const FrameMovement& f : frames) {
        m.threshold = f.drift.threshold;
        if (!f.drift.measured()) {
            ++m.framesNotMeasured;
            continue;
        }
        ++m.framesMeasured;
        m.largestPixels = std::max(m.largestPixels, f.drift.pixels());
        if (f.drift.moved()) {
            moved.insert(f.frame);
            m.largestEffect = std::max(m.largestEffect, std::fabs(f.effect));
        }
    }
    m.framesMoved.assign(moved.begin(), moved.end());
    return m;
}

std::string recordCheckUncertaintyText(const RecordCheckUncertainty& u, const UncertaintyContext& context) {
    TextLines out;
    head(out, context, "a buoy's samples share the", "calibration, and their spread adds as a standard error.");
    out.line();
    out.line(" Buoy  " + padRight("Deviation", 16) + "  Limit  " + padRight("Verdict", 13) + "  " +
             padRight("Cumulative", 16) + "  Limit  Verdict");
    for (const BuoyUncertainty& b : u.buoys) {
        // Buoy numbers are 1-based. A number past the limits table, or buoy 0 (which wraps to a
        // huge index), gets a cumulative limit of 0.
        const std::size_t at = static_cast<std::size_t>(b.buoy - 1);
        const double cumulativeLimit = at < kCumulativeLimits.size() ? kCumulativeLimits[at] : 0.0;
        // When a figure's outcome is not Ok, its verdict prints as indeterminate whatever verdict
        // is stored.
        std::string line = padLeft(std::to_string(b.buoy), 5) + "  " + intervalOrWhy(b.outcome, b.deviation) + "  " +
                           limitCentimetres(kBuoyWarningLimit) + "  " +
                           padRight(std::string(verdictText(b.outcome == UncertaintyOutcome::Ok
                                                                ? b.individual
                                                                : Verdict::Indeterminate)),
                                    13) +
                           "  " + intervalOrWhy(b.cumulativeOutcome, b.cumulative) + "  " +
                           limitCentimetres(cumulativeLimit) + "  " +
                           std::string(verdictText(b.cumulativeOutcome == UncertaintyOutcome::Ok
                                                       ? b.cumulativeVerdict
                                                       : Verdict::Indeterminate));
        out.line(line);
    }
    out.line();
    out.line(overallVerdictText(u.overall));
    return out.str();
}

std::string fullPathUncertaintyText(const FullPathUncertainty& u, const UncertaintyContext& context) {
    TextLines out;
    head(out, context, "every point shares the", "calibration, and the other parts of the points add up.");
    out.line();
    // A failed full path prints a single line instead of the table: NoSamples gives "No frames
    // measured", and any other failure gives "The calibration gives no uncertainty".
    if (u.outcome != UncertaintyOutcome::Ok) {
        out.line(u.outcome == UncertaintyOutcome::NoSamples ? "No frames measured"
                                                            : "The calibration gives no uncertainty");
        return out.str();
    }
    // The name field is 41 columns. Each row's value is padded to 6 plus " cm", which is 9, so
    // values right-align under "Value".
    out.line(padRight(" Figure", 41) + padLeft("Value", 9) + "  Uncertainty");
    const auto row = [&](const char* name, const FigureUncertainty& f) {
        out.line(padRight(std::string(" ") + name, 41) + padLeft(centimetres(f.value), 6) + " cm  " + kPlusMinus +
                 " " + padLeft(centimetres(f.expanded), 4) + " cm");
    };
    row("Mean deviation from best fit line", u.fitMean);
    row("Maximum deviation from best fit line", u.fitMax);
    row("Mean absolute deviation (from center)", u.meanFromCenter);
    row("Max deviation (from center)", u.maxFromCenter);
    return out.str();
}

namespace {

// Starts with an empty line, like head, so the block is set off from what precedes it.
void driftCorrectedHead(TextLines& out, int corrected, int points) {
    out.line();
    out.line("Drift-corrected measurement, for comparison only (the figures above are the measurement):");
    out.line("each deviation by the calibration moved as its frame shows the gate buoys (measured on " +
             std::to_string(corrected) + " of " + std::to_string(points) + " points)");
}

}  // namespace

std::string driftCorrectedRecordCheckText(const std::array<BuoyFigures, 6>& figures, int corrected, int points) {
    TextLines out;
    driftCorrectedHead(out, corrected, points);
    out.line(" Buoy   Deviation  Cumulative");
    for (const BuoyFigures& b : figures) {
        // A buoy without a deviation prints "no samples", but its cumulative figure is still
        // printed.
        const std::string deviation =
            b.deviation ? padLeft(centimetres(*b.deviation), 6) + " cm" : std::string("no samples");
        out.line(padLeft(std::to_string(b.buoy), 5) + "  " + padLeft(deviation, 10) + "  " +
                 padLeft(centimetres(b.cumulative), 7) + " cm");
    }
    return out.str();
}

// The same four rows as fullPathUncertaintyText, with no uncertainty column.
std::string driftCorrectedFullPathText(const FullPathStatistics& stats, int corrected, int points) {
    TextLines out;
    driftCorrectedHead(out, corrected, points);
    out.line(padRight(" Figure", 41) + padLeft("Value", 9));
    const auto row = [&](const char* name, double metres) {
        out.line(padRight(std::string(" ") + name, 41) + padLeft(centimetres(metres), 6) + " cm");
    };
    row("Mean deviation from best fit line", stats.fitMeanDeviation);
    row("Maximum deviation from best fit line", stats.fitMaxDeviation);
    row("Mean absolute deviation (from center)", stats.meanFromCenter);
    row("Max deviation (from center)", stats.maxFromCenter);
    return out.str();
}

}  // namespace wl
