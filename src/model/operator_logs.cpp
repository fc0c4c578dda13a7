/*
 * Appends timestamped entries to the two operator logs in the application folder. Both public
 * writers go through one append, which reports the first failed write of each log file once for
 * this object. After that it stays silent for that file. The banner and start-time texts are built
 * by core/operator_log from the services' clock.
 */
#include "model/operator_logs.h"

#include "core/operator_log.h"
#include "core/text_file.h"

#include <QFile>

namespace wl {

void OperatorLogs::writeRunBanner() {
    append(QString::fromUtf8(kRecordLogName.data(), static_cast<qsizetype>(kRecordLogName.size())),
           recordLogBanner(services_.clock.now()));
}

void OperatorLogs::writeStartTime(const QString& skierName, const QString& frameText, const QString& videoFile) {
    append(QString::fromUtf8(kStartTimesName.data(), static_cast<qsizetype>(kStartTimesName.size())),
           startTimeLine(services_.clock.now(), skierName.toStdString(), frameText.toStdString(),
                         videoFile.toStdString()));
}

void OperatorLogs::append(const QString& name, const std::string& text) {
    const QString path = services_.pathInApplicationFolder(name);
    const FileError error = appendToFile(QFile::encodeName(path).toStdString(), text);
    // A report is skipped on success, when this log's failure was already shown, or when the
    // folder was already reported unwritable. The name is remembered only after these checks, so a
    // report skipped for the folder does not mark the log.
    if (error == FileError::None || failureShown_.contains(name) || !services_.tellsWriteFailure(path)) return;
    failureShown_.insert(name);
    const QString message = QString::fromStdString(describe(error, QFile::encodeName(path).toStdString())) +
                            QStringLiteral("\nThe log entry is skipped and your work goes on; further failures of "
                                           "this log are not reported.");
    services_.dialogs.inform(message, MessageIcon::Information);
}

}  // namespace wl
