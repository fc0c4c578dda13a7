#pragma once
// The frame selection window: the player, the step buttons, the setup,
// starting and ending frames, the playback sequences and the ways on to the
// calibration, the measurement and the results.
//
//   fselect.cpp           the controls, their layout, the window load and focus
//   fselect_player.cpp    the player settings panel, the zoom choice, the check
//                         boxes, the position notification and Capture_Desktop
//   fselect_frames.cpp    stepping, the three frame selections and the ways out
//   fselect_playback.cpp  the playback sequences, the review and the start log
//
// The settings boxes of the sequences correct themselves as the operator
// types; the player settings panel stays hidden until the skier name box holds
// the word that reveals it.
#include "app/screen_window.h"
#include "model/operator_logs.h"
#include "model/pass_details.h"

#include <QList>
#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QKeyEvent;
class QRadioButton;
class QSlider;

namespace wl {

class FrameAuditLine;
class Player;

class fSelect final : public ScreenWindow {
    Q_OBJECT
public:
    explicit fSelect(Session& session);

    // --- operations offered to the other screens, through the session ---------------
    Player& player() { return *ezAVIWnd1; }
    // "Next Screen": "Normal" selected (running the zoom choice when it was not
    // selected before) and zoom 100.
    void toNormalSize();
    // "Next Screen" with a video named: the player closes its file and opens
    // `path`, and the settings boxes follow the player.
    void openVideo(const QString& path);
    // Selects zoom option `index` as another operation does: runs the zoom
    // choice exactly as a click when the option was not selected before.
    void selectZoomOption(int index);
    void show_player_settings();
    // Hands the player's current frame to the calibration and measurement
    // screens: the clipboard and the application's captured frame, scaled as
    // the capture size boxes say. The file name is not used. Returns true.
    bool Capture_Desktop(const QString& fileName);

    // --- window state ---------------------------------------------------------
    bool trackPosition() const { return trackPosition_; }
    std::int16_t startLogFlag() const { return startLogFlag_; }
    bool expert() const { return expert_; }
    bool sequenceRunning() const { return sequenceRunning_; }

    // --- event handlers -------------------------------------------------------
    void Form_Load();
    void Form_Activate();
    void ezAVIWnd1_PositionChange(int position);
    void optZoom_Click(int index);
    void cmdZoom_Click();
    void cmdVolume_Click();
    void cmdSpeed_Click();
    void cmdSetUTimer_Click();
    void cmdSetWidth_Click();
    void cmdSetHeight_Click();
    void cmdControl_Click(int index);
    void cmdSendString_Click();
    void cmdOpenFile_Click();
    void resolution_Click(QCheckBox* clicked);
    void Text2_Change();

    void Text1_Enter();  // Enter in "Selected Frame": shows that frame
    void btnBack_Click();
    void btnForward_Click();
    void btnSelectSetup_Click();
    void btnSelectStart_Click();
    void btnSelectLast_Click();
    void btnGoToSetup_Click();
    void btnGoToMeasure_Click();
    void Command1_Click();  // Display Results
    void cmdExit_Click();   // Return to Start

    void btnStart_Click();
    void btnStartOK_Click();
    void btnPlayThru_Click();
    void btnReview_Click();
    void btnSelectBeginning_Click();
    void btnSelectEnd_Click();
    void btnPlayReview_Click();
    void btnAbortReview_Click();

protected:
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The title bar's close button: "Return to Start".
    void leaveByClose() override { cmdExit_Click(); }

private:
    QWidget* buildPlayerGroup();
    QWidget* buildSettingsPanel();
    QWidget* buildFrameGroup();
    QWidget* buildPlaybackGroup();
    QWidget* buildNavigation();
    void connectControls();
    void connectSettingsCorrections();
    void placeFileNameBox();
    // Shows the player smaller when its video does not fit the screen.
    void fitPlayerToScreen();

    // Finding frames (fselect_navigation.cpp): the slider, the frame shown,
    // Enter in "Selected Frame" and the keys on the picture.
    QWidget* buildFrameNavigation(QWidget* parent);
    void connectNavigation();
    void showCurrentFrame();
    void goToFrame(int frame);
    bool pictureKey(const QKeyEvent* key);
    bool sliderFollowsPlayer_ = false;

    // Frame selection.
    void selectFrame(FrameRole role);
    void showFrames();
    void showFrameOf(const QString& frameText);
    // The player has (or has not) opened a file: the pass learns which.
    void videoFileSet();

