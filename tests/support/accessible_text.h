#pragma once
// What assistive software reads of a window against what the window shows:
// the accessible name of every label and button with text, as a screen reader
// gets it (QAccessible), must hold the text shown, or a symbol button's name
// its tooltip. Each one that does not is listed: "lblFrameAudit: reads
// "Frame check: no video opened", shows "Frame check: 490 frames, ...".
#include "app/controls.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QStringList>
#include <QTextDocumentFragment>
#include <QWidget>

namespace wl::test {

inline QStringList staleAccessibleTexts(QWidget& window) {
    QStringList stale;
    for (QWidget* w : window.findChildren<QWidget*>()) {
        QString shown;
        const auto* button = qobject_cast<QAbstractButton*>(w);
        if (const auto* label = qobject_cast<QLabel*>(w)) {
            shown = Qt::mightBeRichText(label->text()) ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                                       : label->text();
        } else if (button) {
            shown = withoutMnemonic(button->text());
        } else {
            continue;
        }
        shown = shown.simplified();
        if (shown.isEmpty()) continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(w);
        const QString name = accessible ? accessible->text(QAccessible::Name).simplified() : QString();
        if (name.contains(shown)) continue;
        if (button && !w->toolTip().isEmpty() && name == w->toolTip().simplified()) continue;
        stale << QStringLiteral("%1: reads \"%2\", shows \"%3\"").arg(w->objectName(), name, shown);
    }
    return stale;
}

}  // namespace wl::test
