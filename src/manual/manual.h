#pragma once
// The manual screen: the operating manual as a fixed, scrollable text.
#include "app/screen_window.h"

class QPlainTextEdit;
class QPushButton;

namespace wl {

class Manual final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Manual(Session& session);

    // Shows the screen with the text at its start.
    void showManual();
    void Command1_Click();

    static QString manualText();

private:
    // The controls: other code finds them by their object names.
    QPlainTextEdit* Text1;
    QPushButton* Command1;  // "Return"
};

}  // namespace wl
