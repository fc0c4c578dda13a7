#pragma once
// The application folder: where the logs, plans, measurement files and
// calibration log are written, and where file dialogs start.
//
// It is the folder of the executable when that folder is writable (a build or
// a copy in the user's own folders); an installed program usually cannot write
// beside itself, and then it is the per-user data folder
// (~/.local/share/Wakeline). WAKELINE_HOME overrides both, which tests and
// officials with a dedicated folder use. Files are always written by absolute
// path under this folder; the process's current directory is never changed.
#include <QString>

namespace wl {

QString chooseApplicationFolder(const QString& executableFolder);

}  // namespace wl
