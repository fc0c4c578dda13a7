/*
 * Compares two officials' blind measurements of the same pass. Each official's points are sorted
 * into plan order and replayed through startMeasurement and recordPoint into a PassState of their
 * own, so per-buoy samples and figures come out as the measurement loop would produce them.
 * compareMeasurements pairs points by plan index, takes second minus first with an uncertainty
 * built from each click's placement and the recording step, and summarises the differences as a
 * mean with limits of agreement. For methods other than EveryFrame it also compares each buoy's
 * figure and both overall verdicts; comparisonText lays all of this out as fixed-width text.
 */
#include "core/comparison.h"

#include "core/measurement_record.h"
#include "core/number_text.h"
#include "core/pass_state.h"
#include "core/statistics.h"
#include "core/text_file.h"
#include "core/uncertainty.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace wl {

namespace {

const std::string kPlusMinus = "\u00b1";

// One official's points recorded into a state of their own, in plan order, as
// the measurement loop records them: the per-buoy tables and figures.
struct Replayed {
    std::unique_ptr<PassState> state = std::make_unique<PassState>();
    // Plan index to the buoy recordPoint assigned, for recorded points only.
    std::map<int, int> buoyOfIndex;
    // Entry b - 1 holds buoy b's samples; only buoys 1 to 6 get any.
    BuoySamples samples;
};

// The by-value parameter is a copy, so the caller's points keep their order; the stable sort keeps
// points with equal indices in their input order.
std::vector<OfficialPoint> inPlanOrder(std::vector<OfficialPoint> points) {
    std::stable_sort(points.begin(), points.end(),
                     [](const OfficialPoint& a, const OfficialPoint& b) { return a.index < b.index; });
    return points;
}

Replayed replay(const ComparisonInput& in, const std::vector<OfficialPoint>& points) {
    Replayed r;
    MeasurementPlan plan;
    plan.method = in.method;
    plan.direction = in.direction;
    plan.frameStep = static_cast<std::int16_t>(in.frameStep);
    plan.startFrame = static_cast<std::int16_t>(in.startFrame);
    plan.endFrame = static_cast<std::int16_t>(in.endFrame);
    // The plan is built from the points themselves, so plan.points[j] is the plan entry for
    // points[j] in the loop below.
    for (const OfficialPoint& p : points) plan.points.push_back({p.number, p.index, p.frame, p.distance});
    startMeasurement(*r.state, plan);
    for (std::size_t j = 0; j < points.size(); ++j) {
        const OfficialPoint& p = points[j];
        const RecordResult result = recordPoint(*r.state, plan, plan.points[j], p.deviation, p.courseY);
        // Points recordPoint refuses leave no buoy entry and no sample.
        if (!result.recorded) continue;
        r.buoyOfIndex[p.index] = result.buoy;
        if (result.buoy >= 1 && result.buoy <= 6)
            r.samples[static_cast<std::size_t>(result.buoy - 1)].push_back(
                {p.image, p.deviation, p.lineStep, p.cameraEffect});
    }
    return r;
}

// Every kind other than Within and Exceeds counts as Undecided.
VerdictClass classOf(OverallVerdict::Kind kind) {
    switch (kind) {
        case OverallVerdict::Kind::Within: return VerdictClass::Within;
        case OverallVerdict::Kind::Exceeds: return VerdictClass::Exceeds;
        default: return VerdictClass::Undecided;
    }
}

std::optional<double> placementOf(const Coefficients& c, PlanePoint image, double lineStep) {
    const auto j = courseJacobian(c, image);
    if (!j) return std::nullopt;
    // The standard deviation of a uniform placement error of up to ±lineStep, scaled by the
    // Jacobian's xX entry: xX = 0.002 and lineStep = 3 give 0.002 · 3 / 1.732 ≈ 0.0035.
    return std::fabs(j->xX) * lineStep / std::sqrt(3.0);
}

std::string cm(double metres) { return formatFixed(metres * 100, 1, 1); }

std::string padLeft(std::string text, std::size_t width) {
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string padRight(std::string text, std::size_t width) {
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

std::string frameText(double frame) { return plainNumberText(frame); }

// "  12.3 ±  2.4 cm", 16 columns; the value alone when there is no uncertainty.
std::string figureText(std::optional<double> value, std::optional<double> expanded) {
    // Every branch gives 16 columns so the buoy table lines up: "  12.3" + " ± " + " 2.4" + " cm"
    // is 6 + 3 + 4 + 3.
    if (!value) return padRight("  no samples", 16);
    if (!expanded) return padRight(padLeft(cm(*value), 6) + " cm", 16);
    return padLeft(cm(*value), 6) + " " + kPlusMinus + " " + padLeft(cm(*expanded), 4) + " cm";
}

void pointTable(TextLines& out, const std::vector<const PointComparison*>& points, bool recordCheck) {
    // The column widths here match the paddings below; the Buoy column appears only in a record
    // check.
    out.line(std::string(" Point  Frame  Distance") + (recordCheck ? "  Buoy" : "") +
             "   First  Second  Difference       U");
    for (const PointComparison* p : points) {
        std::string line = padLeft(std::to_string(p->number), 6) + padLeft(frameText(p->frame), 7) +
                           padLeft(formatFixed(p->distance, 1, 1), 10);
        if (recordCheck) line += padLeft(std::to_string(p->buoy), 6);
        line += padLeft(cm(p->first), 8) + padLeft(cm(p->second), 8) + padLeft(cm(p->difference), 12) +
                padLeft(p->expanded ? cm(*p->expanded) : std::string("-"), 8);
        if (p->beyondUncertainty) line += "  *";
        out.line(line);
    }
}

}  // namespace

AgreementStatistics agreementOf(const std::vector<double>& d, const std::vector<double>& frames) {
    AgreementStatistics a;
    a.count = static_cast<int>(d.size());
    if (d.empty()) return a;
    double sum = 0;
    for (double v : d) sum += v;
    a.mean = sum / static_cast<double>(d.size());
    // The sample SD divides by n - 1; with a single difference sd keeps its default and the limits
    // equal the mean.
    if (d.size() > 1) {
        double squares = 0;
        for (double v : d) squares += (v - a.mean) * (v - a.mean);
        a.sd = std::sqrt(squares / static_cast<double>(d.size() - 1));
    }
    std::size_t largest = 0;
    for (std::size_t i = 1; i < d.size(); ++i)
        if (std::fabs(d[i]) > std::fabs(d[largest])) largest = i;
    a.largest = d[largest];
    // frames runs parallel to d; if it is shorter the frame reads 0.
    a.largestFrame = largest < frames.size() ? frames[largest] : 0;
    a.lower = a.mean - kAgreementFactor * a.sd;
    a.upper = a.mean + kAgreementFactor * a.sd;
    return a;
}

std::vector<const PointComparison*> Comparison::beyondUncertainty() const {
    // The pointers stay valid only while this Comparison's points are left unchanged.
    std::vector<const PointComparison*> out;
    for (const PointComparison& p : points)
        if (p.beyondUncertainty) out.push_back(&p);
    return out;
}

Comparison compareMeasurements(const ComparisonInput& in) {
    Comparison c;
    // Every method other than EveryFrame has buoy figures and verdicts to compare.
    c.recordCheck = in.method != MeasurementMethod::EveryFrame;
    const std::vector<OfficialPoint> first = inPlanOrder(in.first);
    const std::vector<OfficialPoint> second = inPlanOrder(in.second);
    const Replayed one = replay(in, first);
    const Replayed two = replay(in, second);
    const Coefficients& coefficients = in.calibration.coefficients;
    UncertaintySettings settings;
    settings.markStep = in.markStep;
    settings.surveyUncertainty = in.surveyUncertainty;
    settings.checkRms = in.checkRms;
    // Standard uncertainty of rounding a value to one recording step, a uniform error over a step
    // of width recordingStep.
    const double recording = settings.recordingStep / std::sqrt(12.0);

    std::map<int, const OfficialPoint*> secondByIndex;
    // With duplicate indices the later point in plan order wins; erasing on a match pairs each
    // second point at most once, and the points left over are the ones only the second official
    // measured.
    for (const OfficialPoint& p : second) secondByIndex[p.index] = &p;
    std::vector<double> differences, frames;
    for (const OfficialPoint& p : first) {
        const auto match = secondByIndex.find(p.index);
        if (match == secondByIndex.end()) {
            ++c.onlyFirst;
            continue;
        }
        const OfficialPoint& q = *match->second;
        secondByIndex.erase(match);
        PointComparison pc;
        pc.number = p.number;
        pc.index = p.index;
        pc.frame = p.frame;
        pc.distance = p.distance;
        // The buoy shown is the one the first official's replay assigned.
        if (const auto b = one.buoyOfIndex.find(p.index); c.recordCheck && b != one.buoyOfIndex.end())
            pc.buoy = b->second;
        pc.first = p.deviation;
        pc.second = q.deviation;
        pc.difference = q.deviation - p.deviation;
        const auto u1 = placementOf(coefficients, p.image, p.lineStep);
        const auto u2 = placementOf(coefficients, q.image, q.lineStep);
        if (u1 && u2) {
            // Two placements plus each official's own rounding, added in quadrature: 0.003, 0.004
            // and recording 0.0005 give sqrt(9e-6 + 16e-6 + 5e-7) ≈ 0.00505.
            const double u = std::sqrt(*u1 * *u1 + *u2 * *u2 + 2 * recording * recording);
            pc.expanded = expandedMillimetres(u, settings.coverageFactor);
            // Whole millimetres, as the verdicts decide.
            pc.beyondUncertainty = std::llround(std::fabs(pc.difference) * 1000) > std::llround(*pc.expanded * 1000);
        }
        differences.push_back(pc.difference);
        frames.push_back(pc.frame);
        c.points.push_back(pc);
    }
    c.onlySecond = static_cast<int>(secondByIndex.size());
    c.agreement = agreementOf(differences, frames);
    // An EveryFrame comparison ends with the points and agreement only.
    if (!c.recordCheck) return c;

    const CalibrationUncertainty calibration = CalibrationUncertainty::of(in.calibration, settings);
    const auto f1 = recordCheckFigures(*one.state, in.direction);
    const auto f2 = recordCheckFigures(*two.state, in.direction);
    const RecordCheckUncertainty u1 =
        recordCheckUncertainty(f1, one.samples, in.direction, coefficients, calibration, settings);
    const RecordCheckUncertainty u2 =
        recordCheckUncertainty(f2, two.samples, in.direction, coefficients, calibration, settings);
    for (std::size_t b = 0; b < 6; ++b) {
        BuoyComparison& bc = c.buoys[b];
        bc.buoy = static_cast<int>(b) + 1;
        const BuoyUncertainty& a = u1.buoys[b];
        const BuoyUncertainty& z = u2.buoys[b];
        bc.first.value = f1[b].deviation;
        bc.second.value = f2[b].deviation;
        // An uncertainty whose outcome is not Ok is left out, so that buoy's difference is shown
        // without a U.
        if (a.outcome == UncertaintyOutcome::Ok) bc.first.expanded = a.deviation.expanded;
        if (z.outcome == UncertaintyOutcome::Ok) bc.second.expanded = z.deviation.expanded;
        if (bc.first.value && bc.second.value) {
            bc.difference = *bc.second.value - *bc.first.value;
            if (bc.first.expanded && bc.second.expanded) {
                // What each official adds alone: the placement, the rounding of
                // the values and of the figure. The calibration, the check
                // buoys, camera movement and the boat's own spread over the
                // samples are the same for both and cancel.
                const auto local = [](const FigureUncertainty& f) {
                    const double shared = f.calibration * f.calibration + f.check * f.check + f.camera * f.camera +
                                          f.spread * f.spread;
                    // Taking the shared variance from the total leaves each official's own part;
                    // the clamp stops rounding from making it negative, e.g. 0.0004 - 0.0003 =
                    // 0.0001.
                    return std::max(0.0, f.standard * f.standard - shared);
                };
                bc.differenceExpanded =
                    expandedMillimetres(std::sqrt(local(a.deviation) + local(z.deviation)), settings.coverageFactor);
            }
        }
    }
    c.firstVerdict = overallVerdictText(u1.overall);
    c.secondVerdict = overallVerdictText(u2.overall);
    c.firstClass = classOf(u1.overall.kind);
    c.secondClass = classOf(u2.overall.kind);
    return c;
}

std::string comparisonText(const Comparison& c, const ComparisonNames& names) {
    TextLines out;
    out.line("Comparison of Two Officials");
    // An empty name reads as "the operator".
    out.line("First official: " + (names.first.empty() ? std::string("the operator") : names.first));
    out.line("Second official: " + (names.second.empty() ? std::string("the operator") : names.second) +
             (names.shuffled ? " (blind re-measure, frames shuffled)" : " (blind re-measure, frames in order)"));
    out.line("Differences are second minus first, in cm");
    out.line();
    const AgreementStatistics& a = c.agreement;
    out.line("Points compared: " + std::to_string(a.count));
    if (c.onlyFirst > 0) out.line("Points only the first official measured: " + std::to_string(c.onlyFirst));
    if (c.onlySecond > 0) out.line("Points only the second official measured: " + std::to_string(c.onlySecond));
    // The summary lines need at least one compared point.
    if (a.count > 0) {
        out.line("Mean difference: " + cm(a.mean) + " cm");
        out.line("Standard deviation: " + cm(a.sd) + " cm");
        out.line("Largest difference: " + cm(a.largest) + " cm at frame " + frameText(a.largestFrame));
        out.line("Limits of agreement (mean " + kPlusMinus + " 1.96 SD): " + cm(a.lower) + " cm to " + cm(a.upper) +
                 " cm");
    }
    out.line();
    if (c.recordCheck) {
        // Each official's figure is the report's; the difference leaves out
        // what both share (the calibration, the check buoys, the camera and
        // the boat's spread), and its heading says so.
        out.line(" Buoy  " + padRight("   First", 16) + "  " + padRight("   Second", 16) + "  " +
                 "   Difference (U without the shared calibration)");
        for (const BuoyComparison& b : c.buoys)
            out.line(padLeft(std::to_string(b.buoy), 5) + "  " + figureText(b.first.value, b.first.expanded) + "  " +
                     figureText(b.second.value, b.second.expanded) + "  " +
                     (b.difference ? figureText(b.difference, b.differenceExpanded) : std::string("  -")));
        out.line();
        out.line("Verdicts");
        out.line("First official: " + c.firstVerdict);
        out.line("Second official: " + c.secondVerdict);
        out.line(c.verdictsAgree() ? std::string("The officials agree.")
                                   : std::string("The officials disagree: no overall verdict is given."));
    } else {
        out.line("Full path: the report sets no limits, so there are no verdicts to compare.");
    }
    out.line();
    const auto beyond = c.beyondUncertainty();
    out.line("Points that differ by more than their uncertainty: " + std::to_string(beyond.size()));
    // The table of points beyond their uncertainty is printed only when there are some; the full
    // table below always is.
    if (!beyond.empty()) pointTable(out, beyond, c.recordCheck);
    out.line();
    out.line("Every point (U of the difference, without the shared calibration; * beyond it)");
    std::vector<const PointComparison*> all;
    for (const PointComparison& p : c.points) all.push_back(&p);
    pointTable(out, all, c.recordCheck);
    return out.str();
}

}  // namespace wl
