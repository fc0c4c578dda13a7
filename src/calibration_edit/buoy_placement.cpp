// Placing the gate buoy marks: a click on the picture puts the selected mark
// there, the arrows nudge it by one pixel (by a fraction of a pixel when the
// picture is zoomed to 2x or more, or with Ctrl held), and the lock moves all
// four marks together.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/number_text.h"
#include "model/calibration.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/picture_view.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

namespace wl {

namespace {
const QColor kMarkColor(255, 255, 255);
const QColor kEraseColor(255, 0, 255);  // the screen's own colour: on a bare screen it erases
const QString kCannotLock =
    QStringLiteral("Cannot Lock Grid Until buoy positions have been entered for all four buoys");
}  // namespace

std::optional<Corner> Grid_Setup::selectedCorner() const {
    for (Corner c : kCornerOrder)
        if (selector(c)->isChecked()) return c;
    return std::nullopt;
}

bool Grid_Setup::gridLocked() const { return chkboxGridLock->isChecked(); }

// Moves the selected mark, or all four while the grid is locked, in corner
// order: the old mark is overdrawn, the new position is written into the
// corner's image fields (which invalidates the setup), kept as the mark and
// in BuoyImageX/Y, and drawn as a white cross. Nothing is solved here.
void Grid_Setup::MoveBuoyMarks(const std::function<MarkPosition(Corner, MarkPosition)>& newPosition) {
    PassState& s = session().state;
    canvas->setDrawWidth(2);
    const std::optional<Corner> selected = selectedCorner();
    const bool locked = gridLocked();
    for (Corner c : kCornerOrder) {
        if (!locked && selected != c) continue;
        const MarkPosition old = s.mark(c);
        // The largest cross there can be, so any old cross is covered.
        const double arm = kCrossSizeMax;
        canvas->drawCircle(old.x, old.y, s.CrossRadius, kEraseColor);
        canvas->drawLine(old.x - arm, old.y, old.x + arm, old.y, kEraseColor);
        canvas->drawLine(old.x, old.y - arm, old.x, old.y + arm, kEraseColor);

        const MarkPosition p = newPosition(c, old);
        // Placed by hand, the marks no longer come from the setup file named,
        // and its description no longer describes them.
        if (ipt_file_description->text() != QLatin1String("No File")) {
            ipt_file_description->setText(QStringLiteral("No File"));
            ipt_file_description_2->clear();
        }
        imageXField(c)->setText(QString::fromStdString(numberText(p.x)));
        imageYField(c)->setText(QString::fromStdString(numberText(p.y)));
        calibration().moveMark(c, p);

        const double v = Setup_Cross_size->value();
        canvas->drawLine(p.x - v, p.y, p.x + v, p.y, kMarkColor);
        canvas->drawLine(p.x, p.y - v, p.x, p.y + v, kMarkColor);
    }
    if (selected) pictureView->setFocusPoint(QPointF(s.mark(*selected).x, s.mark(*selected).y));
}

// The loupe leaves in view the gate buoys already marked and the row of the
// mark being placed, where the other buoy of its gate lies.
std::vector<QRectF> Grid_Setup::loupeKeepClear() const {
    const PassState& s = session().state;
    std::vector<QRectF> clear;
    for (Corner c : kCornerOrder)
        if (imageXField(c)->text() != QLatin1String("auto")) clear.emplace_back(QPointF(s.mark(c).x, s.mark(c).y), QSizeF());
    if (const std::optional<Corner> selected = selectedCorner()) {
        const double width = PictureCanvas::toTwips(canvas->picture().isNull() ? 640 : canvas->picture().width());
        clear.emplace_back(QPointF(0, s.mark(*selected).y), QSizeF(width, 0));
    }
    return clear;
}

void Grid_Setup::picture_MouseDown(double x, double y) {
    const std::optional<Corner> selected = selectedCorner();
    if (!selected) return;
    // On the step grid of the zoom shown: whole pixels below 2x.
    const double step = fineStepTwips(canvas->zoom(), false);
    x = onStepGrid(x, step);
    y = onStepGrid(y, step);
    const MarkPosition from = session().state.mark(*selected);
    const double dx = x - from.x, dy = y - from.y;
    // The selected mark goes exactly to the click; locked ones keep their
    // places relative to it.
    MoveBuoyMarks([&](Corner c, MarkPosition old) {
        return c == *selected ? MarkPosition{x, y} : MarkPosition{old.x + dx, old.y + dy};
    });
}

void Grid_Setup::nudge(double dx, double dy) {
    MoveBuoyMarks([&](Corner, MarkPosition old) { return MarkPosition{old.x + dx, old.y + dy}; });
}

double Grid_Setup::nudgeStep() const {
    return fineStepTwips(canvas->zoom(), QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
}

void Grid_Setup::AdjustUp_Click() { nudge(0, -nudgeStep()); }
void Grid_Setup::AdjustDown_Click() { nudge(0, nudgeStep()); }
void Grid_Setup::AdjustLeft_Click() { nudge(-nudgeStep(), 0); }
void Grid_Setup::AdjustRight_Click() { nudge(nudgeStep(), 0); }

void Grid_Setup::chkboxGridLock_Click() {
    if (chkboxGridLock->isChecked()) {
        for (const QLineEdit* x : {upper_left_x, upper_right_x, lower_left_x, lower_right_x}) {
            if (x->text() != QStringLiteral("auto")) continue;
            session().dialogs().inform(kCannotLock);
            chkboxGridLock->setChecked(false);
            break;
        }
    }
    gridLockedLabel->setVisible(chkboxGridLock->isChecked());
}

}  // namespace wl
