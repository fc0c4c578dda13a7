// The grid slots: switching between stored calibrations, and leaving the
// screen, which makes slot 1 the working calibration when the setup is valid.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "frames/fselect.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

#include <QPushButton>

namespace wl {

namespace {
const QString kLeaveIncomplete = QStringLiteral("Do you want to leave the grid setup with the grid setup not complete?");
constexpr double kExitCrossArm = 100;  // twips
}  // namespace

void Grid_Setup::grid_select_Click() {
    PassState& s = session().state;
    canvas->clearDrawing();
    if (grid_select->text() == QStringLiteral("Grid 1")) {
        grid_select->setText(QStringLiteral("Grid 2"));
        s.CurrentGrid = 2;
    } else if (grid_select->text() == QStringLiteral("Grid 2")) {
        grid_select->setText(QStringLiteral("Grid 1"));
        s.CurrentGrid = 1;
    }
    const int slot = static_cast<int>(s.CurrentGrid);
    // A slot never filled holds zeros, which act as an uncalibrated transform.
    applyCalibration(s, readGridRecord(s.GridStore[slot]));
    showCalibrationInFields(slot);
    if (s.GridSolved[slot]) {
        showStateIcon(true);
        showAccuracyControls();
    }
    applyValidityRule();
}

void Grid_Setup::gridExit_Click() {
    PassState& s = session().state;
    if (s.SetupValid != 1.0) {
        const MessageAnswer answer = session().dialogs().message(
            {kLeaveIncomplete, MessageIcon::None, QStringLiteral("Grid Setup Error"), MessageButtons::YesNo});
        if (answer != MessageAnswer::Yes) return;
        hide();
        session().frameSelection().show();
        return;
    }

    hide();
    session().frameSelection().show();
    // The measurement works with slot 1, whatever slot was shown; the fields
    // are left as they are.
    s.CurrentGrid = 1;
    applyCalibration(s, readGridRecord(s.GridStore[1]));

    // White crosses on the marks and the two side lines, seen when the screen
    // is opened again.
    const QColor white(255, 255, 255);
    for (Corner c : kCornerOrder) {
        const MarkPosition m = s.mark(c);
        canvas->drawLine(m.x - kExitCrossArm, m.y, m.x + kExitCrossArm, m.y, white);
        canvas->drawLine(m.x, m.y - kExitCrossArm, m.x, m.y + kExitCrossArm, white);
    }
    const MarkPosition ul = s.mark(Corner::UpperLeft), ur = s.mark(Corner::UpperRight);
    const MarkPosition ll = s.mark(Corner::LowerLeft), lr = s.mark(Corner::LowerRight);
    canvas->drawLine(lr.x, lr.y, ur.x, ur.y, white);
    canvas->drawLine(ll.x, ll.y, ul.x, ul.y, white);
}

}  // namespace wl
