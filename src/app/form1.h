#pragma once
// The start screen: the pass details, the line length, the boat direction, the
// measurement method, the frame interval and the video file. "Next Screen"
// hands the video to the frame selection window. Later screens read these
// controls directly when they need the pass details and options.
#include "app/screen_window.h"

#include <array>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wl {

class Form1 final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Form1(Session& session);

    // Caption and stored LineLength of Option1..Option10.
    struct LineOption {
        const char* caption;
        double stored;
    };
    static constexpr std::array<LineOption, 10> kLineOptions{{{"18.25", 18.25},
                                                              {"16.00", 16.0},
                                                              {"14.25", 14.25},
                                                              {"13.00", 13.0},
                                                              {"12.00", 12.75},
                                                              {"11.25", 12.5},
                                                              {"10.75", 12.25},
                                                              {"10.25", 12.0},
                                                              {"9.75", 11.75},
                                                              {"9.25", 11.65}}};

    QLineEdit* txtSkierName;
    QLineEdit* txtTournament;
    QLineEdit* txtLocation;
    QLineEdit* txtDate;
    QLineEdit* txtBoat;
    QLineEdit* txtDriver;
    QLineEdit* txtCapturedFiles;
    std::array<QRadioButton*, 10> lineLengthOptions{};  // Option1..Option10
    QRadioButton* optTowards;
    QRadioButton* optAway;
    QRadioButton* optRecordPath;
    QRadioButton* optShortRecord;
    QRadioButton* optAllFrames;
    std::array<QRadioButton*, 4> frameIntervalOptions{};  // Option11..Option14: "1", "2", "3", "6"
    QPushButton* Command2;  // "Browse"
    QPushButton* Command1;  // "Next Screen"
    QAction* mnuManual;
    QAction* mnuExit;
    QLabel* Label1;

    // The frame step of the selected frame interval option; 0 when none is selected.
    int selectedFrameInterval() const;
    bool goingAway() const;

    void Form_Load();
    void lineLengthOption_Click(int index);  // index 0 is Option1
    void Command2_Click();                   // Browse
    void Command1_Click();                   // Next Screen
    void mnuManual_Click();
    void mnuExit_Click();

private:
    QWidget* buildPassDetails();
    QWidget* buildOptions();
};

}  // namespace wl
