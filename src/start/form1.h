#pragma once
// The start screen: the pass details, the line length, the boat direction, the
// measurement method, the frame interval and the video file, written into the
// pass as the operator changes them. "Next Screen" hands the video to the frame
// selection window; "Open Pass" shows the results of a saved pass; a pass left
// unfinished (the program ended in the middle of a measurement) is offered for
// resuming above the details.
#include "app/screen_window.h"
#include "model/pass_details.h"

#include <QString>
#include <array>
#include <optional>
#include <utility>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace wl {

class Form1 final : public ScreenWindow {
    Q_OBJECT
public:
    explicit Form1(Session& session);

    // The offer to resume an unfinished pass: its description, or nothing to hide it.
    void showResumeOffer(const QString& unfinishedPass);
    // What the offer is doing meanwhile ("Checking the video..."); empty when done.
    void showResumeProgress(const QString& text);
    // That the application folder cannot be written, with "Choose Folder"; empty hides it.
    void showFolderProblem(const QString& problem);

    void Form_Load();
    void Command2_Click();  // Browse
    void Command1_Click();  // Next Screen
    void mnuOpenPass_Click();
    void mnuRemeasureBlind_Click();  // "Re-measure Blind": a second official
    void mnuCompare_Click();         // "Compare Officials"
    void mnuManual_Click();
    void mnuExit_Click();

private:
    QWidget* buildPassDetails();
    QWidget* buildOptions();
    QWidget* buildResumeOffer();
    QWidget* buildFolderProblem();
    void connectControls();
    std::optional<QString> choosePassFile(const QString& title);
    // Shows the pass's details and options where they differ from the controls.
    void showDetails();
    // The text boxes of the details, with the detail each holds.
    std::array<std::pair<QLineEdit*, DetailText>, 8> detailBoxes() const;
    // Beside the official's name: the fingerprint of the official's signing
    // key, or when it will be made, or why it cannot be used.
    void showOfficialKey();
    void showEvent(QShowEvent* event) override;

    QFrame* resumeOffer_ = nullptr;
    QLabel* resumeText_ = nullptr;
    QLabel* resumeProgress_ = nullptr;
    QPushButton* btnResume_ = nullptr;
    QPushButton* btnSetAside_ = nullptr;
    QFrame* folderProblem_ = nullptr;
    QLabel* folderText_ = nullptr;
    QPushButton* btnChooseFolder_ = nullptr;
    QWidget* frameInterval_ = nullptr;  // "Frame Interval": enabled for the every-frame method only

private:
    // The controls: other code finds them by their object names.
    QLineEdit* txtSkierName;
    QLineEdit* txtTournament;
    QLineEdit* txtLocation;
    QLineEdit* txtDate;
    QLineEdit* txtBoat;
    QLineEdit* txtDriver;
    QLineEdit* txtOfficial;
    QLabel* lblOfficialKey;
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
    QAction* mnuOpenPass;
    QAction* mnuRemeasureBlind;
    QAction* mnuCompare;
    QAction* mnuManual;
    QAction* mnuExit;
    QLabel* Label1;
};

}  // namespace wl
