#pragma once
// Appending to the operator logs RecordLog.txt and StartTimes.txt in the
// application folder. A log records work, it is not the work: when a log
// cannot be written the operator is told once per file and run, and later
// failures of that file are skipped silently, so nothing ever stops the pass.
#include "model/model_services.h"

#include <QSet>
#include <QString>

namespace wl {

class OperatorLogs {
public:
    explicit OperatorLogs(ModelServices services) : services_(std::move(services)) {}

    void writeRunBanner();
    void writeStartTime(const QString& skierName, const QString& frameText, const QString& videoFile);

private:
    void append(const QString& name, const std::string& text);

    ModelServices services_;
    QSet<QString> failureShown_;
};

}  // namespace wl
