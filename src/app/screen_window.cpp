#include "app/screen_window.h"

#include "app/session.h"

#include <QCloseEvent>

namespace wl {

ScreenWindow::ScreenWindow(Session& session, const QString& objectName, OnClose onClose)
    : session_(session), onClose_(onClose) {
    setObjectName(objectName);
}

void ScreenWindow::closeEvent(QCloseEvent* event) {
    switch (onClose_) {
        case OnClose::EndProgram:
            // Not while recorded points are only in memory, unless the operator says so.
            if (session_.endProgram()) event->accept();
            else event->ignore();
            return;
        case OnClose::HideOnly:
            event->ignore();
            hide();
            return;
        case OnClose::Default: QMainWindow::closeEvent(event); return;
        case OnClose::Leave:
            // Never the program's last window closing: the screen hides itself
            // when it leaves, and shows the one it goes back to.
            event->ignore();
            leaveByClose();
            return;
    }
}

}  // namespace wl
