// Saved result files read back for the graph: any text read as a saved report,
// and any measurement's report saved and read back. What the report box shows
// after a read saves to a file that reads to the same graph; a saved report
// reads back to the measured path within the precision it is printed with.
#include "core/deviation_graph.h"
#include "core/measurement_record.h"
#include "core/report.h"
#include "fuzz_target.h"

#include <algorithm>
#include <cmath>

namespace wl::fuzz {
namespace {

bool finite(const GraphPoint& p) { return std::isfinite(p.deviation) && std::isfinite(p.position); }

// Passes when the read value is within half of the last printed digit of the expected value. The
// tiny extra terms absorb rounding in the subtraction itself. For example, with printedTo 0.005,
// reading 0.12 for 0.123 differs by 0.003 and passes. With printedTo 0 only the relative slack of
// 1e-14 times the expected value remains, so a value printed in full must read back almost
// exactly.
bool near(double read, double expected, double printedTo) {
    return std::fabs(read - expected) <= printedTo * (1 + 1e-9) + 1e-14 * std::fabs(expected);
}

// A report read from any text must already have at most kMaxOverlayPoints points, all finite.
// Saving what the report box shows and reading that again must give the same kind, direction and
// points, so a shown report never degrades on a second save.
void checkReadsTheShownTextAgain(const SavedReport& r) {
    FUZZ_CHECK(r.points.size() <= kMaxOverlayPoints, r.points.size() << " points");
    FUZZ_CHECK(std::all_of(r.points.begin(), r.points.end(), finite), "a point is not finite");
    const SavedReport again = readSavedReport(savedResultFileText(r.shownText));
    FUZZ_CHECK(again.kind == r.kind, "kind " << int(r.kind) << " then " << int(again.kind));
    FUZZ_CHECK(again.direction == r.direction, "direction changes");
    FUZZ_CHECK(again.points == r.points, r.points.size() << " points, then " << again.points.size());
}

// A measurement as the loop leaves it, drawn from the input.
ReportInput measurement(InputReader& in, PassState& s) {
    ReportInput input;
    input.skierName = in.text(40);
    input.tournament = in.text(40);
    input.location = in.text(20);
    input.date = in.text(20);
    input.driver = in.text(20);
    input.videoFile = in.text(60);
    // The line length option is set only on a flag, which leaves the default otherwise; byte % 12
    // keeps it in 0..11.
    if (in.flag()) input.lineLengthOption = in.byte() % 12;
    input.direction = in.flag() ? BoatDirection::TowardCamera : BoatDirection::AwayFromCamera;
    input.method = in.flag() ? MeasurementMethod::EveryFrame : MeasurementMethod::FullRecordPath;
    input.startFrameText = in.text(8);
    input.endFrameText = in.text(8);
    // Only the state arrays the chosen method reads are filled, so each run exercises one report
    // path.
    if (input.method == MeasurementMethod::EveryFrame) {
        // StartFrame is 0..1530 in steps of 6. EndFrame can fall before it: a second byte of 0
        // gives start - 100. FrameStep is 0..7, so zero and backward ranges reach frameSequence
        // too.
        s.StartFrame = static_cast<std::int16_t>(in.byte() * 6);
        s.EndFrame = static_cast<std::int16_t>(s.StartFrame + in.byte() * 6 - 100);
        s.FrameStep = static_cast<std::int16_t>(in.byte() % 8);
        for (int f : frameSequence(s.StartFrame, s.EndFrame, s.FrameStep))
            if (decltype(s.Deviation)::contains(f)) s.Deviation[f] = in.finiteNumber();
    } else {
        for (int b = 1; b <= 6; ++b) {
            // Each of the six buoys gets 0..kMaxBuoySamples samples, so some buoys have none.
            s.BuoySampleCount[b] = in.byte() % (kMaxBuoySamples + 1);
            for (int k = 1; k <= s.BuoySampleCount[b]; ++k) {
                // On a clear flag the deviation is (byte - 128) / 100, a typical value in
                // -1.28..1.27. On a clear flag the position is byte + 41 * buoy, for example 10 +
                // 82 = 92 on buoy 2. Otherwise any finite number is used, extremes included.
                s.BuoyDeviation[b][k] = in.flag() ? in.finiteNumber() : (in.byte() - 128) / 100.0;
                s.BuoyPosition[b][k] = in.flag() ? in.finiteNumber() : in.byte() + b * 41.0;
            }
        }
    }
    return input;
}

}  // namespace

void fuzzOne(std::string_view input) {
    // The input as a saved report.
    checkReadsTheShownTextAgain(readSavedReport(input));

    // The input as a measurement whose report is saved and read back.
    InputReader in(input);
    // measurement() fills this state, and buildReport and the measured paths below both read it,
    // so it must run first.
    PassState state;
    const ReportInput pass = measurement(in, state);
    // A fixed measurement time keeps the report text a function of the input alone.
    const Report report = buildReport(pass, {2026, 12, 7, 9, 41, 3}, state);
    const SavedReport back = readSavedReport(savedResultFileText(report.text));
    checkReadsTheShownTextAgain(back);

    // EveryFrame measurements are checked against the full path, which depends on direction. Any
    // other method is checked against the record-check path.
    const bool fullPath = pass.method == MeasurementMethod::EveryFrame;
    const std::vector<GraphPoint> measured =
        fullPath ? measuredFullPath(state, pass.direction) : measuredRecordCheckPath(state);
    // The expected kind follows from the measured path: an empty path must read back as NoDetails.
    const SavedReportKind kind =
        measured.empty() ? SavedReportKind::NoDetails : fullPath ? SavedReportKind::FullPath : SavedReportKind::RecordCheck;
    FUZZ_CHECK(back.kind == kind, "kind " << int(back.kind) << " instead of " << int(kind) << "\n" << report.text);
    FUZZ_CHECK(back.direction == pass.direction, "the direction does not read back\n" << report.text);
    // Only the first kMaxOverlayPoints measured points are expected back, compared in order by
    // index.
    FUZZ_CHECK(back.points.size() == std::min(measured.size(), kMaxOverlayPoints),
               back.points.size() << " points of " << measured.size() << "\n" << report.text);
    for (std::size_t i = 0; i < back.points.size(); ++i) {
        const GraphPoint& got = back.points[i];
        const GraphPoint& want = measured[i];
        // Record check: deviation "0.00", position to 1 decimal; full path:
        // position "000.0", deviation in full.
        const double deviationPrecision = fullPath ? 0 : 0.005;
        FUZZ_CHECK(near(got.deviation, want.deviation, deviationPrecision),
                   "point " << i << ": deviation " << got.deviation << " instead of " << want.deviation);
        // Positions are printed to one decimal, so half of 0.1 is allowed.
        FUZZ_CHECK(near(got.position, want.position, 0.05),
                   "point " << i << ": position " << got.position << " instead of " << want.position);
    }
}

std::vector<Seed> seeds() {
    const std::string header =
        "Slalom Pass Results\r\nSkier Name: J. Doe\r\nTournament: Spring Open\r\nLocation: Lake Ruth\r\n"
        "Date: 12-07-2026\r\nDriver: A. Driver\r\nDate of Measurement: 12-07-2026\r\n"
        "Time of Measurement: 09:41:03\r\nLine Length: 18.25m\r\n";
    const std::string end = "\r\n\r\nEnd of Pass Analysis\r\n\r\n";
    std::vector<Seed> s;
    // Uses CRLF line ends and a deviation written as "-.04" without a leading zero. Buoy 2 has no
    // samples.
    s.push_back({"record-check.txt",
                 header + "Boat is coming toward the camera\r\nFile used: \r\n/passes/pass12.avi\r\n\r\n"
                          "Record Check Measurement\r\n+ is towards buoy, - is away\r\n\r\nStart Frame:  100\r\n"
                          "End Frame:  358\r\nBuoy  1 Deviation: -.04\r\nBuoy  1 Cumulative Deviation: -.04\r\n\r\n"
                          "Buoy  1 Sample  1 Deviation -0.04 Boat pos:  26.4\r\n"
                          "Buoy  1 Sample  2 Deviation 0.05 Boat pos:  27.5\r\n"
                          "Buoy  3 Sample  1 Deviation 0.12 Boat pos:  108.6\r\n" + end});
    // Deviations include the leading-dot, exponent and near-maximum double forms the reader must
    // accept.
    s.push_back({"full-path.txt",
                 header + "Boat is going away from camera\r\nFile used: \r\nC:\\passes\\pass3.avi\r\n\r\n"
                          "Full Path Deviation Measurement\r\n\r\nBoat Path Deviation\r\n\r\nBoat Statistics: \r\n"
                          "Frames Measured:  3\r\n\r\n"
                          "Frame  100   Course Position: 000.0   Deviation:  .07\r\n"
                          "Frame  101   Course Position: 001.0   Deviation: -1.5E-05\r\n"
                          "Frame  102   Course Position: 002.0   Deviation:  1.79769313486231E+308\r\n" + end});
    // Uses LF line ends and a direction line cut short.
    s.push_back({"no-details-lf.txt", "Slalom Pass Results\nBoat is co\nFile used: \n"});
    // Measurements: the fields the fuzzer reads first (names, options), then values.
    std::string measured(40, '\x03');
    measured += std::string(24, '\x01') + std::string(200, '\x40');
    s.push_back({"measurement.bin", measured});
    return s;
}

}  // namespace wl::fuzz
