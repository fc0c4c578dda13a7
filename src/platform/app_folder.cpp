#include "platform/app_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace wl {

namespace {
bool writable(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    QTemporaryFile probe(folder + "/.wakeline-write-test-XXXXXX");
    return probe.open();
}
}  // namespace

QString chooseApplicationFolder(const QString& executableFolder) {
    const QString home = qEnvironmentVariable("WAKELINE_HOME");
    if (!home.isEmpty()) {
        QDir().mkpath(home);
        return QDir(home).absolutePath();
    }
    if (writable(executableFolder)) return QDir(executableFolder).absolutePath();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Wakeline";
    QDir().mkpath(data);
    return data;
}

}  // namespace wl
