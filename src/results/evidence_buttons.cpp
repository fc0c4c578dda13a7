/*
 * Three buttons on the results screen export the pass's latest complete measurement: as an
 * evidence PDF, as printed pages, or as a CSV of its points. The buttons are enabled only when the
 * measurement was done. shownPass() cuts a copy of the pass record down to that one measurement.
 * gather() builds the evidence from the copy, reusing the frame audit when it covers the same
 * video. The PDF and Print handlers ask for their file or printer before gathering. All failures
 * are reported through the session's dialogs.
 */
#include "results/evidence_buttons.h"

#include "app/controls.h"
#include "app/session.h"
#include "core/text_file.h"
#include "evidence/evidence_pages.h"
#include "model/pass.h"
#include "model/points_table.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>

namespace wl {

namespace {

// The wait cursor while the video is read again (a few seconds).
class Busy {
public:
    // Sets the wait cursor for the object's lifetime. Qt stacks override cursors, so the
    // destructor's restore undoes exactly this one, including on early returns.
    Busy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Busy() { QApplication::restoreOverrideCursor(); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
};

}  // namespace

EvidenceButtons::EvidenceButtons(Session& session, QWidget* parent, QBoxLayout* row) : QObject(parent), session_(session) {
    btnExportEvidence = makeButton(parent, QStringLiteral("btnExportEvidence"), QStringLiteral("Export Evidence"));
    btnPrint = makeButton(parent, QStringLiteral("btnPrint"), QStringLiteral("Print"));
    btnExportCsv = makeButton(parent, QStringLiteral("btnExportCsv"), QStringLiteral("Export CSV"));
    btnExportEvidence->setToolTip(QStringLiteral("A PDF of the pass for a record application: details, verdict, "
                                                 "report, graph, calibration, measured frames and the video's identity"));
    btnExportCsv->setToolTip(QStringLiteral("Every recorded point, one row each, for a spreadsheet"));
    // The buttons go into the caller's row in this order; the results screen finds them later by
    // these object names.
    for (QPushButton* b : {btnExportEvidence, btnPrint, btnExportCsv}) row->addWidget(b);
    const bool measured = session_.pass().measurementDone();
    // The enabled state is set once, from whether the measurement was done when the buttons were
    // made.
    for (QPushButton* b : {btnExportEvidence, btnPrint, btnExportCsv}) b->setEnabled(measured);
    connect(btnExportEvidence, &QPushButton::clicked, this, &EvidenceButtons::btnExportEvidence_Click);
    connect(btnPrint, &QPushButton::clicked, this, &EvidenceButtons::btnPrint_Click);
    connect(btnExportCsv, &QPushButton::clicked, this, &EvidenceButtons::btnExportCsv_Click);
}

bool EvidenceButtons::shownPass(PassRecord& record) {
    Pass& pass = session_.pass();
    pass.waitForVideoHash();
    record = pass.record();
    const MeasurementRun* run = nullptr;
    // Scans from the newest run backwards and stops at the first Complete one. With runs
    // [Complete, Complete, Running], the second run is taken.
    for (auto it = record.measurements.rbegin(); it != record.measurements.rend() && !run; ++it)
        if (it->status == MeasurementRun::Status::Complete) run = &*it;
    if (!run) {
        session_.dialogs().inform(QStringLiteral("The pass has no complete measurement; there is nothing to export."));
        return false;
    }
    // Only that run is left in the copy, so the rest of the export sees exactly one measurement.
    // The pass itself keeps all its runs, because record is the caller's copy.
    record.measurements = {*run};
    return true;
}

bool EvidenceButtons::gather(Evidence& evidence) {
    PassRecord record;
    if (!shownPass(record)) return false;
    // The wait cursor comes on only after shownPass, so its message appears with the normal
    // cursor; the cursor stays until gather returns.
    const Busy busy;
    EvidenceOptions options;
    // The frame selection window's audit of the same video spares decoding it again.
    if (session_.frameAudit.result && session_.frameAudit.path == record.video.path) options.audit = session_.frameAudit.result;
    options.signingKeyFolder = session_.pass().services().signingKeyFolder;
    auto gathered = gatherEvidence(record, session_.pass().filePath(), options);
    // gatherEvidence returns either the Evidence or a QString reason. A reason is shown and
    // nothing is exported.
    if (const auto* why = std::get_if<QString>(&gathered)) {
        session_.dialogs().inform(*why, MessageIcon::Exclamation);
        return false;
    }
    evidence = std::get<Evidence>(std::move(gathered));
    return true;
}

void EvidenceButtons::btnExportEvidence_Click() {
    FileRequest request;
    request.title = QStringLiteral("Export Evidence");
    request.filter = QStringLiteral("PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*|");
    request.folder = session_.applicationFolder();
    // For a pass with no file path, the suggested name is built from the word "pass".
    request.initialName = evidenceFileName(session_.pass().filePath().isEmpty() ? QStringLiteral("pass")
                                                                                : session_.pass().filePath());
    const auto chosen = session_.dialogs().saveFile(request);
    if (!chosen) return;
    Evidence evidence;
    // gather() runs only after a file is chosen. If it fails, it has already told the operator, so
    // nothing more is said.
    if (!gather(evidence)) return;
    EvidencePdf written;
    {
        // Scoped so that the wait cursor ends before the message boxes below appear.
        const Busy busy;
        written = writeEvidencePdf(evidence, *chosen);
    }
    if (!written.error.isEmpty()) {
        session_.dialogs().inform(written.error, MessageIcon::Exclamation);
        return;
    }
    // Said when it is done, with a way to look at it.
    const QFileInfo file(*chosen);
    const MessageAnswer a = session_.dialogs().message(
        {QStringLiteral("Evidence saved: %1 (%2 %3)\nin %4")
             .arg(file.fileName())
             .arg(written.pages)
             .arg(written.pages == 1 ? QStringLiteral("page") : QStringLiteral("pages"))
             .arg(QDir::toNativeSeparators(file.absolutePath())),
         MessageIcon::Information, {}, MessageButtons::OkOpen});
    // Open hands the file to the system's viewer. If nothing opens it, the operator is told where
    // the file is.
    if (a == MessageAnswer::Open && !session_.dialogs().openDocument(file.absoluteFilePath()))
        session_.dialogs().inform(QStringLiteral("No application on this computer opens %1. The evidence is saved in "
                                                 "%2")
                                      .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath())),
                                  MessageIcon::Exclamation);
}

