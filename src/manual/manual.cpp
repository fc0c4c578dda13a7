/*
 * Shows the program manual as read-only text; the Return button or Escape hides the window, and
 * showManual brings it back raised and scrolled to the top.
 */
#include "manual/manual.h"

#include "app/controls.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace wl {

Manual::Manual(Session& session) : ScreenWindow(session, QStringLiteral("Manual"), OnClose::HideOnly) {
    setWindowTitle(QStringLiteral("Wakeline Program Manual"));
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    Text1 = named(new QPlainTextEdit(central), QStringLiteral("Text1"), QStringLiteral("Wakeline Program Manual"));
    Text1->setReadOnly(true);
    Text1->setPlainText(manualText());
    Command1 = makeButton(central, QStringLiteral("Command1"), QStringLiteral("Return"));
    layout->addWidget(Text1);
    layout->addWidget(Command1, 0, Qt::AlignRight);
    setCentralWidget(central);
    resize(760, 620);
    connect(Command1, &QPushButton::clicked, this, &Manual::Command1_Click);
    // Escape closes the manual as "Return" does.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &Manual::Command1_Click);
}

// The cursor moves to the start before showing, so each opening begins at the top rather than
// where the reader left off.
void Manual::showManual() {
    Text1->moveCursor(QTextCursor::Start);
    Text1->ensureCursorVisible();
    show();
    raise();
}

// Only hides, so the window keeps its text for the next showManual.
void Manual::Command1_Click() { hide(); }


}  // namespace wl
