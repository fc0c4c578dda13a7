// The calibration screen's controls: the picture on the left, the tools in a
// panel on the right, the menus, and the accuracy labels over the picture.
#include "app/controls.h"
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "calibration/panel_parts.h"
#include "model/calibration.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/picture_view.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace wl {

using panel::groupBox;

namespace {

// Fixed width of the tool panel. sizeToScreen adds this same constant to the picture's width, so
// the window's wanted width follows any change here.
constexpr int kPanelWidth = 520;
const QColor kMagenta(255, 0, 255);  // the screen's own colour where no picture covers it

// Right-aligns and vertically centres a caption so it sits against the boxes to its right. The
// jump row uses it across the two screen columns, which have no boxes on that row.
QLabel* smallCaption(QWidget* parent, const QString& objectName, const QString& text) {
    QLabel* label = makeLabel(parent, objectName, text);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

// Builds the window as two columns: the picture column (stretch 1) takes all extra width, and the
// panel (stretch 0) keeps its fixed width. connectControls dereferences the widgets made here, so
// it must run after this.
void Grid_Setup::buildControls() {
    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(6, 6, 6, 6);
    columns->setSpacing(8);

    // The canvas is made without a parent and handed to the PictureView, which is parented to
    // central.
    canvas = new PictureCanvas;
    canvas->setObjectName(QStringLiteral("picture"));
    canvas->setAccessibleName(QStringLiteral("Setup picture"));
    canvas->setBackgroundColor(kMagenta);
    canvas->setCursor(Qt::CrossCursor);
    canvas->setBackgroundRole(QPalette::Window);  // its labels draw as on any window
    pictureView = new PictureView(canvas, QStringLiteral("pictureArea"), central);
    // A callable, not a value, is passed, so the view gets whatever loupeKeepClear returns at the
    // moment it asks.
    pictureView->setKeepClear([this] { return loupeKeepClear(); });
    // Kept so that sizeToScreen can read the scroll area's frame width.
    pictureArea = pictureView->area();
    auto* pictureColumn = new QVBoxLayout;
    pictureColumn->setSpacing(4);
    // The stale-picture bar sits above the picture. buildStalePictureBar makes it hidden, and
    // checkPictureSource shows it only when it has something to say.
    pictureColumn->addWidget(buildStalePictureBar(central));
    pictureColumn->addWidget(pictureView, 1);
    columns->addLayout(pictureColumn, 1);

    QWidget* panel = buildPanel();
    // buildPanel makes its widget without a parent; it gets one here, under the central widget.
    panel->setParent(central);
    columns->addWidget(panel, 0);
    setCentralWidget(central);

    buildFloatingLabels(central);
    buildAccuracyIndicators();
    buildMenus();
}

QWidget* Grid_Setup::buildPanel() {
    // The groups are stacked top to bottom in the order added below; the final stretch gathers
    // spare height at the bottom so the groups stay packed at the top.
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("toolPanel"));
    panel->setFixedWidth(kPanelWidth);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);  // the whole panel fits a 768-pixel screen
    layout->addWidget(buildSelection());
    layout->addWidget(buildFields());
    layout->addWidget(buildAdjustment());
    layout->addWidget(buildActions());
    layout->addWidget(buildFileInfo());
    layout->addWidget(buildAccuracy());
    layout->addStretch(1);
    return panel;
}