void EvidenceButtons::btnPrint_Click() {
    QPrinter printer(QPrinter::HighResolution);
    setEvidencePageLayout(printer);
    printer.setDocName(QStringLiteral("Wakeline evidence"));
    if (!session_.dialogs().choosePrinter(printer, QStringLiteral("Print Evidence"))) return;
    Evidence evidence;
    if (!gather(evidence)) return;
    // Printed pages carry no signer, and signerState says why in its place.
    evidence.signer.reset();
    evidence.signerState = QStringLiteral("printed pages carry no signature; the signed PDF is what can be checked");
    const Busy busy;
    paintEvidence(evidence, printer);
}

void EvidenceButtons::btnExportCsv_Click() {
    PassRecord record;
    // Only the check for a complete measurement is needed here: the CSV comes from the record
    // alone, so nothing is gathered.
    if (!shownPass(record)) return;
    FileRequest request;
    request.title = QStringLiteral("Export CSV");
    request.filter = QStringLiteral("CSV Files (*.csv)|*.csv|All Files (*.*)|*.*|");
    request.folder = session_.applicationFolder();
    request.initialName = (session_.pass().filePath().isEmpty() ? QStringLiteral("pass")
                                                                : QFileInfo(session_.pass().filePath()).completeBaseName()) +
                          QStringLiteral(".points.csv");
    const auto chosen = session_.dialogs().saveFile(request);
    if (!chosen) return;
    const std::filesystem::path path = QFile::encodeName(*chosen).toStdString();
    // front() is the single complete run that shownPass left, so the list is not empty here.
    if (const FileError e = writeFileAtomically(path, pointsCsvOf(record.measurements.front(), record.calibration));
        e != FileError::None)
        session_.dialogs().inform(QString::fromStdString(describe(e, path)) + QStringLiteral("\nThe CSV file was not saved."));
}

}  // namespace wl
