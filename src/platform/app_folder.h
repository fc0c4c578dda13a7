#pragma once
// The application folder: where the logs, plans, measurement files and
// calibration log are written, and where file dialogs start.
//
//   1. WAKELINE_HOME, when set, overrides everything (tests, and officials who
//      keep a dedicated folder);
//   2. an installed program uses the per-user data folder
//      ($XDG_DATA_HOME/Wakeline, by default ~/.local/share/Wakeline), even when
//      it could write beside itself (root, or a prefix in the user's home);
//   3. otherwise (a build tree, or a copy of the executable) the folder of the
//      executable when it is writable, else the per-user data folder.
//
// The program runs installed when the marker that `cmake --install` and the
// Debian package put beside its bin folder exists: `installedMarkerPath`. The
// folder is created when missing. Files are always written by absolute path
// under this folder; the process's current directory is never changed.
#include <QString>

namespace wl {

QString chooseApplicationFolder(const QString& executableFolder);

// Why files cannot be written in `folder` (made first when missing): "it
// cannot be made" or "it is read-only"; empty when they can.
QString folderWriteProblem(const QString& folder);

// Where an executable in `executableFolder` looks for the installed marker
// (<prefix>/share/wakeline/installed for <prefix>/bin/wakeline).
QString installedMarkerPath(const QString& executableFolder);

}  // namespace wl
