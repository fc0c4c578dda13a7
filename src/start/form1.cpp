/*
 * Builds the start window and keeps its controls and the session's pass in step in both
 * directions. Every edit or option selection writes into the pass, and the pass's detailsChanged
 * signal calls showDetails, which copies the pass back only where a control differs, so the round
 * trip settles instead of repeating. The constructor builds the widgets, then connects them, then
 * runs Form_Load, which fills the shared PassState, asks the session to load the measure screen
 * and restores the remembered official. Two banners, one for an unwritable folder and one for a
 * resumable pass, stay hidden until the session calls their show methods with non-empty text.
 */
#include "start/form1.h"

#include "app/controls.h"
#include "app/session.h"
#include "core/number_text.h"
#include "model/pass_record.h"
#include "model/program_version.h"
#include "platform/dialogs.h"
#include "platform/signing_keys.h"

#include <QAction>
#include <QDir>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>

namespace wl {

namespace {
// The QSettings key for the official's name between runs: written on each edit the user types,
// read by Form_Load only when the pass has no official.
const QString kOfficialKey = QStringLiteral("officialName");
const QString kNoVideoMessage = QStringLiteral("You must indicate a captured video file before you can proceed.");

// An option group's selection as the pass holds it: the index of the checked
// option, or -1 when none is.
template <std::size_t N>
int checkedIndex(const std::array<QRadioButton*, N>& options) {
    for (std::size_t i = 0; i < N; ++i)
        if (options[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

// Checks `option`, or clears the whole group when it is null (an exclusive
// group cannot be cleared otherwise).
template <std::size_t N>
void check(const std::array<QRadioButton*, N>& group, QRadioButton* option) {
    if (option) {
        if (!option->isChecked()) option->setChecked(true);
        return;
    }
    for (QRadioButton* o : group) {
        if (!o->isChecked()) continue;
        // Auto-exclusivity is off only around the uncheck and is restored at once, so later clicks
        // still behave as one group; the toggled(false) this emits is ignored by every handler in
        // connectControls, which act only when a button turns on.
        o->setAutoExclusive(false);
        o->setChecked(false);
        o->setAutoExclusive(true);
    }
}
}  // namespace

Form1::Form1(Session& session) : ScreenWindow(session, QStringLiteral("Form1"), OnClose::EndProgram) {
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    Label1 = makeLabel(central, QStringLiteral("Label1"), QStringLiteral("Wakeline"));
    QFont title = Label1->font();
    // The title is 2.2 times the inherited size, so a 9 pt default becomes 19.8 pt.
    title.setPointSizeF(title.pointSizeF() * 2.2);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    // The folder banner sits above the resume banner and both sit above the details; hidden
    // widgets take no room in the layout, so the window looks the same until one is shown.
    layout->addWidget(buildFolderProblem());
    layout->addWidget(buildResumeOffer());

    auto* columns = new QHBoxLayout;
    // The details column takes all spare width (stretch 1), while the options keep their natural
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

    // Each action sits directly on the menu bar with no drop-down menu, and its object name is set
    // for code that finds it by name.
    mnuOpenPass = namedAction(menuBar()->addAction(QStringLiteral("&Open Pass")), QStringLiteral("mnuOpenPass"));
    mnuOpenPass->setToolTip(QStringLiteral("Show the results of a pass saved in a pass file"));
    mnuRemeasureBlind = namedAction(menuBar()->addAction(QStringLiteral("Re-measure &Blind")),
                                    QStringLiteral("mnuRemeasureBlind"));
    mnuRemeasureBlind->setToolTip(
        QStringLiteral("A second official measures a finished pass again without seeing the first measurement"));
    mnuCompare = namedAction(menuBar()->addAction(QStringLiteral("&Compare Officials")), QStringLiteral("mnuCompare"));
    mnuCompare->setToolTip(QStringLiteral("Compare a pass's measurement with a second official's blind re-measure"));
    mnuManual = namedAction(menuBar()->addAction(QStringLiteral("&Read Manual")), QStringLiteral("mnuManual"));
    mnuExit = namedAction(menuBar()->addAction(QStringLiteral("E&xit")), QStringLiteral("mnuExit"));

    // Connecting before Form_Load matters: the official Form_Load restores reaches txtOfficial
    // through detailsChanged and showDetails, and from there reaches showOfficialKey through
    // textChanged.
    connectControls();
    Form_Load();
}

QWidget* Form1::buildResumeOffer() {
    // Made without a parent; the caller's addWidget reparents it into the central widget.
    resumeOffer_ = new QFrame;
    resumeOffer_->setObjectName(QStringLiteral("frameResume"));
    resumeOffer_->setFrameShape(QFrame::StyledPanel);
    resumeOffer_->setStyleSheet(QStringLiteral("QFrame#frameResume { background: #fff3c4; border: 1px solid #c9a227;"
                                               " border-radius: 4px; }"));
    auto* row = new QHBoxLayout(resumeOffer_);
    auto* text = new QVBoxLayout;
    resumeText_ = makeLabel(resumeOffer_, QStringLiteral("lblResume"), QString());
    resumeText_->setTextFormat(Qt::RichText);  // its lead in bold; the pass's words escaped
    resumeText_->setWordWrap(true);
    resumeProgress_ = makeLabel(resumeOffer_, QStringLiteral("lblResumeProgress"), QString());
    // Hidden until showResumeProgress receives non-empty text.
    resumeProgress_->hide();
    text->addWidget(resumeText_);
    text->addWidget(resumeProgress_);
    row->addLayout(text, 1);
    btnResume_ = makeButton(resumeOffer_, QStringLiteral("btnResume"), QStringLiteral("Resume"));
    btnResume_->setToolTip(QStringLiteral("Open its video and go on measuring at its next point"));
    btnSetAside_ = makeButton(resumeOffer_, QStringLiteral("btnSetAside"), QStringLiteral("Set Aside"));
    btnSetAside_->setToolTip(QStringLiteral("Do not offer it again; \"Open Pass\" can still resume it"));
    row->addWidget(btnResume_);
    row->addWidget(btnSetAside_);
    // The whole offer stays hidden until showResumeOffer receives a non-empty description.
    resumeOffer_->hide();
    return resumeOffer_;
}

// A folder where nothing can be saved stays said, with the way out.
QWidget* Form1::buildFolderProblem() {
    folderProblem_ = new QFrame;
    folderProblem_->setObjectName(QStringLiteral("frameFolder"));
    folderProblem_->setFrameShape(QFrame::StyledPanel);
    folderProblem_->setStyleSheet(QStringLiteral("QFrame#frameFolder { background: #ffd7d2; border: 1px solid #c62828;"
                                                 " border-radius: 4px; }"));
    auto* row = new QHBoxLayout(folderProblem_);
    folderText_ = makeLabel(folderProblem_, QStringLiteral("lblFolder"), QString());
    folderText_->setWordWrap(true);
    // Plain text, so a path or message holding < or & shows literally; the resume label is rich
    // text and escapes its own input instead.
    folderText_->setTextFormat(Qt::PlainText);
    row->addWidget(folderText_, 1);
    btnChooseFolder_ = makeButton(folderProblem_, QStringLiteral("btnChooseFolder"), QStringLiteral("Choose Folder..."));
    btnChooseFolder_->setToolTip(QStringLiteral("A folder where the pass files, the logs and the result files can be saved"));
    row->addWidget(btnChooseFolder_);
    folderProblem_->hide();
    return folderProblem_;
}

void Form1::showFolderProblem(const QString& problem) {
    folderText_->setText(problem);
    // The accessible name carries the message, so assistive tools announce it along with the
    // banner.
    folderText_->setAccessibleName(problem);
    // An empty problem clears the text and hides the banner in one call.
    folderProblem_->setVisible(!problem.isEmpty());
}

QWidget* Form1::buildPassDetails() {
    auto* box = named(new QGroupBox(QStringLiteral("Pass Details")), QStringLiteral("framePassDetails"),
                      QStringLiteral("Pass Details"));
    auto* form = new QFormLayout(box);
    // The QLineEdit*& parameter writes each new box straight into the member it names, and the
    // caption also labels the form row.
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
    // The official, and beside the name the fingerprint of the official's signing key.
    txtOfficial = makeTextBox(box, QStringLiteral("txtOfficial"), QStringLiteral("Official"));
    txtOfficial->setMinimumWidth(220);
    txtOfficial->setToolTip(QStringLiteral("Who measures the pass: the pass file and the evidence name the official"));
    lblOfficialKey = makeLabel(box, QStringLiteral("lblOfficialKey"), QString());
    lblOfficialKey->setTextFormat(Qt::PlainText);
    lblOfficialKey->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* officialRow = new QHBoxLayout;
    officialRow->addWidget(txtOfficial, 1);
    officialRow->addWidget(lblOfficialKey);
    // The row's label is made here so it can be the buddy of txtOfficial itself, not of the row's
    // layout.
    auto* officialLabel = new QLabel(QStringLiteral("Official"), box);
    officialLabel->setBuddy(txtOfficial);
    form->addRow(officialLabel, officialRow);
    return box;
}

QWidget* Form1::buildOptions() {
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);

    auto group = [](const char* objectName, const char* caption) {
        auto* box = named(new QGroupBox(QString::fromLatin1(caption)), QString::fromLatin1(objectName),
                          QString::fromLatin1(caption));
        // The layout installs itself on the box, which the option lambda later reaches through
        // box->layout().
        new QVBoxLayout(box);
        return box;
    };
    auto option = [](QGroupBox* box, const QString& name, const QString& caption) {
        auto* o = makeOption(box, name, caption);
        box->layout()->addWidget(o);
        return o;
    };

    auto* lineBox = group("frameLineLength", "Line Length");
    // Index i stands for line length option i + 1 in the pass: Option1 is index 0, and its caption
    // is kLineLengthOptions[0] followed by " m".
    for (int i = 0; i < 10; ++i)
        lineLengthOptions[static_cast<std::size_t>(i)] =
            option(lineBox, QStringLiteral("Option%1").arg(i + 1),
                   QString::fromLatin1(kLineLengthOptions[i].caption) + QStringLiteral(" m"));

    auto* directionBox = group("frameBoatDirection", "Boat Direction");
    optTowards = option(directionBox, QStringLiteral("optTowards"), QStringLiteral("Coming toward Camera"));
    optAway = option(directionBox, QStringLiteral("optAway"), QStringLiteral("Going away from Camera"));

    auto* methodBox = group("frameMethod", "Measurement Method");
    optRecordPath = option(methodBox, QStringLiteral("optRecordPath"), QStringLiteral("Full Record Path"));
    optShortRecord = option(methodBox, QStringLiteral("optShortRecord"), QStringLiteral("Short Record Path"));
    optAllFrames = option(methodBox, QStringLiteral("optAllFrames"), QStringLiteral("Full  Path Every Frame"));

    auto* intervalBox = group("frameInterval", "Frame Interval");
    // The interval options continue the numbering from Option11, so Option11 is
    // kFrameIntervals[0].
    for (std::size_t i = 0; i < kFrameIntervals.size(); ++i)
        frameIntervalOptions[i] = option(intervalBox, QStringLiteral("Option%1").arg(11 + i),
                                         QString::number(kFrameIntervals[i]));

    intervalBox->setToolTip(QStringLiteral("The step between measured frames of \"Full  Path Every Frame\"; "
                                           "the record path methods measure their planned samples"));
    // Kept so that showDetails can enable the group for the every-frame method only.
    frameInterval_ = intervalBox;

    // The line lengths span all three rows of the left column, and the other three groups stack in
    // the right column.
    grid->addWidget(lineBox, 0, 0, 3, 1);
    grid->addWidget(directionBox, 0, 1);
    grid->addWidget(methodBox, 1, 1);
    grid->addWidget(intervalBox, 2, 1);
    return panel;
}

// One table drives both directions: connectControls writes each box into its detail and
// showDetails writes each detail back into its box. A new detail box needs an entry here and a
// larger array size in the header.
std::array<std::pair<QLineEdit*, DetailText>, 8> Form1::detailBoxes() const {
    return {{{txtSkierName, DetailText::SkierName},
             {txtTournament, DetailText::Tournament},
             {txtLocation, DetailText::Location},
             {txtDate, DetailText::Date},
             {txtBoat, DetailText::Boat},
             {txtDriver, DetailText::Driver},
             {txtOfficial, DetailText::Official},
             {txtCapturedFiles, DetailText::VideoFile}}};
}

// Every control writes the pass as it changes, by whatever means (a click, a
// key, an accessibility action): text boxes on each edit, option buttons when
// they become selected.
void Form1::connectControls() {
    // Every lambda below holds a reference to the session's pass, so the pass must outlive these
    // connections, which end with this window as their context object.
    Pass& pass = session().pass();
    for (const auto& [box, field] : detailBoxes())
        connect(box, &QLineEdit::textChanged, this, [&pass, field = field](const QString& t) { pass.setDetailText(field, t); });
    for (std::size_t i = 0; i < lineLengthOptions.size(); ++i)
        connect(lineLengthOptions[i], &QRadioButton::toggled, this, [&pass, i](bool on) {
            // Only the button turning on acts, since toggled also fires with false on the one
            // being unchecked; the value is 1-based, so Option3 sets 3.
            if (on) pass.setLineLengthOption(static_cast<int>(i) + 1);
        });
    connect(optTowards, &QRadioButton::toggled, this, [&pass](bool on) {
        if (on) pass.setDirection(BoatDirection::TowardCamera);
    });
    connect(optAway, &QRadioButton::toggled, this, [&pass](bool on) {
        if (on) pass.setDirection(BoatDirection::AwayFromCamera);
    });
    const std::pair<QRadioButton*, MeasurementMethod> methods[] = {{optRecordPath, MeasurementMethod::FullRecordPath},
                                                                   {optShortRecord, MeasurementMethod::ShortRecordPath},
                                                                   {optAllFrames, MeasurementMethod::EveryFrame}};
    for (const auto& [option, method] : methods)
        connect(option, &QRadioButton::toggled, this, [&pass, m = method](bool on) {
            if (on) pass.setMethod(m);
        });
    for (std::size_t i = 0; i < frameIntervalOptions.size(); ++i)
        connect(frameIntervalOptions[i], &QRadioButton::toggled, this, [&pass, i](bool on) {
            if (on) pass.setFrameInterval(kFrameIntervals[i]);
        });
    // Any change to the pass, whether made here or elsewhere, refreshes the controls through
    // showDetails.
    connect(&pass, &Pass::detailsChanged, this, &Form1::showDetails);
    // The same official measures pass after pass: the name is remembered.
    connect(txtOfficial, &QLineEdit::textEdited, this, [](const QString& t) { QSettings().setValue(kOfficialKey, t.simplified()); });
    // textChanged also fires on programmatic changes, so the key label follows every name the box
    // shows.
    connect(txtOfficial, &QLineEdit::textChanged, this, &Form1::showOfficialKey);

    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(mnuOpenPass, &QAction::triggered, this, &Form1::mnuOpenPass_Click);
    connect(mnuRemeasureBlind, &QAction::triggered, this, &Form1::mnuRemeasureBlind_Click);
    connect(mnuCompare, &QAction::triggered, this, &Form1::mnuCompare_Click);
    connect(mnuManual, &QAction::triggered, this, &Form1::mnuManual_Click);
    connect(mnuExit, &QAction::triggered, this, &Form1::mnuExit_Click);
    connect(btnResume_, &QPushButton::clicked, this, [this] { this->session().resumeOfferedPass(); });
    connect(btnSetAside_, &QPushButton::clicked, this, [this] { this->session().setOfferedPassAside(); });
    connect(btnChooseFolder_, &QPushButton::clicked, this, [this] { this->session().chooseApplicationFolder(); });
}

void Form1::showDetails() {
    const PassDetails& d = session().pass().details();
    for (const auto& [box, field] : detailBoxes())
        if (box->text() != d.text(field)) box->setText(d.text(field));
    // Values outside 1..10, such as 0 for none, clear the whole group; a value of 3 checks index
    // 2, which is Option3.
    check(lineLengthOptions, d.lineLengthOption >= 1 && d.lineLengthOption <= 10
                                 ? lineLengthOptions[static_cast<std::size_t>(d.lineLengthOption - 1)]
                                 : nullptr);
    // Any direction other than AwayFromCamera shows as toward the camera, and any method other
    // than the two named below shows as the full record path.
    check(std::array<QRadioButton*, 2>{optTowards, optAway},
          d.direction == BoatDirection::AwayFromCamera ? optAway : optTowards);
    check(std::array<QRadioButton*, 3>{optRecordPath, optShortRecord, optAllFrames},
          d.method == MeasurementMethod::EveryFrame        ? optAllFrames
          : d.method == MeasurementMethod::ShortRecordPath ? optShortRecord
                                                           : optRecordPath);
    // A frame interval equal to none of kFrameIntervals leaves interval null, and the group is
    // cleared.
    QRadioButton* interval = nullptr;
    for (std::size_t i = 0; i < kFrameIntervals.size(); ++i)
        if (kFrameIntervals[i] == d.frameInterval) interval = frameIntervalOptions[i];
    check(frameIntervalOptions, interval);
    // Only the every-frame method has a frame interval.
    frameInterval_->setEnabled(d.method == MeasurementMethod::EveryFrame);
}

void Form1::Form_Load() {
    setWindowTitle(QString::fromLatin1(kProgramVersion));
    PassState& s = session().state;
    // The folder and the screen width text are filled in the state before loadMeasureScreen is
    // called.
    s.ApplicationFolder = session().applicationFolder().toStdString();
    s.ScreenWidthText = plainNumberText(session().screenWidthPixels());
    session().loadMeasureScreen();
    // Only an empty official is replaced, so a name already in the pass wins over the remembered
    // one; with nothing remembered, an empty name is set and nothing visible changes.
    if (session().pass().details().official.isEmpty())
        session().pass().setDetailText(DetailText::Official, QSettings().value(kOfficialKey).toString());
    // The options as designed: "11.25", "Coming toward Camera", "Full Record
    // Path", frame interval "1"; LineLength 12.5 follows from "11.25".
    showDetails();
    s.LineLength = 12.5;
    s.MeasurementDone = 0;
    s.FocusAfterMove = 0;
}

void Form1::showOfficialKey() {
    const QString folder = session().pass().services().signingKeyFolder;
    // Without a signing-key folder the label is hidden and no lookup is made.
    lblOfficialKey->setVisible(!folder.isEmpty());
    if (folder.isEmpty()) return;
    const QString official = txtOfficial->text().simplified();
    // The name used here only fills the tooltips; the lookup itself gets the simplified name,
    // which may be empty.
    const QString who = official.isEmpty() ? QStringLiteral("the official without a name") : official;
    const SigningKeyLookup found = findSigningKey(folder, official);
    QString text, tip;
    // There are three outcomes: a key shows its fingerprint, no key and no problem means one is
    // made at the first measurement, and a problem shows its reason.
    if (found.key) {
        text = QStringLiteral("Key %1").arg(found.key->fingerprint());
        tip = QStringLiteral("The fingerprint of the signing key of %1: the pass files and evidence %1 measures are "
                             "signed with it. Register it with your federation.\n%2")
                  .arg(who, QDir::toNativeSeparators(found.key->path));
    } else if (found.problem.isEmpty()) {
        text = QStringLiteral("Key made at the first measurement");
        tip = QStringLiteral("%1 has no signing key on this computer yet: one is made when %1 first measures a pass, "
                             "and its fingerprint shows here.")
                  .arg(who);
    } else {
        text = QStringLiteral("Key cannot be used");
        tip = found.problem;
    }
    lblOfficialKey->setText(text);
    lblOfficialKey->setToolTip(plainToolTip(tip));
    lblOfficialKey->setAccessibleName(text);
    lblOfficialKey->setAccessibleDescription(tip);
    // The text is red only for a problem, and an empty style sheet returns the label to its
    // default look.
    lblOfficialKey->setStyleSheet(found.problem.isEmpty() ? QString() : QStringLiteral("color: #b01010;"));
}

void Form1::showEvent(QShowEvent* event) {
    // A key made by a measurement since, or mended by the official.
    showOfficialKey();
    ScreenWindow::showEvent(event);
}

void Form1::showResumeOffer(const QString& unfinishedPass) {
    // The description is HTML-escaped in the rich-text label but left raw in the accessible name,
    // so text holding < or & reads as typed in both.
    resumeText_->setText(QStringLiteral("<b>An unfinished pass can be resumed:</b> %1.").arg(unfinishedPass.toHtmlEscaped()));
    resumeText_->setAccessibleName(QStringLiteral("An unfinished pass can be resumed: %1.").arg(unfinishedPass));
    resumeOffer_->setVisible(!unfinishedPass.isEmpty());
    // Every offer, or its removal, also clears any earlier progress and re-enables both buttons.
    showResumeProgress({});
}

void Form1::showResumeProgress(const QString& text) {
    resumeProgress_->setText(text);
    resumeProgress_->setVisible(!text.isEmpty());
    // Resume and Set Aside stay disabled while progress text shows, so a second click cannot start
    // another operation.
    btnResume_->setEnabled(text.isEmpty());
    btnSetAside_->setEnabled(text.isEmpty());
    // repaint paints at once instead of waiting for the event loop, so the text appears even while
    // the caller keeps the loop busy with a long check.
    if (!text.isEmpty()) resumeProgress_->repaint();
}

void Form1::Command2_Click() {
    // Any open video is closed before the dialog opens, even if the user then cancels.
    session().closeVideo();

    FileRequest request;
    request.title = QStringLiteral("Open");
    request.filter = QStringLiteral("Video Files (*.avi)|*.avi");
    request.filterIndex = 2;
    request.folder = session().applicationFolder();
    const auto chosen = session().dialogs().openFile(request);
    // Cancelling leaves the pass and its video unchanged.
    if (!chosen) return;
    // The video, the frames reset (setup "1", no starting or ending frame) and
    // the calibration no longer valid.
    session().pass().chooseVideo(*chosen);
}

void Form1::Command1_Click() {
    // The player back at its normal size first, also when no video is named.
    session().frameSelectionToNormalSize();
    // Without a video nothing is handed on: the user is told, and the window stays open.
    if (session().pass().details().videoFile.isEmpty()) {
        session().dialogs().inform(kNoVideoMessage);
        return;
    }
    session().handVideoToFrameSelection();
}

std::optional<QString> Form1::choosePassFile(const QString& title) {
    FileRequest request;
    request.title = title;
    // Pass files are listed first (filter index 1), then all files; the filter string pairs each
    // description with its pattern, separated by |.
    request.filter = QStringLiteral("Pass Files (*.%1)|*.%1|All Files (*.*)|*.*|").arg(QLatin1String(kPassFileSuffix));
    request.filterIndex = 1;
    request.folder = session().applicationFolder();
    // Returns an empty optional when the dialog is cancelled, and each menu handler below then
    // does nothing.
    return session().dialogs().openFile(request);
}

void Form1::mnuOpenPass_Click() {
    if (const auto chosen = choosePassFile(QStringLiteral("Open Pass"))) session().openPassFile(*chosen);
}

void Form1::mnuRemeasureBlind_Click() {
    if (const auto chosen = choosePassFile(QStringLiteral("Re-measure Blind"))) session().remeasurePassFile(*chosen);
}

void Form1::mnuCompare_Click() {
    if (const auto chosen = choosePassFile(QStringLiteral("Compare Officials"))) session().showComparison(*chosen);
}

void Form1::mnuManual_Click() { session().showManual(); }

void Form1::mnuExit_Click() { session().endProgram(); }

}  // namespace wl
