#pragma once
// The calibration screen: the setup frame as background picture, the four gate
// buoy marks placed on it, their survey positions and the jump point, the
// solve ("Complete"), the grid slots, the setup data files, the overlays and
// the accuracy check.
//
// Image positions are twips (15 to a screen pixel) on the picture, origin at
// its top left; survey positions are course metres.
//
// Where the members are defined:
//   calibration/       grid_setup.cpp (creation, activation, shared helpers),
//                      grid_setup_layout.cpp (the picture, the panel, menus),
//                      grid_complete.cpp ("Complete"), grid_slots.cpp (slot
//                      switch and exit), grid_setup_file.cpp (load and save)
//   calibration_edit/  edit_controls_layout.cpp (arrows, lock, accuracy controls),
//                      buoy_placement.cpp (clicks, micro-adjust, lock),
//                      field_edit.cpp (the field-edit reaction),
//                      overlays.cpp (Show_grid, "Draw Buoys", "Show Course"),
//                      accuracy_display.cpp (the accuracy check and its labels),
//                      setup_picture.cpp ("Setup Picture" menu),
//                      check_buoys_wiring.cpp (the check buoys, check_buoy_panel.h)
#include "app/screen_window.h"
#include "core/pass_state.h"
#include "core/setup_file.h"
#include "platform/clipboard.h"

#include <QImage>
#include <QRectF>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QToolButton;

namespace wl {

class Calibration;
class CheckBuoyPanel;
class PictureCanvas;
class PictureView;
class LabelDrag;

// The eighteen calibration fields whose edits invalidate the setup.
enum class CalibrationField {
    UpperLeftX, UpperLeftY, UpperRightX, UpperRightY, LowerLeftX, LowerLeftY, LowerRightX, LowerRightY,
    UlSurveyX, UlSurveyY, UrSurveyX, UrSurveyY, LlSurveyX, LlSurveyY, LrSurveyX, LrSurveyY,
    JumpX, JumpY,
};
inline constexpr int kCalibrationFields = 18;

class Grid_Setup final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Grid_Setup(Session& session);
    ~Grid_Setup() override;

    // Setup_Cross_size: half-length of a mark's cross arms, twips.
    static constexpr int kCrossSizeMin = 15, kCrossSizeMax = 105, kCrossSizeStep = 15, kCrossSizeInitial = 90;
    static constexpr double kNudgeTwips = 15;  // one pixel of the picture, at zooms below 2x
    static constexpr int kAccuracyIndicators = 51;  // AccuracyIndicator0..50, on the picture; 0..41 used

    // --- the screen's operations, one per control event ----------------------
    void Form_Load();
    void Form_Activate();

    void Load_Click();  // "Complete"
    void grid_select_Click();
    void gridExit_Click();
    void gridLoad_Click();
    void gridSave_Click();

    void picture_MouseDown(double x, double y);  // twips, any mouse button
    void AdjustUp_Click();
    void AdjustDown_Click();
    void AdjustLeft_Click();
    void AdjustRight_Click();
    void chkboxGridLock_Click();
    void calibrationField_Change(CalibrationField field);

    void Show_grid();
    void show_alignment_Click();
    void btnShowAllBuoys_Click();

    void btnAccuracyCheck_Click();
    void btnClearAccuracy_Click();
    void optAdvancedAccuracy_Click();
    void clear_accuracy_indicator();

    void mnuLoadPicture_Click();
    void mnuClearPicture_Click();
    void mnuPaste_Click();
    // "Take Setup Frame N": the current setup frame becomes the picture.
    void btnTakeSetupFrame_Click();

