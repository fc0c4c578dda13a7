// The evidence of a pass: measuring frames that are duplicates or follow a gap
// are flagged beside their pictures and in the list of flagged frames; a
// video that is gone still gives the evidence of the pass file, saying so; a
// PDF that cannot be written leaves nothing behind; a second official's
// re-measure gets a comparison, and where the two verdicts disagree no page
// gives one overall verdict.
#include "evidence/evidence_pages.h"
#include "exact_calibration.h"
#include "model/line_measurement.h"
#include "model/video_fingerprint.h"
#include "pdf_text.h"
#include "sample_pass.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using namespace wl;

// Builds evidence from pass records with gatherEvidence, writes it with writeEvidencePdf, then
// reads the PDF back as text page by page to check what it says. Each test starts from
// test::measuredPass. passOn points it at a faulty video written into dir_ whose fingerprint
// matches. The other tests leave it pointing at a video that is not on the machine. The pass path
// handed to gatherEvidence, none.wlpass, is never created by these tests. The checks cover
// frame-audit flags, a missing video, the comparison of a second official's re-measure, and a PDF
// path that cannot be written.
class EvidenceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The sample pass measured on frames 11 and 20 of `video`.
    static PassRecord passOn(const QString& video) {
        // Giving the real SHA-256 and byte size of the written video is what lets the evidence
        // report that the file it read matches, as videoState is checked to say in the first test.
        PassRecord record = test::measuredPass(video, fingerprintFile(video).sha256, QFileInfo(video).size());
        // A setup frame of 2, kept with the leading space the frame boxes use, so the evidence has
        // a setup picture to read.
        record.frames.setup = QStringLiteral(" 2");
        // In the faulty video of the first test, point 0 lands on frame 11, just after the dropped
        // frame 10, and point 1 lands on the duplicated frame 20, so both points carry an audit
        // flag.
        record.measurements[0].points[0].frame = 11;
        record.measurements[0].points[1].frame = 20;
        return record;
    }

    static Evidence gathered(const PassRecord& record, const QString& passPath) {
        auto g = gatherEvidence(record, passPath, {});
        // gatherEvidence returns either an Evidence or a reason string. A reason stops the whole
        // run with qFatal, because no later check in any test could work without evidence.
        if (const auto* why = std::get_if<QString>(&g)) qFatal("%s", qPrintable(*why));
        return std::get<Evidence>(std::move(g));
    }

