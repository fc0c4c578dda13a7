/*
 * Builds the frame selection window, wires its controls and sizes the window around the player.
 * The constructor lays out two columns: the player group and the hidden settings panel on the
 * left, and the skier name, frames, playback and navigation on the right. It then connects the
 * controls and fills the boxes from the pass, and Form_Load runs last. The frame boxes are
 * read-only mirrors of the pass: typing into them writes the pass through setFrameText, and the
 * pass's framesChanged signal refills them. Whenever the player is resized or moved, the event
 * filter calls placeFileNameBox, which fits the player to the screen and then resizes the player
 * area and the window.
 */
#include "frames/fselect.h"

#include "app/controls.h"
#include "app/session.h"
#include "frames/frame_audit_line.h"
#include "platform/player.h"
#include "platform/window_fit.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace wl {

namespace {

// The gap between the player's lower edge and the file-name box, in pixels.
constexpr int kFileNameGap = 20;
// The file-name box is never narrower than this, even under a smaller player: placeFileNameBox
// takes qMax of the player's width and this, so a player 200 wide gets a box 320 wide.
constexpr int kFileNameMinWidth = 320;

// Builds the number boxes of the start, end and review sequences. Each is at most 64 pixels wide
// and right-aligned so the digits line up under their column headings.
QLineEdit* settingBox(QWidget* parent, const char* name, const char* label, const char* text) {
    auto* box = makeTextBox(parent, QString::fromLatin1(name), QString::fromLatin1(label), QString::fromLatin1(text));
    box->setMaximumWidth(64);
    box->setAlignment(Qt::AlignRight);
    return box;
}

// Builds a heading over a column of the start panel, centred and set at the bottom of its cell so
// it sits just over its box.
QLabel* columnLabel(QWidget* parent, const char* name, const char* caption) {
    auto* l = makeLabel(parent, QString::fromLatin1(name), QString::fromLatin1(caption));
    l->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    return l;
}

}  // namespace

// The order matters. setCentralWidget must come before Form_Load, because placeFileNameBox and
// fitPlayerToScreen return early while there is no central widget or layout. connectControls also
// comes before Form_Load, so the check boxes it ticks reach the player through their toggled
// connections.
fSelect::fSelect(Session& session)
    : ScreenWindow(session, QStringLiteral("fSelect"), OnClose::Leave), logs_(session.pass().services()) {
    setWindowTitle(QStringLiteral("Start and End Frame Selection Window"));

    auto* central = new QWidget(this);
    auto* columns = new QHBoxLayout(central);

    auto* left = new QVBoxLayout;
    left->addWidget(buildPlayerGroup());
    left->addWidget(buildSettingsPanel());
    left->addStretch(1);
    // The left column gets stretch 0 and the right column gets 1, so any extra width goes to the
    // right column and the player keeps the size it was given.
    columns->addLayout(left, 0);

    auto* right = new QVBoxLayout;
    auto* skierRow = new QHBoxLayout;
    auto* skierLabel = makeLabel(central, QStringLiteral("lblSkierName"), QStringLiteral("Skier Name"));
    // The name of the start screen, or a grey "Enter Skier Name" that asks for
    // one: the prompt is never taken for a name.
    Text2 = makeTextBox(central, QStringLiteral("Text2"), QStringLiteral("Skier Name"));
    Text2->setPlaceholderText(QStringLiteral("Enter Skier Name"));
    skierLabel->setBuddy(Text2);
    skierRow->addWidget(skierLabel);
    skierRow->addWidget(Text2, 1);
    right->addLayout(skierRow);
    right->addWidget(buildFrameGroup());
    right->addWidget(buildPlaybackGroup());
    right->addStretch(1);
    right->addWidget(buildNavigation());
    columns->addLayout(right, 1);
    setCentralWidget(central);

    connectControls();
    showFrames();
    followSkierName();
    Form_Load();
}

