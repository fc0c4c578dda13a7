#include "app/desktop_identity.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

#ifndef WAKELINE_APP_ID
#error "WAKELINE_APP_ID: the desktop entry's id, set by src/CMakeLists.txt"
#endif

// The icon is compiled into the screens' static library with the other pictures;
// the linker keeps it only when something refers to it.
static void initIconResources() { Q_INIT_RESOURCE(resources); }

namespace wl {

QIcon applicationIcon() {
    initIconResources();
    QSvgRenderer svg(QStringLiteral(":/icons/wakeline.svg"));
    QIcon icon;
    if (!svg.isValid()) return icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        svg.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void applyDesktopIdentity() {
    QGuiApplication::setWindowIcon(applicationIcon());
    QGuiApplication::setDesktopFileName(QStringLiteral(WAKELINE_APP_ID));
}

}  // namespace wl
