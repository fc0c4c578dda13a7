/*
 * Shows one status row for the frame audit of the opened video: start runs startFrameAudit in the
 * background through watcher_, whose progress feeds the bar, and finished writes the path and
 * result into session_.frameAudit and the summary into the label. noVideo clears both, and start
 * and noVideo each cancel any running check and reconnect finished afresh.
 */
#include "frames/frame_audit_line.h"

#include "app/controls.h"
#include "app/session.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace wl {

namespace {
const QString kNoVideo = QStringLiteral("Frame check: no video opened");
const QString kWhatIsChecked = QStringLiteral(
    "Every frame of the video decoded once: missing (dropped) frames, duplicated frames, the frame count and the "
    "frame rate");
}  // namespace

FrameAuditLine::FrameAuditLine(Session& session, QWidget* parent) : QWidget(parent), session_(session) {
    setObjectName(QStringLiteral("frameAuditLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    lblFrameAudit = makeLabel(this, QStringLiteral("lblFrameAudit"), kNoVideo);
    lblFrameAudit->setWordWrap(true);
    // Two lines, whatever the text: the window's layout stays as it is when the check ends.
    lblFrameAudit->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Two line spacings plus 2 pixels, so a 16 px line spacing gives a 34 px label.
    lblFrameAudit->setFixedHeight(lblFrameAudit->fontMetrics().lineSpacing() * 2 + 2);
    lblFrameAudit->setToolTip(kWhatIsChecked);
    prgFrameAudit = named(new QProgressBar(this), QStringLiteral("prgFrameAudit"), QStringLiteral("Frame check"));
    prgFrameAudit->setMaximumWidth(160);
    prgFrameAudit->setTextVisible(false);
    prgFrameAudit->hide();
    row->addWidget(lblFrameAudit, 1);
    row->addWidget(prgFrameAudit);
    // These progress connections target the bar, not this widget, so they survive the
    // watcher_.disconnect(this) calls in start and noVideo.
    connect(&watcher_, &QFutureWatcher<FrameAuditResult>::progressRangeChanged, prgFrameAudit, &QProgressBar::setRange);
    connect(&watcher_, &QFutureWatcher<FrameAuditResult>::progressValueChanged, prgFrameAudit, &QProgressBar::setValue);
    connect(&watcher_, &QFutureWatcher<FrameAuditResult>::finished, this, &FrameAuditLine::finished);
}

FrameAuditLine::~FrameAuditLine() {
    // Disconnecting before cancelling keeps the cancelled future's finished signal from reaching
    // this widget while it is being destroyed.
    watcher_.disconnect(this);
    watcher_.cancel();
}

void FrameAuditLine::start(const QString& path) {
    // The same path with a check running or a result stored starts nothing; an earlier run that
    // ended without a result is tried again.
    if (path == path_ && (watcher_.isRunning() || session_.frameAudit.result)) return;
    watcher_.disconnect(this);
    watcher_.cancel();
    connect(&watcher_, &QFutureWatcher<FrameAuditResult>::finished, this, &FrameAuditLine::finished);
    path_ = path;
    session_.frameAudit = {path, std::nullopt};
    lblFrameAudit->setText(QStringLiteral("Frame check: checking every frame..."));
    lblFrameAudit->setStyleSheet(QString());
    // A range of 0 to 0 shows a busy bar until the watcher reports the real range.
    prgFrameAudit->setRange(0, 0);
    prgFrameAudit->show();
    watcher_.setFuture(startFrameAudit(path));
}

void FrameAuditLine::noVideo() {
    watcher_.disconnect(this);
    watcher_.cancel();
    connect(&watcher_, &QFutureWatcher<FrameAuditResult>::finished, this, &FrameAuditLine::finished);
    path_.clear();
    session_.frameAudit = {};
    prgFrameAudit->hide();
    lblFrameAudit->setText(kNoVideo);
    lblFrameAudit->setToolTip(kWhatIsChecked);
    lblFrameAudit->setStyleSheet(QString());
}

void FrameAuditLine::finished() {
    prgFrameAudit->hide();
    // A cancelled run, or one with no result, leaves the label and session as start set them.
    if (watcher_.isCanceled() || watcher_.future().resultCount() == 0) return;
    const FrameAuditResult r = watcher_.result();
    session_.frameAudit = {path_, r};
    lblFrameAudit->setText(QStringLiteral("Frame check: ") + auditSummary(r, path_));
    lblFrameAudit->setToolTip(plainToolTip(lblFrameAudit->text()));
    const bool fault = r.outcome != AuditOutcome::Complete || !r.clean();
    lblFrameAudit->setStyleSheet(fault ? QStringLiteral("QLabel { color: #b00020; font-weight: bold; }") : QString());
}

}  // namespace wl
