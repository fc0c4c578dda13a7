// The calibration screen's editing controls: the micro-adjust arrows with the
// cross size and the lock, the accuracy check's buttons and display options,
// and the accuracy labels over the picture.
#include "app/controls.h"
#include "calibration/grid_setup.h"
#include "calibration/panel_parts.h"
#include "calibration_edit/arrow_icons.h"
#include "calibration_edit/label_drag.h"
#include "platform/canvas.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace wl {

using panel::groupBox;
using panel::keepPlaceWhenHidden;

// Builds one row of two group boxes: a keypad of four arrow buttons under a "Micro-Adjust"
// caption, and a column with the lock checkbox between two empty placeholder widgets.
// buildFloatingLabels sizes those placeholders and lays its floating labels over them, so it must
// run after this method, or crossSizePlace_ and lockedLabelPlace_ are still unset when it reads
// them.
QWidget* Grid_Setup::buildAdjustment() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    // No margins of its own, so the row sits flush in whatever layout receives it.
    layout->setContentsMargins(0, 0, 0, 0);

    auto* adjust = groupBox(QStringLiteral("frameAdjustment"), QString());
    auto* pad = new QGridLayout(adjust);
    // Zero spacing keeps the four arrows close together as one pad.
    pad->setSpacing(0);
    AdjustmentLabel = makeLabel(adjust, QStringLiteral("AdjustmentLabel"), QStringLiteral("Micro-Adjust"));
    // Each arrow gets its object name, an arrow icon and a tooltip built from its caption, so "up"
    // gives "Move the mark one pixel up".
    auto arrow = [&](const char* name, const char* caption, ArrowDirection direction) {
        auto* b = named(new QToolButton(adjust), QString::fromLatin1(name), QString::fromLatin1(caption));
        b->setIcon(arrowIcon(direction));
        b->setIconSize(QSize(22, 22));
        b->setAutoRaise(true);
        // Clicking an arrow leaves keyboard focus on whichever control had it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolTip(QStringLiteral("Move the mark one pixel %1").arg(QString::fromLatin1(caption)));
        return b;
    };
    AdjustUp = arrow("AdjustUp", "up", ArrowDirection::Up);
    AdjustDown = arrow("AdjustDown", "down", ArrowDirection::Down);
    AdjustLeft = arrow("AdjustLeft", "left", ArrowDirection::Left);
    AdjustRight = arrow("AdjustRight", "right", ArrowDirection::Right);
    // The caption spans all three columns of row 0. The arrows form a cross: Up at (1,1), Left at
    // (2,0), Right at (2,2) and Down at (3,1), with the centre cell (2,1) left empty.
    pad->addWidget(AdjustmentLabel, 0, 0, 1, 3, Qt::AlignHCenter);
    pad->addWidget(AdjustUp, 1, 1);
    pad->addWidget(AdjustLeft, 2, 0);
    pad->addWidget(AdjustRight, 2, 2);
    pad->addWidget(AdjustDown, 3, 1);
    layout->addWidget(adjust);

    auto* marks = groupBox(QStringLiteral("frameMarks"), QString());
    auto* markLayout = new QVBoxLayout(marks);
    // Stays empty: it only reserves room in the layout for the floating cross size label and its
    // bar.
    crossSizePlace_ = new QWidget(marks);
    crossSizePlace_->setObjectName(QStringLiteral("crossSizePlace"));
    markLayout->addWidget(crossSizePlace_);
    chkboxGridLock = makeCheckBox(marks, QStringLiteral("chkboxGridLock"), QStringLiteral("Lock Grid Buoys"));
    chkboxGridLock->setToolTip(QStringLiteral("Move all four marks together"));
    markLayout->addWidget(chkboxGridLock);
    lockedLabelPlace_ = new QWidget(marks);
    lockedLabelPlace_->setObjectName(QStringLiteral("gridLockedPlace"));
    markLayout->addWidget(lockedLabelPlace_);
    // The stretch pushes the three items to the top of the box.
    markLayout->addStretch(1);
    // Stretch factor 1 gives the marks box any extra width; the arrow pad keeps its own size.
    layout->addWidget(marks, 1);
    return row;
}

