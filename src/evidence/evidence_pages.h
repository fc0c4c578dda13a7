#pragma once
// The evidence (evidence.h) on A4 pages, painted with QPainter on any paged
// device: a QPdfWriter for "Export Evidence" and `wakeline evidence`, the
// QPrinter of the print dialog for "Print". Every page carries the skier, the
// pass's date, "Page n of N" (the layout is made before anything is painted)
// and the fingerprint of the key that signed the pass.
#include "evidence/evidence.h"

#include <QString>
#include <optional>

class QPagedPaintDevice;
class QPdfWriter;

namespace wl {

// A4 portrait with 15 mm margins: what the pages are laid out for.
void setEvidencePageLayout(QPagedPaintDevice& device);

// Paints every page on `device` (its page layout as set); the number of pages.
int paintEvidence(const Evidence& evidence, QPagedPaintDevice& device);

// Writes the pages as a PDF file, atomically (a failed write leaves no file
// and any earlier file as it was), and, when the evidence has a signer, its
// signature PATH.sig beside it (model/evidence_signature.h). The number of
// pages, or the operator's words for why the file was not written or signed.
struct EvidencePdf {
    int pages = 0;
    QString error;      // empty when written (and signed, when it had a signer)
    QString signature = {};  // the signature file written; empty when none
};
EvidencePdf writeEvidencePdf(const Evidence& evidence, const QString& path);

// "Anna_Smith_2026-12-13_1432.evidence.pdf" beside nothing: the name for the
// evidence of the pass file `passPath`.
QString evidenceFileName(const QString& passPath);

}  // namespace wl
