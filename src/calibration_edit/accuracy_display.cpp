// The accuracy check on the screen: 42 labels placed on the picture at their
// grid points, showing the resolution, the distance from the jump point or the
// level code, each on the colour of its level; and the dated report block.
// The computations are the core's (core/accuracy.h).
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "calibration_edit/accuracy_colors.h"
#include "core/accuracy.h"
#include "core/text_file.h"
#include "platform/canvas.h"
#include "platform/clock.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <cmath>

namespace wl {

namespace {

// Moves, from the smallest move up, of a label that overlaps one placed
// before it: a little to the side, then up or down by its height.
std::vector<QPoint> labelMoves(QSize size) {
    std::vector<QPoint> moves;
    const int w = size.width() / 2 + 1, h = size.height() + 1;
    for (int ky = -6; ky <= 6; ++ky)
        for (int kx = -4; kx <= 4; ++kx) moves.emplace_back(kx * w, ky * h);
    std::stable_sort(moves.begin(), moves.end(), [](QPoint a, QPoint b) {
        return a.x() * a.x() + a.y() * a.y() < b.x() * b.x() + b.y() * b.y();
    });
    return moves;
}

}  // namespace

void Grid_Setup::btnAccuracyCheck_Click() {
    PassState& s = session().state;
    const LocalDateTime now = session().clock().now();
    const AccuracyPoints points = accuracyCheck(s.TransformCoefficients, s.JumpSurveyX, s.JumpSurveyY);

    // The report first: when it cannot be written the labels stay as they were.
    const AccuracyReportHeader header{now, s.CurrentGrid, s.FrontRatio, s.BackRatio, fieldTexts()};
    const std::string name = accuracyReportName(now);
    const QString path = session().pathInApplicationFolder(QString::fromStdString(name));
    const FileError error = appendToFile(path.toStdString(), accuracyReportBlock(header, points));
    // In a folder the official knows cannot be written, the check still shows its values.
    if (error != FileError::None && session().pass().services().tellsWriteFailure(path)) {
        calibrationError(QString::fromStdString(describe(error, path.toStdString())) +
                         QStringLiteral(" The accuracy check was not recorded and the values on the picture are "
                                        "unchanged."));
        return;
    }
    s.ResultLogName = name;

    const AccuracyDisplay display = optHomolgationLevel->isChecked()  ? AccuracyDisplay::HomologationLevel
                                    : optDisplayDistance->isChecked() ? AccuracyDisplay::Distance
                                                                      : AccuracyDisplay::Detail;
    for (const AccuracyPoint& point : points) {
        QLabel* label = AccuracyIndicator[static_cast<std::size_t>(point.index)];
        label->hide();
        const auto at = point.labelPosition();
        if (!at) continue;  // the point lies at infinity in the picture
        const std::string level = point.resolution ? levelCode(*point.resolution) : "NH";
        showAccuracyLabel(label, QString::fromStdString(accuracyLabelText(point, display)), level, at->x, at->y);
    }
    spreadAccuracyLabels();
    btnClearAccuracy->show();
    Show_grid();
}

// The labels stand at their grid points; where one would cover another it
// takes the nearest free place, so that every value can be read.
void Grid_Setup::spreadAccuracyLabels() {
    std::vector<QRect> placed;
    for (QLabel* label : AccuracyIndicator) {
        if (label->isHidden()) continue;
        const QRect at = label->geometry();
        QRect free = at;
        for (QPoint move : labelMoves(at.size())) {
            const QRect r = at.translated(move);
            if (std::none_of(placed.begin(), placed.end(), [&r](const QRect& p) { return p.intersects(r); })) {
                free = r;
                break;
            }
        }
        label->move(free.topLeft());
        placed.push_back(free);
    }
}

void Grid_Setup::showAccuracyLabel(QLabel* label, const QString& text, const std::string& level, double leftTwips,
                                   double topTwips) {
    label->setText(text);
    label->setProperty("levelCode", QString::fromStdString(level));
    label->setStyleSheet(QStringLiteral("QLabel { color: black; background: %1; border: 1px solid rgba(0, 0, 0, 140);"
                                        " padding: 0px 1px; }")
                             .arg(accuracyLevelColor(level).name()));
    label->adjustSize();
    canvas->anchorChild(label, QPointF(leftTwips, topTwips));
    label->show();
    label->raise();
}

void Grid_Setup::clear_accuracy_indicator() {
    for (QLabel* label : AccuracyIndicator) label->hide();
    btnClearAccuracy->hide();  // nothing left to clear
}

void Grid_Setup::btnClearAccuracy_Click() {
    btnClearAccuracy->hide();
    for (QLabel* label : AccuracyIndicator) label->hide();
}

void Grid_Setup::optAdvancedAccuracy_Click() { fmAccuracyConfig->show(); }

}  // namespace wl
