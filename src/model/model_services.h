#pragma once
// The outside world as the models see it: the dialogs that tell the operator
// and ask, the clock, and the application folder where files are written.
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QString>

namespace wl {

struct ModelServices {
    Dialogs& dialogs;
    Clock& clock;
    QString applicationFolder;  // absolute

    // An absolute path of a file in the application folder ("steps.txt").
    QString pathInApplicationFolder(const QString& name) const { return QDir(applicationFolder).absoluteFilePath(name); }
};

}  // namespace wl
