/*
 * Picks and checks the folder the program writes to, testing whether it can be written by creating
 * a temporary file in it.
 */
#include "platform/app_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#ifndef WAKELINE_INSTALLED_MARKER
#error "WAKELINE_INSTALLED_MARKER: the marker's path relative to the bin folder, set by src/platform/CMakeLists.txt"
#endif

namespace wl {

namespace {
bool writable(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
    // The probe file is removed when probe goes out of scope, so the check leaves nothing behind.
    QTemporaryFile probe(folder + "/.wakeline-write-test-XXXXXX");
    return probe.open();
}

QString created(const QString& folder) {
    // The result of mkpath is not checked here: the absolute path is returned whether or not the
    // folder could be made.
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}
}  // namespace

QString folderWriteProblem(const QString& folder) {
    // mkpath also succeeds for a folder that already exists, so only a real failure gives "it
    // cannot be made".
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QFileInfo(folder).isDir()) return QStringLiteral("it cannot be made");
    return writable(folder) ? QString() : QStringLiteral("it is read-only");
}

QString installedMarkerPath(const QString& executableFolder) {
    return QDir::cleanPath(executableFolder + QStringLiteral("/" WAKELINE_INSTALLED_MARKER));
}

QString chooseApplicationFolder(const QString& executableFolder) {
    const QString home = qEnvironmentVariable("WAKELINE_HOME");
    if (!home.isEmpty()) return created(home);
    const bool installed = !executableFolder.isEmpty() && QFileInfo(installedMarkerPath(executableFolder)).isFile();
    if (!installed && writable(executableFolder)) return QDir(executableFolder).absolutePath();
    return created(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Wakeline");
}

}  // namespace wl
