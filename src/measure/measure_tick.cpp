// The 50 ms tick of the measurement screen. A press of an arrow key moves the
// measuring pair one step; held past the repeat delay, one step per tick: left
// or right 15 twips (one pixel of the frame) at zooms below 2x, a fraction of
// a pixel when zoomed in or with Ctrl held (fineStepTwips); up or down 45
// twips for its top end, which stays between 720 and 6000. Then the point where the measuring
// line meets the reference line is mapped to the course, its deviation from
// the centre line (course x 1.25) is shown to two decimals, and with a valid
// calibration the boat edge markers are put half a boat width to each side.
#include "app/session.h"
#include "core/number_text.h"
#include "core/transform.h"
#include "measure/measure.h"
#include "model/line_measurement.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/key_state.h"
#include "platform/picture_view.h"

#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace wl {

namespace {
constexpr double kStepY = 45;
constexpr double kHighestTop = 720;
constexpr double kLowestTop = 6000;

// "1 px", "1/4 px" as a fraction sign where there is one.
QString pixelsOf(double stepTwips) {
    const long parts = std::lround(kTwipsPerPixel / stepTwips);
    switch (parts) {
        case 1: return QStringLiteral("1 px");
        case 2: return QStringLiteral("\u00bd px");
        case 4: return QStringLiteral("\u00bc px");
        case 8: return QStringLiteral("\u215b px");
        default: return QStringLiteral("1/%1 px").arg(parts);
    }
}
}  // namespace

void Measure::Timer1_Timer() {
    KeyState& keys = session().keys();
    const bool focusBack = session().state.FocusAfterMove != 0;
    auto moveX = [this](double dx) {
        lineStep_ = std::abs(dx);
        lnMeasure->setX1(lnMeasure->X1() + dx);
        lnMeasure->setX2(lnMeasure->X2() + dx);
        lnMeasure1->setX1(lnMeasure1->X1() + dx);
        lnMeasure1->setX2(lnMeasure1->X2() + dx);
    };
    auto moveTop = [this](double dy) {
        lnMeasure->setY1(lnMeasure->Y1() + dy);
        lnMeasure1->setY1(lnMeasure1->Y1() + dy);
    };
    bool moved = false;
    auto afterMove = [&] {
        moved = true;
        if (focusBack) Command1->setFocus(Qt::OtherFocusReason);
    };

    const double stepX = fineStepTwips(picture->zoom(), keys.fine());
    if (keys.poll(ArrowKey::Left)) {
        moveX(-stepX);
        afterMove();
    }
    if (keys.poll(ArrowKey::Up)) {
        if (lnMeasure->Y1() > kHighestTop) moveTop(-kStepY);
        afterMove();
    }
    if (keys.poll(ArrowKey::Right)) {
        moveX(stepX);
        afterMove();
    }
    if (keys.poll(ArrowKey::Down)) {
        if (lnMeasure->Y1() < kLowestTop) moveTop(kStepY);
        afterMove();
    }
    updateMeasurement();
    if (moved) keepMeasuredPointInView();
}

void Measure::updateMeasurement() {
    const PassState& s = session().state;
    const auto m = measureLine(s.TransformCoefficients, {lnMeasure->X1(), lnHorizPos->Y1()});
    measured_ = m.has_value();
    showStep(m ? std::optional<PlanePoint>(PlanePoint{lnMeasure->X1(), lnHorizPos->Y1()}) : std::nullopt);
    if (!m) {
        // The lines meet on or beyond the horizon of the water plane: there
        // is no course position, so no deviation to show or record.
        txtDeviation->clear();
        return;
    }
    measuredCourseY_ = m->course.y;
    txtDeviation->setText(m->deviationText);

    if (s.SetupValid == 0) return;
    // The edge markers stand at the course y of the measured point, half a
    // boat width to each side; the width is read for each side.
    const Coefficients& c = s.TransformCoefficients;
    double x = m->course.x - readNumber(txtBoatWidth->text().toStdString()) / 2;
    if (const auto left = courseToImage(c, {x, m->course.y})) {
        left_edge->setX1(left->x);
        left_edge->setX2(left->x);
    }
    left_edge->setY2(lnHorizPos->Y1());
    x = x + readNumber(txtBoatWidth->text().toStdString());
    if (const auto right = courseToImage(c, {x, m->course.y})) {
        right_edge->setX1(right->x);
        right_edge->setX2(right->x);
    }
    right_edge->setY2(lnHorizPos->Y1());
}

// The step of one press, with and without Ctrl, in pixels and in centimetres
// across the course at the point measured.
void Measure::showStep(const std::optional<PlanePoint>& at) {
    QString text;
    if (at) {
        const Coefficients& c = session().state.TransformCoefficients;
        const auto across = [&](double step) -> QString {
            const auto here = imageToCourse(c, *at), there = imageToCourse(c, {at->x + step, at->y});
            if (!here || !there) return pixelsOf(step);
            const double cm = std::fabs(there->x - here->x) * 100;
            return QStringLiteral("%1 = %2 cm").arg(pixelsOf(step), QString::fromStdString(formatFixed(cm, 1, cm < 0.1 ? 2 : 1)));
        };
        const double step = fineStepTwips(picture->zoom(), false), fine = fineStepTwips(picture->zoom(), true);
        text = QStringLiteral("step ") + across(step);
        if (fine != step) text += QStringLiteral(" (Ctrl: %1)").arg(across(fine));
    }
    if (lblStep->text() != text) lblStep->setText(text);
}

}  // namespace wl
