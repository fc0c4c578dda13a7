#pragma once
// Where a file dialog opens: the folder last used for that kind of file,
// remembered across runs (QSettings, "folders/<kind>"), else a folder that
// suits the pass (the video's), else the application folder.
#include <QString>

namespace wl {

// The first of: the remembered folder of `kind` (when it still exists),
// `suggested` (when it exists), `fallback`.
QString folderForDialog(const QString& kind, const QString& suggested, const QString& fallback);
// Remembers the folder of `chosenFile` for `kind`.
void rememberFolderOf(const QString& kind, const QString& chosenFile);

}  // namespace wl