// The player and the file-name box are children of playerArea_ and are placed by hand, not by a
// layout. The player sits at (0,0), and placeFileNameBox sets the box's place and the area's fixed
// size.
QWidget* fSelect::buildPlayerGroup() {
    auto* group = named(new QGroupBox(QStringLiteral("Video")), QStringLiteral("frameVideo"), QStringLiteral("Video"));
    auto* layout = new QVBoxLayout(group);

    // The player keeps the size it is given (video x Zoom, or the settings
    // panel's width and height); the file-name box sits under it.
    playerArea_ = new QWidget(group);
    playerArea_->setObjectName(QStringLiteral("playerArea"));
    // A fixed size policy stops the group's layout from stretching the area. Its size comes only
    // from setFixedSize in placeFileNameBox.
    playerArea_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ezAVIWnd1 = session().makePlayer(playerArea_);
    ezAVIWnd1->setObjectName(QStringLiteral("ezAVIWnd1"));
    ezAVIWnd1->move(0, 0);
    txtFilename = makeTextBox(playerArea_, QStringLiteral("txtFilename"), QStringLiteral("File Name"));
    txtFilename->setReadOnly(true);
    // With this filter, a player resize, move or key press reaches fSelect::eventFilter before the
    // player handles it.
    ezAVIWnd1->installEventFilter(this);
    layout->addWidget(playerArea_, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(buildFrameNavigation(group));

    auto* controls = new QHBoxLayout;
    // Index i gives both the object names cmdControl0 to cmdControl2 and the argument passed to
    // cmdControl_Click. cmdControl[2] is also listed in settingsPanelControls, so it is hidden
    // along with that panel.
    const char* captions[] = {"Play", "Stop", "Reverse"};
    for (int i = 0; i < 3; ++i) {
        cmdControl[static_cast<std::size_t>(i)] =
            makeButton(group, QStringLiteral("cmdControl%1").arg(i), QString::fromLatin1(captions[i]));
        controls->addWidget(cmdControl[static_cast<std::size_t>(i)]);
    }
    cmdOpenFile = makeButton(group, QStringLiteral("cmdOpenFile"), QStringLiteral("OpenFile"));
    controls->addWidget(cmdOpenFile);
    controls->addSpacing(16);
    optZoom[0] = makeOption(group, QStringLiteral("optZoom0"), QStringLiteral("Normal"));
    optZoom[1] = makeOption(group, QStringLiteral("optZoom1"), QStringLiteral("Zoom"));
    optZoom[0]->setChecked(true);  // as designed: the window opens at normal size
    controls->addWidget(optZoom[0]);
    controls->addWidget(optZoom[1]);
    controls->addStretch(1);
    layout->addLayout(controls);

    auto* capture = new QHBoxLayout;
    capture->addWidget(makeLabel(group, QStringLiteral("lblCaptureSize"), QStringLiteral("Captured frame size:")));
    // The three capture size boxes are wired in connectControls so that only a box becoming
    // checked calls resolution_Click. Unchecking a box calls nothing.
    cb1024x768 = makeCheckBox(group, QStringLiteral("cb1024x768"), QStringLiteral("1024x768"));
    cb800x600 = makeCheckBox(group, QStringLiteral("cb800x600"), QStringLiteral("800x600"));
    cb640x480 = makeCheckBox(group, QStringLiteral("cb640x480"), QStringLiteral("640x480"));
    capture->addWidget(cb1024x768);
    capture->addWidget(cb800x600);
    capture->addWidget(cb640x480);
    capture->addStretch(1);
    layout->addLayout(capture);
    return group;
}

QWidget* fSelect::buildSettingsPanel() {
    settingsGroup_ = named(new QGroupBox(QStringLiteral("Player Settings")), QStringLiteral("framePlayerSettings"),
                           QStringLiteral("Player Settings"));
    auto* grid = new QGridLayout(settingsGroup_);
    // Each call puts a button at (r, c) and its box at (r, c + 1), so the two calls with c = 0 and
    // c = 2 give two button-and-box column pairs. The lambda captures grid and settingsGroup_ by
    // reference and is only used inside this function.
    auto row = [&](int r, int c, QPushButton*& button, const char* buttonName, const char* caption,
                   QLineEdit*& box, const char* boxName, const char* text) {
        button = makeButton(settingsGroup_, QString::fromLatin1(buttonName), QString::fromLatin1(caption));
        box = makeTextBox(settingsGroup_, QString::fromLatin1(boxName), QString::fromLatin1(caption),
                          QString::fromLatin1(text));
        box->setMaximumWidth(90);
        grid->addWidget(button, r, c);
        grid->addWidget(box, r, c + 1);
    };
    row(0, 0, cmdZoom, "cmdZoom", "Zoom (default = 100%)", txtZoom, "txtZoom", "100");
    row(1, 0, cmdVolume, "cmdVolume", "Volume (0 - 1000)", txtVolume, "txtVolume", "1000");
    row(2, 0, cmdSpeed, "cmdSpeed", "Speed (default = 1000)", txtSpeed, "txtSpeed", "1000");
    row(0, 2, cmdSetUTimer, "cmdSetUTimer", "Set Update Timer", txtUTimer, "txtUTimer", "500");
    row(1, 2, cmdSetWidth, "cmdSetWidth", "Set Width", txtWidth, "txtWidth", "0");
    row(2, 2, cmdSetHeight, "cmdSetHeight", "Set Height", txtHeight, "txtHeight", "0");

    cmdSendString = makeButton(settingsGroup_, QStringLiteral("cmdSendString"), QStringLiteral("Send MCIString"));
    txtMCIString = makeTextBox(settingsGroup_, QStringLiteral("txtMCIString"), QStringLiteral("Send MCIString"),
                               QStringLiteral("status position"));
    // The command string box spans columns 1 to 3, under both column pairs.
    grid->addWidget(cmdSendString, 3, 0);
    grid->addWidget(txtMCIString, 3, 1, 1, 3);

    auto* checks = new QHBoxLayout;
    chkAutoSize = makeCheckBox(settingsGroup_, QStringLiteral("chkAutoSize"), QStringLiteral("AutoSize Window"));
    chkShowCtls = makeCheckBox(settingsGroup_, QStringLiteral("chkShowCtls"), QStringLiteral("Show Controls"));
    chkRepeat = makeCheckBox(settingsGroup_, QStringLiteral("chkRepeat"), QStringLiteral("Repeat"));
    chkBorder = makeCheckBox(settingsGroup_, QStringLiteral("chkBorder"), QStringLiteral("Show Border"));
    for (QCheckBox* c : {chkAutoSize, chkShowCtls, chkRepeat, chkBorder}) checks->addWidget(c);
    checks->addStretch(1);
    grid->addLayout(checks, 4, 0, 1, 4);

    // Hidden when the window opens; the hidden word in the skier name shows them.
    settingsGroup_->hide();
    // The controls are hidden one by one as well as the group. In Qt, a widget hidden explicitly
    // stays hidden when its parent is shown, so showing the group alone leaves these controls
    // hidden.
    for (QWidget* w : settingsPanelControls()) w->hide();
    return settingsGroup_;
}

QWidget* fSelect::buildFrameGroup() {
    auto* group =
        named(new QGroupBox(QStringLiteral("Frames")), QStringLiteral("frameFrames"), QStringLiteral("Frames"));
    // Columns 0 to 3 hold the controls, and column 4 takes all the stretch. This keeps the
    // controls packed to the left while the audit line below spans all five columns.
    auto* grid = new QGridLayout(group);
    auto* selected = makeLabel(group, QStringLiteral("lblSelectedFrame"), QStringLiteral("Selected Frame"));
    Text1 = makeTextBox(group, QStringLiteral("Text1"), QStringLiteral("Selected Frame"));
    Text1->setMaximumWidth(110);
    selected->setBuddy(Text1);
    btnBack = makeButton(group, QStringLiteral("btnBack"), QStringLiteral("Step Back"));
    btnForward = makeButton(group, QStringLiteral("btnForward"), QStringLiteral("Step FWD"));
    grid->addWidget(selected, 0, 0);
    grid->addWidget(Text1, 0, 1);
    grid->addWidget(btnBack, 0, 2);
    grid->addWidget(btnForward, 0, 3);

    auto frameRow = [&](int r, QPushButton*& button, const char* buttonName, QLineEdit*& box, const char* boxName,
                        const char* caption) {
        button = makeButton(group, QString::fromLatin1(buttonName), QString::fromLatin1(caption));
        box = makeTextBox(group, QString::fromLatin1(boxName), QString::fromLatin1(caption));
        // The frames are taken from "Selected Frame" with the buttons, so the
        // rule between the starting and ending frames always applies.
        box->setReadOnly(true);
        box->setMaximumWidth(110);
        grid->addWidget(button, r, 0);
        grid->addWidget(box, r, 1);
    };
    // Every row is created read-only through frameRow. Values arrive only from the Select buttons
    // or from the pass through showFrames.
    frameRow(1, btnSelectSetup, "btnSelectSetup", txtSetupFrame, "txtSetupFrame", "Select Setup");
    frameRow(2, btnSelectStart, "btnSelectStart", txtStartFrame, "txtStartFrame", "Select Start");
    frameRow(3, btnSelectLast, "btnSelectLast", txtLastFrame, "txtLastFrame", "Select Ending ");
    // The audit line is given the session, where its header says it keeps the audit result.
    frameAudit_ = new FrameAuditLine(session(), group);
    grid->addWidget(frameAudit_, 4, 0, 1, 5);
    grid->setColumnStretch(4, 1);
    return group;
}

QWidget* fSelect::buildPlaybackGroup() {
    auto* group = named(new QGroupBox(QStringLiteral("Playback")), QStringLiteral("framePlayback"),
                        QStringLiteral("Playback"));
    auto* layout = new QVBoxLayout(group);
    auto* top = new QHBoxLayout;
    btnReview = makeButton(group, QStringLiteral("btnReview"), QStringLiteral("Review"));
    top->addWidget(btnReview);
    lblPanel = makeLabel(group, QStringLiteral("lblPanel"), QString());
    top->addWidget(lblPanel, 1);
    layout->addLayout(top);

    // The start panel: the three start buttons and the start and end settings.
    startPanel_ = named(new QGroupBox(QStringLiteral("Start and End")), QStringLiteral("frameStartPanel"),
                        QStringLiteral("Start and End"));
    // The start panel's grid keeps the buttons in column 0 and the four settings in columns 1 to
    // 4. The column headings sit in row 0 above them.
    auto* s = new QGridLayout(startPanel_);
    startColumnLabels_ = {columnLabel(startPanel_, "lblSpeed", "Speed %"),
                          columnLabel(startPanel_, "lblRepeatCount", "Repeat"),
                          columnLabel(startPanel_, "lblStopDelay", "Stop Delay"),
                          columnLabel(startPanel_, "lblFrames", "Play seconds before")};
    // The four headings are kept in startColumnLabels_ so that startPanelControls can hide or show
    // them together with the boxes.
    for (int c = 0; c < 4; ++c) s->addWidget(startColumnLabels_[c], 0, c + 1);
    btnStart = makeButton(startPanel_, QStringLiteral("btnStart"), QStringLiteral("Play to Selected Start Frame"));
    txtStartVidSpeed = settingBox(startPanel_, "txtStartVidSpeed", "Start Speed %", "100");
    txtStartRepeatCount = settingBox(startPanel_, "txtStartRepeatCount", "Start Repeat", "1");
    txtStartStopDelay = settingBox(startPanel_, "txtStartStopDelay", "Start Stop Delay", "10");
    txtStartFrames = settingBox(startPanel_, "txtStartFrames", "Play seconds before", "2");
    btnStartOK =
        makeButton(startPanel_, QStringLiteral("btnStartOK"), QStringLiteral("Start Selected,  Play to End Frame"));
    txtEndVidSpeed = settingBox(startPanel_, "txtEndVidSpeed", "End Speed %", "100");
    txtEndRepeatCount = settingBox(startPanel_, "txtEndRepeatCount", "End Repeat", "1");
    txtEndStopDelay = settingBox(startPanel_, "txtEndStopDelay", "End Stop Delay", "10");
    txtEndFrames = settingBox(startPanel_, "txtEndFrames", "End Play seconds", "3");
    btnPlayThru = makeButton(startPanel_, QStringLiteral("btnPlayThru"), QStringLiteral("Play Thru"));
    s->addWidget(btnStart, 1, 0);
    s->addWidget(txtStartVidSpeed, 1, 1);
    s->addWidget(txtStartRepeatCount, 1, 2);
    s->addWidget(txtStartStopDelay, 1, 3);
    s->addWidget(txtStartFrames, 1, 4);
    s->addWidget(btnStartOK, 2, 0);
    s->addWidget(txtEndVidSpeed, 2, 1);
    s->addWidget(txtEndRepeatCount, 2, 2);
    s->addWidget(txtEndStopDelay, 2, 3);
    s->addWidget(txtEndFrames, 2, 4);
    s->addWidget(btnPlayThru, 3, 0);
    layout->addWidget(startPanel_);

    // The review panel, in the same place, shown instead of the start panel.
    reviewPanel_ =
        named(new QGroupBox(QStringLiteral("Review")), QStringLiteral("frameReviewPanel"), QStringLiteral("Review"));
    // The review panel is added to the same vertical layout right after the start panel. It starts
    // hidden, so only one of the two panels takes up space.
    auto* r = new QGridLayout(reviewPanel_);
    btnSelectBeginning = makeButton(reviewPanel_, QStringLiteral("btnSelectBeginning"), QStringLiteral("Start Point"));
    txtSelectedReviewStart =
        makeTextBox(reviewPanel_, QStringLiteral("txtSelectedReviewStart"), QStringLiteral("Start Point"));
    btnSelectEnd = makeButton(reviewPanel_, QStringLiteral("btnSelectEnd"), QStringLiteral("End Point"));
    txtSelectedReviewEnd =
        makeTextBox(reviewPanel_, QStringLiteral("txtSelectedReviewEnd"), QStringLiteral("End Point"));
    btnPlayReview = makeButton(reviewPanel_, QStringLiteral("btnPlayReview"), QStringLiteral("Play Review"));
    btnAbortReview = makeButton(reviewPanel_, QStringLiteral("btnAbortReview"), QStringLiteral("Abort Review"));
    txtSelectedReviewStart->setMaximumWidth(90);
    txtSelectedReviewEnd->setMaximumWidth(90);
    txtReviewVidSpeed = settingBox(reviewPanel_, "txtReviewVidSpeed", "Review Speed %", "100");
    txtReviewRepeatCount = settingBox(reviewPanel_, "txtReviewRepeatCount", "Review Repeat", "1");
    txtReviewStopDelay = settingBox(reviewPanel_, "txtReviewStopDelay", "Review Stop Delay", "10");
    reviewLabels_ = {makeLabel(reviewPanel_, QStringLiteral("lblReviewSpeed"), QStringLiteral("Speed %")),
                     makeLabel(reviewPanel_, QStringLiteral("lblReviewRepeatCount"), QStringLiteral("Repeat")),
                     makeLabel(reviewPanel_, QStringLiteral("lblReviewStopDelay"), QStringLiteral("Stop Delay"))};
    reviewLabels_[0]->setBuddy(txtReviewVidSpeed);
    reviewLabels_[1]->setBuddy(txtReviewRepeatCount);
    reviewLabels_[2]->setBuddy(txtReviewStopDelay);
    r->addWidget(btnSelectBeginning, 0, 0);
    r->addWidget(txtSelectedReviewStart, 0, 1);
    r->addWidget(btnSelectEnd, 1, 0);
    r->addWidget(txtSelectedReviewEnd, 1, 1);
    r->addWidget(btnPlayReview, 2, 0);
    r->addWidget(btnAbortReview, 2, 1);
    // Column 2 stays empty with a minimum width of 24, which separates the point boxes from the
    // setting labels. Column 5 takes the stretch and keeps everything to the left.
    r->setColumnMinimumWidth(2, 24);
    r->addWidget(reviewLabels_[0], 0, 3);
    r->addWidget(txtReviewVidSpeed, 0, 4);
    r->addWidget(reviewLabels_[1], 1, 3);
    r->addWidget(txtReviewRepeatCount, 1, 4);
    r->addWidget(reviewLabels_[2], 2, 3);
    r->addWidget(txtReviewStopDelay, 2, 4);
    r->setColumnStretch(5, 1);
    layout->addWidget(reviewPanel_);
    reviewPanel_->hide();
    // As with the settings panel, the group and each of its controls are hidden separately,
    // because a child hidden explicitly does not reappear when its parent is shown.
    for (QWidget* w : reviewPanelControls()) w->hide();
    explainReviewButton();
    return group;
}

QWidget* fSelect::buildNavigation() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    // Zero margins let the navigation row line up with the edges of the other right-column groups.
    // The stretch before cmdExit pushes "Return to Start" to the right end of the row.
    row->setContentsMargins(0, 0, 0, 0);
    btnGoToSetup = makeButton(box, QStringLiteral("btnGoToSetup"), QStringLiteral("Proceed to Setup"));
    btnGoToMeasure = makeButton(box, QStringLiteral("btnGoToMeasure"), QStringLiteral("Proceed to Measure"));
    Command1 = makeButton(box, QStringLiteral("Command1"), QStringLiteral("Display Results"));
    cmdExit = makeButton(box, QStringLiteral("cmdExit"), QStringLiteral("Return to Start"));
    row->addWidget(btnGoToSetup);
    row->addWidget(btnGoToMeasure);
    row->addWidget(Command1);
    row->addStretch(1);
    row->addWidget(cmdExit);
    return box;
}

