/*
 * Builds the start screen and handles its controls. The constructor lays out the pass details, the
 * option groups, the file row and "Next Screen", then wires the signals and calls Form_Load to
 * reset the shared PassState. Browse picks a video and clears the frame selection window's frame
 * boxes and the setup flag. Next Screen then opens that video in the frame selection window's
 * player, reruns the step calculation when both start and last frames are known, and swaps the
 * windows. The line length choice goes into PassState at once, while the other options stay in the
 * controls for later screens to read.
 */
#include "app/form1.h"

#include "app/controls.h"
#include "app/sample_plan_step.h"
#include "app/session.h"
#include "core/number_text.h"
#include "frames/fselect.h"
#include "manual/manual.h"
#include "measure/measure.h"
#include "platform/dialogs.h"
#include "platform/player.h"

#include <QAction>
#include <QButtonGroup>
#include <QFont>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace wl {

namespace {
// Shown when Next Screen is pressed with an empty file box.
const QString kNoVideoMessage = QStringLiteral("You must indicate a captured video file before you can proceed.");
}

Form1::Form1(Session& session) : ScreenWindow(session, QStringLiteral("Form1"), OnClose::EndProgram) {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    Label1 = makeLabel(central, QStringLiteral("Label1"), QStringLiteral("Wakeline"));
    QFont title = Label1->font();
    title.setPointSizeF(title.pointSizeF() * 2.2);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);

    auto* columns = new QHBoxLayout;
    // The details column takes the spare width (stretch 1) and the options panel keeps its natural
    // width.
    columns->addWidget(buildPassDetails(), 1);
    columns->addWidget(buildOptions(), 0);
    layout->addLayout(columns);

    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = makeLabel(central, QStringLiteral("lblCapturedFiles"), QStringLiteral("File Name"));
    txtCapturedFiles = makeTextBox(central, QStringLiteral("txtCapturedFiles"), QStringLiteral("File Name"));
    fileLabel->setBuddy(txtCapturedFiles);
    Command2 = makeButton(central, QStringLiteral("Command2"), QStringLiteral("Browse"));
    fileRow->addWidget(fileLabel);
    fileRow->addWidget(txtCapturedFiles, 1);
    fileRow->addWidget(Command2);
    layout->addLayout(fileRow);

    auto* nextRow = new QHBoxLayout;
    nextRow->addStretch(1);
    Command1 = makeButton(central, QStringLiteral("Command1"), QStringLiteral("Next Screen"));
    Command1->setDefault(true);
    Command1->setMinimumWidth(160);
    nextRow->addWidget(Command1);
    layout->addLayout(nextRow);
    setCentralWidget(central);

    mnuManual = namedAction(menuBar()->addAction(QStringLiteral("&Read Manual")), QStringLiteral("mnuManual"));
    mnuExit = namedAction(menuBar()->addAction(QStringLiteral("E&xit")), QStringLiteral("mnuExit"));

    // The option pointers are filled by buildOptions above, so these connections must come after
    // it; each lambda carries its index into kLineOptions.
    for (int i = 0; i < 10; ++i)
        connect(lineLengthOptions[static_cast<std::size_t>(i)], &QRadioButton::clicked, this,
                [this, i] { lineLengthOption_Click(i); });
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(mnuManual, &QAction::triggered, this, &Form1::mnuManual_Click);
    connect(mnuExit, &QAction::triggered, this, &Form1::mnuExit_Click);

    // Runs last so that every control and the session's other windows exist when the state is
    // reset.
    Form_Load();
}

QWidget* Form1::buildPassDetails() {
    auto* box = named(new QGroupBox(QStringLiteral("Pass Details")), QStringLiteral("framePassDetails"),
                      QStringLiteral("Pass Details"));
    auto* form = new QFormLayout(box);
    // The row's visible label is made by QFormLayout from the same caption that names the text
    // box, so both read the same.
    auto add = [&](QLineEdit*& edit, const char* name, const char* caption) {
        edit = makeTextBox(box, QString::fromLatin1(name), QString::fromLatin1(caption));
        edit->setMinimumWidth(220);
        form->addRow(QString::fromLatin1(caption), edit);
    };
    add(txtSkierName, "txtSkierName", "Skier Name");
    add(txtTournament, "txtTournament", "Tournament");
    add(txtLocation, "txtLocation", "Location");
    add(txtDate, "txtDate", "Date");
    add(txtBoat, "txtBoat", "Boat");
    add(txtDriver, "txtDriver", "Driver");
    return box;
}

