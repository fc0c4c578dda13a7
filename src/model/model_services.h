#pragma once
// The outside world as the models see it: the dialogs that tell the operator
// and ask, the clock, the application folder where files are written, and the
// folder of the officials' signing keys.
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <memory>

namespace wl {

// The application folder, shared by every copy of the services: the official
// may choose another while the program runs. A folder that cannot be written
// is told once, at the start, with what cannot be saved; a failure to write a
// file in it is then not told again for each file.
class ApplicationFolder {
public:
    explicit ApplicationFolder(QString path = {}) : state_(std::make_shared<State>(State{std::move(path), false})) {}
    const QString& path() const { return state_->path; }
    // Another folder, chosen by the official: nothing is known of it yet.
    // (A handle: every copy sees the change.)
    void setPath(const QString& path) const { *state_ = State{path, false}; }
    // The official was told that the folder cannot be written.
    bool unwritableTold() const { return state_->unwritableTold; }
    void setUnwritableTold(bool told) const { state_->unwritableTold = told; }

private:
    struct State {
        QString path;
        bool unwritableTold = false;
    };
    std::shared_ptr<State> state_;
};

struct ModelServices {
    Dialogs& dialogs;
    Clock& clock;
    ApplicationFolder folder;  // absolute
    // Where each official's signing key is kept (platform/signing_keys.h);
    // empty: pass files are written unsigned.
    QString signingKeyFolder = {};

    const QString& applicationFolder() const { return folder.path(); }
    // An absolute path of a file in the application folder ("steps.txt").
    QString pathInApplicationFolder(const QString& name) const { return QDir(folder.path()).absoluteFilePath(name); }
    // Whether a failure to write the file `path` is to be told: not for a
    // file of the application folder once the official was told that it
    // cannot be written.
    bool tellsWriteFailure(const QString& path) const {
        return !(folder.unwritableTold() && QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(folder.path()));
    }
};

}  // namespace wl
