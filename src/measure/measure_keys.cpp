// The measurement screen's keys and its auto-advance state in words: Enter
// records, Escape asks before it aborts, and a line under "Auto-Advance" says
// whether the timer runs and what it waits for, so that nothing is recorded
// without the official seeing that it will be.
#include "app/controls.h"
#include "app/session.h"
#include "measure/measure.h"
#include "model/pass.h"
#include "platform/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <algorithm>

namespace wl {

namespace {
const QString kRunningStyle =
    QStringLiteral("QLabel { background: #ffb74d; color: black; font-weight: bold; padding: 3px; border-radius: 3px; }");
const QString kWaitingStyle = QStringLiteral("QLabel { color: #8a4b00; font-weight: bold; padding: 3px; }");
}  // namespace

QLabel* Measure::buildAutoAdvanceState(QWidget* parent) {
    lblAutoState = makeLabel(parent, QStringLiteral("lblAutoState"), QString());
    lblAutoState->setWordWrap(true);
    lblAutoState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the longest state, so the panel does not jump as it changes.
    QFont bold = lblAutoState->font();
    bold.setBold(true);
    lblAutoState->setMinimumHeight(QFontMetrics(bold).lineSpacing() * 3 + 8);
    return lblAutoState;
}

void Measure::connectKeys() {
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, &Measure::enterPressed);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &Measure::escapePressed);
    Command1->setToolTip(QStringLiteral("Record the deviation shown (Enter or Space)"));
    btnAbort->setToolTip(QStringLiteral("Stop measuring; asks first (Escape)"));
    // The state line follows the check box, the pause and the timer's countdown.
    connect(chkAuto, &QCheckBox::toggled, this, &Measure::showAutoAdvanceState);
    connect(btnPause, &QPushButton::clicked, this, &Measure::showAutoAdvanceState);
    connect(Timer1, &QTimer::timeout, this, &Measure::showAutoAdvanceState);
    showAutoAdvanceState();
}

// Enter in a box (the boat width, the seconds) only finishes the typing.
void Measure::enterPressed() {
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        focusRecord();
        return;
    }
    Command1_Click();
}

// Asked here only while nothing is recorded: with points recorded the
// measurement asks itself (and says how many would not count). Once every
// point is recorded and only the pass file lags, there is nothing to abort:
// the official may save the pass in another folder.
void Measure::escapePressed() {
    if (loop().state() == MeasurementLoop::State::Saving) {
        session().pass().saveBeforeLeaving(QStringLiteral("now"));
        return;
    }
    const MeasurementRun* run = session().pass().currentRun();
    const bool recorded = run && !run->points.empty() && run->status == MeasurementRun::Status::Measuring;
    if (loop().running() && !recorded) {
        const MessageAnswer a = session().dialogs().message({QStringLiteral("Abort the measurement?"),
                                                             MessageIcon::Question, {}, MessageButtons::YesNo,
                                                             MessageAnswer::No});
        if (a != MessageAnswer::Yes) return;
    }
    btnAbort_Click();
}

QString Measure::autoAdvanceState() const {
    if (!chkAuto->isChecked()) return QStringLiteral("Auto-Advance is off: each point waits for \"Record Deviation\".");
    if (Timer2->isActive()) {
        const double seconds = std::max(0, Timer2->remainingTime()) / 1000.0;
        return QStringLiteral("AUTO-ADVANCE RUNNING: records this point in %1 s, with the line where it stands.")
            .arg(seconds, 0, 'f', 1);
    }
    if (session().measurement().remeasuring())
        return QStringLiteral("Auto-Advance waits while a point is re-measured: record it with \"Record Deviation\".");
    if (btnPause->text() != QStringLiteral("Pause"))
        return QStringLiteral("Auto-Advance is paused: \"Resume\" starts it again.");
    if (Timer2->interval() == 0 && isVisible())
        return QStringLiteral("Auto-Advance waits 0 seconds, which never records: set the seconds.");
    return QStringLiteral("Auto-Advance is ticked: it starts when the next point is shown. Record this point with "
                          "\"Record Deviation\".");
}

void Measure::showAutoAdvanceState() {
    const QString state = autoAdvanceState();
    if (lblAutoState->text() == state) return;
    lblAutoState->setText(state);
    lblAutoState->setAccessibleName(state);
    lblAutoState->setStyleSheet(Timer2->isActive() && chkAuto->isChecked() ? kRunningStyle
                                : chkAuto->isChecked()                      ? kWaitingStyle
                                                                            : QString());
}

}  // namespace wl