QWidget* Form1::buildOptions() {
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);

    // Constructing the QVBoxLayout with the box as parent installs it as the box's layout, which
    // the option lambda relies on through box->layout().
    auto group = [](const char* objectName, const char* caption) {
        auto* box = named(new QGroupBox(QString::fromLatin1(caption)), QString::fromLatin1(objectName),
                          QString::fromLatin1(caption));
        new QVBoxLayout(box);
        return box;
    };
    // Radio buttons are exclusive among siblings, so giving each set its own group box keeps a
    // line length choice from unchecking the boat direction.
    auto option = [](QGroupBox* box, const QString& name, const QString& caption) {
        auto* o = makeOption(box, name, caption);
        box->layout()->addWidget(o);
        return o;
    };

    auto* lineBox = group("frameLineLength", "Line Length");
    for (int i = 0; i < 10; ++i)
        lineLengthOptions[static_cast<std::size_t>(i)] =
            option(lineBox, QStringLiteral("Option%1").arg(i + 1), QString::fromLatin1(kLineOptions[i].caption));
    lineLengthOptions[5]->setChecked(true);  // "11.25", stored 12.5

    auto* directionBox = group("frameBoatDirection", "Boat Direction");
    optTowards = option(directionBox, QStringLiteral("optTowards"), QStringLiteral("Coming toward Camera"));
    optAway = option(directionBox, QStringLiteral("optAway"), QStringLiteral("Going away from Camera"));
    optTowards->setChecked(true);

    auto* methodBox = group("frameMethod", "Measurement Method");
    optRecordPath = option(methodBox, QStringLiteral("optRecordPath"), QStringLiteral("Full Record Path"));
    optShortRecord = option(methodBox, QStringLiteral("optShortRecord"), QStringLiteral("Short Record Path"));
    optAllFrames = option(methodBox, QStringLiteral("optAllFrames"), QStringLiteral("Full  Path Every Frame"));
    optRecordPath->setChecked(true);

    auto* intervalBox = group("frameInterval", "Frame Interval");
    const char* intervals[] = {"1", "2", "3", "6"};
    for (int i = 0; i < 4; ++i)
        frameIntervalOptions[static_cast<std::size_t>(i)] =
            option(intervalBox, QStringLiteral("Option%1").arg(11 + i), QString::fromLatin1(intervals[i]));
    frameIntervalOptions[0]->setChecked(true);

    // The line length box spans all three rows of the first column, and the other three groups
    // stack in the second.
    grid->addWidget(lineBox, 0, 0, 3, 1);
    grid->addWidget(directionBox, 0, 1);
    grid->addWidget(methodBox, 1, 1);
    grid->addWidget(intervalBox, 2, 1);
    return panel;
}

int Form1::selectedFrameInterval() const {
    // Index i of frameIntervalOptions maps to steps[i]; Option13 ("3") gives a step of 3.
    const int steps[] = {1, 2, 3, 6};
    for (int i = 0; i < 4; ++i)
        if (frameIntervalOptions[static_cast<std::size_t>(i)]->isChecked()) return steps[i];
    return 0;
}

bool Form1::goingAway() const { return optAway->isChecked(); }

void Form1::Form_Load() {
    setWindowTitle(QStringLiteral("Wakeline Version 20.0"));
    PassState& s = session().state;
    s.ApplicationFolder = session().applicationFolder().toStdString();
    s.ScreenWidthText = plainNumberText(session().screenWidthPixels());
    session().measure().hide();
    // Matches the option checked by default (caption "11.25", stored 12.5), so the state is right
    // even if no option is ever clicked.
    s.LineLength = 12.5;
    // Both flags start at 0 for a new pass.
    s.MeasurementDone = 0;
    s.FocusAfterMove = 0;
}

void Form1::lineLengthOption_Click(int index) {
    const auto i = static_cast<std::size_t>(index);
    // The stored value comes from the table, not the caption: clicking "12.00" stores 12.75. A
    // click that leaves the option unchecked stores nothing.
    if (lineLengthOptions[i]->isChecked()) session().state.LineLength = kLineOptions[i].stored;
}

void Form1::Command2_Click() {
    fSelect& frames = session().frameSelection();
    // The player's file is cleared before the dialog opens, so it stays cleared even when the
    // dialog is cancelled.
    frames.ezAVIWnd1->setFileName(QString());

    FileRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("Video Files (*.avi)|*.avi");
    request.filterIndex = 2;
    request.folder = session().applicationFolder();
    const auto chosen = session().dialogs().openFile(request);
    if (!chosen) return;

    txtCapturedFiles->setText(*chosen);
    frames.txtStartFrame->setText(QString());
    frames.txtLastFrame->setText(QString());
    // A new video invalidates the old frame range and calibration: start and last frames are
    // emptied, the setup frame and Text1 restart at 1, and SetupValid drops to 0.
    frames.txtSetupFrame->setText(QStringLiteral("1"));
    frames.Text1->setText(QStringLiteral("1"));
    session().state.SetupValid = 0;
}

void Form1::Command1_Click() {
    fSelect& frames = session().frameSelection();
    // The zoom goes back to option 0 and 100 even when the empty-file check below refuses to go
    // on.
    frames.selectZoomOption(0);
    frames.ezAVIWnd1->setZoom(100);
    // No further scaling: the zoom choice has already brought a zoomed player
    // back to its normal size, and opening the file sizes the player to the
    // video, which the width and height boxes then follow. Scaling again here
    // would shrink the picture at every return to this screen.

    if (txtCapturedFiles->text().isEmpty()) {
        session().dialogs().inform(kNoVideoMessage);
        return;
    }
    frames.ezAVIWnd1->setFileName(QString());
    // The name is cleared before it is set, so the player is handed the file again even when the
    // box names the one already open.
    frames.ezAVIWnd1->setFileName(txtCapturedFiles->text());
    frames.show_player_settings();

    // After Browse both boxes are empty, so a freshly chosen video skips the step calculation
    // until its frames are picked.
    if (!frames.txtStartFrame->text().isEmpty() && !frames.txtLastFrame->text().isEmpty())
        runStepsCalculation(session());

    frames.show();
    hide();
}

void Form1::mnuManual_Click() { session().manual().showManual(); }

void Form1::mnuExit_Click() { session().endProgram(); }

}  // namespace wl