    // --- for tests ------------------------------------------------------------
    // "face02" while the smiling face shows, "msgbox03" while the warning sign shows.
    QString stateIconName() const;
    LabelDrag& crossSizeDrag() const { return *crossSizeDrag_; }
    LabelDrag& lockedLabelDrag() const { return *lockedLabelDrag_; }

protected:
    void changeEvent(QEvent* event) override;
    // The title bar's close button: "Exit", which asks when the setup is not complete.
    void leaveByClose() override { gridExit_Click(); }
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* field(CalibrationField f) const { return fields_[static_cast<std::size_t>(f)]; }
    QRadioButton* selector(Corner c) const;
    QLineEdit* imageXField(Corner c) const;
    // What the loupe leaves in view, image twips.
    std::vector<QRectF> loupeKeepClear() const;
    QLineEdit* imageYField(Corner c) const;

    // grid_setup_layout.cpp
    void buildControls();
    QWidget* buildPanel();
    QWidget* buildSelection();
    QWidget* buildFields();
    QWidget* buildActions();
    QWidget* buildFileInfo();
    void buildMenus();
    void connectControls();
    void sizeToScreen();
    // calibration_edit/edit_controls_layout.cpp
    QWidget* buildAdjustment();
    void buildFloatingLabels(QWidget* central);
    QWidget* buildAccuracy();
    void buildAccuracyIndicators();

    // grid_setup.cpp: shared by the flows
    void showStateIcon(bool setupOk);
    void showAccuracyControls();
    void hideAccuracyControls();
    Calibration& calibration();
    void unlockGrid();
    CalibrationFieldTexts fieldTexts() const;
    // The width the gate ratios are taken against: the setup picture's, else
    // the video's frames', else the screen's (plain number text, pixels).
    std::string frameWidthText() const;
    void appendCalibrationLog(MarkUnits units);
    // Shows the working calibration in the eighteen fields (each write runs the
    // field-edit reaction) and the slot's file texts.
    void showCalibrationInFields(int slot);
    void setBackgroundPicture(const QImage& picture);

    // picture_source.cpp: which frame the picture shows, and the bar that
    // says when that is no longer the setup frame.
    QWidget* buildStalePictureBar(QWidget* parent);
    FrameSource wantedSetupFrame();
    QString setupFileFolder();
    void setPictureSource(const FrameSource& source);
    void checkPictureSource();
    QString calibrationOnOtherVideo(const FrameSource& wanted);
    FrameSource pictureSource_;
    QWidget* stalePictureBar_ = nullptr;
    void calibrationError(const QString& text);

    // calibration_edit/buoy_placement.cpp
    std::optional<Corner> selectedCorner() const;
    bool gridLocked() const;
    void MoveBuoyMarks(const std::function<MarkPosition(Corner, MarkPosition)>& newPosition);
    void nudge(double dx, double dy);
    // The micro-adjust step at the zoom shown (fineStepTwips).
    double nudgeStep() const;
    // Moves accuracy labels that would cover one another to the nearest free places.
    void spreadAccuracyLabels();
    // The box shows its whole text as its tooltip, and with `showStart` the
    // start of a text the program wrote.
    void showWholeValue(QLineEdit* box, bool showStart);

    // calibration_edit/check_buoys_wiring.cpp
    void buildCheckBuoys();
    void checkBuoysShowCalibration(bool setupOk);
    void loadCheckBuoysBeside(const std::filesystem::path& setupFile);
    void saveCheckBuoysBeside(const std::filesystem::path& setupFile);
    void keepSetupPicture(const QImage& picture, const FrameSource& source);

    // calibration_edit/accuracy_display.cpp
    void showAccuracyLabel(QLabel* label, const QString& text, const std::string& level, double leftTwips,
                           double topTwips);

