/*
 * Keeps a tool window that lists check buoys, which are buoys whose course position is known, so
 * that each can be clicked on the picture and compared with where the calibration puts it. Every
 * edit copies the Calibration's buoy list, changes the copy and hands it to setBuoys, which stores
 * it and calls refresh. refresh rebuilds the table, the summary and the picture overlay from the
 * Calibration's check results. Residuals and placed circles appear only after
 * setCalibrationOk(true). Choosing a row starts placing, and pictureClicked then records the click
 * and moves on to the next row.
 */
#include "calibration_edit/check_buoy_panel.h"

#include "app/controls.h"
#include "core/number_text.h"
#include "model/calibration.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/window_fit.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace wl {

namespace {

const QColor kClickColor(0, 230, 230);    // where a check buoy was clicked
const QColor kFlagColor(255, 140, 0);     // where the calibration puts a flagged one
const QColor kFlagBackground(255, 205, 205);
// Twips, at 15 per pixel as pixels() divides: the arm is 4 pixels and the circle radius 3.
constexpr double kClickArm = 60;          // twips: half the click cross
constexpr double kPlaceRadius = 45;       // twips: the calibration's position

QString text(const std::string& s) { return QString::fromStdString(s); }
QString plain(double v) { return text(plainNumberText(v)); }
QString centimetres(double metres) { return text(formatFixed(metres * 100, 1, 1)); }
QString metresText(double metres) { return text(formatFixed(metres, 1, 1)); }
// A click's place in pixels of the picture, to two decimals (the table keeps twips).
QString pixels(const PlanePoint& twips) {
    // A click stored at (300, 1507.5) twips reads as pixel 20 and 100.5.
    return QStringLiteral("%1, %2").arg(text(formatFixed(twips.x / 15, 1, 2)), text(formatFixed(twips.y / 15, 1, 2)));
}

// A course coordinate typed into the table: a number and nothing else.
std::optional<double> coordinate(const QString& typed) {
    bool ok = false;
    const double v = typed.trimmed().toDouble(&ok);
    // Blank text, text with units such as "12 m", NaN, infinities and magnitudes over 100000 give
    // nothing, while " 12.5 " gives 12.5. The survey-uncertainty box goes through the same check.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 100000) return std::nullopt;
    return v;
}

// Only the name and course columns are built editable, so the click and residual columns cannot be
// typed into. The table takes ownership of each item once it is set.
QTableWidgetItem* cell(const QString& value, bool editable, Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter) {
    auto* item = new QTableWidgetItem(value);
    item->setTextAlignment(align);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable) flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

}  // namespace

// The overlay callback is registered before the first refresh, so the picture's repaint draws this
// panel's crosses and circles. The filter on the screen lets the panel hide along with it.
CheckBuoyPanel::CheckBuoyPanel(Calibration& calibration, Dialogs& dialogs, PictureCanvas& picture, QWidget* screen)
    : QWidget(screen, Qt::Tool), calibration_(calibration), dialogs_(dialogs), picture_(picture) {
    setWindowTitle(QStringLiteral("Check Buoys"));
    setObjectName(QStringLiteral("frameCheckBuoys"));
    setAccessibleName(QStringLiteral("Check Buoys"));
    buildControls();
    picture_.setOverlay([this](std::vector<CanvasOp>& ops) { drawOverlay(ops); });
    refresh();
    resize(sizeHint().expandedTo(QSize(560, 400)));
    if (screen) screen->installEventFilter(this);
}

void CheckBuoyPanel::open() {
    // Placed at the screen's corner only on the first open; later opens keep where the user left
    // it, but keepWindowWithin still pulls it inside room_ every time.
    if (!placed_ && parentWidget()) {
        // Over the calibration screen's lower right corner, and within the
        // part of the screen that no panel of the desktop covers.
        const QRect screen = parentWidget()->frameGeometry();
        move(screen.right() - width() - 8, screen.bottom() - height() - 8);
        placed_ = true;
    }
    keepWindowWithin(*this, room_);
    show();
    raise();
    activateWindow();
}

