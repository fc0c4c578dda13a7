#pragma once
// A pass file's first measurement beside a second official's blind re-measure
// (core/comparison.h): the points of both, the calibration they share, and
// the text that `wakeline compare` prints and the comparison screen shows.
#include "core/comparison.h"
#include "model/pass_record.h"

#include <QString>
#include <variant>

namespace wl {

struct PassComparison {
    Comparison comparison;
    ComparisonNames names;
    MeasurementMethod method = MeasurementMethod::FullRecordPath;
    BoatDirection direction = BoatDirection::TowardCamera;
    std::string text;  // comparisonText
};

// The first measurement against the last complete second measurement; the
// operator's words when there is nothing to compare (no complete first or
// second measurement).
std::variant<PassComparison, QString> comparePass(const PassRecord& record);

}  // namespace wl