private slots:
    void measuringFramesAfterAGapOrDuplicatedAreFlagged() {
        const QString video = dir_.filePath(QStringLiteral("faulty.avi"));
        // 30 frames, with frame 10 dropped and frame 20 duplicated. An empty string from the
        // writer means the video was written.
        QCOMPARE(test::writeFaultyCodedVideo(video, test::videoSettings(AviCodec::Mjpeg, QSize(160, 120)), 30, {10}, {20}),
                 QString());
        const Evidence e = gathered(passOn(video), dir_.filePath(QStringLiteral("none.wlpass")));
        // Two frame entries are expected, one for each point whose frame passOn set.
        QCOMPARE(e.frames.size(), std::size_t{2});
        QCOMPARE(e.frames[0].flag, QStringLiteral("Frame 11 follows a gap of 1 missing frame."));
        QCOMPARE(e.frames[1].flag, QStringLiteral("Frame 20 repeats the picture of frame 19 (a duplicated frame)."));
        QVERIFY(!e.frames[0].picture.isNull() && !e.setupPicture.isNull());
        QCOMPARE(e.videoState, QStringLiteral("the file read for this evidence matches this SHA-256"));

        const QString pdf = dir_.filePath(QStringLiteral("faulty.pdf"));
        const EvidencePdf written = writeEvidencePdf(e, pdf);
        QVERIFY2(written.error.isEmpty(), qPrintable(written.error));
        const QStringList pages = test::pdfPages(pdf);
        // The page count the writer reports must equal the number of pages read back from the
        // file.
        QCOMPARE(pages.size(), written.pages);
        const QString all = pages.join('\n');
        // The flags appear again in the PDF's list of flagged frames, labelled by point number,
        // beside the audit summary line. All pages are joined so a text may sit on any of them.
        for (const char* text : {"Measuring frames flagged by the frame audit:",
                                 "Point 1: Frame 11 follows a gap of 1 missing frame.",
                                 "Point 3: Frame 20 repeats the picture of frame 19 (a duplicated frame).",
                                 "30 frames, 1 gap (frame 10 missing), 1 duplicate (frame 20)"})
            QVERIFY2(all.contains(QLatin1String(text)), qPrintable(QLatin1String(text) + QStringLiteral(" in:\n") + all));
    }

    void aMissingVideoLeavesThePicturesOutAndSaysSo() {
        // No picture can be read from the absent video, and the evidence's passSha256 stays empty.
        PassRecord record = test::measuredPass();  // its video, /passes/anna.avi, is not on this machine
        // Marking only the last point as auto-advanced makes the PDF contain "recorded 1 of the N
        // points". N is taken from the record, so the expected text follows the sample's point
        // total.
        record.measurements[0].points.back().autoAdvance = true;
        const QString automatic =
            QStringLiteral("recorded 1 of the %1 points").arg(record.measurements[0].points.size());
        const Evidence e = gathered(record, dir_.filePath(QStringLiteral("none.wlpass")));
        QVERIFY(e.setupPicture.isNull());
        QVERIFY(e.frames[0].picture.isNull());
        QVERIFY(e.passSha256.isEmpty());
        const QString pdf = dir_.filePath(QStringLiteral("missing.pdf"));
        const EvidencePdf written = writeEvidencePdf(e, pdf);
        QVERIFY2(written.error.isEmpty(), qPrintable(written.error));
        const QString all = test::pdfPages(pdf).join('\n');
        // Missing pictures are replaced by sentences saying so, and the PDF still names the absent
        // video, the skier and the results heading.
        for (const char* text : {"The setup frame could not be read from the video.",
                                 "The frame could not be read from the video.", "/passes/anna.avi does not exist",
                                 "Anna Smith", "Slalom Pass Results"})
            QVERIFY2(all.contains(QLatin1String(text)), text);
        QVERIFY2(all.contains(automatic), qPrintable(automatic));
    }

    // Without a second measurement there is no comparison; with one whose
    // verdict differs, both names and verdicts, the sentence that no overall
    // verdict is given (beside the first official's verdict too) and the
    // points that differ.
    void aSecondOfficialsReMeasureIsCompared() {
        // A pass with no second measurement: none of the comparison headings or the disagreement
        // sentence may appear anywhere.
        const PassRecord alone = test::measuredPass();
        const QString none = dir_.filePath(QStringLiteral("alone.pdf"));
        QVERIFY(writeEvidencePdf(gathered(alone, dir_.filePath(QStringLiteral("none.wlpass"))), none).error.isEmpty());
        const QString noneText = test::pdfPages(none).join('\n');
        for (const char* text : {"Comparison of Two Officials", "Paths of both officials", "officials disagree"})
            QVERIFY2(!noneText.contains(QLatin1String(text)), text);

        // A calibration with an uncertainty, the lines where the deviations say.
        PassRecord record = alone;
        PassState exact;
        test::calibrateExactly(exact);
        // Replaces the sample's calibration with a working calibration derived from an exact one,
        // so the comparison has an uncertainty to weigh each difference against.
        record.calibration.values = workingCalibration(exact, kTrailingOfComplete);
        // Sets a point's deviation, which the PDF shows in centimetres (0.05 becomes 5.0). It also
        // moves the point's course x and image line to match, so the stored deviation and the
        // position agree.
        const auto placed = [](RecordedPoint& p, double deviation) {
            p.deviation = deviation;
            p.course.x = kCentreLineX + deviation;
            p.line = test::exactImageOf(p.course.x, p.course.y);
        };
        MeasurementRun& first = record.measurements[0];
        first.official = QStringLiteral("John Doe");
        placed(first.points[0], 0.05);
        placed(first.points[1], -0.02);
        // The second run is a copy of the first with another official, deviations on the other
        // side, no events and shuffled set. The first page expects it to be called a blind
        // re-measure.
        SecondMeasurement second;
        second.run = first;
        second.run.official = QStringLiteral("Jane Roe");
        placed(second.run.points[0], -0.45);
        placed(second.run.points[1], -0.42);
        second.run.events.clear();
        second.shuffled = true;
        record.secondMeasurements.push_back(second);
        // With a second measurement in the record, the evidence carries a comparison.
        const Evidence e = gathered(record, dir_.filePath(QStringLiteral("none.wlpass")));
        QVERIFY(e.comparison);
        const QString pdf = dir_.filePath(QStringLiteral("second.pdf"));
        const EvidencePdf written = writeEvidencePdf(e, pdf);
        QVERIFY2(written.error.isEmpty(), qPrintable(written.error));
        const QStringList pages = test::pdfPages(pdf);
        QCOMPARE(pages.size(), written.pages);
        // Text read from a PDF can break a sentence over lines. Collapsing every run of whitespace
        // to one space lets a sentence match wherever it wraps.
        const auto holds = [&](const QString& page, const QString& text) {
            QString flat = page;
            flat.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
            return flat.contains(text);
        };
        // Where the first official's verdict is stated, the second one's and the disagreement beside it.
        for (const char* text : {"First official, John Doe: Cannot be decided at buoy 2: no samples",
                                 "Second official, Jane Roe (blind re-measure): Exceeds tolerance at buoy 1",
                                 "The officials disagree: no overall verdict is given.",
                                 "Both officials' measurements are compared on page 6."})
            QVERIFY2(holds(pages[0], QLatin1String(text)),
                     qPrintable(QLatin1String(text) + QStringLiteral(" in:\n") + pages[0]));
        // Page 6 (index 5) opens the comparison, matching the page reference on the first page,
        // and the rest of the document from there is searched.
        QVERIFY(holds(pages[5], QStringLiteral("Comparison of Two Officials")));
        const QString comparison = pages.mid(5).join('\n');
        // Worked numbers: point 1 is 5.0 cm for John Doe and -45.0 cm for Jane Roe, a difference
        // of -50.0. Point 3 is -2.0 and -42.0, a difference of -40.0. Their mean -45 and standard
        // deviation 7.07 give -45 ± 13.9, that is -58.9 to -31.1 cm. Both differences exceed 2.6,
        // hence the asterisks and the count of 2.
        for (const char* text : {"First official John Doe: Cannot be decided at buoy 2: no samples",
                                 "Second official Jane Roe: Exceeds tolerance at buoy 1",
                                 "The officials disagree: no overall verdict is given.",
                                 "Limits of agreement (mean ± 1.96 SD): -58.9 cm to -31.1 cm",
                                 "1 -1.5 ± 7.9 cm 43.5 ± 4.8 cm 45.0 ± 2.6 cm",
                                 "Points that differ by more than their uncertainty: 2",
                                 "1 210 20.0 1 5.0 -45.0 -50.0 2.6 *", "3 270 0.3 1 -2.0 -42.0 -40.0 2.6 *",
                                 "Paths of both officials"})
            QVERIFY2(holds(comparison, QString::fromUtf8(text)),
                     qPrintable(QString::fromUtf8(text) + QStringLiteral(" in:\n") + comparison));
        // Every page, the comparison pages included, carries the skier line.
        QVERIFY(std::all_of(pages.begin(), pages.end(),
                            [](const QString& p) { return p.contains(QLatin1String("Skier: Anna Smith")); }));
    }

    void aPdfThatCannotBeWrittenLeavesNothing() {
        const Evidence e = gathered(test::measuredPass(), dir_.filePath(QStringLiteral("none.wlpass")));
        // The folder "no such folder" is never created, so the PDF cannot be opened for writing.
        const QString pdf = dir_.filePath(QStringLiteral("no such folder/evidence.pdf"));
        const EvidencePdf written = writeEvidencePdf(e, pdf);
        // The error ends with the sentence telling the official nothing was saved, and no partial
        // file may be left at the path.
        QVERIFY2(written.error.endsWith(QStringLiteral("The evidence was not saved.")), qPrintable(written.error));
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(EvidenceTest)
#include "evidence_test.moc"