QWidget* Grid_Setup::buildSelection() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    // The four corner options are placed in a 2 x 2 grid that follows the buoys' places in the
    // picture.
    Frame1 = groupBox(QStringLiteral("Frame1"), QStringLiteral("Gate Buoy Selection"));
    auto* grid = new QGridLayout(Frame1);
    upper_left_button = makeOption(Frame1, QStringLiteral("upper_left_button"), QStringLiteral("upper left"));
    upper_right_button = makeOption(Frame1, QStringLiteral("upper_right_button"), QStringLiteral("upper right"));
    lower_left_button = makeOption(Frame1, QStringLiteral("lower_left_button"), QStringLiteral("lower left"));
    lower_right_button = makeOption(Frame1, QStringLiteral("lower_right_button"), QStringLiteral("lower right"));
    // Laid out as the buoys lie in the picture.
    grid->addWidget(upper_left_button, 0, 0);
    grid->addWidget(upper_right_button, 0, 1);
    grid->addWidget(lower_left_button, 1, 0);
    grid->addWidget(lower_right_button, 1, 1);
    // The group is owned by the window. Being exclusive, at most one corner is checked at a time,
    // and that is the buoy a click in the picture is meant for.
    cornerGroup_ = new QButtonGroup(this);
    cornerGroup_->setExclusive(true);
    for (QRadioButton* b : {upper_left_button, upper_right_button, lower_left_button, lower_right_button})
        cornerGroup_->addButton(b);
    Frame1->setToolTip(QStringLiteral("Choose a buoy, then click on it in the picture"));
    layout->addWidget(Frame1, 1);

    auto* state = new QVBoxLayout;
    grid_state_icon = named(new QLabel(row), QStringLiteral("grid_state_icon"), QStringLiteral("Setup state"));
    // Fixed at 64 x 64, so the row keeps its height whatever the icon shows; the state text below
    // starts empty.
    grid_state_icon->setFixedSize(64, 64);
    grid_state_icon->setAlignment(Qt::AlignCenter);
    state->addWidget(grid_state_icon, 0, Qt::AlignHCenter);
    stateText_ = makeLabel(row, QStringLiteral("lblSetupState"), QString());
    stateText_->setAlignment(Qt::AlignCenter);
    state->addWidget(stateText_);
    layout->addLayout(state);
    return row;
}

