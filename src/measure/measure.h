#pragma once
// The measurement screen: the captured frame at its own size, the measuring
// line moved with the arrow keys, the deviation shown and recorded, the boat
// edge markers, auto-advance, and the buoy and course marks over the frame.
//
//   measure.cpp            the controls, their layout, activation and answers,
//                          and the view of the measurement loop (model/measurement_loop.h)
//   measure_tick.cpp       the 50 ms tick: the arrow keys, the measured point,
//                          the deviation text and the edge markers
//   measure_marks.*        the marks drawn over the frame at every repaint
//   measure_camera.cpp     the camera movement since the setup frame, with its
//                          warning, and the drift-corrected deviation
//
// Positions are twips of the frame image, 15 to a screen pixel.
#include "app/screen_window.h"
#include "model/measurement_loop.h"
#include "model/measurement_view.h"
#include "platform/picture_view.h"

#include <QString>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;

namespace wl {

class CanvasLine;
class PictureCanvas;
class PictureView;

class Measure final : public ScreenWindow, public MeasurementView {
    Q_OBJECT
public:
    explicit Measure(Session& session);
    ~Measure() override;

    // --- the loop -----------------------------------------------------------------
    // The measurement loop this screen is the view of (the session's).
    MeasurementLoop& loop();

    // --- the view of the loop ---------------------------------------------------------
    void placeMeasuringLine(double imageX) override;
    void restoreMeasuringLine(double imageX, double step) override;
    double measuringStep() const override { return lineStep_; }
    void presentPoint(const MeasuringPoint& point, std::optional<PlanePoint> reference) override;
    PlanePoint measuringPoint() const override;
    void leaveMeasurement() override;
    void measurementComplete() override;
    void waitForSave() override;
    std::optional<GreyImage> presentedPicture() const override;
    void showCameraMovement(const std::optional<FrameDrift>& drift,
                            const std::optional<DriftCorrection>& correction) override;

    // --- what the tick measured -----------------------------------------------------
    // False while the measuring line meets the reference line at a point that
    // the calibration cannot map to the course (on or beyond the horizon);
    // txtDeviation is then empty and nothing can be recorded.
    bool hasMeasuredPoint() const { return measured_; }
    double measuredCourseY() const { return measuredCourseY_; }
    // The tick without the keys: the measured point, the deviation text and
    // the edge markers, for the lines as they stand.
    void updateMeasurement();
    // A new point is on the picture: the measured point is brought into view
    // and measured for the new reference line.
    void pointShown();

    // The zoom and the loupe as they were when last changed (kept across a
    // crash): a resumed measurement is looked at as before.
    void restoreRememberedView();
    PictureViewState viewState() const;

    // The cross size of the marks: the calibration screen's cross size scroll
    // bar, 90 until that screen has been opened.
    int crossSize() const;

    // The auto-advance interval of txtAutoTime in milliseconds, 0..65535. A
    // value outside 0..65.535 seconds is brought into that range, the box
    // shows what is used and the operator is told.
    int autoAdvanceInterval();

    // True while arrow keys must act only on the measuring line: this screen
    // is shown and is the active window, or the key is aimed at one of its controls.
    bool takesArrowKeys(const QObject* target) const;

    // What auto-advance does now, in words, as the screen shows it.
    QString autoAdvanceState() const;

    // --- event handlers -------------------------------------------------------------
    void Form_Activate();
    void Timer1_Timer();
    void Timer2_Timer();
    void Command1_Click();     // Record Deviation
    void cmdResample_Click();
    void btnAbort_Click();
    void btnPause_Click();
    void chkEdgeOn_Click();
    void chkThinLine_Click();
    void chkHideOverlays_Click();
    void cmdUndo_Click();     // "Undo Last Point"
    void cmdRemeasure_Click();  // "Re-measure Point": the point chosen in lstPoints
    void lstPoints_RowChanged();
    // A click or a drag on the picture: the measuring line to image x, on the
    // step grid of the zoom shown.
    void moveLineTo(double imageX);
    void lineColour_Click(const QColor& colour);
    void lineStyle_Click(Qt::PenStyle style);
    void chkDriftCorrected_Click();
    void btnSavePassAs_Click();  // "Save Pass As…": the pass in another folder

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The title bar's close button: as Escape, which asks before it aborts.
    void leaveByClose() override { escapePressed(); }

private:
    QWidget* buildPanel();
    QWidget* buildSaveState(QWidget* parent);
    // The lasting line while the pass file lags behind, and "Save Pass As…".
    void showSaveState();
    void buildLines();
    void connectControls();
    void answer(MeasurementLoop::Answer answer, bool autoAdvance = false);
    void focusRecord();
    void rememberView();
    // "step 1/4 px = 0.5 cm": what an arrow press moves the line, where it stands.
    void showStep(const std::optional<PlanePoint>& measured);
    // The recorded points in lstPoints, and what the progress line says.
    void showRecordedPoints();
    QString progressText() const;
    // Whose blind re-measure this is, above the progress line; hidden otherwise.
    void showBlindRemeasure();
    QWidget* buildRecordedPoints();
    void setPicture(const QImage& image);
    // Scrolls a frame larger than the window so that the measured point shows.
    void keepMeasuredPointInView();
    // measure_camera.cpp: the camera movement of the frame shown, and the
    // drift-corrected deviation of the measured point.
    QWidget* buildCameraMovement();
    void updateCameraMovement();

