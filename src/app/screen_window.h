#pragma once
// The frame of every screen: a main window that belongs to the Session. The
// start screen ends the program when the operator closes it. The frame
// selection, calibration, measurement and comparison screens take the close
// button of their title bar as their own way out (Return to Start, Exit, the
// Escape of the measurement, Return): it asks what that way asks, and nothing
// of the pass is lost. The results and manual screens only go.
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
    // Leave: the window stays; leaveByClose() decides what the close does.
    enum class OnClose { EndProgram, HideOnly, Default, Leave };
    ScreenWindow(Session& session, const QString& objectName, OnClose onClose);

    Session& session() const { return session_; }

    // Fits the window, title bar and borders included, into the available
    // part of the screen (as far as its minimum size allows) and moves it there.
    void keepWithinScreen();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The screen's own way out, for its title bar's close button (OnClose::Leave).
    virtual void leaveByClose() {}
    void showEvent(QShowEvent* event) override;

private:
    Session& session_;
    OnClose onClose_;
};

}  // namespace wl
