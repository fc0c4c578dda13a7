#pragma once
// The frame of every screen: a main window that belongs to the Session. The
// start, frame selection, calibration and measurement screens end the program
// when the operator closes them; the results and manual screens do not.
#include <QMainWindow>

namespace wl {

class Session;

class ScreenWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class OnClose { EndProgram, HideOnly, Default };
    ScreenWindow(Session& session, const QString& objectName, OnClose onClose);

    Session& session() const { return session_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    Session& session_;
    OnClose onClose_;
};

}  // namespace wl
