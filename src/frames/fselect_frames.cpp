// Frame selection: stepping, the setup, starting and ending frames with the
// rule between the last two, and the ways out of the window.
#include "app/form1.h"
#include "app/sample_plan_step.h"
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/number_text.h"
#include "frames/fselect.h"
#include "frames/playback_commands.h"
#include "measure/measure.h"
#include "platform/dialogs.h"
#include "platform/player.h"
#include "results/results.h"

#include <QLineEdit>

namespace wl {

namespace {
const QString kEndingTooClose = QStringLiteral("The ending frame must be 100 greater than the starting frame");
const QString kNoSetupFrame = QStringLiteral("You must select a setup frame before you can proceed to this selection");

double numberIn(const QLineEdit* box) { return readNumber(box->text().toStdString()); }
}  // namespace

void fSelect::showFrameOf(const QString& frameText) { ezAVIWnd1->SendMCIString(playCommand(frameText, frameText)); }

void fSelect::btnBack_Click() {
    Text1->setText(QString::fromStdString(numberText(numberIn(Text1) - 1)));
    if (numberIn(Text1) < 1) Text1->setText(QStringLiteral("1"));
    showFrameOf(Text1->text());
}

void fSelect::btnForward_Click() {
    Text1->setText(QString::fromStdString(numberText(numberIn(Text1) + 1)));
    showFrameOf(Text1->text());
}

void fSelect::btnSelectSetup_Click() { txtSetupFrame->setText(Text1->text()); }
void fSelect::btnSelectStart_Click() { selectFrame(txtStartFrame); }
void fSelect::btnSelectLast_Click() { selectFrame(txtLastFrame); }

void fSelect::selectFrame(QLineEdit* box) {
    box->setText(Text1->text());
    if (txtStartFrame->text().isEmpty() || txtLastFrame->text().isEmpty()) return;
    // The ending frame must lie at least 101 frames after the starting frame.
    const double d = numberIn(txtLastFrame) - numberIn(txtStartFrame);
    if (d <= 100) {
        session().dialogs().inform(kEndingTooClose, MessageIcon::Exclamation);
        box->clear();
        return;
    }
    // A pair becomes effective only with its plan: a refused plan leaves the
    // last accepted RunFrames and plan in place, like a refused pair.
    PassState& s = session().state;
    const double previous = s.RunFrames;
    s.RunFrames = d + 1;
    if (!runStepsCalculation(session())) {
        s.RunFrames = previous;
        box->clear();
    }
}

void fSelect::btnGoToSetup_Click() {
    if (sequenceRunning()) return;
    const double setup = numberIn(txtSetupFrame);
    if (setup < 1) {
        session().dialogs().inform(kNoSetupFrame);
        return;
    }
    SequenceGuard guard(sequenceRunning_);
    // Come to the setup frame from two frames after it, so that the player
    // shows exactly that frame.
    const QString frame = txtSetupFrame->text();
    {
        const PositioningPlays positioning(*ezAVIWnd1);
        ezAVIWnd1->SendMCIString(playCommand(QString::fromStdString(numberText(setup + 2)), frame, true));
        ezAVIWnd1->SendMCIString(playCommand(frame, frame, true));
    }
    session().frames().clear();
    Capture_Desktop(session().pathInApplicationFolder(QStringLiteral("desktop1.bmp")));
    hide();
    session().gridSetup().show();
}

void fSelect::btnGoToMeasure_Click() { session().measure().runMeasurementLoop(); }

void fSelect::Command1_Click() {
    hide();
    session().openResults().show();
}

void fSelect::cmdExit_Click() {
    hide();
    session().form1().show();
}

}  // namespace wl
