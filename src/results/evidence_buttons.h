#pragma once
// The results screen's evidence buttons, beside its own:
//   "Export Evidence"  (btnExportEvidence)  the evidence PDF of the pass (evidence/evidence.h)
//   "Print"            (btnPrint)           the same pages through the system's print dialog
//   "Export CSV"       (btnExportCsv)       the recorded points as a CSV file (model/points_table.h)
// They work on the measurement the screen shows, as the pass file holds it.
#include <QObject>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace wl {

class Session;
struct Evidence;
struct PassRecord;

class EvidenceButtons final : public QObject {
    Q_OBJECT
public:
    // Adds the buttons to `row`, children of `parent`.
    EvidenceButtons(Session& session, QWidget* parent, QBoxLayout* row);

    void btnExportEvidence_Click();
    void btnPrint_Click();
    void btnExportCsv_Click();

private:
    // The pass with the measurement shown as its only one; none (and the
    // operator told) when there is no complete measurement.
    bool shownPass(PassRecord& record);
    bool gather(Evidence& evidence);

    Session& session_;
    QPushButton* btnExportEvidence;
    QPushButton* btnPrint;
    QPushButton* btnExportCsv;
};

}  // namespace wl