// The two draggable labels (and the cross size bar the label carries) float
// over the window; they start on their places in the panel.
void Grid_Setup::buildFloatingLabels(QWidget* central) {
    // Both labels and the bar are children of central but are not added to any layout, so they
    // float over the panel rather than taking part in it.
    CrossSizeLabel = makeLabel(central, QStringLiteral("CrossSizeLabel"), QStringLiteral("Cross Size"));
    Setup_Cross_size = named(new QScrollBar(Qt::Horizontal, central), QStringLiteral("Setup_Cross_size"),
                             QStringLiteral("Cross Size"));
    // The bar's step and page step are equal, so an arrow click and a click in the trough each
    // move the cross size by kCrossSizeStep.
    Setup_Cross_size->setRange(kCrossSizeMin, kCrossSizeMax);
    Setup_Cross_size->setSingleStep(kCrossSizeStep);
    Setup_Cross_size->setPageStep(kCrossSizeStep);
    Setup_Cross_size->setValue(kCrossSizeInitial);
    Setup_Cross_size->setToolTip(QStringLiteral("Half-length of the mark crosses"));
    gridLockedLabel = makeLabel(central, QStringLiteral("gridLockedLabel"), QStringLiteral("GRID LOCKED!"));
    gridLockedLabel->setAlignment(Qt::AlignCenter);
    gridLockedLabel->setStyleSheet(
        QStringLiteral("QLabel { color: white; background: #c62828; font-weight: bold; padding: 2px 6px;"
                       " border-radius: 3px; }"));
    // The placeholder height is the label's height, plus 2, plus the bar's height. The 2 matches
    // the gap LabelDrag leaves between a label and its companion, so the placeholder covers
    // exactly the stack that will be laid over it.
    crossSizePlace_->setFixedHeight(CrossSizeLabel->sizeHint().height() + 2 + Setup_Cross_size->sizeHint().height());
    // This label carries no companion, so its placeholder needs only the label's own height.
    lockedLabelPlace_->setFixedHeight(gridLockedLabel->sizeHint().height());
    // Each constructor puts its label on its placeholder at once. Without a companion, LabelDrag
    // widens the locked label to at least the placeholder's width.
    crossSizeDrag_ = std::make_unique<LabelDrag>(CrossSizeLabel, Setup_Cross_size, crossSizePlace_);
    lockedLabelDrag_ = std::make_unique<LabelDrag>(gridLockedLabel, nullptr, lockedLabelPlace_);
}

