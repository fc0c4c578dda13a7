// The evidence of a pass: measuring frames that are duplicates or follow a gap
// are flagged beside their pictures and in the list of flagged frames; a
// video that is gone still gives the evidence of the pass file, saying so; a
// PDF that cannot be written leaves nothing behind.
#include "evidence/evidence_pages.h"
#include "model/video_fingerprint.h"
#include "pdf_text.h"
#include "sample_pass.h"
#include "test_videos.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace wl;

class EvidenceTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // The sample pass measured on frames 11 and 20 of `video`.
    static PassRecord passOn(const QString& video) {
        PassRecord record = test::measuredPass(video, fingerprintFile(video).sha256, QFileInfo(video).size());
        record.frames.setup = QStringLiteral(" 2");
        record.measurements[0].points[0].frame = 11;
        record.measurements[0].points[1].frame = 20;
        return record;
    }

    static Evidence gathered(const PassRecord& record, const QString& passPath) {
        auto g = gatherEvidence(record, passPath, {});
        if (const auto* why = std::get_if<QString>(&g)) qFatal("%s", qPrintable(*why));
        return std::get<Evidence>(std::move(g));
    }

private slots:
    void measuringFramesAfterAGapOrDuplicatedAreFlagged() {
        const QString video = dir_.filePath(QStringLiteral("faulty.avi"));
        QCOMPARE(test::writeFaultyCodedVideo(video, test::videoSettings(AviCodec::Mjpeg, QSize(160, 120)), 30, {10}, {20}),
                 QString());
        const Evidence e = gathered(passOn(video), dir_.filePath(QStringLiteral("none.wlpass")));
        QCOMPARE(e.frames.size(), std::size_t{2});
        QCOMPARE(e.frames[0].flag, QStringLiteral("Frame 11 follows a gap of 1 missing frame."));
        QCOMPARE(e.frames[1].flag, QStringLiteral("Frame 20 repeats the picture of frame 19 (a duplicated frame)."));
        QVERIFY(!e.frames[0].picture.isNull() && !e.setupPicture.isNull());
        QCOMPARE(e.videoState, QStringLiteral("the file read for this evidence matches this SHA-256"));

        const QString pdf = dir_.filePath(QStringLiteral("faulty.pdf"));
        const EvidencePdf written = writeEvidencePdf(e, pdf);
        QVERIFY2(written.error.isEmpty(), qPrintable(written.error));
        const QStringList pages = test::pdfPages(pdf);
        QCOMPARE(pages.size(), written.pages);
        const QString all = pages.join('\n');
        for (const char* text : {"Measuring frames flagged by the frame audit:",
                                 "Point 1: Frame 11 follows a gap of 1 missing frame.",
                                 "Point 3: Frame 20 repeats the picture of frame 19 (a duplicated frame).",
                                 "30 frames, 1 gap (frame 10 missing), 1 duplicate (frame 20)"})
            QVERIFY2(all.contains(QLatin1String(text)), qPrintable(QLatin1String(text) + QStringLiteral(" in:\n") + all));
    }

    void aMissingVideoLeavesThePicturesOutAndSaysSo() {
        PassRecord record = test::measuredPass();  // its video, /passes/anna.avi, is not on this machine
        const Evidence e = gathered(record, dir_.filePath(QStringLiteral("none.wlpass")));
        QVERIFY(e.setupPicture.isNull());
        QVERIFY(e.frames[0].picture.isNull());
        QVERIFY(e.passSha256.isEmpty());
        const QString pdf = dir_.filePath(QStringLiteral("missing.pdf"));
        const EvidencePdf written = writeEvidencePdf(e, pdf);
        QVERIFY2(written.error.isEmpty(), qPrintable(written.error));
        const QString all = test::pdfPages(pdf).join('\n');
        for (const char* text : {"The setup frame could not be read from the video.",
                                 "The frame could not be read from the video.", "/passes/anna.avi does not exist",
                                 "Anna Smith", "Slalom Pass Results"})
            QVERIFY2(all.contains(QLatin1String(text)), text);
    }

    void aPdfThatCannotBeWrittenLeavesNothing() {
        const Evidence e = gathered(test::measuredPass(), dir_.filePath(QStringLiteral("none.wlpass")));
        const QString pdf = dir_.filePath(QStringLiteral("no such folder/evidence.pdf"));
        const EvidencePdf written = writeEvidencePdf(e, pdf);
        QVERIFY2(written.error.endsWith(QStringLiteral("The evidence was not saved.")), qPrintable(written.error));
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(EvidenceTest)
#include "evidence_test.moc"