    // measure_keys.cpp: Enter and Escape, and the auto-advance state line.
    QLabel* buildAutoAdvanceState(QWidget* parent);
    void connectKeys();
    void enterPressed();
    void escapePressed();
    void showAutoAdvanceState();

    static constexpr int panelWidth() { return 330; }

    PictureView* pictureView_ = nullptr;
    QScrollArea* pictureArea_ = nullptr;
    bool measured_ = false;
    double measuredCourseY_ = 0;
    double lineStep_ = 15;  // twips: the step of the measuring line's last move
    std::optional<FrameDrift> drift_;            // of the frame shown; none when not measured
    std::optional<DriftCorrection> correction_;  // the calibration moved as the frame shows the marks

private:
    // The controls: other code finds them by their object names.
    PictureCanvas* picture;   // the captured frame, with the marks and the lines
    CanvasLine* lnMeasure;    // measuring line; its X1 is the measured image x
    CanvasLine* lnMeasure1;   // its twin, 15 twips to the right
    CanvasLine* lnHorizPos;   // reference line; its Y1 is the measured image y
    CanvasLine* left_edge;    // boat edge markers
    CanvasLine* right_edge;
    QLabel* lblBlind;         // "Blind re-measure by Jane Roe, frames shuffled"
    QLabel* lblProgress;      // "Point 10 of 42 - buoy 2"
    QLabel* lblSaveState;     // "Not saved since point 15: the folder is full. ..." while the pass file lags
    QPushButton* btnSavePassAs;  // "Save Pass As…", beside it
    QLabel* lblInstructions;
    QLabel* lblFrameFlag;  // the frame audit's warning on the frame shown
    QLineEdit* txtSample;     // "Sample Number:"
    QLineEdit* txtFrame;      // "Frame Number:"
    QLineEdit* txtDistance;   // "Distance from start:"
    QLineEdit* txtDeviation;  // "Deviation from Center:"
    QLabel* lblStep;          // the step of an arrow press, in pixels and centimetres
    QPushButton* Command1;    // "Record Deviation"
    QPushButton* cmdResample; // "Resample Frame"
    QPushButton* btnAbort;    // "Abort Measurement"
    QPushButton* cmdUndo;     // "Undo Last Point"
    QListWidget* lstPoints;   // "Recorded Points": point, frame, buoy, deviation
    QPushButton* cmdRemeasure;  // "Re-measure Point"
    QCheckBox* chkHideOverlays;  // "Hide Overlays"
    QCheckBox* chkEdgeOn;     // "Boat Edge Markers On"
    QLineEdit* txtBoatWidth;  // "Boat Width in meters"
    QCheckBox* chkThinLine;   // "Check for Thin Line"
    QCheckBox* chkAuto;       // "Auto-Advance"
    QLineEdit* txtAutoTime;   // seconds
    QPushButton* btnPause;    // "Pause" / "Resume"
    QLabel* lblAutoState;     // whether auto-advance runs, and what it waits for
    QRadioButton* optWhite;
    QRadioButton* optBlack;
    QRadioButton* optYellow;
    QRadioButton* optSolid;
    QRadioButton* optDash;
    QRadioButton* optDot;
    QLabel* lblCameraMovement;      // the camera's movement since the setup frame
    QCheckBox* chkDriftCorrected;   // "Drift-Corrected Measurement"
    QLabel* lblDriftCorrected;      // "Drift-corrected:"
    QLineEdit* txtDriftCorrected;   // the deviation by the drift-corrected calibration, for comparison
    QLineEdit* Text1;         // spare, " 0"; not shown
    QTimer* Timer1;           // 50 ms: arrow keys, measured point, deviation
    QTimer* Timer2;           // auto-advance
};

}  // namespace wl
