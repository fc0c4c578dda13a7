#include "app/controls.h"

#include <QTextDocument>

namespace wl {

QString withoutMnemonic(const QString& caption) {
    QString out;
    out.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption) {
    return named(new QPushButton(caption, parent), objectName, caption);
}

QRadioButton* makeOption(QWidget* parent, const QString& objectName, const QString& caption) {
    return named(new QRadioButton(caption, parent), objectName, caption);
}

QCheckBox* makeCheckBox(QWidget* parent, const QString& objectName, const QString& caption) {
    return named(new QCheckBox(caption, parent), objectName, caption);
}

// A label's accessible name is the text it shows, read as it stands: a name
// set here would stay behind when the text changes, and a screen reader would
// read the old text.
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QLineEdit* makeTextBox(QWidget* parent, const QString& objectName, const QString& label, const QString& text) {
    return named(new QLineEdit(text, parent), objectName, label);
}

}  // namespace wl
