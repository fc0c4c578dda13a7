// The results screen's evidence buttons on a pass opened from its file:
// "Export CSV" writes the points exactly as the CSV table has them, "Export
// Evidence" and "Print" give the same pages (printed here into a PDF file
// through the scripted print dialog), cancelling writes nothing, and a file
// that cannot be written is told. Without results the buttons are off.
#include "model/pass.h"
#include "model/pass_file.h"
#include "model/points_table.h"
#include "model/video_fingerprint.h"
#include "pdf_text.h"
#include "results/results.h"
#include "sample_pass.h"
#include "start/form1.h"
#include "test_session.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include <QtTest>

using namespace wl;
using test::child;

namespace {

// Returns an empty array when the file cannot be opened, so a missing export fails the comparison
// instead of stopping the run.
QByteArray readBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The sample pass, measured on a video of a few bytes, opened with "Open Pass".
PassRecord openSamplePass(test::TestSession& t) {
    const QString video = t.path("anna.avi");
    QFile f(video);
    // The video holds 16 bytes, and the check requires all 16 to be written; qFatal aborts because
    // no later step means anything without the video.
    if (!f.open(QIODevice::WriteOnly) || f.write("frames of a pass") != 16) qFatal("cannot write the video");
    f.close();
    // The hash and size come from the file on disk, so the saved record matches the video it
    // names.
    const FileFingerprint found = fingerprintFile(video);
    const PassRecord record = test::measuredPass(video, found.sha256, found.size);
    const QString pass = t.path("Anna_Smith_2026-12-13_1433.wlpass");
    // savePassFile returns an empty string on success and an error text otherwise.
    if (const QString error = savePassFile(pass, record); !error.isEmpty()) qFatal("%s", qPrintable(error));
    t->start();
    // The answer to the open dialog is scripted before the menu action fires, because the action
    // asks for the file as it runs.
    t.dialogs.answerOpen(pass);
    child<QAction>(t->form1(), "mnuOpenPass")->trigger();
    // Returns the record exactly as saved, so tests can build the expected exports from the same
    // data.
    return record;
}

}  // namespace

class EvidenceButtonsTest : public QObject {
    Q_OBJECT

private slots:
    // No pass is opened here, so the results screen has nothing to export or print.
    void withoutResultsTheButtonsAreOff() {
        test::TestSession t;
        Results& r = t->openResults();
        for (const char* name : {"btnExportEvidence", "btnPrint", "btnExportCsv"})
            QVERIFY2(!child<QPushButton>(r, name)->isEnabled(), name);
    }

