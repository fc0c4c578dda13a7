/*
 * Builds and runs the measurement screen: the captured frame in a zoomable picture carrying a
 * measuring line pair, a reference line and optional boat-edge lines, beside a fixed-width panel
 * of read-only figures, answer buttons, Auto-Advance and tabs of recorded points and line options.
 * The session's measurement loop drives the screen through presentPoint, waitForSave,
 * measurementComplete and leaveMeasurement. Record, Resample, Abort and the Auto-Advance timer
 * send their answer back through answer(), while undo and re-measure call the loop directly. Arrow
 * keys are withheld from every child control so the measuring line can have them, and the zoom and
 * loupe are stored in the settings whenever they change.
 */
#include "measure/measure.h"

#include "app/controls.h"
#include "app/session.h"
#include "core/number_text.h"
#include "measure/frame_flag.h"
#include "measure/measure_marks.h"
#include "model/pass.h"
#include "model/pass_record.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/fixed_font.h"
#include "platform/key_state.h"
#include "platform/picture_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QFontMetrics>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace wl {

namespace {

// Shown word-wrapped at the top of the panel for every point.
const QString kInstructions = QStringLiteral(
    "Use Right and Left Arrow keys to position the line at the center of the boat and then Record Deviation.  "
    "Use Up and Down arrows to position top of measurement line.");
// Shown by chkEdgeOn_Click each time the markers are turned on, before they appear.
const QString kEdgeCaution = QStringLiteral(
    "Please use caution when using the edge lines.  If the boat is turned or angled, using the edge markers alone "
    "may lead to inaccurate results.  Be sure the center line is as close as possible to the pylon position.");
// btnPause_Click tells paused from running by comparing the button's caption with kPause, so the
// two captions must stay different.
const QString kPause = QStringLiteral("Pause");
const QString kResume = QStringLiteral("Resume");

// autoAdvanceInterval clamps typed seconds to this, so 65.535 seconds becomes 65535 ms.
constexpr double kMaxAutoSeconds = 65.535;  // the interval is held in milliseconds, 0..65535
// The settings group written by rememberView and read back by restoreRememberedView; the key names
// inside it must match in both.
const QString kViewSettings = QStringLiteral("measureView");

// The event type is checked before the cast, so only these three key event types are read as key
// events; the shortcut override is included because Qt sends it ahead of the press, and a shortcut
// could otherwise take the arrow first.
bool isArrowKey(const QEvent* event) {
    const auto type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

// Keeps the accessible name equal to the caption, so screen readers announce Pause or Resume as
// the button now reads.
void setCaption(QPushButton* button, const QString& caption) {
    button->setText(caption);
    button->setAccessibleName(caption);
}

// The figures are outputs only: with no focus, Tab and the arrow keys never land in them, and
// focus stays on Record.
QLineEdit* readOnlyField(QWidget* parent, const char* name, const char* label) {
    QLineEdit* box = makeTextBox(parent, QString::fromLatin1(name), QString::fromLatin1(label));
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

}  // namespace

// Order matters: buildLines needs the canvas and must precede the connections on lnMeasure and
// lnHorizPos. All controls must exist before connectControls runs and before the event filter goes
// onto every child, because only the children present at that moment get it. The timers start
// last.
Measure::Measure(Session& session) : ScreenWindow(session, QStringLiteral("Measure"), OnClose::Leave) {
    setWindowTitle(QStringLiteral("Measure Boat Path Deviation"));

    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);

    picture = named(new PictureCanvas, QStringLiteral("picture"), QStringLiteral("Frame"));
    picture->setBackgroundColor(QColor(40, 44, 52));
    picture->resize(picture->sizeHint());
    // Over the picture, whose height gives way (the panel has no room to
    // spare): a second official's blind re-measure says so, and whose it is.
    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->setSpacing(2);
    lblBlind = makeLabel(central, QStringLiteral("lblBlind"), QString());
    // Plain text, so an official's name is shown as typed and never read as markup.
    lblBlind->setTextFormat(Qt::PlainText);
    lblBlind->setStyleSheet(QStringLiteral(
        "QLabel { background: #1565c0; color: white; font-weight: bold; padding: 3px 6px; border-radius: 3px; }"));
    lblBlind->setMinimumWidth(1);  // a long name is cut rather than the window widened; the tooltip has it all
    lblBlind->hide();
    pictureColumn->addWidget(lblBlind);
    pictureView_ = new PictureView(picture, QStringLiteral("pictureArea"), central);
    pictureArea_ = pictureView_->area();
    pictureArea_->setFrameShape(QFrame::NoFrame);
    // While the pass file lags behind, a bar over the picture says so: the
    // panel beside it has no room to spare on a laptop's screen.
    pictureColumn->addWidget(buildSaveState(central));
    // Under the picture, as wide as it: the camera's movement, whose warning
    // and advice take as many lines as they need without pushing the panel's
    // controls off a 768-pixel screen.
    pictureColumn->addWidget(pictureView_, 1);
    // Stretch 1 against the panel's 0: the picture column takes whatever width the fixed-width
    // panel leaves.
    layout->addLayout(pictureColumn, 1);
    chkHideOverlays = makeCheckBox(pictureView_, QStringLiteral("chkHideOverlays"), QStringLiteral("Hide Overlays"));
    chkHideOverlays->setToolTip(QStringLiteral("Hide the buoy and course marks and the reference line (H)"));
    // No focus, so ticking it with the mouse leaves focus on Record; H toggles it from the
    // keyboard instead.
    chkHideOverlays->setFocusPolicy(Qt::NoFocus);
    pictureView_->controlRow()->insertWidget(pictureView_->controlRow()->count() - 1, chkHideOverlays);
    // The shortcut toggles the box, and the box's toggled signal then runs chkHideOverlays_Click
    // just as a click would.
    auto* hideKey = new QShortcut(QKeySequence(Qt::Key_H), this);
    connect(hideKey, &QShortcut::activated, chkHideOverlays, &QCheckBox::toggle);
    picture->setCursor(Qt::CrossCursor);
    layout->addWidget(buildPanel(), 0);
    pictureColumn->addWidget(buildCameraMovement());
    setCentralWidget(central);

    buildLines();
    // The camera-movement display is refreshed whenever the measuring line or the reference line
    // moves.
    for (CanvasLine* l : {lnMeasure, lnHorizPos}) connect(l, &CanvasLine::changed, this, &Measure::updateCameraMovement);
    // The loupe leaves the boat in view: a boat width each side of the line at
    // the reference line, and a boat width above it.
    pictureView_->setKeepClear([this] {
        // half is the full distance between the edge markers, but never less than 150. With edges
        // at 4920 and 5880 it is 960, so a line at x 3720 with the reference at y 3120 keeps clear
        // x 2760 to 4680 and y 1200 to 3600.
        const double half = std::max(std::abs(right_edge->X1() - left_edge->X1()), 150.0);
        const double x = lnMeasure->X1(), y = lnHorizPos->Y1();
        return std::vector<QRectF>{QRectF(QPointF(x - half, y - 2 * half), QPointF(x + half, y + half / 2))};
    });
    // A zoom change re-runs updateMeasurement so the figures shown follow the new zoom.
    connect(pictureView_, &PictureView::zoomChanged, this, &Measure::updateMeasurement);
    connect(pictureView_, &PictureView::viewStateChanged, this, &Measure::rememberView);
    // The callback records twice the calibration's cross size as CrossRadius in the session state
    // before measureMarks reads that state, so a cross size of 6 stores 12.
    picture->setOverlay([this](std::vector<CanvasOp>& ops) {
        const int size = crossSize();
        this->session().state.CrossRadius = 2.0 * size;
        const std::vector<CanvasOp> marks = measureMarks(this->session().state, size);
        ops.insert(ops.end(), marks.begin(), marks.end());
    });

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setTimerType(Qt::PreciseTimer);  // an even pace while a key is held
    // Timer2 works as a one-shot: Timer2_Timer stops it on each tick, and Form_Activate or Resume
    // starts it again.
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    connectControls();
    connectKeys();

    // Arrow keys belong to the measuring line: no control of this screen
    // reacts to them, and with the program's key tracker they stop before
    // reaching any control while this screen is in front.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    // The swallow hook applies only when the session's key source is an ArrowKeyTracker; it
    // captures this, which is why the destructor clears it.
    if (auto* tracker = dynamic_cast<ArrowKeyTracker*>(&session.keys()))
        tracker->setSwallow([this] { return takesArrowKeys(QApplication::focusWidget()); });

    // Form load.
    Timer1->start(50);
    Timer2->start(500);  // its first tick only stops it while Auto-Advance is off
    Text1->setText(QStringLiteral(" 0"));
}

// Clears the hook so the tracker never calls takesArrowKeys on a destroyed screen.
Measure::~Measure() {
    if (auto* tracker = dynamic_cast<ArrowKeyTracker*>(&session().keys())) tracker->setSwallow({});
}

QWidget* Measure::buildPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("panel"));
    // Fixed width, so the picture column alone grows and shrinks with the window; setPicture
    // reckons the window size with this same width.
    panel->setFixedWidth(panelWidth());
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(6, 0, 0, 0);
    column->setSpacing(4);  // the whole panel fits a 768-pixel screen under a desktop panel

    lblProgress = makeLabel(panel, QStringLiteral("lblProgress"), QString());
    QFont progressFont = lblProgress->font();
    progressFont.setBold(true);
    lblProgress->setFont(progressFont);
    column->addWidget(lblProgress);

    lblInstructions = makeLabel(panel, QStringLiteral("lblInstructions"), kInstructions);
    lblInstructions->setWordWrap(true);
    column->addWidget(lblInstructions);
    // A measuring frame the frame audit flagged (a duplicate, or after a gap).
    lblFrameFlag = makeLabel(panel, QStringLiteral("lblFrameFlag"), QString());
    lblFrameFlag->setWordWrap(true);
    lblFrameFlag->setStyleSheet(QStringLiteral("QLabel { color: #b00020; font-weight: bold; }"));
    // Hidden until presentPoint finds flag text for the frame shown.
    lblFrameFlag->hide();
    column->addWidget(lblFrameFlag);

    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(4);
    // Makes the read-only box through the reference and returns its caption, named from the box's
    // name with its first three letters replaced: "txtSample" gives "lblSample".
    auto field = [&](QLineEdit*& box, const char* name, const char* label) {
        box = readOnlyField(panel, name, label);
        auto* caption = makeLabel(panel, QStringLiteral("lbl") + QString::fromLatin1(name).mid(3),
                                  QString::fromLatin1(label));
        caption->setBuddy(box);
        return caption;
    };
    // The sample and the frame share the first row.
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(field(txtSample, "txtSample", "Sample Number:"));
    numbers->addWidget(txtSample, 1);
    numbers->addSpacing(6);
    numbers->addWidget(field(txtFrame, "txtFrame", "Frame Number:"));
    numbers->addWidget(txtFrame, 1);
    // The sample and frame pair spans both grid columns; the rows below put the caption on the
    // left and the box on the right.
    fields->addLayout(numbers, 0, 0, 1, 2);
    fields->addWidget(field(txtDistance, "txtDistance", "Distance from start:"), 1, 0);
    fields->addWidget(txtDistance, 1, 1);
    fields->addWidget(field(txtDeviation, "txtDeviation", "Deviation from Center:"), 2, 0);
    fields->addWidget(txtDeviation, 2, 1);
    QFont big = txtDeviation->font();
    // 1.4 times the size and bold, as the figure read while moving the line.
    big.setPointSizeF(big.pointSizeF() * 1.4);
    big.setBold(true);
    txtDeviation->setFont(big);
    // What one press of an arrow key moves the line, in pixels and in centimetres
    // across the course where it stands: a step under a centimetre often leaves
    // the two decimals as they were.
    lblStep = makeLabel(panel, QStringLiteral("lblStep"), QString());
    lblStep->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblStep->setToolTip(QStringLiteral("One press of Left or Right moves the line this far; zoomed to 2x or more, "
                                       "or with Ctrl held, a step is a fraction of a pixel"));
    fields->addWidget(lblStep, 3, 0, 1, 2);
    column->addLayout(fields);

    // focusRecord returns focus to this button after moves, option changes and corrections, so a
    // press of Space records.
    Command1 = makeButton(panel, QStringLiteral("Command1"), QStringLiteral("Record Deviation"));
    Command1->setMinimumHeight(40);
    QFont bold = Command1->font();
    bold.setBold(true);
    Command1->setFont(bold);
    cmdResample = makeButton(panel, QStringLiteral("cmdResample"), QStringLiteral("Resample Frame"));
    btnAbort = makeButton(panel, QStringLiteral("btnAbort"), QStringLiteral("Abort Measurement"));
    cmdUndo = makeButton(panel, QStringLiteral("cmdUndo"), QStringLiteral("Undo Last Point"));
    cmdUndo->setToolTip(QStringLiteral("Take back the last recorded point and show its frame again (Backspace)"));
    // Enabled by showRecordedPoints once a point before the current one exists and no re-measure
    // is under way.
    cmdUndo->setEnabled(false);
    column->addWidget(Command1);
    auto* answers = new QHBoxLayout;
    answers->addWidget(cmdResample);
    answers->addWidget(btnAbort);
    column->addLayout(answers);
    cmdRemeasure = makeButton(panel, QStringLiteral("cmdRemeasure"), QStringLiteral("Re-measure Point"));
    cmdRemeasure->setToolTip(QStringLiteral("Show the point chosen under \"Recorded Points\" again and record it anew"));
    // Enabled only through lstPoints_RowChanged.
    cmdRemeasure->setEnabled(false);
    auto* corrections = new QHBoxLayout;
    corrections->addWidget(cmdUndo);
    corrections->addWidget(cmdRemeasure);
    column->addLayout(corrections);

    auto* autoBox = named(new QGroupBox, QStringLiteral("frameAuto"), QStringLiteral("Auto-Advance"));
    auto* autoColumn = new QVBoxLayout(autoBox);
    auto* autoRow = new QHBoxLayout;
    autoColumn->addLayout(autoRow);
    chkAuto = makeCheckBox(autoBox, QStringLiteral("chkAuto"), QStringLiteral("Auto-Advance"));
    // The default of 0.5 seconds becomes a 500 ms interval in autoAdvanceInterval.
    txtAutoTime = makeTextBox(autoBox, QStringLiteral("txtAutoTime"), QStringLiteral("Seconds"), QStringLiteral("0.5"));
    txtAutoTime->setMaximumWidth(60);
    auto* seconds = makeLabel(autoBox, QStringLiteral("lblSeconds"), QStringLiteral("Seconds"));
    seconds->setBuddy(txtAutoTime);
    btnPause = makeButton(autoBox, QStringLiteral("btnPause"), kPause);
    autoRow->addWidget(chkAuto);
    autoRow->addWidget(txtAutoTime);
    autoRow->addWidget(seconds);
    autoRow->addStretch(1);
    autoRow->addWidget(btnPause);
    autoColumn->addWidget(buildAutoAdvanceState(autoBox));
    column->addWidget(autoBox);

    // The recorded points, the boat edges and the line's looks share one
    // place, so that the panel fits a 768-pixel screen.
    auto* tabs = named(new QTabWidget(panel), QStringLiteral("tabOptions"), QStringLiteral("Points and Options"));
    // No focus, so switching tabs leaves focus on Record.
    tabs->setFocusPolicy(Qt::NoFocus);
    tabs->addTab(buildRecordedPoints(), QStringLiteral("Recorded Points"));
    auto* edgeBox = named(new QWidget, QStringLiteral("frameEdges"), QStringLiteral("Boat Edges"));
    auto* edgeGrid = new QGridLayout(edgeBox);
    chkEdgeOn = makeCheckBox(edgeBox, QStringLiteral("chkEdgeOn"), QStringLiteral("Boat Edge Markers On"));
    txtBoatWidth = makeTextBox(edgeBox, QStringLiteral("txtBoatWidth"), QStringLiteral("Boat Width in meters"),
                               QStringLiteral("2.2"));
    txtBoatWidth->setMaximumWidth(60);
    auto* width = makeLabel(edgeBox, QStringLiteral("lblBoatWidth"), QStringLiteral("Boat Width in meters"));
    width->setBuddy(txtBoatWidth);
    chkThinLine = makeCheckBox(edgeBox, QStringLiteral("chkThinLine"), QStringLiteral("Check for Thin Line"));
    edgeGrid->addWidget(chkEdgeOn, 0, 0, 1, 2);
    edgeGrid->addWidget(width, 1, 0);
    edgeGrid->addWidget(txtBoatWidth, 1, 1);
    edgeGrid->addWidget(chkThinLine, 2, 0, 1, 2);
    edgeGrid->setColumnStretch(0, 1);
    tabs->addTab(edgeBox, QStringLiteral("Boat Edges"));

    // A layout constructed with the box as parent installs itself as the box's layout, which
    // option then reaches through box->layout().
    auto group = [panel](const char* objectName, const char* caption) {
        auto* box = named(new QGroupBox(QString::fromLatin1(caption), panel), QString::fromLatin1(objectName),
                          QString::fromLatin1(caption));
        new QVBoxLayout(box);
        return box;
    };
    auto option = [](QGroupBox* box, const char* name, const char* caption) {
        QRadioButton* o = makeOption(box, QString::fromLatin1(name), QString::fromLatin1(caption));
        box->layout()->addWidget(o);
        return o;
    };
    QGroupBox* colourBox = group("frameLineColor", "Line Color");
    optWhite = option(colourBox, "optWhite", "White");
    optBlack = option(colourBox, "optBlack", "Black");
    optYellow = option(colourBox, "optYellow", "Yellow");
    // Checked here, before connectControls connects the options, so no colour handler runs: the
    // lines keep the palette colours from buildLines until an option is selected or clicked.
    optWhite->setChecked(true);
    QGroupBox* styleBox = group("frameLineStyle", "Line Style");
    optSolid = option(styleBox, "optSolid", "Solid");
    optDash = option(styleBox, "optDash", "Dash");
    optDot = option(styleBox, "optDot", "Dot");
    // Likewise no style handler runs for this initial choice.
    optSolid->setChecked(true);
    auto* lineLooks = new QWidget;
    auto* options = new QHBoxLayout(lineLooks);
    options->addWidget(colourBox);
    options->addWidget(styleBox);
    tabs->addTab(lineLooks, QStringLiteral("Line"));
    // Room for its tallest page: the list of points is not to be squeezed.
    tabs->setMinimumHeight(tabs->sizeHint().height());
    column->addWidget(tabs);

    Text1 = makeTextBox(panel, QStringLiteral("Text1"), QStringLiteral("Text1"));
    Text1->hide();
    column->addStretch(1);
    // The wrapped texts need more lines than the window's minimum size
    // allows for: the panel asks for its height at its own width.
    if (column->hasHeightForWidth()) panel->setMinimumHeight(column->totalHeightForWidth(panelWidth()));
    return panel;
}

