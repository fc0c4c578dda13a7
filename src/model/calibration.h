#pragma once
// The calibration of the pass, kept in the pass state: the four gate buoy marks
// (image twips), their survey positions (course metres), the jump point, the
// solved coefficients c1..c8, the grid slots with their file names and
// descriptions, and SetupValid, which changes here and nowhere else.
//
// The calibration screen edits it: every operation below is one of that
// screen's flows, reduced to what it does to the calibration. The screen keeps
// its fields, messages, drawings and the calibration log.
//
//   startEditing          the screen is created: slot 1, no marks, not valid
//   moveMark              a mark placed, nudged or moved with the locked grid
//   setSurvey / setJump   a survey or jump field edited
//   invalidate            any calibration field edited, a new video chosen
//   complete              "Complete": solve, file as slot 1, apply the validity rule
//   showSlot              the slot switch: a slot's record becomes the working calibration
//   takeSlot1             leaving the screen with a valid setup
//   loadSetup, saved      a setup data file loaded or saved
//   restore               a calibration read back from a pass file
//
// Besides the calibration itself it holds what the uncertainty of the figures
// rests on (docs/uncertainty.md): the check buoys clicked on the setup
// picture, the survey uncertainty, the marks' step, and the setup frame's
// picture against which camera movement is measured.
//
// A calibration belongs to the frames it was made on ("Complete" or a setup
// file loaded, on the setup picture shown then): it keeps their video, frame
// and size (madeOn). It measures only frames of that size; a frame of another
// video of that size (a setup kept for a later pass) is measured, and camera
// movement is measured against the frame the calibration was made on, so it
// tells whether the camera stood where it did.
#include "core/camera_drift.h"
#include "core/check_buoys.h"
#include "core/grid_check.h"
#include "core/pass_state.h"
#include "core/setup_file.h"
#include "core/transform.h"
#include "core/uncertainty.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace wl {

// The half-length of a mark's cross arms until the calibration screen sets it (twips).
inline constexpr int kInitialCrossSize = 90;

// The setup picture of the calibration screen: the frame of the video it is
// (0 when it is not a frame of a video: a picture file, the clipboard), its
// grey levels as camera movement reads them (redness,
// platform/grey_picture.h; none when it is not a frame of the video), the
// video's path and the frames' size in pixels (0 when unknown).
struct SetupPicture {
    int frame = 0;
    GreyImage picture;
    std::string video = {};
    int width = 0, height = 0;
    bool sizeKnown() const { return width > 0 && height > 0; }
};

class Calibration {
public:
    explicit Calibration(PassState& state) : state_(state) {}

    bool valid() const { return state_.SetupValid != 0; }
    const Coefficients& coefficients() const { return state_.TransformCoefficients; }
    MarkPosition mark(Corner c) const { return state_.mark(c); }
    int currentSlot() const { return static_cast<int>(state_.CurrentGrid); }
    bool slotSolved(int slot) const;

    // The cross size of the marks (the calibration screen's scroll bar); the
    // measurement screen draws its marks with it. Circles have twice the size
    // as radius (CrossRadius).
    int crossSize() const { return crossSize_; }
    void setCrossSize(int twips) { crossSize_ = twips; }

    // The calibration screen is created: slot 1 of one slot in use, every mark
    // at 0, CrossRadius from the cross size, and not valid.
    void startEditing();

    // A change to any calibration value: not valid until "Complete", a load or
    // a slot switch makes it valid again.
    void invalidate();

    // The mark of a corner and the image position of its gate buoy.
    void moveMark(Corner corner, MarkPosition position);
    // The survey position of a gate buoy, as its fields read (metres).
    void setSurveyX(GateBuoy buoy, double x);
    void setSurveyY(GateBuoy buoy, double y);
    // The jump point as its field reads: the working and the stored copy.
    void setJumpX(double x);
    void setJumpY(double y);

    // "Complete": solves the transform from the placed marks and the survey
    // positions (index order of the gate buoys). When it solves, the result is
    // filed as slot 1 with the file name and description shown, the gate
    // ratios of `ratios` are kept for the accuracy report and the validity rule
    // applies. When it does not, nothing changes.
    TransformSolution complete(const std::string& fileName, const std::string& description, const GridCheck& ratios);

    // The slot switch: slot `slot`'s record becomes the working calibration
    // (a never-filled slot holds zeros) and slot becomes current.
    void showSlot(int slot);
    // The rule that makes the setup valid again: every slot in use is solved.
    void applyValidityRule();
    // Leaving the calibration screen with a valid setup: slot 1 is the working
    // calibration, whatever slot was shown.
    void takeSlot1();

    // A setup data file loaded from `openedPath`: slot 1 of one slot in use
    // holds it and it is the working calibration. Once its gate widths are
    // checked (`ratios`, kept for the accuracy report) the setup is valid.
    void loadSetup(const SetupData& data, const std::string& openedPath);
    void loadedSetupChecked(const GridCheck& ratios);
    // The values a save of the current slot writes: the working calibration,
    // with the working jump point as the stored one.
    CalibrationValues valuesToSave() const;
    // A save of the current slot has written `data` to `path`.
    void saved(const SetupData& data, const std::string& path);

    // A calibration read back from a pass file: slot 1 and the working
    // calibration, valid when it was valid.
    void restore(const CalibrationValues& values, const std::string& fileName, const std::string& description,
                 bool valid);

    // --- what the uncertainty rests on ------------------------------------------------
    // Further buoys with known course positions, clicked on the setup picture
    // to check the calibration (core/check_buoys.h); the standard ones until
    // the official changes them. Changing them leaves SetupValid as it is.
    const std::vector<CheckBuoy>& checkBuoys() const { return checkBuoys_; }
    void setCheckBuoys(std::vector<CheckBuoy> buoys) { checkBuoys_ = std::move(buoys); }
    // The check of the working calibration against the clicked buoys.
    CalibrationCheck check() const { return checkCalibration(coefficients(), checkBuoys_); }
    // The standard uncertainty of each surveyed coordinate, metres.
    double surveyUncertainty() const { return surveyUncertainty_; }
    void setSurveyUncertainty(double metres) { surveyUncertainty_ = metres; }
    // How finely the gate buoy marks can be placed: the micro-adjust step, twips.
    double markStep() const { return markStep_; }
    void setMarkStep(double twips) { markStep_ = twips; }

    // The setup picture shown on the calibration screen now.
    const std::optional<SetupPicture>& setupPicture() const { return setupPicture_; }
    void setSetupPicture(std::optional<SetupPicture> picture) { setupPicture_ = std::move(picture); }

    // The frames the calibration was made on: the setup picture shown when it
    // was completed or loaded, or what a pass file says of them; none when
    // there was no picture.
    const std::optional<SetupPicture>& madeOn() const { return madeOn_; }
    // A pass file's calibration: the frames it was made on, without their
    // picture, which referencePictureRead() gives once read again.
    void restoreMadeOn(std::optional<SetupPicture> frames) { madeOn_ = std::move(frames); }
    void referencePictureRead(GreyImage picture);
    // The picture camera movement is measured against: the frame the
    // calibration was made on, else the setup picture shown (a calibration
    // made without a picture); null when there is none.
    const SetupPicture* reference() const;

private:
    PassState& state_;
    int crossSize_ = kInitialCrossSize;
    std::vector<CheckBuoy> checkBuoys_ = standardCheckBuoys();
    double surveyUncertainty_ = kDefaultSurveyUncertainty;
    double markStep_ = 15;
    std::optional<SetupPicture> setupPicture_;
    std::optional<SetupPicture> madeOn_;
};

}  // namespace wl