QWidget* Grid_Setup::buildFields() {
    auto* box = groupBox(QStringLiteral("frameBuoyPositions"), QStringLiteral("Gate Buoys"));
    auto* grid = new QGridLayout(box);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(2);
    grid->setContentsMargins(6, 2, 6, 4);

    // Each box is stored in fields_ at its CalibrationField's index, which is how field(f) finds
    // it later. connectControls walks every index below kCalibrationFields and calls field on it,
    // so each of those indices must get a box here.
    auto makeField = [&](CalibrationField f, const QString& name, const QString& label, const QString& text, int width) {
        QLineEdit* edit = makeTextBox(box, name, label, text);
        edit->setFixedWidth(width);
        fields_[static_cast<std::size_t>(f)] = edit;
        return edit;
    };
    // One table row per gate buoy. sx and sy are the texts the survey boxes start with.
    struct Row {
        const char* title;
        const char* prefix;   // image field names: upper_left_x, ...
        const char* survey;   // survey field names: ul_survey_x, ...
        const char* sx;
        const char* sy;
        // Only the X member of each pair is named. The loop reaches the Y member as X + 1, so in
        // CalibrationField every Y must directly follow its X (UpperLeftY = UpperLeftX + 1, and so
        // on).
        CalibrationField firstImage, firstSurvey;
    };
    const Row rows[] = {
        {"upper left", "upper_left", "ul_survey", "2.5", "0", CalibrationField::UpperLeftX, CalibrationField::UlSurveyX},
        {"upper right", "upper_right", "ur_survey", "0", "0", CalibrationField::UpperRightX, CalibrationField::UrSurveyX},
        {"lower left", "lower_left", "ll_survey", "2.5", "-259", CalibrationField::LowerLeftX, CalibrationField::LlSurveyX},
        {"lower right", "lower_right", "lr_survey", "0", "-259", CalibrationField::LowerRightX, CalibrationField::LrSurveyX},
    };
    // An image position shows whole, all 15 digits and a sign ("-3442.87889962116"
    // from a setup file); the captions head their columns so that it has the room.
    QLineEdit probe(box);
    // The width is measured with a line edit in the same box, so it follows the font the boxes
    // actually use. It is the width of the widest expected text plus 12 pixels.
    const int kImageWidth = probe.fontMetrics().horizontalAdvance(QStringLiteral("-00000.0000000000")) + 12;
    constexpr int kSurveyWidth = 54;
    auto* screenCaption = makeLabel(box, QStringLiteral("lbl_screen_xy"), QStringLiteral("screen x,y"));
    auto* surveyCaption = makeLabel(box, QStringLiteral("lbl_survey_xy"), QStringLiteral("survey x,y"));
    screenCaption->setAlignment(Qt::AlignCenter);
    surveyCaption->setAlignment(Qt::AlignCenter);
    // Each caption spans two columns: screen over columns 1–2 (image x, y), survey over 3–4.
    grid->addWidget(screenCaption, 0, 1, 1, 2);
    grid->addWidget(surveyCaption, 0, 3, 1, 2);
    // Data rows start at 1 because row 0 holds the column captions.
    int r = 1;
    for (const Row& row : rows) {
        const QString title = QString::fromLatin1(row.title);
        auto* name = makeLabel(box, QStringLiteral("lbl_%1").arg(QString::fromLatin1(row.prefix)), title);
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        grid->addWidget(name, r, 0);
        const auto image = static_cast<int>(row.firstImage);
        const auto survey = static_cast<int>(row.firstSurvey);
        const QString prefix = QString::fromLatin1(row.prefix);
        const QString surveyPrefix = QString::fromLatin1(row.survey);
        // The image boxes start as "auto"; the survey boxes start with the row's sx and sy.
        grid->addWidget(makeField(CalibrationField(image), prefix + "_x", title + " screen x", QStringLiteral("auto"),
                              kImageWidth),
                        r, 1);
        grid->addWidget(makeField(CalibrationField(image + 1), prefix + "_y", title + " screen y", QStringLiteral("auto"),
                              kImageWidth),
                        r, 2);
        grid->addWidget(makeField(CalibrationField(survey), surveyPrefix + "_x", title + " survey x",
                              QString::fromLatin1(row.sx), kSurveyWidth),
                        r, 3);
        grid->addWidget(makeField(CalibrationField(survey + 1), surveyPrefix + "_y", title + " survey y",
                              QString::fromLatin1(row.sy), kSurveyWidth),
                        r, 4);
        ++r;
    }
    // The jump point has only survey boxes, in columns 3–4. Its caption fills columns 1–2, where
    // the buoys have their screen positions.
    auto* jumpName = makeLabel(box, QStringLiteral("lbl_jump"), QStringLiteral("jump point"));
    QFont bold = jumpName->font();
    bold.setBold(true);
    jumpName->setFont(bold);
    grid->addWidget(jumpName, r, 0);
    grid->addWidget(smallCaption(box, QStringLiteral("lbl_jump_xy"), QStringLiteral("jump x,y")), r, 1, 1, 2);
    grid->addWidget(makeField(CalibrationField::JumpX, QStringLiteral("jump_x"), QStringLiteral("jump x"),
                          QStringLiteral("jump x"), kSurveyWidth),
                    r, 3);
    grid->addWidget(makeField(CalibrationField::JumpY, QStringLiteral("jump_y"), QStringLiteral("jump y"),
                          QStringLiteral("jump y"), kSurveyWidth),
                    r, 4);
    // Spare width goes to the name column, since every box has a fixed width.
    grid->setColumnStretch(0, 1);

    // These named members point at the same boxes as fields_. Code such as gridLoad_Click reads
    // the boxes through these names, for example lower_right_x->text() for the grid check.
    upper_left_x = field(CalibrationField::UpperLeftX);
    upper_left_y = field(CalibrationField::UpperLeftY);
    upper_right_x = field(CalibrationField::UpperRightX);
    upper_right_y = field(CalibrationField::UpperRightY);
    lower_left_x = field(CalibrationField::LowerLeftX);
    lower_left_y = field(CalibrationField::LowerLeftY);
    lower_right_x = field(CalibrationField::LowerRightX);
    lower_right_y = field(CalibrationField::LowerRightY);
    ul_survey_x = field(CalibrationField::UlSurveyX);
    ul_survey_y = field(CalibrationField::UlSurveyY);
    ur_survey_x = field(CalibrationField::UrSurveyX);
    ur_survey_y = field(CalibrationField::UrSurveyY);
    ll_survey_x = field(CalibrationField::LlSurveyX);
    ll_survey_y = field(CalibrationField::LlSurveyY);
    lr_survey_x = field(CalibrationField::LrSurveyX);
    lr_survey_y = field(CalibrationField::LrSurveyY);
    jump_x = field(CalibrationField::JumpX);
    jump_y = field(CalibrationField::JumpY);
    return box;
}

