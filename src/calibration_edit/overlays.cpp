// Drawings that let the operator judge a calibration by eye: the gate buoy
// marks as circles ("Draw Buoys") and the twelve guide buoys of the course
// mapped into the picture ("Show Course").
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/transform.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

#include <QScrollBar>

namespace wl {

namespace {
const QColor kWhite(255, 255, 255);
const QString kSetupNotOk = QStringLiteral("Setup needs to be OK to do this - look for the smiley face");
constexpr double kDotOffset = 5;  // twips around a mark's centre dot

// The guide buoy lines, 1.15 m either side of the centre line, and the six
// stations 27 m after the upper gate and every 41 m after that.
constexpr double kGuideLineX[] = {0.1, 2.4};
constexpr double kFirstStationY = -27, kStationStepY = -41;
constexpr int kStations = 6;
}  // namespace

void Grid_Setup::Show_grid() {
    PassState& s = session().state;
    canvas->clearDrawing();
    canvas->setDrawWidth(2);
    const double v = Setup_Cross_size->value();
    for (Corner c : kCornerOrder) canvas->drawCircle(s.mark(c).x, s.mark(c).y, 2 * v, kWhite);
    s.CrossRadius = 2 * v;
    for (Corner c : kCornerOrder) {
        const MarkPosition m = s.mark(c);
        canvas->drawPoint(m.x, m.y, kWhite);
        canvas->drawPoint(m.x, m.y + kDotOffset, kWhite);
        canvas->drawPoint(m.x, m.y - kDotOffset, kWhite);
        canvas->drawPoint(m.x + kDotOffset, m.y, kWhite);
        canvas->drawPoint(m.x - kDotOffset, m.y, kWhite);
    }
}

void Grid_Setup::show_alignment_Click() {
    if (session().state.SetupValid == 0) {
        session().dialogs().inform(kSetupNotOk);
        return;
    }
    canvas->setDrawWidth(2);
    canvas->clearDrawing();
    Show_grid();
}

void Grid_Setup::btnShowAllBuoys_Click() {
    const PassState& s = session().state;
    if (s.SetupValid == 0) {
        session().dialogs().inform(kSetupNotOk);
        return;
    }
    // Added to what is drawn already, with the drawing width in force. A
    // course point the picture shows at infinity gets no cross.
    for (double x : kGuideLineX) {
        for (int j = 0; j < kStations; ++j) {
            const auto image = courseToImage(s.TransformCoefficients, {x, kFirstStationY + kStationStepY * j});
            if (!image) continue;
            const double v = Setup_Cross_size->value();
            canvas->drawLine(image->x - v, image->y, image->x + v, image->y, kWhite);
            canvas->drawLine(image->x, image->y - v, image->x, image->y + v, kWhite);
        }
    }
}

}  // namespace wl
