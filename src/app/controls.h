#pragma once
// Naming of controls: every control carries its specified name as objectName
// and its caption (or the label beside it) as accessible name, so tests and
// assistive software find it by either. A label's accessible name is the text
// it shows at the moment (Qt reads it from the label), so it never lags behind.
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
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& caption);
// A text box named after the label that stands beside it.
QLineEdit* makeTextBox(QWidget* parent, const QString& objectName, const QString& label, const QString& text = {});

}  // namespace wl
