#pragma once
// The check of the calibration against more buoys, on the calibration screen:
// a table of further buoys with known course positions (the standard guide
// and skier buoys to begin with, every position editable), each clicked on
// the setup picture like a gate buoy, with its residual across and along the
// course in centimetres and the RMS across; residuals over 10 cm are flagged.
// Beside it the survey uncertainty of the gate buoys' coordinates.
//
// Choosing a row in the table chooses that buoy for the next click on the
// picture (and no gate buoy); the click places it and the next row is chosen.
// The clicked buoys are drawn over the picture: a cyan cross where clicked, a
// small circle where the calibration puts the buoy (orange when flagged).
//
// Everything the panel edits lives in the calibration model (model/calibration.h),
// from where the pass file keeps it; nothing here changes SetupValid.
//
// It is a tool window of the calibration screen: open() shows it over the
// screen's lower right corner, within the screen's available part, and it
// hides with the screen; "Close" and Escape hide it.
#include "core/check_buoys.h"

#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace wl {

class Calibration;
class Dialogs;
class PictureCanvas;
struct CanvasOp;

class CheckBuoyPanel final : public QWidget {
    Q_OBJECT
public:
    // `screen`: the calibration screen it belongs to.
    CheckBuoyPanel(Calibration& calibration, Dialogs& dialogs, PictureCanvas& picture, QWidget* screen);

    // Shows the window (first over the screen's lower right corner) and brings it forward.
    void open();
    // The part of the screen the window keeps to (the desktop's panels left out).
    void setAvailableGeometry(const QRect& room);

    // Columns of tblCheckBuoys.
    enum Column { Name, CourseX, CourseY, Clicked, Across, Along };

    // Shows the model's buoys, residuals and survey uncertainty again (a
    // pass opened, a setup file loaded).
    void refresh();
    // The screen shows the calibration as OK (residuals are shown) or not
    // (they would belong to a calibration that no longer stands).
    void setCalibrationOk(bool ok);
    // No buoy is chosen for the next click any more (a gate buoy was chosen).
    void release();
    // Whether a click on the picture places a check buoy.
    bool placing() const;
    // The click on the picture, twips; ignored unless a buoy is chosen.
    void pictureClicked(double x, double y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // A buoy was chosen for the next click: no gate buoy may stay chosen.
    void placingStarted();

private:
    void buildControls();
    void fillRow(int row, const CheckBuoy& buoy, const std::optional<CheckResidual>& residual);
    void cellEdited(int row, int column);
    void surveyUncertaintyEdited(const QString& text);
    void clearClick();
    void addBuoy();
    void removeBuoy();
    void standardPositions();
    void drawOverlay(std::vector<CanvasOp>& ops) const;
    void setBuoys(std::vector<CheckBuoy> buoys);

    Calibration& calibration_;
    Dialogs& dialogs_;
    PictureCanvas& picture_;
    bool filling_ = false;  // the table is being filled: its edits are the panel's own
    bool calibrationOk_ = false;
    bool placed_ = false;   // the window has been put in its first place
    QRect room_;            // where it may lie on the screen

    // The controls: other code finds them by their object names.
    QTableWidget* tblCheckBuoys;
    QLabel* lblCheckSummary;
    QPushButton* btnClearCheckClick;   // "Clear Click"
    QPushButton* btnAddCheckBuoy;      // "Add Buoy"
    QPushButton* btnRemoveCheckBuoy;   // "Remove Buoy"
    QPushButton* btnStandardCheckBuoys;  // "Standard Positions"
    QLineEdit* txtSurveyUncertainty;   // "Survey uncertainty (m)"
    QPushButton* btnCloseCheckBuoys;   // "Close" (and Escape)
};

}  // namespace wl