// Builds a grid with three parts in row 0: a column of the two buttons, the display mode frame and
// the display options frame. The colour legend sits under all three in row 1.
QWidget* Grid_Setup::buildAccuracy() {
    auto* box = groupBox(QStringLiteral("frameAccuracyCheck"), QStringLiteral("Accuracy Check"));
    auto* grid = new QGridLayout(box);

    btnAccuracyCheck = makeButton(box, QStringLiteral("btnAccuracyCheck"), QStringLiteral("Accuracy"));
    btnAccuracyCheck->setToolTip(QStringLiteral("Show how much course one pixel covers at 42 points"));
    btnClearAccuracy = makeButton(box, QStringLiteral("btnClearAccuracy"), QStringLiteral("Clear Accuracy Values"));
    // With autoDefault off, neither button becomes the default button while it has keyboard focus.
    for (QPushButton* b : {btnAccuracyCheck, btnClearAccuracy}) b->setAutoDefault(false);

    fmAccuracyDisplay = groupBox(QStringLiteral("fmAccuracyDisplay"), QStringLiteral("Accuracy "));
    auto* displayLayout = new QVBoxLayout(fmAccuracyDisplay);
    displayLayout->setAlignment(Qt::AlignTop);
    optAdvancedAccuracy = makeOption(fmAccuracyDisplay, QStringLiteral("optAdvancedAccuracy"), QStringLiteral("Advanced"));
    optAdvancedAccuracy->setChecked(true);
    // Alone in its frame, it stays selected when clicked again.
    auto* advancedGroup = new QButtonGroup(this);
    advancedGroup->addButton(optAdvancedAccuracy);
    displayLayout->addWidget(optAdvancedAccuracy);
    displayLayout->addStretch(1);

    fmAccuracyConfig = groupBox(QStringLiteral("fmAccuracyConfig"), QStringLiteral("Display"));
    // Two to a row, so that the panel keeps to a 768-pixel screen.
    auto* configLayout = new QGridLayout(fmAccuracyConfig);
    configLayout->setVerticalSpacing(2);
    optDisplayDistance = makeOption(fmAccuracyConfig, QStringLiteral("optDisplayDistance"), QStringLiteral("Distance"));
    optDetailMeasurement = makeOption(fmAccuracyConfig, QStringLiteral("optDetailMeasurement"), QStringLiteral("Detail "));
    optHomolgationLevel = makeOption(fmAccuracyConfig, QStringLiteral("optHomolgationLevel"), QStringLiteral("Hom.Lvl"));
    optDetailMeasurement->setChecked(true);
    optDisplayDistance->setToolTip(QStringLiteral("Distance from the jump point, metres"));
    optDetailMeasurement->setToolTip(QStringLiteral("Metres of course across one pixel"));
    optHomolgationLevel->setToolTip(QStringLiteral("Level code of the resolution"));
    // The group is exclusive, so exactly one of the three display options stays checked, starting
    // with Detail.
    displayGroup_ = new QButtonGroup(this);
    int place = 0;
    for (QRadioButton* o : {optDisplayDistance, optDetailMeasurement, optHomolgationLevel}) {
        displayGroup_->addButton(o);
        // place / 2 gives the row and place % 2 the column: Distance lands at (0,0), Detail at
        // (0,1) and Hom.Lvl at (1,0).
        configLayout->addWidget(o, place / 2, place % 2);
        ++place;
    }

    // What the label colours mean.
    auto* legend = makeLabel(box, QStringLiteral("lblAccuracyLegend"), QString());
    legend->setTextFormat(Qt::RichText);
    // Four coloured bands by the course metres one pixel covers: up to 0.10, up to 0.15, up to
    // 0.20, and more than that.
    legend->setText(QStringLiteral(
        "<span style='background:#7ee081'>&nbsp;R&nbsp;</span> &le;&nbsp;0.10&nbsp;m&nbsp; "
        "<span style='background:#ffe066'>&nbsp;L&nbsp;</span> &le;&nbsp;0.15&nbsp;m&nbsp; "
        "<span style='background:#ffa94d'>&nbsp;C&nbsp;</span> &le;&nbsp;0.20&nbsp;m&nbsp; "
        "<span style='background:#ff6b6b'>&nbsp;NH&nbsp;</span> more"));
    legend->setToolTip(QStringLiteral("Label colours: course metres covered by one pixel"));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(btnAccuracyCheck);
    buttons->addWidget(btnClearAccuracy);
    buttons->addStretch(1);
    grid->addLayout(buttons, 0, 0);
    grid->addWidget(fmAccuracyDisplay, 0, 1, Qt::AlignTop);
    grid->addWidget(fmAccuracyConfig, 0, 2, Qt::AlignTop);
    grid->addWidget(legend, 1, 0, 1, 3);
    // Column 2 takes any spare width, so the buttons and the mode frame keep their natural size.
    grid->setColumnStretch(2, 1);
    // Only these four controls are passed to keepPlaceWhenHidden; the legend and the box itself
    // are not.
    for (QWidget* w : std::initializer_list<QWidget*>{btnAccuracyCheck, btnClearAccuracy, fmAccuracyDisplay, fmAccuracyConfig})
        keepPlaceWhenHidden(w);
    return box;
}

// Creates kAccuracyIndicators labels as children of the canvas, so they can be placed over the
// picture. Each starts hidden and empty, in the window font scaled to 80%, so a 10-point font
// gives 8 points.
void Grid_Setup::buildAccuracyIndicators() {
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    for (int i = 0; i < kAccuracyIndicators; ++i) {
        QLabel* label = makeLabel(canvas, QStringLiteral("AccuracyIndicator%1").arg(i), QString());
        label->setFont(small);
        // Text uses the palette's WindowText colour.
        label->setForegroundRole(QPalette::WindowText);
        label->hide();
        // The array is indexed by std::size_t, so the int loop counter is converted.
        AccuracyIndicator[static_cast<std::size_t>(i)] = label;
    }
}
}  // namespace wl