QWidget* Grid_Setup::buildActions() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The object is named Load, but its caption is "Complete": it solves the calibration. The
    // setup-file load is the gridLoad menu action.
    Load = makeButton(row, QStringLiteral("Load"), QStringLiteral("Complete"));
    Load->setToolTip(QStringLiteral("Solve the calibration from the four marks and their survey positions"));
    QFont bold = Load->font();
    bold.setBold(true);
    Load->setFont(bold);
    // The caption is the slot state. grid_select_Click picks the slot by comparing this text with
    // "Grid 1" and "Grid 2", and gridLoad_Click resets it to "Grid 1", so the two texts must match
    // exactly.
    grid_select = makeButton(row, QStringLiteral("grid_select"), QStringLiteral("Grid 1"));
    grid_select->setToolTip(QStringLiteral("Switch between the stored grids"));
    show_alignment = makeButton(row, QStringLiteral("show_alignment"), QStringLiteral("Draw Buoys"));
    btnShowAllBuoys = makeButton(row, QStringLiteral("btnShowAllBuoys"), QStringLiteral("Show Course"));
    for (QPushButton* b : {Load, grid_select, show_alignment, btnShowAllBuoys}) {
        b->setAutoDefault(false);
        layout->addWidget(b);
    }
    return row;
}

QWidget* Grid_Setup::buildFileInfo() {
    auto* box = groupBox(QStringLiteral("frameSetupFile"), QStringLiteral("Setup File"));
    auto* grid = new QGridLayout(box);
    // Starts as "No File". gridSave_Click puts the saved path here and the entered description in
    // the box below, and it prefills its description prompt from that box.
    ipt_file_description =
        makeTextBox(box, QStringLiteral("ipt_file_description"), QStringLiteral("Setup file"), QStringLiteral("No File"));
    ipt_file_description_2 = makeTextBox(box, QStringLiteral("ipt_file_description_2"), QStringLiteral("Description"));
    grid->addWidget(makeLabel(box, QStringLiteral("lblSetupFile"), QStringLiteral("File")), 0, 0);
    grid->addWidget(ipt_file_description, 0, 1);
    grid->addWidget(makeLabel(box, QStringLiteral("lblSetupDescription"), QStringLiteral("Description")), 1, 0);
    grid->addWidget(ipt_file_description_2, 1, 1);
    return box;
}

// Load, Save and Exit are actions placed directly on the menu bar, so one click runs them; only
// Setup Picture opens a menu.
void Grid_Setup::buildMenus() {
    QMenuBar* bar = menuBar();
    gridLoad = namedAction(bar->addAction(QStringLiteral("&Load Setup Data File")), QStringLiteral("gridLoad"));
    gridSave = namedAction(bar->addAction(QStringLiteral("&Save Data Setup File")), QStringLiteral("gridSave"));
    mnuSetupPicture = bar->addMenu(QStringLiteral("Setup &Picture"));
    mnuSetupPicture->setObjectName(QStringLiteral("mnuSetupPicture"));
    mnuLoadPicture = namedAction(mnuSetupPicture->addAction(QStringLiteral("Load &Picture")), QStringLiteral("mnuLoadPicture"));
    mnuClearPicture =
        namedAction(mnuSetupPicture->addAction(QStringLiteral("&Clear Picture")), QStringLiteral("mnuClearPicture"));
    mnuPaste = namedAction(mnuSetupPicture->addAction(QStringLiteral("P&aste Picture from Clipboard")),
                           QStringLiteral("mnuPaste"));
    gridExit = namedAction(bar->addAction(QStringLiteral("E&xit")), QStringLiteral("gridExit"));
}

