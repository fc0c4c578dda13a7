/*
 * The results window shows the pass report as text beside a deviation graph, and overlays paths
 * read from saved report files. The constructor lays out the widgets, then calls Form_Load().
 * Form_Load() builds the report; for a pass being worked on, it also records the report event, the
 * full-path statistics file and the day's log. It then starts a half-second single-shot timer, and
 * Timer1_Timer() draws the measured path over the background that drawFixedGeometry() painted.
 * input_ and reportBuilt_ carry the report's input from Form_Load to the timer, and shownText_
 * holds the text that Save writes. graphImage() composes the saved PNG from the on-screen graph,
 * the heading lines and the legend.
 */
#include "results/results.h"

#include "app/controls.h"
#include "app/session.h"
#include "core/deviation_graph.h"
#include "core/number_text.h"
#include "core/text_file.h"
#include "model/pass.h"
#include "model/pass_lock.h"
#include "model/pass_replay.h"
#include "model/pass_uncertainty.h"
#include "results/evidence_buttons.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/fixed_font.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <cmath>
#include <filesystem>

namespace wl {

namespace {

const QString kNoResultsMessage = QStringLiteral("No Results loaded yet");
const QString kResultFileFilter = QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|");
const QString kGraphFileFilter = QStringLiteral("All Files (*.*)|*.*|PNG Images (*.png)|*.png|");
const QString kMeasuredLegend = QStringLiteral("Black - Measured Data");

// A saved report lists at most 1501 frames; even a whole day's result log stays
// far below this. Anything larger is not a result file (a video picked by mistake).
constexpr qint64 kMaxResultFileBytes = 16 * 1024 * 1024;

// The graph's fixed geometry, in twips.
constexpr double kAxisX = 7800, kInnerLeftX = 7500, kInnerRightX = 8100, kFrameLeftX = 7200, kFrameRightX = 8400;
// Top and bottom, in twips, of the axis, the frame's sides and the dotted lines.
constexpr double kTopY = 300, kBottomY = 6135;
// Buoy ticks: those on the left run from the frame's right side out to x 6600,
// those on the right from its left side out to x 9000.
constexpr std::array<double, 3> kLeftTickY{900, 2760, 4605};
// Left and right ticks alternate down the graph, roughly 920 twips apart: 900, 1830, 2760, 3675,
// 4605, 5520.
constexpr std::array<double, 3> kRightTickY{1830, 3675, 5520};
constexpr double kLeftTickEndX = 6600, kRightTickEndX = 9000;
constexpr double kLabelWidth = 240, kLabelHeight = 360;  // the buoy number labels, centred on their ticks

const QColor kGraphBackground(192, 192, 192);
const QColor kMeasuredLine = Qt::black;
const QColor kRecordCheckPoint = Qt::white;
const QColor kFullPathPoint(255, 0, 0);
// The distance, in twips, of the four extra marks around each full-path point; together with the
// point they form a small cross.
constexpr double kFullPathMarkOffset = 30;

// The order sets the numbers the colour prompt offers: 1 is Blue, 7 is White.
const std::array<Results::OverlayColour, 7> kOverlayColours{{{"Blue", QColor(0, 0, 255)},
                                                              {"Green", QColor(0, 255, 0)},
                                                              {"Cyan", QColor(0, 255, 255)},
                                                              {"Red", QColor(255, 0, 0)},
                                                              {"Magenta", QColor(255, 0, 255)},
                                                              {"Yellow", QColor(255, 255, 0)},
                                                              {"White", QColor(255, 255, 255)}}};

// Rounded to whole pixels for widget geometry; line drawing uses the unrounded toPixels.
int px(double twips) { return static_cast<int>(std::lround(PictureCanvas::toPixels(twips))); }

// QFile::encodeName gives the path in the file system's 8-bit encoding for std::filesystem.
std::filesystem::path filePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString words(FileError error, const QString& path) {
    return QString::fromStdString(describe(error, filePath(path)));
}

// The axis caption: its text as it stands, each of its five numbers drawn centred
// under its vertical line (20 cm, 10 cm, 0, 10 cm, 20 cm), whatever the font.
class AxisCaption final : public QLabel {
public:
    using QLabel::QLabel;
    // Centres of the numbers, in pixels from the caption's left edge.
    std::array<double, 5> centres{};

protected:
    // Falls back to QLabel's own drawing when the text does not split into exactly five numbers,
    // so any other text still shows.
    void paintEvent(QPaintEvent* event) override {
        const QStringList numbers = text().split(' ', Qt::SkipEmptyParts);
        if (numbers.size() != static_cast<qsizetype>(centres.size())) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        for (std::size_t i = 0; i < centres.size(); ++i) {
            const double w = fontMetrics().horizontalAdvance(numbers[static_cast<qsizetype>(i)]);
            // Each number gets a box as wide as its own text plus 2 pixels on each side, centred
            // on its line, so a wider font does not shift it off the line.
            p.drawText(QRectF(centres[i] - w / 2 - 2, 0, w + 4, height()), Qt::AlignCenter,
                       numbers[static_cast<qsizetype>(i)]);
        }
    }
};

QIcon swatch(QColor color) {
    QPixmap pixmap(12, 12);
    pixmap.fill(color);
    QPainter p(&pixmap);
    p.setPen(QColor(64, 64, 64));
    // With a 1-pixel pen, drawRect covers width + 1 pixels, so 0..11 outlines the 12-pixel
    // swatch's outermost pixels.
    p.drawRect(0, 0, 11, 11);
    return QIcon(pixmap);
}

}  // namespace

const Results::OverlayColour& Results::overlayColour(int number) {
    // Accepts numbers 1..7; any other number makes at() throw std::out_of_range (0 wraps to a huge
    // index).
    return kOverlayColours.at(static_cast<std::size_t>(number - 1));
}

QString Results::colourPrompt() {
    QString prompt = QStringLiteral("Please input a color for the graph to display in:");
    for (std::size_t i = 0; i < kOverlayColours.size(); ++i)
        prompt += QStringLiteral("\n%1 = %2").arg(i + 1).arg(QLatin1String(kOverlayColours[i].name));
    return prompt;
}

Results::Results(Session& session) : ScreenWindow(session, QStringLiteral("Results"), OnClose::Default) {
    setWindowTitle(QStringLiteral("Slalom Pass Deviation"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    Label1 = makeLabel(central, QStringLiteral("Label1"), QStringLiteral("Pass Results"));
    QFont title = Label1->font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    // The official stands at the right of the title's line, so that the
    // screen keeps to a 768-pixel screen under a desktop panel.
    auto* titleRow = new QGridLayout;
    // The title and the official share cell 0,0: the title is centred and the official is
    // right-aligned over the same row.
    titleRow->addWidget(Label1, 0, 0, Qt::AlignCenter);
    titleRow->addWidget(buildOfficialLine(central), 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(titleRow);
    // Shown for a pass opened from its file: which file, and whether its video is the one measured.
    lblPassFile = makeLabel(central, QStringLiteral("lblPassFile"), QString());
    lblPassFile->setAlignment(Qt::AlignCenter);
    lblPassFile->setWordWrap(true);
    lblPassFile->hide();
    layout->addWidget(lblPassFile);
    layout->addWidget(buildAutoAdvanceNote(central));
    layout->addWidget(buildFrameCheckNote(central));

    auto* columns = new QHBoxLayout;
    txtResults = named(new QPlainTextEdit(central), QStringLiteral("txtResults"), QStringLiteral("Pass Results"));
    txtResults->setReadOnly(true);
    txtResults->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtResults->setFont(monospacedFont());
    // Wide enough for the longest fixed lines of either report kind.
    txtResults->setMinimumWidth(txtResults->fontMetrics().horizontalAdvance(QString(62, QLatin1Char('0'))));
    columns->addWidget(txtResults, 1);
    columns->addWidget(buildGraph(), 0);
    layout->addLayout(columns, 1);

    auto* buttons = new QHBoxLayout;
    btnSaveResults = makeButton(central, QStringLiteral("btnSaveResults"), QStringLiteral("Save Result File"));
    btnDisplay = makeButton(central, QStringLiteral("btnDisplay"), QStringLiteral("Read and Display Results File"));
    btnSaveGraph = makeButton(central, QStringLiteral("btnSaveGraph"), QStringLiteral("Save Graph"));
    Command1 = makeButton(central, QStringLiteral("Command1"), QStringLiteral("Return"));
    Command1->setMinimumWidth(120);
    btnSaveResults->setEnabled(false);  // until there is a report to save
    buttons->addWidget(btnSaveResults);
    buttons->addWidget(btnDisplay);
    buttons->addWidget(btnSaveGraph);
    buttons->addWidget(buildOpenResultsFolder(central));
    // EvidenceButtons takes central as its QObject parent, so Qt deletes it with the window. Its
    // buttons fall between the folder button and the stretch.
    new EvidenceButtons(session, central, buttons);
    buttons->addStretch(1);
    buttons->addWidget(Command1);
    layout->addLayout(buttons);
    setCentralWidget(central);
    // Tab goes through the buttons as they stand, left to right, "Return" last.
    QWidget* previous = btnSaveResults;
    // Buttons are found by object name. A name that is not found is skipped, and the chain
    // continues from the last button found.
    for (const char* name : {"btnDisplay", "btnSaveGraph", "btnOpenResultsFolder", "btnExportEvidence", "btnPrint",
                             "btnExportCsv", "Command1"})
        if (auto* next = central->findChild<QPushButton*>(QString::fromLatin1(name))) {
            setTabOrder(previous, next);
            previous = next;
        }

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    // Form_Load starts the timer; the path is drawn once, 500 ms later, in Timer1_Timer.
    Timer1->setInterval(500);

    connect(Timer1, &QTimer::timeout, this, &Results::Timer1_Timer);
    connect(btnSaveResults, &QPushButton::clicked, this, &Results::btnSaveResults_Click);
    connect(btnDisplay, &QPushButton::clicked, this, &Results::btnDisplay_Click);
    connect(btnSaveGraph, &QPushButton::clicked, this, &Results::btnSaveGraph_Click);
    connect(Command1, &QPushButton::clicked, this, &Results::Command1_Click);
    // Escape leaves as "Return" does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &Results::Command1_Click);

    resize(minimumSizeHint().width() + 120, 640);
    // Runs last, after every widget it fills exists.
    Form_Load();
}

// The graph is drawn on a surface whose units are those of the whole screen;
// only its part from x 6000 to 9600 holds the graph, and that part is shown.
QWidget* Results::buildGraph() {
    auto* box = named(new QGroupBox(QStringLiteral("Deviation Graph")), QStringLiteral("frameGraph"),
                      QStringLiteral("Deviation Graph"));
    auto* column = new QVBoxLayout(box);

    graphView_ = new QWidget(box);
    graphView_->setObjectName(QStringLiteral("graphView"));
    // The view is only as wide as the graph's slice. The canvas inside it has the full width and
    // is moved left by kGraphLeft, so canvas x kGraphLeft lands at the view's left edge.
    graphView_->setFixedSize(px(kGraphRight - kGraphLeft), px(kGraphBottom));
    picGraph = named(new PictureCanvas(graphView_), QStringLiteral("picGraph"), QStringLiteral("Deviation Graph"));
    picGraph->setFixedSize(px(kGraphRight), px(kGraphBottom));
    picGraph->move(-px(kGraphLeft), 0);
    picGraph->setToolTip(QStringLiteral("Deviation from the course centre line in cm (positive to the left), "
                                        "course position downward"));
    // Needs picGraph, so it comes after the canvas is made.
    drawFixedGeometry();

    // Buoy number labels, placed at their ticks; their numbers follow the direction.
    const auto buoyLabel = [&](const char* name, double x, double y) {
        QLabel* label = makeLabel(picGraph, QString::fromLatin1(name), QString());
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(px(x), px(y), px(kLabelWidth), px(kLabelHeight));
        return label;
    };
    // Left labels end just before the left ticks' ends (6240 + 240 = 6480, before 6600). Right
    // labels start past the right ticks' ends (9120, beyond 9000).
    Label8 = buoyLabel("Label8", 6240, 720);
    Label7 = buoyLabel("Label7", 9120, 1680);
    Label6 = buoyLabel("Label6", 6240, 2640);
    Label5 = buoyLabel("Label5", 9120, 3480);
    Label4 = buoyLabel("Label4", 6240, 4440);
    Label3 = buoyLabel("Label3", 9120, 5400);

    auto* caption = named(new AxisCaption(QStringLiteral("20   10    0   10   20"), picGraph), QStringLiteral("Label2"),
                          QStringLiteral("Deviation in centimetres: 20   10    0   10   20"));
    caption->setGeometry(px(kLeftTickEndX), px(kBottomY) + 4, px(kRightTickEndX - kLeftTickEndX), 18);
    for (std::size_t i = 0; i < caption->centres.size(); ++i)
        caption->centres[i] = PictureCanvas::toPixels(kFrameLeftX + 300.0 * static_cast<double>(i) - kLeftTickEndX);
    Label2 = caption;
    auto* units = makeLabel(picGraph, QStringLiteral("lblGraphUnits"), QStringLiteral("deviation in cm"));
    units->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    units->setGeometry(px(kLeftTickEndX), caption->geometry().bottom() + 1, px(kRightTickEndX - kLeftTickEndX), 18);

    List1 = named(new QListWidget(box), QStringLiteral("List1"), QStringLiteral("Legend"));
    List1->setTextElideMode(Qt::ElideMiddle);
    List1->setSelectionMode(QAbstractItemView::NoSelection);
    List1->setFocusPolicy(Qt::NoFocus);
    // Three text rows plus 12 pixels for the frame and spacing.
    List1->setFixedHeight(List1->fontMetrics().height() * 3 + 12);  // more paths scroll

    column->addWidget(buildGraphTitle(box));
    column->addWidget(graphView_, 0, Qt::AlignHCenter);
    column->addWidget(List1);
    column->addStretch(1);
    // Wide enough for the side note on one line.
    box->setFixedWidth(std::max(px(kGraphRight - kGraphLeft) + 120,
                                lblGraphSide->fontMetrics().horizontalAdvance(lblGraphSide->text()) + 40));
    return box;
}

// The axis, the +-0.10 m lines (dotted), the +-0.20 m frame and the buoy ticks,
// as the background of the drawing surface, under every path drawn later.
void Results::drawFixedGeometry() {
    // The image has the full canvas width, so its lines land at the same coordinates as the paths
    // drawn later.
    QImage background(px(kGraphRight), px(kGraphBottom), QImage::Format_RGB32);
    background.fill(kGraphBackground);
    QPainter p(&background);
    const auto line = [&](double x1, double y1, double x2, double y2) {
        p.drawLine(QPointF(PictureCanvas::toPixels(x1), PictureCanvas::toPixels(y1)),
                   QPointF(PictureCanvas::toPixels(x2), PictureCanvas::toPixels(y2)));
    };
    // FlatCap keeps the 1-pixel lines from running past their ends.
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
    line(kAxisX, kTopY, kAxisX, kBottomY);
    line(kFrameLeftX, kTopY, kFrameLeftX, kBottomY);
    line(kFrameRightX, kTopY, kFrameRightX, kBottomY);
    line(kFrameLeftX, kTopY, kFrameRightX, kTopY);
    line(kFrameLeftX, kBottomY, kFrameRightX, kBottomY);
    for (double y : kLeftTickY) line(kFrameRightX, y, kLeftTickEndX, y);
    for (double y : kRightTickY) line(kFrameLeftX, y, kRightTickEndX, y);
    p.setPen(QPen(Qt::black, 1, Qt::DotLine, Qt::FlatCap));
    line(kInnerLeftX, kTopY, kInnerLeftX, kBottomY);
    line(kInnerRightX, kTopY, kInnerRightX, kBottomY);
    p.end();
    picGraph->setPicture(background);
}

void Results::setBuoyLabels(BoatDirection direction) {
    const std::array<QLabel*, 6> topToBottom{Label8, Label7, Label6, Label5, Label4, Label3};
    // buoyLabelNumbers gives the six numbers for the direction, top to bottom, in the same order
    // as topToBottom.
    const std::array<int, 6> numbers = buoyLabelNumbers(direction);
    for (std::size_t i = 0; i < topToBottom.size(); ++i) {
        topToBottom[i]->setText(QString::number(numbers[i]));
        topToBottom[i]->setAccessibleName(QStringLiteral("Buoy %1").arg(numbers[i]));
    }
}

void Results::addLegendEntry(const QString& text, QColor color) {
    auto* item = new QListWidgetItem(swatch(color), text, List1);
    item->setToolTip(plainToolTip(text));
    // The colour kept in UserRole is what graphImage() reads to fill each swatch.
    item->setData(Qt::UserRole, color);
}

void Results::showText(const std::string& text) {
    // shownText_ keeps the text as given, CR LF ends included, for saving. Only the box gets plain
    // line breaks, with one trailing newline dropped.
    shownText_ = text;
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.endsWith('\n')) shown.chop(1);
    txtResults->setPlainText(shown);
    // Save stays enabled only while there is text, so an empty file read from disk disables it
    // again.
    btnSaveResults->setEnabled(!shownText_.empty());
}

void Results::Form_Load() {
    List1->clear();
    Pass& pass = session().pass();
    PassState& state = session().state;
    // With MeasurementDone at 0, the screen stays empty: no legend, no report and no timer, so
    // nothing is drawn.
    if (state.MeasurementDone == 0) {
        session().dialogs().inform(kNoResultsMessage);
        return;
    }
    addLegendEntry(kMeasuredLegend, kMeasuredLine);
    showGraphTitle();
    showOfficial();
    showAutoAdvanceNote();
    showFrameCheckNote();

    // input_ is kept for Timer1_Timer, which draws from it later.
    input_ = reportInput(pass.details(), pass.frames());
    if (pass.viewOnly()) {
        // A pass from its file: the report as it was built then, and nothing
        // written (the files belong to the pass being worked on).
        const MeasurementRun* run = pass.runs().empty() ? nullptr : &pass.runs().front();
        // The report time is the first run's own when it has one; otherwise it is the clock's
        // current time.
        const LocalDateTime when = run && run->reportTime() ? *run->reportTime() : session().clock().now();
        showText(reportWithUncertainty(buildReport(input_, when, state), pass.record().calibration, run, input_, state));
        reportBuilt_ = true;
        showPassFile();
        // The pass-file note is refreshed whenever the video check changes.
        connect(&pass, &Pass::videoCheckChanged, this, &Results::showPassFile);
        Timer1->start();
        return;
    }
    const LocalDateTime now = session().clock().now();
    const Report report = buildReport(input_, now, state);
    const std::string text = reportWithUncertainty(report, pass.record().calibration, pass.currentRun(), input_, state);
    reportBuilt_ = true;
    // The pass file notes the report, with the details and frames it shows.
    // (Nothing is told again of a folder the official knows cannot be written.)
    const ModelServices& services = pass.services();
    // addEvent returns an empty string on success.
    if (const QString error = pass.addEvent(PassEvent::Kind::Report, 0, now);
        !error.isEmpty() && services.tellsWriteFailure(pass.filePath()))
        session().dialogs().inform(error, MessageIcon::Exclamation);
    // The full-path statistics file is written only for a report that carries
    // originalMeasurements.
    if (report.originalMeasurements) {
        const QString path = session().pathInApplicationFolder(QStringLiteral("originalmeasurements.txt"));
        if (const FileError e = writeFileAtomically(filePath(path), *report.originalMeasurements);
            e != FileError::None && services.tellsWriteFailure(path))
            session().dialogs().inform(words(e, path) + QStringLiteral("\nThe full-path statistics file was not written; "
                                                                       "the report is complete."));
    }
    showText(text);

    // The log's name is derived from the report time and kept in the state.
    state.ResultLogName = resultLogName(now);
    const QString log = session().pathInApplicationFolder(QString::fromStdString(state.ResultLogName));
    if (const FileError e = appendToFile(filePath(log), resultLogEntry(text));
        e != FileError::None && services.tellsWriteFailure(log))
        session().dialogs().inform(words(e, log) + QStringLiteral("\nThe report was not added to the day's result log; "
                                                                  "it is shown and can be saved."));
    // The path is drawn half a second later, in Timer1_Timer.
    Timer1->start();
}

void Results::Timer1_Timer() {
    Timer1->stop();
    // Without a built report, input_ holds nothing to draw.
    if (!reportBuilt_) return;
    PassState& state = session().state;
    const BoatDirection direction = input_.direction;
    setBuoyLabels(direction);
    // The line starts from the direction's start point, so the first segment joins that point to
    // the first measured point.
    PlotPoint previous = pathStartPoint(direction);
    const bool fullPath = input_.method == MeasurementMethod::EveryFrame;
    const std::vector<GraphPoint> path =
        fullPath ? measuredFullPath(state, direction) : measuredRecordCheckPath(state);
    for (const GraphPoint& point : path) {
        // state.GraphPosition is set to each point's position before the point is plotted, and
        // ends holding the last one.
        state.GraphPosition = point.position;
        const PlotPoint p = plotPoint(point);
        // Each segment runs from this point back to the previous one.
        picGraph->drawLine(p.x, p.y, previous.x, previous.y, kMeasuredLine);
        if (fullPath) {
            picGraph->drawPoint(p.x, p.y, kFullPathPoint);
            picGraph->drawPoint(p.x - kFullPathMarkOffset, p.y, kFullPathPoint);
            picGraph->drawPoint(p.x + kFullPathMarkOffset, p.y, kFullPathPoint);
            picGraph->drawPoint(p.x, p.y - kFullPathMarkOffset, kFullPathPoint);
            picGraph->drawPoint(p.x, p.y + kFullPathMarkOffset, kFullPathPoint);
        } else {
            picGraph->drawPoint(p.x, p.y, kRecordCheckPoint);
        }
        previous = p;
    }
}

void Results::btnSaveResults_Click() {
    if (shownText_.empty()) return;
    FileRequest request;
    request.title = QStringLiteral("Save Result File");
    request.filter = kResultFileFilter;
    // filterIndex 2 preselects the second filter, Text Files.
    request.filterIndex = 2;
    request.folder = session().applicationFolder();
    request.initialName = suggestedFileName(QStringLiteral(".txt"));
    auto chosen = session().dialogs().saveFile(request);
    if (!chosen) return;
    chosen = withExtension(*chosen, QStringLiteral(".txt"));
    // The text kept as shown, with its CR LF line ends (the box holds plain line breaks).
    if (const FileError e = writeFileAtomically(filePath(*chosen), savedResultFileText(shownText_)); e != FileError::None)
        session().dialogs().inform(words(e, *chosen) + QStringLiteral("\nThe result file was not saved."));
}

void Results::btnDisplay_Click() {
    FileRequest request;
    request.title = QStringLiteral("Read and Display Results File");
    request.filter = kResultFileFilter;
    request.filterIndex = 2;
    request.folder = session().applicationFolder();
    const auto chosen = session().dialogs().openFile(request);
    if (!chosen) return;

    // The size is checked before reading, so an oversized file is never loaded.
    if (QFileInfo(*chosen).size() > kMaxResultFileBytes) {
        session().dialogs().inform(QStringLiteral("%1 is too large to be a saved result file; nothing was drawn.")
                                       .arg(*chosen));
        return;
    }
    std::string text;
    if (const FileError e = readWholeFile(filePath(*chosen), text); e != FileError::None) {
        session().dialogs().inform(words(e, *chosen));
        return;
    }

    // Asked again until the answer is one of the listed numbers; Cancel ends the overlay.
    int colour = 0;
    // An answer outside 1..7, or with a fraction such as 2.5, keeps colour at 0 and asks again.
    while (colour == 0) {
        // Picked from the list (or typed); the answer is read as a number either way.
        InputRequest prompt{colourPrompt(), {}, {}, {}};
        for (std::size_t i = 0; i < kOverlayColours.size(); ++i)
            prompt.choices << QStringLiteral("%1 = %2").arg(i + 1).arg(QLatin1String(kOverlayColours[i].name));
        prompt.defaultText = prompt.choices.first();
        const auto answer = session().dialogs().input(prompt);
        if (!answer) return;
        const double n = readNumber(answer->toStdString());
        if (n >= 1 && n <= 7 && n == std::floor(n)) colour = static_cast<int>(n);
    }
    const OverlayColour& c = overlayColour(colour);
    // The legend text is the colour's name, a dash, and the chosen path.
    addLegendEntry(QLatin1String(c.name) + QStringLiteral(" - ") + *chosen, c.color);

    const SavedReport saved = readSavedReport(text);
    // The saved text replaces the report in the box and becomes what Save writes.
    showText(saved.shownText);
    // The buoy labels follow the saved report's direction, which can differ from the measured
    // pass's.
    setBuoyLabels(saved.direction);
    PlotPoint previous = pathStartPoint(saved.direction);
    // The overlay is drawn at once, each point in the line's colour.
    for (const GraphPoint& point : saved.points) {
        session().state.GraphPosition = point.position;
        const PlotPoint p = plotPoint(point);
        picGraph->drawLine(p.x, p.y, previous.x, previous.y, c.color);
        picGraph->drawPoint(p.x, p.y, c.color);
        previous = p;
    }
    // With no points, the legend entry and the text stay in place; the operator is only told.
    if (saved.points.empty())
        session().dialogs().inform(
            QStringLiteral("%1 holds no sample or frame lines of a pass report; there is no path to draw.").arg(*chosen));
}

QImage Results::graphImage() const {
    // Grabbing the view gives only the visible slice of the canvas, at the screen's device pixel
    // ratio.
    const QImage graph = graphView_->grab().toImage();
    const qreal ratio = graph.devicePixelRatio();
    // Converts to logical size: a grab of 300×500 device pixels at ratio 2 gives 150×250.
    const QSize graphSize = (QSizeF(graph.size()) / ratio).toSize();

    const QFontMetrics metrics(font());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    constexpr int margin = 12, swatchSize = 12, gap = 6;
    const int lineHeight = std::max(metrics.height(), swatchSize) + 4;
    // The title and the side note above the graph, as the screen shows them.
    const QString title = graphTitle();
    // The heading lines are the title (bold) if there is one, then the official if one is shown,
    // then the side note. With no title, the official comes first.
    QStringList heading = title.isEmpty() ? QStringList{graphSideNote()} : QStringList{title, graphSideNote()};
    if (!lblOfficial->text().isEmpty()) heading.insert(title.isEmpty() ? 0 : 1, lblOfficial->text());
    int width = graphSize.width();
    for (int i = 0; i < List1->count(); ++i)
        width = std::max(width, swatchSize + gap + metrics.horizontalAdvance(List1->item(i)->text()));
    for (const QString& line : heading) width = std::max(width, boldMetrics.horizontalAdvance(line));
    width += 2 * margin;
    const int headingHeight = lineHeight * static_cast<int>(heading.size());
    // Margins above, between graph and legend, and below, plus one lineHeight per heading line and
    // per legend row.
    const int height = margin + headingHeight + graphSize.height() + margin + lineHeight * List1->count() + margin;

    // Device pixels scale by the grab's ratio, so the graph is copied 1:1.
    QImage out((QSizeF(width, height) * ratio).toSize(), QImage::Format_RGB32);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::white);
    QPainter p(&out);
    p.setPen(Qt::black);
    for (int i = 0; i < heading.size(); ++i) {
        // Only the first line is bold, and only when that line is the title.
        p.setFont(i == 0 && !title.isEmpty() ? bold : font());
        p.drawText(QRect(margin, margin + i * lineHeight, width - 2 * margin, lineHeight), Qt::AlignCenter, heading[i]);
    }
    p.drawImage(QPoint((width - graphSize.width()) / 2, margin + headingHeight), graph);
    p.setFont(font());
    int y = margin + headingHeight + graphSize.height() + margin;
    for (int i = 0; i < List1->count(); ++i, y += lineHeight) {
        const QListWidgetItem* item = List1->item(i);
        // Drawn as swatch() draws it: a fill, then a grey 1-pixel border, vertically centred in
        // its row.
        const QRect box(margin, y + (lineHeight - swatchSize) / 2, swatchSize - 1, swatchSize - 1);
        p.fillRect(box, item->data(Qt::UserRole).value<QColor>());
        p.setPen(QColor(64, 64, 64));
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(QRect(margin + swatchSize + gap, y, width, lineHeight), Qt::AlignVCenter | Qt::AlignLeft,
                   item->text());
    }
    return out;
}

void Results::btnSaveGraph_Click() {
    FileRequest request;
    request.title = QStringLiteral("Save Graph");
    request.filter = kGraphFileFilter;
    request.filterIndex = 2;
    request.folder = session().applicationFolder();
    request.initialName = suggestedFileName(QStringLiteral("_graph.png"));
    auto chosen = session().dialogs().saveFile(request);
    if (!chosen) return;
    chosen = withExtension(*chosen, QStringLiteral(".png"));

    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is built in memory first, so a failed encoding leaves no file behind.
    if (!graphImage().save(&buffer, "PNG")) {
        session().dialogs().inform(QStringLiteral("The graph could not be turned into a PNG image; nothing was saved."));
        return;
    }
    if (const FileError e =
            writeFileAtomically(filePath(*chosen), std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
        e != FileError::None)
        session().dialogs().inform(words(e, *chosen) + QStringLiteral("\nThe graph was not saved."));
}

void Results::Command1_Click() {
    // closeEvent also calls this, but only while the session still holds this window as its
    // results.
    hide();
    session().closeResults();
}

void Results::showPassFile() {
    const Pass& pass = session().pass();
    const QString note = videoCheckNote(pass.videoCheck(), pass.record().video);
    QString text = QStringLiteral("Pass file: %1").arg(QFileInfo(pass.filePath()).fileName());
    if (!note.isEmpty()) text += QStringLiteral(" - ") + note;
    // Another program may write it: this is the file as last saved.
    if (const auto holder = passHolder(pass.filePath()))
        text += QStringLiteral(" - in use by %1; shown read-only as last saved").arg(holder->describe());
    lblPassFile->setText(text);
    // Red bold text appears only when the video is missing or differs; any other check clears the
    // style.
    const bool warn = pass.videoCheck() == VideoCheck::Missing || pass.videoCheck() == VideoCheck::Differs;
    lblPassFile->setStyleSheet(warn ? QStringLiteral("QLabel { color: #b00020; font-weight: bold; }") : QString());
    lblPassFile->show();
}

// Closing the window leaves the results the way "Return" does, so the operator
// is never left without a visible screen.
void Results::closeEvent(QCloseEvent* event) {
    event->accept();
    // Command1_Click runs only while the session's results window is this one.
    if (session().results() == this) Command1_Click();
}

}  // namespace wl