// While the pass file lags behind: since which point, why, and what to do.
QWidget* Measure::buildSaveState(QWidget* parent) {
    // The whole bar stays hidden until showSaveState finds lag text from the pass.
    auto* box = new QFrame(parent);
    box->setObjectName(QStringLiteral("frameSaveState"));
    box->setStyleSheet(QStringLiteral("QFrame#frameSaveState { background: #fde8e8; border: 1px solid #b00020;"
                                      " border-radius: 4px; }"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(8, 4, 8, 4);
    lblSaveState = makeLabel(box, QStringLiteral("lblSaveState"), QString());
    lblSaveState->setWordWrap(true);
    lblSaveState->setStyleSheet(QStringLiteral("QLabel { color: #b00020; font-weight: bold; }"));
    btnSavePassAs = makeButton(box, QStringLiteral("btnSavePassAs"), QStringLiteral("Save Pass As…"));
    btnSavePassAs->setToolTip(QStringLiteral("Save the pass file in another folder and go on saving it there"));
    // No focus, so a click leaves focus where it was, and btnSavePassAs_Click then puts it back on
    // Record.
    btnSavePassAs->setFocusPolicy(Qt::NoFocus);
    row->addWidget(lblSaveState, 1);
    row->addWidget(btnSavePassAs, 0, Qt::AlignVCenter);
    box->hide();
    connect(btnSavePassAs, &QPushButton::clicked, this, &Measure::btnSavePassAs_Click);
    // The bar follows the pass: each saveStateChanged re-reads lagText.
    connect(&session().pass(), &Pass::saveStateChanged, this, &Measure::showSaveState);
    return box;
}

// The enclosing bar shows only while the lag text is not empty, so once the pass file has caught
// up the bar is hidden again.
void Measure::showSaveState() {
    const QString lag = session().pass().lagText();
    lblSaveState->setText(lag);
    lblSaveState->setAccessibleName(lag);
    lblSaveState->parentWidget()->setVisible(!lag.isEmpty());
}

void Measure::btnSavePassAs_Click() {
    session().pass().saveElsewhere();
    focusRecord();
}

// The recorded points: the one chosen can be measured again ("Re-measure Point").
QWidget* Measure::buildRecordedPoints() {
    auto* box = named(new QWidget, QStringLiteral("frameRecorded"), QStringLiteral("Recorded Points"));
    auto* grid = new QVBoxLayout(box);
    const QFont fixed = monospacedFont();
    auto* heading = makeLabel(box, QStringLiteral("lblPointsHeading"), QString());
    heading->setFont(fixed);
    // The heading sits over the rows that showRecordedPoints pads to 5, 6, 5 and 10 characters;
    // both use the monospaced font, so every row has the same character grid.
    heading->setText(QStringLiteral("Point  Frame  Buoy  Deviation"));
    lstPoints = named(new QListWidget(box), QStringLiteral("lstPoints"), QStringLiteral("Recorded Points"));
    lstPoints->setFont(fixed);
    lstPoints->setToolTip(QStringLiteral("The points recorded so far; choose one to re-measure it"));
    lstPoints->setSelectionMode(QAbstractItemView::SingleSelection);
    lstPoints->setUniformItemSizes(true);
    // Five text lines plus 8 pixels, so the list keeps a fixed size and scrolls once there are
    // more than five points.
    lstPoints->setFixedHeight(QFontMetrics(fixed).lineSpacing() * 5 + 8);
    heading->setBuddy(lstPoints);
    grid->setSpacing(2);
    grid->addWidget(heading);
    grid->addWidget(lstPoints);
    return box;
}

void Measure::buildLines() {
    // The lines start in the palette's highlighted-text colour, with the edges in the window
    // colour, until a colour option applies one.
    const QColor highlightText = palette().color(QPalette::HighlightedText);
    const QColor window = palette().color(QPalette::Window);
    auto line = [this](const char* name, double x1, double y1, double x2, double y2, int width, QColor colour) {
        CanvasLine* l = picture->addLine(QString::fromLatin1(name));
        l->setPoints(x1, y1, x2, y2);
        l->setWidth(width);
        l->setColor(colour);
        return l;
    };
    // Drawn in this order: the edge markers under the reference line under the measuring pair.
    left_edge = line("left_edge", 4920, 1080, 4920, 3720, 2, window);
    right_edge = line("right_edge", 5880, 1080, 5880, 3720, 2, window);
    left_edge->setVisible(false);
    right_edge->setVisible(false);
    lnHorizPos = line("lnHorizPos", 4440, 3120, 6120, 3120, 2, highlightText);
    lnMeasure = line("lnMeasure", 3720, 720, 3720, 6360, 1, highlightText);
    // The companion line stands 15 to the right of the measuring line, and placeMeasuringLine
    // keeps that offset whenever the line moves.
    lnMeasure1 = line("lnMeasure1", 3735, 720, 3735, 6360, 1, highlightText);
    // Magnified, the line is one line at the measured position.
    lnMeasure1->setInLoupe(false);
}

void Measure::connectControls() {
    connect(Timer1, &QTimer::timeout, this, &Measure::Timer1_Timer);
    connect(Timer2, &QTimer::timeout, this, &Measure::Timer2_Timer);
    connect(Command1, &QPushButton::clicked, this, &Measure::Command1_Click);
    connect(cmdResample, &QPushButton::clicked, this, &Measure::cmdResample_Click);
    connect(btnAbort, &QPushButton::clicked, this, &Measure::btnAbort_Click);
    connect(btnPause, &QPushButton::clicked, this, &Measure::btnPause_Click);
    // Every way of changing a box or an option (a click, a key, an
    // accessibility action) runs its rule: the boxes on every change. An
    // option applies its colour or style when it becomes selected, and again
    // when it is clicked while selected (the lines start in the system's
    // colours whatever option shows as selected).
    connect(chkEdgeOn, &QCheckBox::toggled, this, &Measure::chkEdgeOn_Click);
    connect(chkThinLine, &QCheckBox::toggled, this, &Measure::chkThinLine_Click);
    connect(chkHideOverlays, &QCheckBox::toggled, this, &Measure::chkHideOverlays_Click);
    connect(cmdUndo, &QPushButton::clicked, this, &Measure::cmdUndo_Click);
    connect(lstPoints, &QListWidget::currentRowChanged, this, &Measure::lstPoints_RowChanged);
    connect(lstPoints, &QListWidget::itemActivated, this, &Measure::cmdRemeasure_Click);
    connect(cmdRemeasure, &QPushButton::clicked, this, &Measure::cmdRemeasure_Click);
    // Backspace reaches cmdUndo_Click even while the button is disabled, which is why that slot
    // checks isEnabled first.
    auto* undoKey = new QShortcut(QKeySequence(Qt::Key_Backspace), this);
    connect(undoKey, &QShortcut::activated, this, &Measure::cmdUndo_Click);
    // A click on the picture, or a drag, puts the measuring line there.
    connect(picture, &PictureCanvas::mouseDown, this, [this](double x, double, Qt::MouseButton button) {
        if (button == Qt::LeftButton) moveLineTo(x);
    });
    connect(picture, &PictureCanvas::mouseDrag, this, [this](double x, double) { moveLineTo(x); });
    const std::pair<QRadioButton*, QColor> colours[] = {
        {optWhite, QColor(255, 255, 255)}, {optBlack, QColor(0, 0, 0)}, {optYellow, QColor(255, 255, 0)}};
    for (const auto& [option, colour] : colours) {
        connect(option, &QRadioButton::toggled, this, [this, c = colour](bool on) {
            if (on) lineColour_Click(c);
        });
        connect(option, &QRadioButton::clicked, this, [this, c = colour] { lineColour_Click(c); });
    }
    const std::pair<QRadioButton*, Qt::PenStyle> styles[] = {
        {optSolid, Qt::SolidLine}, {optDash, Qt::DashLine}, {optDot, Qt::DotLine}};
    for (const auto& [option, style] : styles) {
        connect(option, &QRadioButton::toggled, this, [this, s = style](bool on) {
            if (on) lineStyle_Click(s);
        });
        connect(option, &QRadioButton::clicked, this, [this, s = style] { lineStyle_Click(s); });
    }
}

// ---------------------------------------------------------------- the loop

MeasurementLoop& Measure::loop() { return session().measurement(); }

// placeMeasuringLine resets the step to a whole pixel, so the saved step has to be set after it,
// not before.
void Measure::restoreMeasuringLine(double x, double step) {
    placeMeasuringLine(x);
    lineStep_ = step;
}

// Moving the line resets its step, and callers that want a finer step set lineStep_ afterwards.
// With x at 3720, the companion goes to 3735.
void Measure::placeMeasuringLine(double x) {
    lineStep_ = kWholePixelStep;
    lnMeasure->setX1(x);
    lnMeasure->setX2(x);
    lnMeasure1->setX1(x + 15);
    lnMeasure1->setX2(x + 15);
}

// The frame is captured before Form_Activate, which puts the captured frame on the picture. The
// three answer buttons are enabled again because waitForSave disables them.
void Measure::presentPoint(const MeasuringPoint& p, std::optional<PlanePoint> reference) {
    session().captureFrame();
    if (!isVisible()) {
        show();
        activateWindow();
    }
    session().hideFrameSelection();
    Form_Activate();
    for (QPushButton* b : {Command1, cmdResample, btnAbort}) b->setEnabled(true);

    txtSample->setText(QString::fromStdString(numberText(p.number)));
    txtFrame->setText(QString::fromStdString(numberText(p.frame)));
    // The distance is rounded to one decimal before its text is made.
    txtDistance->setText(QString::fromStdString(numberText(roundTo(p.distance, 1))));
    lblProgress->setText(progressText());
    showBlindRemeasure();
    showRecordedPoints();
    // Empty text, for a sound frame or an incomplete audit, hides the warning.
    const QString flag = frameFlagText(session(), p.frame);
    lblFrameFlag->setText(flag);
    lblFrameFlag->setVisible(!flag.isEmpty());
    // With a reference point, the reference line becomes 400 wide and centred on it: a point at
    // (5000, 3000) gives a line from 4800 to 5200 at height 3000. Without one, the line stays
    // where it was.
    if (reference) lnHorizPos->setPoints(reference->x - 200, reference->y, reference->x + 200, reference->y);
    // The deviation shown belongs to this point's reference line from the start.
    pointShown();
}

// The point measured is where the measuring line crosses the reference line: x comes from the one,
// y from the other.
PlanePoint Measure::measuringPoint() const { return {lnMeasure->X1(), lnHorizPos->Y1()}; }

void Measure::leaveMeasurement() {
    // Stopped first so Auto-Advance cannot record a point while the screen is hidden.
    Timer2->stop();
    showAutoAdvanceState();
    hide();
    session().showFrameSelection();
}

// Unticking Auto-Advance as well as stopping the timer means a later Form_Activate does not start
// recording again.
void Measure::measurementComplete() {
    chkAuto->setChecked(false);
    Timer2->stop();
}

// Shows the run's point count, or 0 without a current run, and disables all five recording buttons
// so none of them can be pressed while the save is awaited.
void Measure::waitForSave() {
    if (!isVisible()) {
        show();
        activateWindow();
    }
    session().hideFrameSelection();
    const MeasurementRun* run = session().pass().currentRun();
    lblProgress->setText(QStringLiteral("All %1 points recorded - not yet saved")
                             .arg(run ? run->points.size() : 0));
    showRecordedPoints();
    for (QPushButton* b : {Command1, cmdResample, btnAbort, cmdUndo, cmdRemeasure}) b->setEnabled(false);
    showSaveState();
}

// While re-measuring, the timer stops. With Auto-Advance on, it restarts with the interval from
// the box. With Auto-Advance off, the timer is left as it is, and its own tick stops it.
void Measure::Form_Activate() {
    setPicture(session().frames().capturedFrame());
    // A point shown again to be re-measured waits for the operator.
    if (loop().remeasuring()) Timer2->stop();
    else if (chkAuto->isChecked()) {
        const int interval = autoAdvanceInterval();
        Timer2->setInterval(interval);
        // An interval of 0 never fires.
        if (interval > 0) Timer2->start();
        else Timer2->stop();
    }
    if (session().state.SetupValid != 0) session().state.FocusAfterMove = 1;
    focusRecord();
    showAutoAdvanceState();
}

void Measure::setPicture(const QImage& image) {
    // Only a change of frame size resizes the window, so stepping through frames of one video
    // keeps the window's size; a null picture also leaves it unchanged.
    const QSize before = picture->picture().size();
    picture->setPicture(image);
    if (picture->picture().size() == before || picture->picture().isNull()) return;
    // A new frame size: the window takes the room the frame wants at 1:1
    // beside the controls, within the screen; the picture fits what it gets.
    QSize wanted = picture->picture().size() +
                   QSize(panelWidth() + 40, 80 + findChild<QWidget*>(QStringLiteral("frameCameraMovement"))->sizeHint().height());
    // For example, a 1280 by 720 frame with panel width P and a camera-movement box of height H
    // asks for 1320+P by 800+H. That size is then cut to the available screen less 16 by 60 and
    // raised to the minimum size hint.
    wanted = wanted.boundedTo(session().availableGeometry().size() - QSize(16, 60));
    wanted = wanted.expandedTo(minimumSizeHint());
    resize(wanted);
    if (isVisible()) keepWithinScreen();
}

// Out-of-range seconds are clamped, reported and written back into the box. 70 becomes 65.535 and
// 65535 ms; -1 becomes 0 with the note that nothing is recorded automatically; 0.5 gives 500 ms.
int Measure::autoAdvanceInterval() {
    const double seconds = readNumber(txtAutoTime->text().toStdString());
    double used = seconds;
    if (seconds < 0) used = 0;
    if (seconds > kMaxAutoSeconds) used = kMaxAutoSeconds;
    if (used != seconds) {
        const QString usedText = QString::fromStdString(plainNumberText(used));
        session().dialogs().inform(
            QStringLiteral("Auto-Advance waits from 0 to 65.535 seconds. %1 seconds is outside that range, so %2 "
                           "is used.%3")
                .arg(QString::fromStdString(plainNumberText(seconds)), usedText,
                     used == 0 ? QStringLiteral(" With 0 seconds points are not recorded automatically.") : QString()),
            MessageIcon::Exclamation);
        txtAutoTime->setText(usedText);
    }
    return static_cast<int>(roundHalfEven(used * 1000));
}

// ---------------------------------------------------------------- answers

void Measure::answer(MeasurementLoop::Answer a, bool autoAdvance) {
    // While the loop runs, the answer goes to it. Otherwise the answer's numeric value is stored
    // in MeasureResult and the screen gives way to the frame selection screen.
    MeasurementLoop& measurement = loop();
    if (measurement.running()) {
        measurement.answer(a, autoAdvance);
        return;
    }
    session().state.MeasureResult = static_cast<std::int16_t>(a);
    if (isVisible()) {
        hide();
        session().showFrameSelection();
    }
}

void Measure::Command1_Click() {
    session().state.FocusAfterMove = 0;
    answer(MeasurementLoop::Answer::Record);
}

void Measure::cmdResample_Click() { answer(MeasurementLoop::Answer::Resample); }
void Measure::btnAbort_Click() { answer(MeasurementLoop::Answer::Abort); }

// Stops first, making each start one tick long. Auto-Advance and re-measuring are checked again
// because either can change while the timer runs.
void Measure::Timer2_Timer() {
    Timer2->stop();
    if (!chkAuto->isChecked() || loop().remeasuring()) return;
    // Acts exactly as "Record Deviation", and the point says auto-advance recorded it.
    session().state.FocusAfterMove = 0;
    answer(MeasurementLoop::Answer::Record, true);
}

// The caption is the state: Pause stops the timer, and Resume restarts it only with a non-zero
// interval. Pausing leaves Auto-Advance ticked.
void Measure::btnPause_Click() {
    if (btnPause->text() == kPause) {
        setCaption(btnPause, kResume);
        Timer2->stop();
    } else {
        setCaption(btnPause, kPause);
        if (Timer2->interval() > 0) Timer2->start();
    }
}

// ---------------------------------------------------------------- options

void Measure::chkEdgeOn_Click() {
    // Turning the markers on shows the caution first, then both markers; turning them off hides
    // both without a message.
    if (chkEdgeOn->isChecked()) {
        session().dialogs().inform(kEdgeCaution);
        left_edge->setVisible(true);
        right_edge->setVisible(true);
    } else {
        left_edge->setVisible(false);
        right_edge->setVisible(false);
    }
}

// Hides the buoy and course overlay and the reference line; the measuring pair and any edge
// markers stay visible.
void Measure::chkHideOverlays_Click() {
    const bool hide = chkHideOverlays->isChecked();
    picture->setOverlaysVisible(!hide);
    lnHorizPos->setVisible(!hide);
    focusRecord();
}

void Measure::moveLineTo(double imageX) {
    // The step depends on the zoom. The click position is snapped to that step's grid, and the
    // step is kept after placeMeasuringLine resets it.
    const double step = fineStepTwips(picture->zoom(), false);
    placeMeasuringLine(onStepGrid(imageX, step));
    lineStep_ = step;
    updateMeasurement();
    pictureView_->setFocusPoint(QPointF(lnMeasure->X1(), lnHorizPos->Y1()));
    focusRecord();
}

// Guard for the Backspace shortcut, which fires whatever the button's state.
void Measure::cmdUndo_Click() {
    if (!cmdUndo->isEnabled()) return;
    loop().undoLastPoint();
}

void Measure::showBlindRemeasure() {
    const Pass& pass = session().pass();
    const MeasurementRun* run = pass.currentRun();
    QString text;
    // Shown only on a blind pass with a current run and at least one second measurement; the frame
    // order named comes from the latest second measurement.
    if (pass.blind() && run && !pass.secondMeasurements().empty())
        text = QStringLiteral("Blind re-measure by %1 (frames %2): the first official's measurement is not shown")
                   .arg(run->official, pass.secondMeasurements().back().shuffled ? QStringLiteral("shuffled")
                                                                                 : QStringLiteral("in order"));
    lblBlind->setText(text);
    lblBlind->setAccessibleName(text);
    lblBlind->setToolTip(text);
    lblBlind->setVisible(!text.isEmpty());
}

// "Point 10 of 42 - buoy 2": the point shown and the buoy its sample belongs
// to in the plan (none on the every-frame method or before the first buoy area).
QString Measure::progressText() const {
    const MeasurementLoop& measurement = session().measurement();
    if (!measurement.running()) return {};
    const int j = measurement.pointIndex();
    const std::vector<MeasuringPoint>& points = measurement.plan().points;
    QString text = QStringLiteral("%1 %2 of %3")
                       .arg(measurement.remeasuring() ? QStringLiteral("Re-measuring point") : QStringLiteral("Point"))
                       .arg(j + 1)
                       .arg(points.size());
    // The buoy suffix is added only when the index falls inside the list from plannedBuoys and the
    // entry there is above 0. While re-measuring, the text begins "Re-measuring point" instead.
    const std::vector<int> buoys = plannedBuoys(measurement.plan());
    if (j >= 0 && static_cast<std::size_t>(j) < buoys.size() && buoys[static_cast<std::size_t>(j)] > 0)
        text += QStringLiteral(" - buoy %1").arg(buoys[static_cast<std::size_t>(j)]);
    return text;
}

void Measure::showRecordedPoints() {
    const MeasurementLoop& measurement = session().measurement();
    const MeasurementRun* run = session().pass().currentRun();
    // Signals are blocked while the list is rebuilt, so clearing and selecting do not call
    // lstPoints_RowChanged midway; it is called once at the end instead.
    const QSignalBlocker quiet(lstPoints);
    lstPoints->clear();
    // Rows are filled only while the loop runs; otherwise the list stays empty. Each row pads its
    // four fields right-aligned to 5, 6, 5 and 10 characters, so a deviation of -0.123 shows as
    // -0.12 and a point with no buoy shows as -.
    if (measurement.running() && run)
        for (const RecordedPoint& p : run->points)
            lstPoints->addItem(QStringLiteral("%1 %2 %3 %4")
                                   .arg(p.number, 5)
                                   .arg(QString::fromStdString(numberText(p.frame)).trimmed(), 6)
                                   .arg(p.buoy > 0 ? QString::number(p.buoy) : QStringLiteral("-"), 5)
                                   .arg(QString::number(p.deviation, 'f', 2), 10));
    // A re-measure selects and shows the point being re-measured; otherwise the newest point is
    // scrolled into view.
    if (measurement.remeasuring()) {
        lstPoints->setCurrentRow(measurement.pointIndex());
        lstPoints->scrollToItem(lstPoints->currentItem());
    } else {
        lstPoints->scrollToBottom();
    }
    // Undo needs at least one point before the current one and is withheld during a re-measure.
    cmdUndo->setEnabled(measurement.pointIndex() > 0 && !measurement.remeasuring());
    lstPoints_RowChanged();
}

void Measure::lstPoints_RowChanged() {
    const MeasurementLoop& measurement = session().measurement();
    // Re-measure needs a chosen row, a running loop, no re-measure already under way and no save
    // in progress.
    cmdRemeasure->setEnabled(lstPoints->currentRow() >= 0 && measurement.running() && !measurement.remeasuring() &&
                             measurement.state() != MeasurementLoop::State::Saving);
}

void Measure::cmdRemeasure_Click() {
    // Guard needed because activating a row through itemActivated reaches this slot even while the
    // button is disabled.
    if (!cmdRemeasure->isEnabled()) return;
    loop().remeasurePoint(lstPoints->currentRow());
    focusRecord();
}

void Measure::chkThinLine_Click() {
    // A thin line hides the companion line and narrows the edge markers from 2 to 1.
    const bool thin = chkThinLine->isChecked();
    lnMeasure1->setVisible(!thin);
    left_edge->setWidth(thin ? 1 : 2);
    right_edge->setWidth(thin ? 1 : 2);
}

void Measure::lineColour_Click(const QColor& colour) {
    // Colour applies to all five lines, while style applies only to the measuring pair.
    for (CanvasLine* line : {left_edge, right_edge, lnHorizPos, lnMeasure, lnMeasure1}) line->setColor(colour);
    focusRecord();
}

void Measure::lineStyle_Click(Qt::PenStyle style) {
    lnMeasure->setStyle(style);
    lnMeasure1->setStyle(style);
    focusRecord();
}

// The figures are updated first, then the view scrolls to the measured point.
void Measure::pointShown() {
    updateMeasurement();
    keepMeasuredPointInView();
}

void Measure::keepMeasuredPointInView() {
    const QPointF measured(lnMeasure->X1(), lnHorizPos->Y1());
    pictureView_->setFocusPoint(measured);
    pictureView_->ensureVisible(measured);
}

void Measure::focusRecord() { Command1->setFocus(Qt::OtherFocusReason); }

// The zoom and the loupe are kept as they change, so that a measurement
// resumed after a crash goes on as it was looked at.
void Measure::rememberView() {
    const PictureViewState v = pictureView_->viewState();
    QSettings settings;
    settings.beginGroup(kViewSettings);
    settings.setValue(QStringLiteral("fit"), v.fit);
    settings.setValue(QStringLiteral("zoom"), v.zoom);
    settings.setValue(QStringLiteral("loupe"), v.loupe);
    settings.setValue(QStringLiteral("loupeZoom"), v.loupeZoom);
    settings.setValue(QStringLiteral("loupePixels"), v.loupePixels);
}

void Measure::restoreRememberedView() {
    QSettings settings;
    settings.beginGroup(kViewSettings);
    // No fit entry means nothing was ever saved, so the view is left as it is; otherwise any
    // missing key falls back to the default given.
    if (!settings.contains(QStringLiteral("fit"))) return;
    PictureViewState v;
    v.fit = settings.value(QStringLiteral("fit"), true).toBool();
    v.zoom = settings.value(QStringLiteral("zoom"), 1.0).toDouble();
    v.loupe = settings.value(QStringLiteral("loupe"), false).toBool();
    v.loupeZoom = settings.value(QStringLiteral("loupeZoom"), 8.0).toDouble();
    v.loupePixels = settings.value(QStringLiteral("loupePixels"), false).toBool();
    pictureView_->restoreViewState(v);
    // After restoring, the measured point is brought back into view and the figures are recomputed
    // for the restored zoom.
    keepMeasuredPointInView();
    updateMeasurement();
}

PictureViewState Measure::viewState() const { return pictureView_->viewState(); }

int Measure::crossSize() const { return session().pass().calibration().crossSize(); }

// ---------------------------------------------------------------- arrow keys

bool Measure::takesArrowKeys(const QObject* target) const {
    // Arrows belong to this screen while it is visible and either is the active window or is the
    // target widget's window. If focus sits in another window and this one is not active, the
    // arrows are left alone.
    if (!isVisible()) return false;
    if (isActiveWindow()) return true;
    const auto* widget = qobject_cast<const QWidget*>(target);
    return widget && widget->window() == this;
}

bool Measure::eventFilter(QObject* watched, QEvent* event) {
    if (isArrowKey(event)) {
        // The key counts for the tick all the same (the key state is read
        // separately); the control itself must not act on it.
        event->accept();
        return true;
    }
    return ScreenWindow::eventFilter(watched, event);
}

}  // namespace wl
