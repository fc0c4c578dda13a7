/*
 * Picks the folder a file dialog opens in and records the folder of each chosen file, both through
 * QSettings under a key built from the kind of file.
 */
#include "platform/remembered_folder.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace wl {

namespace {
QString key(const QString& kind) { return QStringLiteral("folders/") + kind; }
}  // namespace

QString folderForDialog(const QString& kind, const QString& suggested, const QString& fallback) {
    const QString remembered = QSettings().value(key(kind)).toString();
    if (!remembered.isEmpty() && QDir(remembered).exists()) return remembered;
    if (!suggested.isEmpty() && QDir(suggested).exists()) return suggested;
    return fallback;
}

void rememberFolderOf(const QString& kind, const QString& chosenFile) {
    // Stores the folder of the file, not the file itself: choosing "/videos/a.mp4" stores
    // "/videos".
    QSettings().setValue(key(kind), QFileInfo(chosenFile).absolutePath());
}

}  // namespace wl