    std::array<QLineEdit*, kCalibrationFields> fields_{};
    QButtonGroup* cornerGroup_ = nullptr;
    QButtonGroup* displayGroup_ = nullptr;
    QWidget* crossSizePlace_ = nullptr;    // where the cross size label and bar sit until dragged
    QWidget* lockedLabelPlace_ = nullptr;  // where "GRID LOCKED!" sits until dragged
    std::unique_ptr<LabelDrag> crossSizeDrag_;
    std::unique_ptr<LabelDrag> lockedLabelDrag_;
    QLabel* stateText_ = nullptr;  // the icon's meaning in words
    CheckBuoyPanel* checkBuoys_ = nullptr;  // the check against more buoys, a window of its own
    QAction* mnuCheckBuoys_ = nullptr;      // "Check Buoys" on the menu bar: shows it
    QString stateIcon_;
    bool notOkForFrameSize_ = false;  // the icon says Not OK for the frame size alone

private:
    // The controls: other code finds them by their object names.
    PictureView* pictureView;  // the picture's window: fit, zoom and the loupe
    QScrollArea* pictureArea;
    QLabel* lblStalePicture;          // the picture is not the current setup frame
    QPushButton* btnTakeSetupFrame;   // "Take Setup Frame N"
    PictureCanvas* canvas;  // the setup picture and everything drawn over it
    QGroupBox* Frame1;  // "Gate Buoy Selection"
    QRadioButton* upper_left_button;
    QRadioButton* upper_right_button;
    QRadioButton* lower_left_button;
    QRadioButton* lower_right_button;
    QLineEdit* upper_left_x;
    QLineEdit* upper_left_y;
    QLineEdit* upper_right_x;
    QLineEdit* upper_right_y;
    QLineEdit* lower_left_x;
    QLineEdit* lower_left_y;
    QLineEdit* lower_right_x;
    QLineEdit* lower_right_y;
    QLineEdit* ul_survey_x;
    QLineEdit* ul_survey_y;
    QLineEdit* ur_survey_x;
    QLineEdit* ur_survey_y;
    QLineEdit* ll_survey_x;
    QLineEdit* ll_survey_y;
    QLineEdit* lr_survey_x;
    QLineEdit* lr_survey_y;
    QLineEdit* jump_x;
    QLineEdit* jump_y;
    QLineEdit* ipt_file_description;    // setup file name of the active slot
    QLineEdit* ipt_file_description_2;  // description line of the active slot
    QLabel* AdjustmentLabel;  // "Micro-Adjust"
    QToolButton* AdjustUp;
    QToolButton* AdjustDown;
    QToolButton* AdjustLeft;
    QToolButton* AdjustRight;
    QLabel* CrossSizeLabel;  // "Cross Size", draggable, carries Setup_Cross_size
    QScrollBar* Setup_Cross_size;
    QCheckBox* chkboxGridLock;  // "Lock Grid Buoys"
    QLabel* gridLockedLabel;    // "GRID LOCKED!", draggable
    QPushButton* Load;             // "Complete"
    QPushButton* grid_select;      // "Grid 1" / "Grid 2"
    QPushButton* show_alignment;   // "Draw Buoys"
    QPushButton* btnShowAllBuoys;  // "Show Course"
    QLabel* grid_state_icon;       // smiling face when the setup is OK, warning sign otherwise
    QPushButton* btnAccuracyCheck;  // "Accuracy"
    QGroupBox* fmAccuracyDisplay;   // "Accuracy "
    QRadioButton* optAdvancedAccuracy;
    QGroupBox* fmAccuracyConfig;  // "Display"
    QRadioButton* optDisplayDistance;
    QRadioButton* optDetailMeasurement;
    QRadioButton* optHomolgationLevel;
    QPushButton* btnClearAccuracy;  // "Clear Accuracy Values"
    std::array<QLabel*, kAccuracyIndicators> AccuracyIndicator{};  // on the picture; 0..41 used
    QAction* gridLoad;  // "&Load Setup Data File"
    QAction* gridSave;  // "&Save Data Setup File"
    QAction* gridExit;  // "E&xit"
    QMenu* mnuSetupPicture;
    QAction* mnuLoadPicture;
    QAction* mnuClearPicture;
    QAction* mnuPaste;
};

}  // namespace wl
