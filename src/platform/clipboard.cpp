/*
 * Hands SystemClipboard's calls straight to the application's system clipboard.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace wl {

void SystemClipboard::clear() { QGuiApplication::clipboard()->clear(); }

void SystemClipboard::setPicture(const QImage& picture) { QGuiApplication::clipboard()->setImage(picture); }

QImage SystemClipboard::picture() const {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A clipboard with no MIME data or no image gives a null image, as Clipboard::picture()
    // promises.
    if (!data || !data->hasImage()) return {};
    return QGuiApplication::clipboard()->image();
}

}  // namespace wl
