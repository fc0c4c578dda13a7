/*
 * Appends timestamped operator log entries as text files in the session's application folder: a
 * run banner to the record log and one line per start time, which records the skier, the frame
 * text and the video file. A failed append never stops the caller; each log's first failure is
 * reported in a dialog, and later failures of that log go unreported.
 */
#include "app/operator_logs.h"

#include "app/session.h"
#include "core/operator_log.h"
#include "core/text_file.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

namespace wl {

void OperatorLogs::writeRunBanner() {
    append(QString::fromUtf8(kRecordLogName.data(), static_cast<qsizetype>(kRecordLogName.size())),
           recordLogBanner(session_.clock().now()));
}

void OperatorLogs::writeStartTime(const QString& skierName, const QString& frameText, const QString& videoFile) {
    append(QString::fromUtf8(kStartTimesName.data(), static_cast<qsizetype>(kStartTimesName.size())),
           startTimeLine(session_.clock().now(), skierName.toStdString(), frameText.toStdString(),
                         videoFile.toStdString()));
}

// failureShown_ holds the names of logs whose failure has already been reported, so every later
// failure of the same log returns without a dialog.
void OperatorLogs::append(const QString& name, const std::string& text) {
    const QString path = session_.pathInApplicationFolder(name);
    const FileError error = appendToFile(path.toStdString(), text);
    if (error == FileError::None || failureShown_.contains(name)) return;
    failureShown_.insert(name);
    const QString message = QString::fromStdString(describe(error, path.toStdString())) +
                            QStringLiteral("\nThe log entry is skipped and your work goes on; further failures of "
                                           "this log are not reported.");
    session_.dialogs().inform(message, MessageIcon::Information);
}

}  // namespace wl
