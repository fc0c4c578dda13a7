#pragma once
// Naming of controls: every control carries its specified name as objectName
// and its caption (or the label beside it) as accessible name, so tests and
// assistive software find it by either. A label's accessible name is the text
// it shows at the moment (Qt reads it from the label), so it never lags behind.
//
// Text stays text: a label shows its text as plain text (a label with markup
// of its own says Qt::RichText and escapes what it shows), and a tooltip that
// shows a file's name or the operator's typing goes through plainToolTip().
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QWidget>

namespace wl {

// "&Read Manual" -> "Read Manual": the caption without its mnemonic marks.
QString withoutMnemonic(const QString& caption);

template <typename W>
W* named(W* control, const QString& objectName, const QString& accessibleName) {
    control->setObjectName(objectName);
    control->setAccessibleName(withoutMnemonic(accessibleName));
    return control;
}

inline QAction* namedAction(QAction* action, const QString& objectName) {
    action->setObjectName(objectName);
    return action;
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption);
QRadioButton* makeOption(QWidget* parent, const QString& objectName, const QString& caption);
QCheckBox* makeCheckBox(QWidget* parent, const QString& objectName, const QString& caption);
// A label of plain text.
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& caption);
// A tooltip that shows `text` as it is, whatever it holds ("<b>" from a file
// would make Qt render a tooltip as rich text).
QString plainToolTip(const QString& text);
// A text box named after the label that stands beside it.
QLineEdit* makeTextBox(QWidget* parent, const QString& objectName, const QString& label, const QString& text = {});

}  // namespace wl
