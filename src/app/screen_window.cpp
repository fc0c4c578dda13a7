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
            event->accept();
            session_.endProgram();
            return;
        case OnClose::HideOnly:
            event->ignore();
            hide();
            return;
        case OnClose::Default: QMainWindow::closeEvent(event); return;
    }
}

}  // namespace wl
