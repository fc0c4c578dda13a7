// The grid slots: switching between stored calibrations, and leaving the
// screen, which makes slot 1 the working calibration when the setup is valid.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "model/calibration.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

#include <QPushButton>

namespace wl {

namespace {
const QString kLeaveIncomplete = QStringLiteral("Do you want to leave the grid setup with the grid setup not complete?");
constexpr double kExitCrossArm = 100;  // twips
}  // namespace

void Grid_Setup::grid_select_Click() {
    canvas->clearDrawing();
    int slot = calibration().currentSlot();
    if (grid_select->text() == QStringLiteral("Grid 1")) {
        grid_select->setText(QStringLiteral("Grid 2"));
        slot = 2;
    } else if (grid_select->text() == QStringLiteral("Grid 2")) {
        grid_select->setText(QStringLiteral("Grid 1"));
        slot = 1;
    }
    // A slot never filled holds zeros, which act as an uncalibrated transform.
    calibration().showSlot(slot);
    showCalibrationInFields(slot);
    if (calibration().slotSolved(slot)) {
        showStateIcon(true);
        showAccuracyControls();
    }
    calibration().applyValidityRule();
}

void Grid_Setup::gridExit_Click() {
    // A calibration of frames of another size is no complete setup for this video.
    if (session().state.SetupValid != 1.0 || !session().pass().calibrationProblem().isEmpty()) {
        const MessageAnswer answer = session().dialogs().message(
            {kLeaveIncomplete, MessageIcon::None, QStringLiteral("Grid Setup Error"), MessageButtons::YesNo});
        if (answer != MessageAnswer::Yes) return;
        hide();
        session().showFrameSelection();
        return;
    }

    hide();
    session().showFrameSelection();
    // The measurement works with slot 1, whatever slot was shown; the fields
    // are left as they are.
    calibration().takeSlot1();

    // White crosses on the marks and the two side lines, seen when the screen
    // is opened again.
    const QColor white(255, 255, 255);
    const Calibration& c = calibration();
    for (Corner corner : kCornerOrder) {
        const MarkPosition m = c.mark(corner);
        canvas->drawLine(m.x - kExitCrossArm, m.y, m.x + kExitCrossArm, m.y, white);
        canvas->drawLine(m.x, m.y - kExitCrossArm, m.x, m.y + kExitCrossArm, white);
    }
    const MarkPosition ul = c.mark(Corner::UpperLeft), ur = c.mark(Corner::UpperRight);
    const MarkPosition ll = c.mark(Corner::LowerLeft), lr = c.mark(Corner::LowerRight);
    canvas->drawLine(lr.x, lr.y, ur.x, ur.y, white);
    canvas->drawLine(ll.x, ll.y, ul.x, ul.y, white);
}

}  // namespace wl