// This is the set of widgets that are hidden together with the settings panel. It includes
// cmdControl[2] ("Reverse") even though that button lives in the player group, not in
// settingsGroup_.
QList<QWidget*> fSelect::settingsPanelControls() const {
    return {cmdZoom,      txtZoom,  cmdVolume,   txtVolume,     cmdSpeed,  txtSpeed,   cmdSendString,
            txtMCIString, cmdSetUTimer, txtUTimer, cmdSetWidth, txtWidth, cmdSetHeight, txtHeight,
            cmdControl[2], chkAutoSize, chkShowCtls, chkRepeat, chkBorder};
}

// The column headings are appended from startColumnLabels_, so this list is only complete once
// buildPlaybackGroup has filled that list.
QList<QWidget*> fSelect::startPanelControls() const {
    QList<QWidget*> controls{btnStart,          btnStartOK,       btnPlayThru,       txtStartVidSpeed,
                             txtStartRepeatCount, txtStartStopDelay, txtStartFrames, txtEndVidSpeed,
                             txtEndRepeatCount,   txtEndStopDelay,   txtEndFrames};
    for (QLabel* l : startColumnLabels_) controls << l;
    return controls;
}

// Likewise, the three review labels come from reviewLabels_, which buildPlaybackGroup fills.
QList<QWidget*> fSelect::reviewPanelControls() const {
    QList<QWidget*> controls{btnSelectBeginning, txtSelectedReviewStart, btnSelectEnd,         txtSelectedReviewEnd,
                             btnPlayReview,      btnAbortReview,         txtReviewVidSpeed,    txtReviewRepeatCount,
                             txtReviewStopDelay};
    for (QLabel* l : reviewLabels_) controls << l;
    return controls;
}

