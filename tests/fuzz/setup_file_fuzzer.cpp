// The setup data file: any text loaded, and any calibration saved. A file that
// loads saves again to a file that loads to the same values; any calibration
// saves to a file that loads, or that is refused only for what a calibration
// must be (a value beyond any picture or course, buoys without a unique
// solution, coefficients that are not the buoys': the calibration screen then
// does not save it); a calibration without such a fault always loads.
#include "core/number_text.h"
#include "core/setup_file.h"
#include "fuzz_target.h"

#include <cmath>
#include <limits>

namespace wl::fuzz {
namespace {

std::vector<double> numbersOf(const CalibrationValues& v) {
    std::vector<double> n;
    for (const GateBuoyValues& b : v.buoys) n.insert(n.end(), {b.imageX, b.imageY, b.surveyX, b.surveyY});
    for (int i = 1; i <= 8; ++i) n.push_back(v.coefficients[i]);
    n.insert(n.end(), {v.jumpX, v.jumpY});
    n.insert(n.end(), v.trailing.begin(), v.trailing.end());
    return n;
}

std::string oneLine(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

bool isCalibrationFault(SetupFileError::Kind kind) {
    using Kind = SetupFileError::Kind;
    return kind == Kind::Absurd || kind == Kind::NoUniqueSolution || kind == Kind::Contradicts;
}

void checkSavesAndLoadsAgain(const SetupData& saved, bool mayBeNoCalibration) {
    const std::string text = setupFileText(saved);
    const SetupFileRead once = parseSetupFile(text);
    const auto fault = calibrationFault(saved.values);
    if (mayBeNoCalibration && !once.ok()) {
        FUZZ_CHECK(fault, "a calibration without a fault does not load: " << describe(once.error, "grid.ipt") << "\n"
                                                                           << text);
        FUZZ_CHECK(isCalibrationFault(once.error.kind) && !calibrationFaultText(once.error).empty(),
                   "a calibration is refused otherwise: " << describe(once.error, "grid.ipt") << "\n" << text);
        return;
    }
    FUZZ_CHECK(mayBeNoCalibration || !fault, "a file that loaded is no calibration: " << calibrationFaultText(*fault));
    FUZZ_CHECK(once.ok(), "a saved file does not load: " << describe(once.error, "grid.ipt") << "\n" << text);
    FUZZ_CHECK(once.data->path == oneLine(saved.path), "path '" << once.data->path << "'");
    FUZZ_CHECK(once.data->description == oneLine(saved.description), "description '" << once.data->description << "'");
    const auto before = numbersOf(saved.values), after = numbersOf(once.data->values);
    for (std::size_t i = 0; i < before.size(); ++i) {
        FUZZ_CHECK(std::isfinite(after[i]), "value " << i << " loads as " << after[i]);
        FUZZ_CHECK(numberText(after[i]) == numberText(before[i]),
                   "value " << i << " saved as" << numberText(before[i]) << " loads as" << numberText(after[i]));
    }
    // Saving what was loaded gives the same file, which loads to the same bits.
    const std::string again = setupFileText(*once.data);
    FUZZ_CHECK(again == text, "a second save differs:\n" << again);
    const SetupFileRead twice = parseSetupFile(again);
    FUZZ_CHECK(twice.ok() && *twice.data == *once.data, "a second load differs");
}

}  // namespace

void fuzzOne(std::string_view input) {
    // The input as a file to load.
    const SetupFileRead r = parseSetupFile(input);
    if (r.ok()) {
        checkSavesAndLoadsAgain(*r.data, false);
    } else {
        FUZZ_CHECK(r.error.line >= 0 && r.error.line <= kSetupFileLines, "error at line " << r.error.line);
        FUZZ_CHECK(!describe(r.error, "grid.ipt").empty(), "");
    }

    // The input as a calibration to save: every finite value the program can hold
    // (typed values and solved coefficients are always finite).
    InputReader in(input);
    SetupData d;
    d.path = in.text(80);
    d.description = in.text(80);
    for (GateBuoyValues& b : d.values.buoys) b = {in.finiteNumber(), in.finiteNumber(), in.finiteNumber(), in.finiteNumber()};
    for (int i = 1; i <= 8; ++i) d.values.coefficients[i] = in.finiteNumber();
    d.values.jumpX = in.finiteNumber();
    d.values.jumpY = in.finiteNumber();
    checkSavesAndLoadsAgain(d, true);
    // The same buoys with the coefficients they solve to, as "Complete" leaves them.
    std::array<PlanePoint, 4> image, course;
    for (int k = 1; k <= 4; ++k) {
        image[static_cast<std::size_t>(k - 1)] = {d.values.buoy(k).imageX, d.values.buoy(k).imageY};
        course[static_cast<std::size_t>(k - 1)] = {d.values.buoy(k).surveyX, d.values.buoy(k).surveyY};
    }
    if (const TransformSolution solved = solveTransform(image, course); solved.solved()) {
        d.values.coefficients = solved.coefficients;
        checkSavesAndLoadsAgain(d, true);
    }
}

std::vector<Seed> seeds() {
    SetupData d;
    d.path = "/home/official/setups/Lake Ruth, north tower.ipt";
    d.description = "Camera 2, tower; gates re-surveyed";
    d.values.buoy(UpperRight) = {7200, 3000, 0, 0};
    d.values.buoy(LowerRight) = {9000, 9500, 0, -259};
    d.values.buoy(UpperLeft) = {6000, 3000, 2.5, 0};
    d.values.buoy(LowerLeft) = {3000.5, 9500.25, 2.5, -259.05};
    // Solved from these buoys, as written.
    const double c[] = {-15.6650834614957,     .00245949378018653, -.000681090585282422, -1.82352680285928E-07,
                        -.000726487632802606, -705.668254434719,  0,                    .23522275147824};
    for (int i = 1; i <= 8; ++i) d.values.coefficients[i] = c[i - 1];
    d.values.jumpX = 1.25;
    d.values.jumpY = 123.4;
    d.values.trailing = trailingOfSave(1);
    std::vector<Seed> s{{"example.ipt", setupFileText(d)}};

    std::string lf = setupFileText(d);
    for (std::size_t at; (at = lf.find("\r\n")) != std::string::npos;) lf.replace(at, 2, "\n");
    s.push_back({"lf-line-ends.ipt", lf});

    d.description.clear();
    d.values.buoy(UpperRight) = {std::numeric_limits<double>::max(), -1e-300, 0.5, -0.05};
    s.push_back({"edges.ipt", setupFileText(d)});
    s.push_back({"short.ipt", setupFileText(d).substr(0, 200)});
    s.push_back({"written-forms.ipt", "x\r\ny\r\n0.5, 5E-01 ,-1.5D-05,  .5\r\n1,2,3,4\r\n1,2,3,4\r\n1,2,3,4\r\n"
                                      "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n10\r\n2\r\n1\r\n"});
    return s;
}

}  // namespace wl::fuzz
