#include "app/screen_window.h"

#include "app/session.h"
#include "platform/window_fit.h"

#include <QCloseEvent>
#include <QShowEvent>
#include <QTimer>

namespace wl {

ScreenWindow::ScreenWindow(Session& session, const QString& objectName, OnClose onClose)
    : session_(session), onClose_(onClose) {
    setObjectName(objectName);
}

void ScreenWindow::keepWithinScreen() { keepWindowWithin(*this, session_.availableGeometry()); }

void ScreenWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    keepWithinScreen();
    // Once the window manager has framed it, its real title bar counts.
    QTimer::singleShot(100, this, [this] {
        if (isVisible()) keepWithinScreen();
    });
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