void fSelect::connectControls() {
    connect(ezAVIWnd1, &Player::PositionChange, this, &fSelect::ezAVIWnd1_PositionChange);
    // Only the option that becomes selected calls optZoom_Click. The option being deselected emits
    // toggled(false) and is ignored, so one click gives exactly one call.
    for (int i = 0; i < 2; ++i)
        connect(optZoom[static_cast<std::size_t>(i)], &QRadioButton::toggled, this, [this, i](bool selected) {
            if (selected) optZoom_Click(i);
        });
    for (int i = 0; i < 3; ++i)
        connect(cmdControl[static_cast<std::size_t>(i)], &QPushButton::clicked, this,
                [this, i] { cmdControl_Click(i); });
    connect(cmdZoom, &QPushButton::clicked, this, &fSelect::cmdZoom_Click);
    connect(cmdVolume, &QPushButton::clicked, this, &fSelect::cmdVolume_Click);
    connect(cmdSpeed, &QPushButton::clicked, this, &fSelect::cmdSpeed_Click);
    connect(cmdSetUTimer, &QPushButton::clicked, this, &fSelect::cmdSetUTimer_Click);
    connect(cmdSetWidth, &QPushButton::clicked, this, &fSelect::cmdSetWidth_Click);
    connect(cmdSetHeight, &QPushButton::clicked, this, &fSelect::cmdSetHeight_Click);
    connect(cmdSendString, &QPushButton::clicked, this, &fSelect::cmdSendString_Click);
    connect(cmdOpenFile, &QPushButton::clicked, this, &fSelect::cmdOpenFile_Click);
    // The check boxes repeat their value into the player whenever it changes,
    // by a click or by another operation.
    connect(chkAutoSize, &QCheckBox::toggled, this, [this](bool on) { ezAVIWnd1->setAutoSize(on); });
    connect(chkShowCtls, &QCheckBox::toggled, this, [this](bool on) { ezAVIWnd1->setShowControls(on); });
    connect(chkRepeat, &QCheckBox::toggled, this, [this](bool on) { ezAVIWnd1->setRepeat(on); });
    connect(chkBorder, &QCheckBox::toggled, this, [this](bool on) { ezAVIWnd1->setBorderStyle(on ? 1 : 0); });
    for (QCheckBox* c : {cb1024x768, cb800x600, cb640x480})
        connect(c, &QCheckBox::toggled, this, [this, c](bool on) {
            if (on) resolution_Click(c);
        });
    connect(Text2, &QLineEdit::textChanged, this, &fSelect::Text2_Change);

    // The frame boxes show the pass's frames; whatever writes a box writes the pass.
    const std::pair<QLineEdit*, FrameRole> boxes[] = {
        {txtSetupFrame, FrameRole::Setup}, {txtStartFrame, FrameRole::Start}, {txtLastFrame, FrameRole::End}};
    // The init-capture copies role into the lambda, because C++17 cannot capture a structured
    // binding directly.
    for (const auto& [box, role] : boxes)
        connect(box, &QLineEdit::textChanged, this, [this, role = role](const QString& t) {
            session().pass().setFrameText(role, t);
        });
    // The pass's signals drive the window back. framesChanged refills the frame boxes,
    // detailsChanged refreshes the skier name, and a newly chosen video resets "Selected Frame" to
    // 1.
    connect(&session().pass(), &Pass::framesChanged, this, &fSelect::showFrames);
    connect(&session().pass(), &Pass::detailsChanged, this, &fSelect::followSkierName);
    connect(&session().pass(), &Pass::videoChosen, this, [this] { Text1->setText(QStringLiteral("1")); });

    connect(btnBack, &QPushButton::clicked, this, &fSelect::btnBack_Click);
    connect(btnForward, &QPushButton::clicked, this, &fSelect::btnForward_Click);
    connect(btnSelectSetup, &QPushButton::clicked, this, &fSelect::btnSelectSetup_Click);
    connect(btnSelectStart, &QPushButton::clicked, this, &fSelect::btnSelectStart_Click);
    connect(btnSelectLast, &QPushButton::clicked, this, &fSelect::btnSelectLast_Click);
    connect(btnGoToSetup, &QPushButton::clicked, this, &fSelect::btnGoToSetup_Click);
    connect(btnGoToMeasure, &QPushButton::clicked, this, &fSelect::btnGoToMeasure_Click);
    connect(Command1, &QPushButton::clicked, this, &fSelect::Command1_Click);
    connect(cmdExit, &QPushButton::clicked, this, &fSelect::cmdExit_Click);

    connect(btnStart, &QPushButton::clicked, this, &fSelect::btnStart_Click);
    connect(btnStartOK, &QPushButton::clicked, this, &fSelect::btnStartOK_Click);
    connect(btnPlayThru, &QPushButton::clicked, this, &fSelect::btnPlayThru_Click);
    connect(btnReview, &QPushButton::clicked, this, &fSelect::btnReview_Click);
    connect(btnSelectBeginning, &QPushButton::clicked, this, &fSelect::btnSelectBeginning_Click);
    connect(btnSelectEnd, &QPushButton::clicked, this, &fSelect::btnSelectEnd_Click);
    connect(btnPlayReview, &QPushButton::clicked, this, &fSelect::btnPlayReview_Click);
    connect(btnAbortReview, &QPushButton::clicked, this, &fSelect::btnAbortReview_Click);
    connectSettingsCorrections();
    connectNavigation();
}

