#pragma once
// Helpers of the calibration screen tests: a setup frame, the screen opened
// with it, and the four marks placed by clicks on the picture.
#include "calibration/grid_setup.h"
#include "core/setup_file.h"
#include "core/transform.h"
#include "platform/canvas.h"
#include "test_session.h"

#include <QToolButton>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <array>
#include <vector>

namespace wl::test {

// The four marks in pixels by corner (upper left, upper right, lower left,
// lower right): a far gate 80 pixels wide above a near gate 400 pixels wide.
using MarkPixels = std::array<QPoint, 4>;
inline constexpr MarkPixels kMarkPixels{{{400, 200}, {480, 200}, {200, 633}, {600, 633}}};

inline QImage setupFrame(QSize size = {800, 700}) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(40, 90, 120));
    return frame;
}

// The screen as "Proceed to Setup" opens it, with a captured frame.
inline Grid_Setup& openGridSetup(TestSession& t, const QImage& frame = setupFrame()) {
    t->frames().capture(frame);
    Grid_Setup& g = t->gridSetup();
    g.show();
    return g;
}

// The eighteen calibration fields by their object names, in CalibrationField order.
inline constexpr std::array<const char*, kCalibrationFields> kCalibrationFieldNames{
    "upper_left_x", "upper_left_y", "upper_right_x", "upper_right_y", "lower_left_x", "lower_left_y",
    "lower_right_x", "lower_right_y", "ul_survey_x", "ul_survey_y", "ur_survey_x", "ur_survey_y",
    "ll_survey_x", "ll_survey_y", "lr_survey_x", "lr_survey_y", "jump_x", "jump_y"};

inline QLineEdit* fieldOf(Grid_Setup& g, CalibrationField f) {
    return child<QLineEdit>(g, kCalibrationFieldNames[static_cast<std::size_t>(f)]);
}

// The option button that selects a corner's mark.
inline QRadioButton* selectorOf(Grid_Setup& g, Corner c) {
    static const char* names[] = {"upper_left_button", "upper_right_button", "lower_left_button", "lower_right_button"};
    return child<QRadioButton>(g, names[static_cast<int>(c)]);
}

// The accuracy labels on the picture, AccuracyIndicator0..50.
inline std::vector<QLabel*> accuracyIndicators(Grid_Setup& g) {
    std::vector<QLabel*> labels;
    for (int i = 0; i < Grid_Setup::kAccuracyIndicators; ++i)
        labels.push_back(child<QLabel>(g, QStringLiteral("AccuracyIndicator%1").arg(i)));
    return labels;
}

inline void placeMark(Grid_Setup& g, Corner c, QPoint pixel, Qt::MouseButton button = Qt::LeftButton) {
    selectorOf(g, c)->click();
    child<QToolButton>(g, "btnZoomActual")->click();  // a pixel of the screen is a pixel of the picture
    QTest::mouseClick(child<PictureCanvas>(g, "picture"), button, Qt::NoModifier, pixel);
}

inline void placeMarks(Grid_Setup& g, const MarkPixels& marks = kMarkPixels) {
    for (Corner c : kCornerOrder) placeMark(g, c, marks[static_cast<std::size_t>(c)]);
}

// Marks placed and "Complete" pressed: a valid setup with the default survey.
inline void calibrate(Grid_Setup& g, const MarkPixels& marks = kMarkPixels) {
    placeMarks(g, marks);
    child<QPushButton>(g, "Load")->click();
}

// The coefficients c1..c8 solved from the four gate buoys of `values` (a
// setup data file written by a test); the test stops when they do not solve.
inline Coefficients coefficientsOf(const CalibrationValues& values) {
    PassState s;
    applyCalibration(s, values);
    if (!SolveTransform(s).solved()) qFatal("the test's gate buoys do not solve");
    return s.TransformCoefficients;
}

inline int countLines(const QByteArray& text) { return static_cast<int>(text.count("\r\n")); }

}  // namespace wl::test
