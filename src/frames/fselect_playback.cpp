// The playback sequences that help the operator find the starting frame and
// judge the pass, the review with its abort, the panel switch, the settings
// boxes that correct themselves, and the start-time log line.
#include "core/number_text.h"
#include "frames/fselect.h"
#include "frames/playback_commands.h"
#include "platform/dialogs.h"
#include "platform/player.h"
#include "app/session.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

namespace wl {

namespace {

const QString kAborting = QStringLiteral("Aborting");
const QString kAbortReview = QStringLiteral("Abort Review");
const QString kReview = QStringLiteral("Review");
const QString kTimer = QStringLiteral("Timer");

void setCaption(QPushButton* button, const QString& caption) {
    button->setText(caption);
    button->setAccessibleName(caption);
}

// How a settings box is kept in range as the operator types: a value above the
// maximum becomes the maximum, a value below 1 becomes "1". Which of the two
// tests comes first is part of each box's rule.
struct SettingRule {
    int max = 0;  // 0: no maximum
    bool maxFirst = false;
};

std::optional<QString> corrected(const QString& text, SettingRule rule) {
    const double v = readNumber(text.toStdString());
    const bool hasMax = rule.max > 0;
    if (rule.maxFirst) {
        if (hasMax && v > rule.max) return QString::number(rule.max);
        if (v < 1) return QStringLiteral("1");
    } else {
        if (v < 1) return QStringLiteral("1");
        if (hasMax && v > rule.max) return QString::number(rule.max);
    }
    return std::nullopt;
}

}  // namespace

void fSelect::connectSettingsCorrections() {
    const std::pair<QLineEdit*, SettingRule> rules[] = {
        {txtStartVidSpeed, {}},     {txtStartRepeatCount, {5, false}}, {txtStartFrames, {3, true}},
        {txtEndVidSpeed, {}},       {txtEndRepeatCount, {5, false}},   {txtEndFrames, {20, true}},
        {txtReviewVidSpeed, {}},    {txtReviewRepeatCount, {99, false}},
    };
    for (const auto& [box, rule] : rules)
        connect(box, &QLineEdit::textChanged, this, [box = box, rule = rule](const QString& text) {
            if (const auto fixed = corrected(text, rule)) box->setText(*fixed);
        });
}

void fSelect::sendSpeedCommands(QLineEdit* speedBox) {
    const double percent = readNumber(speedBox->text().toStdString());
    ezAVIWnd1->SendMCIString(speedCommand(std::floor(percent * 10)));
    ezAVIWnd1->SendMCIString(kStatusSpeedCommand);
}

void fSelect::sendSpeedReset() { ezAVIWnd1->SendMCIString(kSpeedResetCommand); }

std::optional<int> fSelect::loopCount(QLineEdit* box, const QString& what) {
    if (const auto n = toInt16(readNumber(box->text().toStdString()))) return *n;
    session().dialogs().inform(QStringLiteral("%1 must be a number from -32768 to 32767.").arg(what),
                               MessageIcon::Exclamation);
    return std::nullopt;
}

// "Skier Name" follows the start screen's skier name, so it is not asked
// twice; a name the operator typed here stays until the start screen's changes.
void fSelect::followSkierName() {
    const QString name = session().pass().details().skierName.trimmed();
    const QString shown = Text2->text();
    if (!shown.isEmpty() && shown != followedSkierName_) return;  // a name typed here stays
    followedSkierName_ = name;
    if (shown != name) Text2->setText(name);
}

// Without a name the line says so with the box's prompt, "Enter Skier Name".
void fSelect::writeStartLine() {
    const QString skier = Text2->text().isEmpty() ? Text2->placeholderText() : Text2->text();
    logs_.writeStartTime(skier, Text1->text(), ezAVIWnd1->FileName());
}

void fSelect::btnStart_Click() {
    if (sequenceRunning_) return;
    // Every number is read before anything is sent, so a bad one changes nothing.
    const auto target = loopCount(Text1, QStringLiteral("Selected Frame"));
    if (!target) return;
    const auto repeats = loopCount(txtStartRepeatCount, QStringLiteral("Repeat"));
    if (!repeats) return;
    const auto pause = loopCount(txtStartStopDelay, QStringLiteral("Stop Delay"));
    if (!pause) return;
    SequenceGuard guard(sequenceRunning_);

    ezAVIWnd1->Stop();
    startLogFlag_ = 1;
    trackPosition_ = true;  // Text1 follows the playback
    sendSpeedCommands(txtStartVidSpeed);
    for (int i = 1; i <= *repeats; ++i) {
        ezAVIWnd1->SendMCIString(playCommand(1, *target, true));
        if (i != *repeats)
            for (int j = 0; j < *pause; ++j) ezAVIWnd1->SendMCIString(playCommand(*target, *target, true));
    }
    sendSpeedReset();
}

void fSelect::btnStartOK_Click() {
    trackPosition_ = false;  // Text1 keeps the frame the operator stopped on
    sendSpeedCommands(txtEndVidSpeed);
    sendSpeedReset();
    if (startLogFlag_ == 1) {
        writeStartLine();
        startLogFlag_ = 0;
    }
}

void fSelect::btnPlayThru_Click() {
    if (sequenceRunning_) return;
    const auto repeats = loopCount(txtEndRepeatCount, QStringLiteral("Repeat"));
    if (!repeats) return;
    const auto pause = loopCount(txtEndStopDelay, QStringLiteral("Stop Delay"));
    if (!pause) return;
    SequenceGuard guard(sequenceRunning_);

    trackPosition_ = false;
    const double frame = readNumber(Text1->text().toStdString());
    sendSpeedCommands(txtEndVidSpeed);
    // The current frame is held for repeats x pause one-frame plays.
    const long holds = static_cast<long>(*repeats) * *pause;
    for (long k = 0; k < holds; ++k) ezAVIWnd1->SendMCIString(playCommand(frame, frame, true));
    sendSpeedReset();
    if (startLogFlag_ == 1) {
        writeStartLine();
        startLogFlag_ = 0;
    }
}

void fSelect::btnReview_Click() {
    const bool toReview = btnReview->text() == kReview;
    setCaption(btnReview, toReview ? kTimer : kReview);
    startPanel_->setVisible(!toReview);
    for (QWidget* w : startPanelControls()) w->setVisible(!toReview);
    // The step buttons stay in both panels: the review points are found by stepping.
    reviewPanel_->setVisible(toReview);
    for (QWidget* w : reviewPanelControls()) w->setVisible(toReview);
    explainReviewButton();
}

// The button's caption names the panel it leads to ("Timer" is the start
// panel's old name); its tooltip and the line beside it say so in words.
void fSelect::explainReviewButton() {
    const bool reviewing = btnReview->text() == kTimer;
    btnReview->setToolTip(reviewing ? QStringLiteral("Back to the start panel: play to the starting frame, "
                                                     "confirm it and play through")
                                    : QStringLiteral("Show the review panel: replay the stretch between two "
                                                     "points at a chosen speed"));
    btnReview->setAccessibleDescription(btnReview->toolTip());
    lblPanel->setText(reviewing ? QStringLiteral("Review panel - \"Timer\" goes back to the start panel")
                                : QStringLiteral("Start panel - \"Review\" replays a stretch of the video"));
}

void fSelect::btnSelectBeginning_Click() { txtSelectedReviewStart->setText(Text1->text()); }
void fSelect::btnSelectEnd_Click() { txtSelectedReviewEnd->setText(Text1->text()); }

bool fSelect::reviewAborted() {
    if (btnAbortReview->text() != kAborting) return false;
    setCaption(btnAbortReview, kAbortReview);
    return true;
}

void fSelect::btnPlayReview_Click() {
    if (sequenceRunning_) return;
    const auto repeats = loopCount(txtReviewRepeatCount, QStringLiteral("Repeat"));
    if (!repeats) return;
    const auto pause = loopCount(txtReviewStopDelay, QStringLiteral("Stop Delay"));
    if (!pause) return;
    SequenceGuard guard(sequenceRunning_);
    SequenceGuard reviewing(reviewRunning_);

    sendSpeedCommands(txtReviewVidSpeed);
    for (int i = 1; i <= *repeats; ++i) {
        const double from = readNumber(txtSelectedReviewStart->text().toStdString());
        const double to = readNumber(txtSelectedReviewEnd->text().toStdString());
        ezAVIWnd1->SendMCIString(playCommand(from, to, true));
        QCoreApplication::processEvents();
        // An abort ends the review at once; the review speed stays set.
        if (reviewAborted()) return;
        if (i == *repeats) break;
        for (int j = 0; j < *pause; ++j) {
            ezAVIWnd1->SendMCIString(playCommand(to, to, true));
            QCoreApplication::processEvents();
            if (reviewAborted()) return;
        }
    }
    sendSpeedReset();
}

void fSelect::btnAbortReview_Click() {
    // Seen by the running review after its current command; with no review
    // running there is nothing to abort.
    if (reviewRunning_) setCaption(btnAbortReview, kAborting);
}

}  // namespace wl
