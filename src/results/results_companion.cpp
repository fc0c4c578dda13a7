// What the results screen shows beside the report, whose layout is fixed: how
// many points auto-advance recorded, the graph's title and which side of it is
// toward the skier buoy, the measuring frames the frame audit flags, the way
// to the folder that holds the result files, and the names the save dialogs
// offer.
#include "app/controls.h"
#include "app/session.h"
#include "model/auto_advance_note.h"
#include "evidence/frame_flags.h"
#include "model/pass.h"
#include "platform/dialogs.h"
#include "results/results.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace wl {

namespace {

const QString kSideNote = QStringLiteral("At each buoy, the side its tick points to is toward the skier buoy.");

// A note beside the report, in its colour; hidden while it has nothing to say.
QLabel* noteLabel(QWidget* parent, const QString& name, const char* colour) {
    QLabel* label = makeLabel(parent, name, QString());
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; font-weight: bold; }").arg(QLatin1String(colour)));
    label->hide();
    return label;
}

void showNote(QLabel* label, const QString& note) {
    label->setText(note);
    label->setAccessibleName(note);
    label->setVisible(!note.isEmpty());
}

// The measurement the report is of: the pass file's first on a pass opened
// from its file, the one just measured otherwise.
const MeasurementRun* reportedRun(const Pass& pass) {
    if (pass.viewOnly()) return pass.runs().empty() ? nullptr : &pass.runs().front();
    return pass.currentRun();
}

}  // namespace

QLabel* Results::buildAutoAdvanceNote(QWidget* parent) {
    return lblAutoAdvance = noteLabel(parent, QStringLiteral("lblAutoAdvance"), "#8a4b00");
}

void Results::showAutoAdvanceNote() {
    const MeasurementRun* run = reportedRun(session().pass());
    showNote(lblAutoAdvance, run ? autoAdvanceNote(*run) : QString());
}

QLabel* Results::buildFrameCheckNote(QWidget* parent) {
    return lblFrameCheck = noteLabel(parent, QStringLiteral("lblFrameCheck"), "#b00000");
}

// The frame audit of the video the frame selection window opened, when it is
// the video of the pass: the measuring frames it flags.
void Results::showFrameCheckNote() {
    const Pass& pass = session().pass();
    const MeasurementRun* run = reportedRun(pass);
    const Session::FrameAudit& audit = session().frameAudit;
    std::vector<FlaggedPoint> flagged;
    if (run && audit.result && audit.path == pass.video().path) flagged = flaggedMeasuringFrames(*run, *audit.result);
    // One line, so that the window keeps to the screen; every point's sentence in the tooltip.
    QString note;
    QStringList numbers, lines;
    for (const FlaggedPoint& p : flagged) {
        numbers << QString::number(p.number);
        lines << p.line();
    }
    if (flagged.size() == 1)
        note = QStringLiteral("Frame check: ") + lines.front();
    else if (!flagged.empty())
        note = QStringLiteral("Frame check: %1 measuring frames to look at again, points %2.")
                   .arg(flagged.size())
                   .arg(numbers.join(QStringLiteral(", ")));
    showNote(lblFrameCheck, note);
    lblFrameCheck->setToolTip(lines.join(QLatin1Char('\n')));
}

QPushButton* Results::buildOpenResultsFolder(QWidget* parent) {
    btnOpenResultsFolder = makeButton(parent, QStringLiteral("btnOpenResultsFolder"), QStringLiteral("Open Results Folder"));
    btnOpenResultsFolder->setToolTip(QStringLiteral("Show the folder with the result log, the data files and the "
                                                    "pass files: %1")
                                         .arg(session().applicationFolder()));
    connect(btnOpenResultsFolder, &QPushButton::clicked, this, &Results::btnOpenResultsFolder_Click);
    return btnOpenResultsFolder;
}

void Results::btnOpenResultsFolder_Click() {
    const QString folder = QDir::toNativeSeparators(session().applicationFolder());
    if (!session().dialogs().openFolder(session().applicationFolder()))
        session().dialogs().inform(QStringLiteral("No file manager could show the folder on this computer. The "
                                                  "results are in:\n%1")
                                       .arg(folder));
}

QLabel* Results::buildOfficialLine(QWidget* parent) {
    lblOfficial = makeLabel(parent, QStringLiteral("lblOfficial"), QString());
    lblOfficial->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblOfficial->setTextFormat(Qt::PlainText);
    lblOfficial->hide();
    return lblOfficial;
}

// Who measured the pass reported: the official its measurement names (the
// start screen's "Official" for the one just measured).
void Results::showOfficial() {
    const MeasurementRun* run = reportedRun(session().pass());
    QString name = run ? run->official.simplified() : QString();
    if (name.isEmpty() && !session().pass().viewOnly()) name = session().pass().details().official.simplified();
    lblOfficial->setText(name.isEmpty() ? QStringLiteral("Measured by: no official named")
                                        : QStringLiteral("Measured by %1").arg(name));
    lblOfficial->show();
}

QWidget* Results::buildGraphTitle(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    lblGraphTitle = makeLabel(box, QStringLiteral("lblGraphTitle"), QString());
    lblGraphTitle->setAlignment(Qt::AlignCenter);
    lblGraphTitle->setWordWrap(true);
    QFont bold = lblGraphTitle->font();
    bold.setBold(true);
    lblGraphTitle->setFont(bold);
    lblGraphSide = makeLabel(box, QStringLiteral("lblGraphSide"), kSideNote);
    lblGraphSide->setAlignment(Qt::AlignCenter);
    lblGraphSide->setWordWrap(true);
    column->addWidget(lblGraphTitle);
    column->addWidget(lblGraphSide);
    return box;
}

// Skier, date and video of the measured pass: "Anna Smith - 12/13/2026 - pass.avi".
QString Results::graphTitle() const {
    const PassDetails& d = session().pass().details();
    QStringList parts;
    for (const QString& part : {d.skierName.trimmed(), d.date.trimmed(), QFileInfo(d.videoFile).fileName()})
        if (!part.isEmpty()) parts << part;
    return parts.join(QStringLiteral(" - "));
}

void Results::showGraphTitle() {
    const QString title = graphTitle();
    lblGraphTitle->setText(title);
    lblGraphTitle->setAccessibleName(title);
    lblGraphTitle->setVisible(!title.isEmpty());
}

QString Results::graphSideNote() { return kSideNote; }

// "Anna_Smith_12-13-2026.txt": the skier and the date as typed; "result" without them.
QString Results::suggestedFileName(const QString& extension) const {
    const PassDetails& d = session().pass().details();
    QStringList parts;
    for (const QString& part : {fileNamePart(d.skierName), fileNamePart(d.date)})
        if (!part.isEmpty()) parts << part;
    return (parts.isEmpty() ? QStringLiteral("result") : parts.join(QLatin1Char('_'))) + extension;
}

// A chosen name without an extension gets `extension` (".txt", ".png").
QString Results::withExtension(const QString& path, const QString& extension) {
    return QFileInfo(path).suffix().isEmpty() && !path.endsWith(QLatin1Char('.')) ? path + extension : path;
}

}  // namespace wl
