#pragma once
// The frame selection window's line on the frame-integrity audit of the video
// opened (platform/frame_audit.h): a progress bar while the audit runs in the
// background, then one line, "1500 frames, no gaps, no duplicates", red when
// the audit found a fault. The result is kept in the session
// (Session::frameAudit) for the measurement screen and the evidence.
#include "platform/frame_audit.h"

#include <QFutureWatcher>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace wl {

class Session;

class FrameAuditLine final : public QWidget {
    Q_OBJECT
public:
    FrameAuditLine(Session& session, QWidget* parent);
    ~FrameAuditLine() override;

    // Audits `path` (a later start, or the same path again while running, cancels or keeps the running one).
    void start(const QString& path);
    // No video is open: a running audit stops and the last one is forgotten.
    void noVideo();

private:
    void finished();

    Session& session_;
    QFutureWatcher<FrameAuditResult> watcher_;
    QString path_;
    QLabel* lblFrameAudit;
    QProgressBar* prgFrameAudit;
};

}  // namespace wl