    // Playback.
    void sendSpeedCommands(QLineEdit* speedBox);
    void sendSpeedReset();
    std::optional<int> loopCount(QLineEdit* box, const QString& what);
    bool reviewAborted();
    void explainReviewButton();
    void writeStartLine();
    void followSkierName();
    QString followedSkierName_;

    // Strict settings: the number in `box`, or nullopt after telling the operator.
    std::optional<double> settingValue(QLineEdit* box, const QString& what, double min, double max,
                                       bool wholeNumber);

    QList<QWidget*> settingsPanelControls() const;
    QList<QWidget*> startPanelControls() const;
    QList<QWidget*> reviewPanelControls() const;

    QWidget* playerArea_ = nullptr;
    FrameAuditLine* frameAudit_ = nullptr;
    QGroupBox* settingsGroup_ = nullptr;
    QGroupBox* startPanel_ = nullptr;
    QGroupBox* reviewPanel_ = nullptr;
    QList<QLabel*> startColumnLabels_;
    QList<QLabel*> reviewLabels_;

    OperatorLogs logs_;
    bool trackPosition_ = false;
    std::int16_t startLogFlag_ = 0;
    bool expert_ = false;
    bool reviewRunning_ = false;
    bool sequenceRunning_ = false;

private:
    // The controls: other code finds them by their object names.
    Player* ezAVIWnd1;
    std::array<QRadioButton*, 2> optZoom{};       // "Normal", "Zoom"
    std::array<QPushButton*, 3> cmdControl{};     // "Play", "Stop", "Reverse"
    QPushButton* cmdOpenFile;                     // "OpenFile"
    QLineEdit* txtFilename;                       // the video's file name, under the player
    QSlider* sldFrame;                            // every frame of the video
    QLabel* lblCurrentFrame;                      // "Frame 40 of 490", the frame the player shows
    QCheckBox* cb1024x768;                        // capture size; at most one is checked
    QCheckBox* cb800x600;
    QCheckBox* cb640x480;
    QPushButton* cmdZoom;
    QLineEdit* txtZoom;
    QPushButton* cmdVolume;
    QLineEdit* txtVolume;
    QPushButton* cmdSpeed;
    QLineEdit* txtSpeed;
    QPushButton* cmdSendString;
    QLineEdit* txtMCIString;
    QPushButton* cmdSetUTimer;
    QLineEdit* txtUTimer;
    QPushButton* cmdSetWidth;
    QLineEdit* txtWidth;
    QPushButton* cmdSetHeight;
    QLineEdit* txtHeight;
    QCheckBox* chkAutoSize;
    QCheckBox* chkShowCtls;
    QCheckBox* chkRepeat;
    QCheckBox* chkBorder;
    QLineEdit* Text1;  // "Selected Frame"
    QPushButton* btnBack;
    QPushButton* btnForward;
    QPushButton* btnSelectSetup;
    QLineEdit* txtSetupFrame;
    QPushButton* btnSelectStart;
    QLineEdit* txtStartFrame;
    QPushButton* btnSelectLast;
    QLineEdit* txtLastFrame;
    QPushButton* btnGoToSetup;
    QPushButton* btnGoToMeasure;
    QPushButton* Command1;  // "Display Results"
    QPushButton* cmdExit;   // "Return to Start"
    QLineEdit* Text2;       // "Skier Name"
    QPushButton* btnStart;
    QPushButton* btnStartOK;
    QPushButton* btnPlayThru;
    QPushButton* btnReview;  // "Review" / "Timer": switches the panels
    QLabel* lblPanel;        // which panel shows, and where the button leads
    QPushButton* btnSelectBeginning;
    QLineEdit* txtSelectedReviewStart;
    QPushButton* btnSelectEnd;
    QLineEdit* txtSelectedReviewEnd;
    QPushButton* btnPlayReview;
    QPushButton* btnAbortReview;
    QLineEdit* txtStartVidSpeed;
    QLineEdit* txtStartRepeatCount;
    QLineEdit* txtStartStopDelay;
    QLineEdit* txtStartFrames;
    QLineEdit* txtEndVidSpeed;
    QLineEdit* txtEndRepeatCount;
    QLineEdit* txtEndStopDelay;
    QLineEdit* txtEndFrames;
    QLineEdit* txtReviewVidSpeed;
    QLineEdit* txtReviewRepeatCount;
    QLineEdit* txtReviewStopDelay;
};

}  // namespace wl