// Form_Load syncs the window with the player and opens the pass's video. It then records the video
// in the pass, shows the file name, sets the session's player position to 1 and sizes the window,
// and only after that turns on position tracking.
void fSelect::Form_Load() {
    Player& p = *ezAVIWnd1;
    // Check boxes from the player; a property that is off leaves its box as designed.
    if (p.AutoSize()) chkAutoSize->setChecked(true);
    if (p.ShowControls()) chkShowCtls->setChecked(true);
    if (p.Repeat()) chkRepeat->setChecked(true);
    if (p.BorderStyle() != 0) chkBorder->setChecked(true);
    p.setDisplayMode(3);
    selectZoomOption(0);
    p.setZoom(100);
    // The player is given the file named in the pass details, and videoFileSet then tells the pass
    // whether a file was opened.
    p.setFileName(session().pass().details().videoFile);
    videoFileSet();
    txtFilename->setText(p.FileName());
    session().state.PlayerPosition = 1;
    placeFileNameBox();
    // trackPosition_ stays false through the opening and placing above. It becomes true only once
    // the video is open and the window has been sized.
    trackPosition_ = true;
    show_player_settings();

    // The run banner of the operator log; the start log waits for a start sequence.
    startLogFlag_ = 0;
    logs_.writeRunBanner();
}