void Grid_Setup::connectControls() {
    for (int i = 0; i < kCalibrationFields; ++i) {
        const auto f = static_cast<CalibrationField>(i);
        // f is captured by value, so each box reports its own field to calibrationField_Change.
        connect(field(f), &QLineEdit::textChanged, this, [this, f] { calibrationField_Change(f); });
    }
    // A value longer than its box shows whole in its tooltip; the file and
    // its description show their start.
    for (int i = 0; i < kCalibrationFields; ++i) showWholeValue(field(static_cast<CalibrationField>(i)), false);
    showWholeValue(ipt_file_description, true);
    showWholeValue(ipt_file_description_2, true);
    connect(canvas, &PictureCanvas::zoomChanged, this, &Grid_Setup::spreadAccuracyLabels);
    // The mouse button is dropped, so any button places a mark the same way.
    connect(canvas, &PictureCanvas::mouseDown, this, [this](double x, double y, Qt::MouseButton) { picture_MouseDown(x, y); });
    connect(AdjustUp, &QToolButton::clicked, this, &Grid_Setup::AdjustUp_Click);
    connect(AdjustDown, &QToolButton::clicked, this, &Grid_Setup::AdjustDown_Click);
    connect(AdjustLeft, &QToolButton::clicked, this, &Grid_Setup::AdjustLeft_Click);
    connect(AdjustRight, &QToolButton::clicked, this, &Grid_Setup::AdjustRight_Click);
    // The lock's rule runs whenever the box changes: by a click, a key or an
    // accessibility action alike.
    connect(chkboxGridLock, &QCheckBox::toggled, this, &Grid_Setup::chkboxGridLock_Click);
    // The measurement screen draws its marks with the same cross size.
    connect(Setup_Cross_size, &QScrollBar::valueChanged, this, [this](int v) { calibration().setCrossSize(v); });

    // Each button and menu action is wired to the click handler named after it.
    connect(Load, &QPushButton::clicked, this, &Grid_Setup::Load_Click);
    connect(grid_select, &QPushButton::clicked, this, &Grid_Setup::grid_select_Click);
    connect(show_alignment, &QPushButton::clicked, this, &Grid_Setup::show_alignment_Click);
    connect(btnShowAllBuoys, &QPushButton::clicked, this, &Grid_Setup::btnShowAllBuoys_Click);

    connect(btnAccuracyCheck, &QPushButton::clicked, this, &Grid_Setup::btnAccuracyCheck_Click);
    connect(btnClearAccuracy, &QPushButton::clicked, this, &Grid_Setup::btnClearAccuracy_Click);
    connect(optAdvancedAccuracy, &QRadioButton::clicked, this, &Grid_Setup::optAdvancedAccuracy_Click);

    connect(gridLoad, &QAction::triggered, this, &Grid_Setup::gridLoad_Click);
    connect(gridSave, &QAction::triggered, this, &Grid_Setup::gridSave_Click);
    connect(gridExit, &QAction::triggered, this, &Grid_Setup::gridExit_Click);
    connect(mnuLoadPicture, &QAction::triggered, this, &Grid_Setup::mnuLoadPicture_Click);
    connect(mnuClearPicture, &QAction::triggered, this, &Grid_Setup::mnuClearPicture_Click);
    connect(mnuPaste, &QAction::triggered, this, &Grid_Setup::mnuPaste_Click);
}

// The tooltip always carries the full text. setText clears QLineEdit's modified flag, so the
// cursor is moved back to 0 only after the program has written the text, and never while the box
// has focus.
void Grid_Setup::showWholeValue(QLineEdit* box, bool showStart) {
    auto show = [box, showStart] {
        box->setToolTip(plainToolTip(box->text()));
        // Only text the program wrote: typing keeps its cursor.
        if (showStart && !box->isModified() && !box->hasFocus()) box->setCursorPosition(0);
    };
    connect(box, &QLineEdit::textChanged, box, show);
    connect(box, &QLineEdit::editingFinished, box, show);
    // Setting the same text again moves the cursor to the end without a
    // change of text.
    if (showStart) connect(box, &QLineEdit::cursorPositionChanged, box, show);
    // Run once now, because the connections only react to later changes. Without this call, text
    // already present such as "No File" would get no tooltip.
    show();
}

// For example, a 720 x 480 picture in an area with a 1-pixel frame gives frame = 6 and wanted =
// 720 + 6 + 520 + 24 = 1270. On a 1366-pixel-wide screen the cap is 1366 * 95 / 100 = 1297, so the
// window is made 1270 wide.
void Grid_Setup::sizeToScreen() {
    // Room for the picture at its own size when the screen has it; the
    // picture fits whatever room the window gets.
    const QSize picture = canvas->picture().isNull() ? canvas->sizeHint() : canvas->picture().size();
    const int frame = 2 * pictureArea->frameWidth() + 4;
    const int wanted = picture.width() + frame + kPanelWidth + 24;
    // The height is the taller of the picture and the central widget's hint, plus the menu bar and
    // 16 pixels. It is capped at 90 % of the available height, with integer division truncating.
    const int height = std::max(picture.height() + frame, centralWidget()->sizeHint().height()) +
                       menuBar()->sizeHint().height() + 16;
    const QSize room = session().availableGeometry().size();
    resize(std::min(wanted, room.width() * 95 / 100), std::min(height, room.height() * 90 / 100));
    // keepWithinScreen is called only when the window is already visible.
    if (isVisible()) keepWithinScreen();
}

}  // namespace wl