    void exportCsvWritesThePointsOfThePass() {
        test::TestSession t;
        const PassRecord record = openSamplePass(t);
        Results* r = t->results();
        QVERIFY(r);
        // A nullopt answer stands for a cancelled save; the dialog call is still recorded, so its
        // title, suggested name and filter can be checked.
        t.dialogs.answerSave(std::nullopt);  // cancelled: nothing
        child<QPushButton>(*r, "btnExportCsv")->click();
        const FileRequest asked = t.dialogs.calls().back().file;
        QCOMPARE(asked.title, QStringLiteral("Export CSV"));
        // The suggested name is the pass file's base name with .points.csv in place of .wlpass.
        QCOMPARE(asked.initialName, QStringLiteral("Anna_Smith_2026-12-13_1433.points.csv"));
        QCOMPARE(asked.filter, QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|"));

        t.dialogs.answerSave(t.path("points.csv"));
        child<QPushButton>(*r, "btnExportCsv")->click();
        const QByteArray csv = readBytes(t.path("points.csv"));
        // The expected bytes come from pointsCsvOf on the first measurement, so the export must
        // match the CSV table exactly.
        QCOMPARE(csv, QByteArray::fromStdString(pointsCsvOf(record.measurements[0], record.calibration)));
        QVERIFY(csv.startsWith("Point,Frame,Buoy,Line X (px),Line Y (px),CourseX (m),CourseY (m),Deviation (m),"
                               "Auto-advance,Uncertainty (m)\r\n1,210,1,187.833333333333,"));
        // Exactly three CRLF line ends, so the header and the sample pass's rows all end in CRLF
        // and no extra line is written.
        QCOMPARE(csv.count("\r\n"), 3);

        // Under a plain file, where no folder can be.
        QFile plain(t.path("plain"));
        // A plain file named "plain" makes "plain/points.csv" unwritable, because its parent
        // cannot be a folder.
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        t.dialogs.answerSave(t.path("plain/points.csv"));
        child<QPushButton>(*r, "btnExportCsv")->click();
        QVERIFY2(t.dialogs.lastMessage().endsWith("The CSV file was not saved."), qPrintable(t.dialogs.lastMessage()));
        // The failure is reported as a message ending in the not-saved notice, not as an error.
        QVERIFY(t.dialogs.errors().isEmpty());
    }

    void exportEvidenceAndPrintGiveTheSamePages() {
        test::TestSession t;
        openSamplePass(t);
        Results* r = t->results();
        QVERIFY(r);
        // The message count is taken now, so that later only the export's message adds to it.
        const int messages = int(t.dialogs.messageTexts().size());

        // A print callback that returns false acts as a cancelled print dialog.
        t.dialogs.answerPrint([](QPrinter&) { return false; });  // the print dialog cancelled
        child<QPushButton>(*r, "btnPrint")->click();
        QCOMPARE(t.dialogs.calls().back().kind, ScriptedDialogs::Kind::Print);
        QCOMPARE(t.dialogs.calls().back().file.title, QStringLiteral("Print Evidence"));

        const QString pdf = t.path("evidence.pdf");
        t.dialogs.answerSave(pdf);
        child<QPushButton>(*r, "btnExportEvidence")->click();
        const auto& calls = t.dialogs.calls();
        // The search runs backwards for the last Save call, because the export's message call
        // comes after it.
        const auto save = std::find_if(calls.rbegin(), calls.rend(),
                                       [](const ScriptedDialogs::Call& c) { return c.kind == ScriptedDialogs::Kind::Save; });
        QVERIFY(save != calls.rend());
        QCOMPARE(save->file.initialName, QStringLiteral("Anna_Smith_2026-12-13_1433.evidence.pdf"));
        const QString printed = t.path("printed.pdf");
        bool a4 = false;
        // The callback records whether A4 was the page size before it sends the output to a PDF
        // file; a4 stays false if the callback never runs.
        t.dialogs.answerPrint([printed, &a4](QPrinter& printer) {
            a4 = printer.pageLayout().pageSize().id() == QPageSize::A4;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(printed);
            return true;
        });
        child<QPushButton>(*r, "btnPrint")->click();
        QVERIFY(a4);
        QVERIFY(t.dialogs.errors().isEmpty());
        // The export says what it saved, and offers to open it; printing says nothing.
        QCOMPARE(int(t.dialogs.messageTexts().size()), messages + 1);

        const QStringList exported = test::pdfPages(pdf), paper = test::pdfPages(printed);
        QVERIFY(exported.size() >= 5);
        // The last call is the Print, so the one before it is the export's message.
        const MessageRequest& saved = t.dialogs.calls()[std::size_t(t.dialogs.calls().size()) - 2].message;
        QCOMPARE(saved.text, QStringLiteral("Evidence saved: evidence.pdf (%1 pages)\nin %2")
                                 .arg(exported.size())
                                 .arg(QDir::toNativeSeparators(t.folder())));
        QCOMPARE(saved.buttons, MessageButtons::OkOpen);
        // Nothing has been opened yet, because that message was not answered with Open.
        QVERIFY(t.dialogs.openedDocuments.isEmpty());
        // "Open" opens it; where nothing can, the official is told where it is.
        t.dialogs.answerSave(pdf).answerMessage(MessageAnswer::Open);
        child<QPushButton>(*r, "btnExportEvidence")->click();
        QCOMPARE(t.dialogs.openedDocuments, QStringList{QFileInfo(pdf).absoluteFilePath()});
        // With desktopOpens false the open attempt fails, and the message names the folder
        // instead.
        t.dialogs.desktopOpens = false;
        t.dialogs.answerSave(pdf).answerMessage(MessageAnswer::Open);
        child<QPushButton>(*r, "btnExportEvidence")->click();
        QCOMPARE(t.dialogs.lastMessage(), QStringLiteral("No application on this computer opens evidence.pdf. The "
                                                         "evidence is saved in %1")
                                              .arg(QDir::toNativeSeparators(t.folder())));
        QCOMPARE(paper.size(), exported.size());
        // Each printed page must carry the "Page i of n" footer, with n equal to the exported page
        // count, e.g. "Page 2 of 5" for a five-page export.
        for (int i = 0; i < exported.size(); ++i)
            QVERIFY2(paper[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(exported.size())), qPrintable(paper[i]));
        // The first exported page names the skier of the sample pass.
        QVERIFY(exported.first().contains(QStringLiteral("Skier: Anna Smith")));
    }
};

// QTEST_MAIN runs each private slot as a test; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(EvidenceButtonsTest)
#include "evidence_buttons_test.moc"