// The file name is read from the player again at every activation, so the box shows whatever file
// the player holds now.
void fSelect::Form_Activate() { txtFilename->setText(ezAVIWnd1->FileName()); }

void fSelect::changeEvent(QEvent* event) {
    ScreenWindow::changeEvent(event);
    // ActivationChange arrives both when the window gains and when it loses activation.
    // isActiveWindow keeps only the gain.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

bool fSelect::eventFilter(QObject* watched, QEvent* event) {
    // Any resize or move of the player, including one caused by zoom or autosize, moves the
    // file-name box and resizes the window.
    if (watched == ezAVIWnd1 && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeFileNameBox();
    // A key press on the picture is consumed when pictureKey handles it and returns true. Every
    // other event goes on to the base class.
    if (watched == ezAVIWnd1 && event->type() == QEvent::KeyPress && pictureKey(static_cast<QKeyEvent*>(event)))
        return true;
    return ScreenWindow::eventFilter(watched, event);
}

// Worked example: a player at (0,0) that is 640x480, with a box size hint 24 high, gives a box at
// (0,500) that is 640x24. The united rectangle then has right = 639 and bottom = 523, so the area
// becomes 640x524.
void fSelect::placeFileNameBox() {
    fitPlayerToScreen();
    const QRect player = ezAVIWnd1->geometry();
    txtFilename->setGeometry(player.left(), player.top() + player.height() + kFileNameGap,
                             qMax(player.width(), kFileNameMinWidth), txtFilename->sizeHint().height());
    const QRect both = player.united(txtFilename->geometry());
    // The +1 is needed because QRect's right() and bottom() are the last pixel inside the
    // rectangle, not one past it.
    playerArea_->setFixedSize(both.right() + 1, both.bottom() + 1);
    // The window follows the player's size, also when it becomes smaller.
    if (centralWidget() && centralWidget()->layout()) {
        // Activating the layout first makes the new fixed size count in the size hint before
        // adjustSize runs. adjustSize then shrinks the window as well as growing it.
        centralWidget()->layout()->activate();
        // adjustSize and keepWithinScreen run only while the window is visible. During
        // construction they are skipped, and only the sizes are set.
        if (isVisible()) {
            adjustSize();
            keepWithinScreen();
        }
    }
}

void fSelect::fitPlayerToScreen() {
    // The room the screen leaves beside the frame boxes and under which the
    // player's own rows still show; a larger video is shown smaller (the
    // captured frame keeps the player's size). The player may take the whole
    // width of its column, whatever the rows under it need: the room does not
    // depend on the size the player has now, so "Zoom" never shows less.
    if (!centralWidget() || !centralWidget()->layout()) return;
    const QSize screen = session().availableGeometry().size();
    if (screen.isEmpty()) return;
    auto* columns = qobject_cast<QBoxLayout*>(centralWidget()->layout());
    QWidget* group = playerArea_->parentWidget();
    // itemAt(1) needs a right column, and the group must have a layout for the margins. Without
    // either, the player keeps its current room.
    if (!columns || columns->count() < 2 || !group || !group->layout()) return;
    const QMargins outer = columns->contentsMargins();
    const QMargins inner = group->layout()->contentsMargins();
    // "besides" adds up the outer margins, the spacing between the columns, the right column's
    // preferred width, the group box's frame (its width minus its contents width) and the group's
    // inner margins.
    const int besides = outer.left() + outer.right() + columns->spacing() + columns->itemAt(1)->sizeHint().width() +
                        group->width() - group->contentsRect().width() + inner.left() + inner.right();
    // Subtracting the player area's current height from the left column's height hint leaves only
    // what sits above and below the player: the title, the navigation and button rows, and the
    // group's frame.
    const int above = columns->itemAt(0)->sizeHint().height() - playerArea_->height();
    // The width room is the screen width minus besides, minus the assumed window frame, minus 8
    // more pixels. The height room also removes the gap and the file-name box. For example, a
    // screen 1920 wide with besides = 700 leaves 1212 pixels, less the frame's width.
    const QSize room(screen.width() - besides - kAssumedWindowFrame.width() - 8,
                     screen.height() - above - kFileNameGap - txtFilename->sizeHint().height() -
                         kAssumedWindowFrame.height() - outer.top() - outer.bottom());
    // The room never drops below 160x120. A crowded screen that gives, say, (100, -40) still gets
    // a 160x120 player.
    ezAVIWnd1->setDisplayRoom(room.expandedTo(QSize(160, 120)));
}

}  // namespace wl
