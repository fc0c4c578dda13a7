// The pass file: any text read. A file that reads writes again to a text that
// reads to the same pass and writes to the same text; its outputs can be
// replayed; a file that does not read says why in one line.
#include "fuzz_target.h"
#include "model/pass_comparison.h"
#include "model/pass_file.h"
#include "model/pass_replay.h"
#include "sample_pass.h"

namespace wl::fuzz {

void fuzzOne(std::string_view input) {
    const PassFileRead read = parsePassFile(QByteArray(input.data(), static_cast<qsizetype>(input.size())));
    if (!read.ok()) {
        const QString line = describe(read.error, QStringLiteral("pass.wlpass"));
        FUZZ_CHECK(!line.isEmpty() && !line.contains(QLatin1Char('\n')), line.toStdString());
        return;
    }
    const QByteArray text = passFileText(*read.record);
    const PassFileRead again = parsePassFile(text);
    FUZZ_CHECK(again.ok(), "a written pass does not read: " << describe(again.error, "pass.wlpass").toStdString());
    FUZZ_CHECK(*again.record == *read.record, "a written pass reads back differently");
    FUZZ_CHECK(passFileText(*again.record) == text, "a second write differs");
    // Replaying never fails in another way than saying why.
    const auto outputs = replayPass(*read.record);
    if (const auto* why = std::get_if<QString>(&outputs)) FUZZ_CHECK(!why->isEmpty(), "a refusal without words");
    // So does comparing a second official's measurement.
    const auto compared = comparePass(*read.record);
    if (const auto* why = std::get_if<QString>(&compared)) FUZZ_CHECK(!why->isEmpty(), "a refusal without words");
}

std::vector<Seed> seeds() {
    PassRecord unfinished = test::measuredPass();
    unfinished.measurements[0].status = MeasurementRun::Status::Measuring;
    unfinished.measurements[0].ended.reset();
    PassRecord everyFrame = test::measuredPass();
    MeasurementRun& run = everyFrame.measurements[0];
    run.method = MeasurementMethod::EveryFrame;
    run.frameStep = 3;
    run.startFrame = 200;
    run.endFrame = 206;
    for (std::size_t j = 0; j < run.points.size(); ++j) {
        run.points[j].index = 200 + 3 * static_cast<int>(j);
        run.points[j].frame = run.points[j].index;
        run.points[j].buoy = 0;
    }
    PassRecord remeasured = test::measuredPass();
    SecondMeasurement second;
    second.run = remeasured.measurements[0];
    second.run.official = QStringLiteral("Jane Roe");
    second.run.points.back().deviation = 0.09;
    second.shuffled = true;
    remeasured.secondMeasurements.push_back(second);
    return {{"measured.wlpass", passFileText(test::measuredPass()).toStdString()},
            {"remeasured.wlpass", passFileText(remeasured).toStdString()},
            {"unfinished.wlpass", passFileText(unfinished).toStdString()},
            {"every_frame.wlpass", passFileText(everyFrame).toStdString()}};
}

}  // namespace wl::fuzz
