// Frame selection: stepping, the setup, starting and ending frames with the
// rule between the last two (the pass keeps it), and the ways out of the window.
#include "app/session.h"
#include "core/number_text.h"
#include "frames/fselect.h"
#include "frames/playback_commands.h"
#include "platform/dialogs.h"
#include "platform/player.h"

#include <QLineEdit>

namespace wl {

namespace {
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

void fSelect::btnSelectSetup_Click() { selectFrame(FrameRole::Setup); }
void fSelect::btnSelectStart_Click() { selectFrame(FrameRole::Start); }
void fSelect::btnSelectLast_Click() { selectFrame(FrameRole::End); }

// The selected frame, exactly as its box holds it, becomes the frame; the
// pass applies the rule between the starting and ending frames. The picture
// then shows the frame taken, also when it was typed without Enter.
void fSelect::selectFrame(FrameRole role) {
    const QString selected = Text1->text();
    if (!session().pass().selectFrame(role, selected) || sequenceRunning()) return;
    const int frame = static_cast<int>(readNumber(selected.toStdString()));
    if (ezAVIWnd1->frameCount() <= 0 || ezAVIWnd1->position() == frame) return;
    showFrameOf(selected);
    showCurrentFrame();
}

void fSelect::showFrames() {
    const FrameChoice& f = session().pass().frames();
    const std::pair<QLineEdit*, const QString*> boxes[] = {
        {txtSetupFrame, &f.setup}, {txtStartFrame, &f.start}, {txtLastFrame, &f.end}};
    for (const auto& [box, text] : boxes)
        if (box->text() != *text) box->setText(*text);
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
    session().captureFrame();
    hide();
    session().showCalibration();
}

void fSelect::btnGoToMeasure_Click() {
    // A playback sequence drives the player while it waits; the measurement
    // starts once it has ended.
    if (sequenceRunning()) return;
    session().startMeasurement();
}

void fSelect::Command1_Click() {
    hide();
    session().showResults();
}

void fSelect::cmdExit_Click() {
    hide();
    session().showStartScreen();
}

}  // namespace wl
