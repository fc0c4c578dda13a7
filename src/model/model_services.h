#pragma once
// The outside world as the models see it: the dialogs that tell the operator
// and ask, the clock, the application folder where files are written, and the
// folder of the officials' signing keys.
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QString>

namespace wl {

struct ModelServices {
    Dialogs& dialogs;
    Clock& clock;
    QString applicationFolder;  // absolute
    // Where each official's signing key is kept (platform/signing_keys.h);
    // empty: pass files are written unsigned.
    QString signingKeyFolder = {};

    // An absolute path of a file in the application folder ("steps.txt").
    QString pathInApplicationFolder(const QString& name) const { return QDir(applicationFolder).absoluteFilePath(name); }
};

}  // namespace wl
