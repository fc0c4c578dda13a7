#pragma once
// The frame of every screen: a main window that belongs to the Session. The
// start, frame selection, calibration and measurement screens end the program
// when the operator closes them; the results and manual screens do not.
//
// Every screen keeps to the part of the screen that the desktop's panels
// leave free (Session::availableGeometry): when it shows, and when a screen
// sizes itself anew, the window with its title bar is made to fit there and
// moved inside it.
#include <QMainWindow>

namespace wl {

class Session;

class ScreenWindow : public QMainWindow {
    Q_OBJECT
public:
    enum class OnClose { EndProgram, HideOnly, Default };
    ScreenWindow(Session& session, const QString& objectName, OnClose onClose);

    Session& session() const { return session_; }

    // Fits the window, title bar and borders included, into the available
    // part of the screen (as far as its minimum size allows) and moves it there.
    void keepWithinScreen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    OnClose onClose_;
};

}  // namespace wl