void CheckBuoyPanel::setAvailableGeometry(const QRect& room) { room_ = room; }

// The window goes with the calibration screen.
bool CheckBuoyPanel::eventFilter(QObject* watched, QEvent* event) {
    // The base result is returned, so the screen still receives its own Hide.
    if (watched == parentWidget() && event->type() == QEvent::Hide) hide();
    return QWidget::eventFilter(watched, event);
}

void CheckBuoyPanel::buildControls() {
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(4);

    // Six columns, addressed by the Name to Along column constants.
    tblCheckBuoys = named(new QTableWidget(0, 6, this), QStringLiteral("tblCheckBuoys"), QStringLiteral("Check buoys"));
    tblCheckBuoys->setHorizontalHeaderLabels({QStringLiteral("Buoy"), QStringLiteral("x (m)"), QStringLiteral("y (m)"),
                                              QStringLiteral("Clicked (px)"), QStringLiteral("Across cm"),
                                              QStringLiteral("Along cm")});
    tblCheckBuoys->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblCheckBuoys->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing on a chosen row starts editing its current cell.
    tblCheckBuoys->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
    tblCheckBuoys->verticalHeader()->hide();
    tblCheckBuoys->verticalHeader()->setDefaultSectionSize(tblCheckBuoys->fontMetrics().height() + 6);
    // The names keep the room of the longest standard one; the numbers take what they need.
    QHeaderView* header = tblCheckBuoys->horizontalHeader();
    header->setSectionResizeMode(Name, QHeaderView::Stretch);
    for (int c = CourseX; c <= Along; ++c) header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    tblCheckBuoys->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics = tblCheckBuoys->fontMetrics();
    int numbers = 0;
    // One sample of the widest expected text per number column (x, y, the click in pixels, and
    // each residual with its ! or ? mark), plus 16 of padding each. With the horizontal scroll bar
    // off, every column then fits beside a long standard name.
    for (const char* widest : {"-10.25", "-232", "8888.88, 8888.88", "-8888.8 !", "-8888.8 ?"})
        numbers += metrics.horizontalAdvance(QString::fromLatin1(widest)) + 16;
    header->setMinimumSectionSize(metrics.horizontalAdvance(QStringLiteral("x (m)")) + 16);
    tblCheckBuoys->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Right guide 232 m")) + 20 + numbers);
    tblCheckBuoys->setToolTip(QStringLiteral(
        "Choose a buoy, then click where it meets the water on the picture. Double-click a name or a "
        "position to change it."));
    // Room for five rows plus the header.
    tblCheckBuoys->setMinimumHeight(tblCheckBuoys->verticalHeader()->defaultSectionSize() * 5 +
                                    header->sizeHint().height() + 4);
    layout->addWidget(tblCheckBuoys, 1);

    lblCheckSummary = makeLabel(this, QStringLiteral("lblCheckSummary"), QString());
    lblCheckSummary->setWordWrap(true);
    layout->addWidget(lblCheckSummary);

    auto* buttons = new QHBoxLayout;
    btnClearCheckClick = makeButton(this, QStringLiteral("btnClearCheckClick"), QStringLiteral("Clear Click"));
    btnAddCheckBuoy = makeButton(this, QStringLiteral("btnAddCheckBuoy"), QStringLiteral("Add Buoy"));
    btnRemoveCheckBuoy = makeButton(this, QStringLiteral("btnRemoveCheckBuoy"), QStringLiteral("Remove Buoy"));
    btnStandardCheckBuoys =
        makeButton(this, QStringLiteral("btnStandardCheckBuoys"), QStringLiteral("Standard Positions"));
    btnClearCheckClick->setToolTip(QStringLiteral("Forget where the chosen buoy was clicked"));
    btnAddCheckBuoy->setToolTip(QStringLiteral("A further buoy whose course position you know"));
    btnStandardCheckBuoys->setToolTip(QStringLiteral("The guide and skier buoys of the standard course, none clicked"));
    for (QPushButton* b : {btnClearCheckClick, btnAddCheckBuoy, btnRemoveCheckBuoy, btnStandardCheckBuoys}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    btnCloseCheckBuoys = makeButton(this, QStringLiteral("btnCloseCheckBuoys"), QStringLiteral("Close"));
    btnCloseCheckBuoys->setToolTip(QStringLiteral("Close this window (Escape); the clicks stay"));
    btnCloseCheckBuoys->setAutoDefault(false);

    auto* survey = new QHBoxLayout;
    auto* surveyLabel =
        makeLabel(this, QStringLiteral("lblSurveyUncertainty"), QStringLiteral("Survey uncertainty (m)"));
    txtSurveyUncertainty = makeTextBox(this, QStringLiteral("txtSurveyUncertainty"),
                                       QStringLiteral("Survey uncertainty (m)"), plain(calibration_.surveyUncertainty()));
    txtSurveyUncertainty->setFixedWidth(64);
    txtSurveyUncertainty->setToolTip(
        QStringLiteral("Standard uncertainty of each surveyed gate buoy coordinate, metres (0.02 unless the "
                       "survey says otherwise)"));
    surveyLabel->setBuddy(txtSurveyUncertainty);
    survey->addWidget(surveyLabel);
    survey->addWidget(txtSurveyUncertainty);
    survey->addStretch(1);
    survey->addWidget(btnCloseCheckBuoys);
    layout->addLayout(survey);

    connect(tblCheckBuoys, &QTableWidget::cellChanged, this, &CheckBuoyPanel::cellEdited);
    // Choosing a row tells listeners that placing has begun, and the repaint draws the chosen
    // buoy's marks twice as thick.
    connect(tblCheckBuoys, &QTableWidget::itemSelectionChanged, this, [this] {
        if (placing()) emit placingStarted();
        picture_.update();
    });
    connect(txtSurveyUncertainty, &QLineEdit::textChanged, this, &CheckBuoyPanel::surveyUncertaintyEdited);
    connect(btnClearCheckClick, &QPushButton::clicked, this, &CheckBuoyPanel::clearClick);
    connect(btnAddCheckBuoy, &QPushButton::clicked, this, &CheckBuoyPanel::addBuoy);
    connect(btnRemoveCheckBuoy, &QPushButton::clicked, this, &CheckBuoyPanel::removeBuoy);
    connect(btnStandardCheckBuoys, &QPushButton::clicked, this, &CheckBuoyPanel::standardPositions);
    // Closing only hides the panel; the clicks stay in the Calibration.
    connect(btnCloseCheckBuoys, &QPushButton::clicked, this, &QWidget::hide);
}

// Escape closes the window; while a cell is edited it ends the editing first.
void CheckBuoyPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---------------------------------------------------------------- showing

void CheckBuoyPanel::refresh() {
    const std::vector<CheckBuoy>& buoys = calibration_.checkBuoys();
    const CalibrationCheck check = calibration_.check();
    // Residuals are shown only while the calibration has been reported usable through
    // setCalibrationOk.
    const bool valid = calibrationOk_;
    // The rows are rewritten with filling_ raised, so cellEdited ignores any change signal these
    // writes cause instead of storing the table back into the Calibration.
    filling_ = true;
    const int selected = tblCheckBuoys->currentRow();
    tblCheckBuoys->setRowCount(static_cast<int>(buoys.size()));
    for (std::size_t i = 0; i < buoys.size(); ++i)
        fillRow(static_cast<int>(i), buoys[i], valid ? check.residuals[i] : std::nullopt);
    // A selection on a row that no longer exists after the rewrite is dropped, so placing() turns
    // false.
    if (selected >= tblCheckBuoys->rowCount()) tblCheckBuoys->clearSelection();
    filling_ = false;

    QString summary;
    int clicked = 0;
    for (const CheckBuoy& b : buoys) clicked += b.image ? 1 : 0;
    // Three cases: nothing clicked, clicked but no usable calibration, or the results. In the
    // last, the flag limit, which is kept in metres, is shown in centimetres.
    if (clicked == 0) {
        summary = QStringLiteral("No check buoy clicked: choose one in the table, then click it on the picture.");
    } else if (!valid) {
        summary = QStringLiteral("%1 clicked. Complete the calibration to see the residuals.").arg(clicked);
    } else {
        summary = QStringLiteral("%1 clicked: RMS across the course %2 cm, %3 over %4 cm")
                      .arg(check.clicked)
                      .arg(centimetres(check.rmsAcross))
                      .arg(check.flagged == 0 ? QStringLiteral("none") : QString::number(check.flagged))
                      .arg(plain(kCheckFlagLimit * 100));
        if (check.wrongBuoys > 0)
            summary += QStringLiteral(". %1 probably on the wrong buoy: metres off along the course (marked ?); "
                                      "choose the row and click that buoy again")
                           .arg(check.wrongBuoys);
    }
    lblCheckSummary->setText(summary);
    // The summary turns red and bold only when there are results and at least one buoy is flagged
    // or probably wrong.
    const bool warn = valid && (check.flagged > 0 || check.wrongBuoys > 0);
    lblCheckSummary->setStyleSheet(warn ? QStringLiteral("QLabel { color: #b00020; font-weight: bold; }") : QString());
    const QString survey = plain(calibration_.surveyUncertainty());
    const auto typed = coordinate(txtSurveyUncertainty->text());
    // The box is rewritten only when its text does not read as the stored value. With 0.02 stored,
    // "0.020" is left alone, but "abc" goes back to 0.02 on the next refresh. The blocker keeps
    // the rewrite from re-entering surveyUncertaintyEdited, and the red background goes because
    // the text is the stored one again.
    if (!typed || *typed != calibration_.surveyUncertainty()) {
        const QSignalBlocker quiet(txtSurveyUncertainty);
        txtSurveyUncertainty->setText(survey);
        txtSurveyUncertainty->setStyleSheet(QString());
    }
    picture_.update();
}

void CheckBuoyPanel::fillRow(int row, const CheckBuoy& b, const std::optional<CheckResidual>& residual) {
    tblCheckBuoys->setItem(row, Name, cell(text(b.name), true, Qt::AlignLeft | Qt::AlignVCenter));
    tblCheckBuoys->setItem(row, CourseX, cell(plain(b.course.x), true));
    tblCheckBuoys->setItem(row, CourseY, cell(plain(b.course.y), true));
    // An unclicked buoy shows "-" and has no tooltip.
    QTableWidgetItem* clicked = cell(b.image ? pixels(*b.image) : QStringLiteral("-"), false);
    if (b.image) clicked->setToolTip(QStringLiteral("Clicked at pixel %1 of the picture").arg(pixels(*b.image)));
    tblCheckBuoys->setItem(row, Clicked, clicked);
    QTableWidgetItem* across = cell(residual ? centimetres(residual->across) : QString(), false);
    QTableWidgetItem* along = cell(residual ? centimetres(residual->along) : QString(), false);
    // A flagged residual gets " !" on the across value, and a probable wrong buoy gets " ?" on the
    // along value. The along value in its tooltip is given in metres, against centimetres in the
    // cell.
    if (residual && residual->flagged) {
        across->setText(across->text() + QStringLiteral(" !"));
        across->setToolTip(QStringLiteral("More than %1 cm across the course from where the calibration puts it")
                               .arg(plain(kCheckFlagLimit * 100)));
    }
    if (residual && residual->wrongBuoy) {
        along->setText(along->text() + QStringLiteral(" ?"));
        along->setToolTip(QStringLiteral("%1 m along the course from this buoy, where one pixel row spans %2 m: "
                                         "probably another buoy was clicked")
                              .arg(metresText(residual->along), text(formatFixed(residual->rowSpan, 1, 2))));
    }
    // The name and course cells are coloured through the table, but across and along are coloured
    // before they are set, as the table still holds the previous items there. Every refresh builds
    // new items, so a row that stops being flagged loses its colour.
    if (residual && (residual->flagged || residual->wrongBuoy))
        for (int c = Name; c <= Along; ++c)
            if (QTableWidgetItem* item = c == Across ? across : c == Along ? along : tblCheckBuoys->item(row, c))
                item->setBackground(kFlagBackground);
    tblCheckBuoys->setItem(row, Across, across);
    tblCheckBuoys->setItem(row, Along, along);
}

void CheckBuoyPanel::setCalibrationOk(bool ok) {
    // Every change of this flag rebuilds the table and the summary at once.
    calibrationOk_ = ok;
    refresh();
}

// The clicked buoys over the picture: a cross where clicked, a circle where the calibration puts the buoy.
void CheckBuoyPanel::drawOverlay(std::vector<CanvasOp>& ops) const {
    const std::vector<CheckBuoy>& buoys = calibration_.checkBuoys();
    const CalibrationCheck check = calibration_.check();
    // While placing, the chosen row's marks are drawn with width 2; all others use width 1.
    const int chosen = placing() ? tblCheckBuoys->currentRow() : -1;
    for (std::size_t i = 0; i < buoys.size(); ++i) {
        const CheckBuoy& b = buoys[i];
        const int width = static_cast<int>(i) == chosen ? 2 : 1;
        if (b.image) {
            const QPointF at(b.image->x, b.image->y);
            ops.push_back({CanvasOp::Kind::Line, at - QPointF(kClickArm, 0), at + QPointF(kClickArm, 0), 0, kClickColor, width});
            ops.push_back({CanvasOp::Kind::Line, at - QPointF(0, kClickArm), at + QPointF(0, kClickArm), 0, kClickColor, width});
        }
        // The circle is drawn only for a clicked buoy and only with a usable calibration. When
        // courseToImage gives no point, the buoy has no circle.
        if (!calibrationOk_ || !b.image) continue;
        if (const auto placed = courseToImage(calibration_.coefficients(), b.course)) {
            // The index is checked against the residuals, and a buoy without a residual counts as
            // not flagged.
            const bool flagged = i < check.residuals.size() && check.residuals[i] && check.residuals[i]->flagged;
            ops.push_back({CanvasOp::Kind::Circle, QPointF(placed->x, placed->y), {}, kPlaceRadius,
                           flagged ? kFlagColor : kClickColor, width});
        }
    }
}

// ---------------------------------------------------------------- choosing and clicking

bool CheckBuoyPanel::placing() const {
    const int row = tblCheckBuoys->currentRow();
    // Placing needs a current row inside the table and a non-empty selection. release sets the
    // current cell to (-1, -1), which ends it.
    return row >= 0 && row < tblCheckBuoys->rowCount() && !tblCheckBuoys->selectedItems().isEmpty();
}

void CheckBuoyPanel::release() {
    if (!placing()) return;
    // The blocker stops itemSelectionChanged from firing, so the repaint is asked for directly.
    const QSignalBlocker quiet(tblCheckBuoys);
    tblCheckBuoys->clearSelection();
    tblCheckBuoys->setCurrentCell(-1, -1);
    picture_.update();
}

void CheckBuoyPanel::pictureClicked(double x, double y) {
    if (!placing()) return;
    const int row = tblCheckBuoys->currentRow();
    std::vector<CheckBuoy> buoys = calibration_.checkBuoys();
    // A row past the stored list is ignored.
    if (row >= static_cast<int>(buoys.size())) return;
    // The click is stored in twips as received.
    buoys[static_cast<std::size_t>(row)].image = PlanePoint{x, y};
    setBuoys(std::move(buoys));
    // The next buoy is chosen for the next click.
    if (row + 1 < tblCheckBuoys->rowCount()) tblCheckBuoys->selectRow(row + 1);
    else release();
}

// ---------------------------------------------------------------- editing

void CheckBuoyPanel::setBuoys(std::vector<CheckBuoy> buoys) {
    calibration_.setCheckBuoys(std::move(buoys));
    refresh();
}

void CheckBuoyPanel::cellEdited(int row, int column) {
    // Writes made by refresh itself are not edits.
    if (filling_) return;
    std::vector<CheckBuoy> buoys = calibration_.checkBuoys();
    if (row < 0 || row >= static_cast<int>(buoys.size())) return;
    CheckBuoy& b = buoys[static_cast<std::size_t>(row)];
    const QString typed = tblCheckBuoys->item(row, column)->text();
    if (column == Name) {
        // The name is the rest of a line of the side file: one line, not empty.
        const QString name = typed.simplified();
        // simplified() folds runs of spaces and line breaks into single spaces: "  Left  guide\n"
        // becomes "Left guide". A name that ends up empty keeps the old one.
        b.name = name.isEmpty() ? b.name : name.toStdString();
    } else if (column == CourseX || column == CourseY) {
        const auto v = coordinate(typed);
        // A rejected coordinate leaves the buoy unchanged. The setBuoys below still refreshes,
        // which writes the kept value back into the cell.
        if (!v) {
            dialogs_.inform(QStringLiteral("\"%1\" is not a course position in metres; the buoy keeps %2.")
                                .arg(typed, plain(column == CourseX ? b.course.x : b.course.y)),
                            MessageIcon::Exclamation);
        } else {
            (column == CourseX ? b.course.x : b.course.y) = *v;
        }
    }
    setBuoys(std::move(buoys));
}

void CheckBuoyPanel::surveyUncertaintyEdited(const QString& typed) {
    // Taken while it reads as a standard uncertainty; the box says when it does not.
    const auto v = coordinate(typed);
    // Values from 0 to 1 inclusive are stored. Anything else, such as "1.5", only turns the box
    // red and names the value still in use. Nothing is refreshed here.
    const bool ok = v && *v >= 0 && *v <= 1;
    txtSurveyUncertainty->setStyleSheet(ok ? QString() : QStringLiteral("QLineEdit { background: #ffd0d0; }"));
    txtSurveyUncertainty->setToolTip(ok ? QStringLiteral("Standard uncertainty of each surveyed gate buoy "
                                                         "coordinate, metres (0.02 unless the survey says otherwise)")
                                        : QStringLiteral("A number of metres from 0 to 1; %1 is used meanwhile")
                                              .arg(plain(calibration_.surveyUncertainty())));
    if (ok) calibration_.setSurveyUncertainty(*v);
}

void CheckBuoyPanel::clearClick() {
    const int row = tblCheckBuoys->currentRow();
    std::vector<CheckBuoy> buoys = calibration_.checkBuoys();
    if (row < 0 || row >= static_cast<int>(buoys.size())) return;
    // Only the click is forgotten; the buoy and its course position stay.
    buoys[static_cast<std::size_t>(row)].image.reset();
    setBuoys(std::move(buoys));
}

void CheckBuoyPanel::addBuoy() {
    std::vector<CheckBuoy> buoys = calibration_.checkBuoys();
    // A new buoy is named after the new count, placed at course (1.25, 0) and left unclicked.
    // Choosing its row below starts placing it.
    buoys.push_back({"Buoy " + std::to_string(buoys.size() + 1), {1.25, 0}, std::nullopt});
    setBuoys(std::move(buoys));
    tblCheckBuoys->selectRow(tblCheckBuoys->rowCount() - 1);
    tblCheckBuoys->scrollToBottom();
}

void CheckBuoyPanel::removeBuoy() {
    const int row = tblCheckBuoys->currentRow();
    std::vector<CheckBuoy> buoys = calibration_.checkBuoys();
    if (row < 0 || row >= static_cast<int>(buoys.size())) return;
    // release comes before setBuoys, so the selection does not stay on the row that moves up into
    // the removed one's place.
    buoys.erase(buoys.begin() + row);
    release();
    setBuoys(std::move(buoys));
}

void CheckBuoyPanel::standardPositions() {
    const auto& buoys = calibration_.checkBuoys();
    // Confirmation is asked only when some buoy has been clicked. The standard list then replaces
    // the whole table, names and positions included.
    const bool clicked = std::any_of(buoys.begin(), buoys.end(), [](const CheckBuoy& b) { return b.image.has_value(); });
    if (clicked && dialogs_.message({QStringLiteral("Put back the standard guide and skier buoys? The clicks and "
                                                    "positions in the table are forgotten."),
                                     MessageIcon::Question, {}, MessageButtons::YesNo}) != MessageAnswer::Yes)
        return;
    release();
    setBuoys(standardCheckBuoys());
}

}  // namespace wl
