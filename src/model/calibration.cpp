/*
 * Keeps the calibration in the shared pass state, using grid slot 1 as the only slot. startEditing
 * clears the marks and makes the setup invalid. The mark and survey setters then change the
 * inputs, and complete solves the transform and stores the result in slot 1. A setup read from a
 * file comes in through loadSetup and becomes valid only with loadedSetupChecked; restore sets
 * everything in one call. madeOn_ holds the setup picture the calibration was made on.
 */
#include "model/calibration.h"

namespace wl {

bool Calibration::slotSolved(int slot) const {
    // The range check comes first, so an out-of-range slot gives false without being indexed.
    return decltype(state_.GridSolved)::contains(slot) && state_.GridSolved[slot];
}

void Calibration::startEditing() {
    state_.CurrentGrid = 1;
    state_.GridCount = 1;
    // The radius is twice the cross size, e.g. 90 gives 180, the same as the circle radius in
    // measureMarks.
    state_.CrossRadius = 2.0 * crossSize_;
    for (Corner c : kCornerOrder) state_.mark(c) = {};
    state_.SetupValid = 0;
    // With madeOn_ cleared, reference() falls back to the current setup picture.
    madeOn_.reset();
}

void Calibration::invalidate() { state_.SetupValid = 0; }

void Calibration::moveMark(Corner corner, MarkPosition position) {
    state_.mark(corner) = position;
    // The mark is kept in two places, by corner and by gate buoy, and both are set here.
    const int k = gateBuoyOf(corner);
    state_.BuoyImageX[k] = position.x;
    state_.BuoyImageY[k] = position.y;
}

void Calibration::setSurveyX(GateBuoy buoy, double x) { state_.BuoySurveyX[buoy] = x; }
void Calibration::setSurveyY(GateBuoy buoy, double y) { state_.BuoySurveyY[buoy] = y; }
// This sets the working and the stored jump point together; saved() copies working to stored
// later.
void Calibration::setJumpX(double x) { state_.JumpSurveyX = state_.StoredJumpSurveyX = x; }
void Calibration::setJumpY(double y) { state_.JumpSurveyY = state_.StoredJumpSurveyY = y; }

TransformSolution Calibration::complete(const std::string& fileName, const std::string& description,
                                        const GridCheck& ratios) {
    const TransformSolution solution = SolveTransform(state_);
    // On failure this method leaves the slot, the ratios and the validity flag unchanged.
    if (!solution.solved()) return solution;
    state_.GridSolved[1] = true;
    state_.CurrentGrid = 1;
    state_.GridFileName[1] = fileName;
    state_.GridDescription[1] = description;
    storeInGridRecord(state_.GridStore[1], workingCalibration(state_, kTrailingOfComplete));
    state_.FrontRatio = ratios.frontRatio;
    state_.BackRatio = ratios.backRatio;
    madeOn_ = setupPicture_;
    // The rule can only set SetupValid, never clear it.
    applyValidityRule();
    return solution;
}

void Calibration::showSlot(int slot) {
    state_.CurrentGrid = slot;
    applyCalibration(state_, readGridRecord(state_.GridStore[slot]));
}

// All slots in use must be solved; with one slot in use that is slot 1. The
// rule only ever makes the setup valid.
void Calibration::applyValidityRule() {
    if (state_.GridSolved[1]) state_.SetupValid = 1;
}

void Calibration::takeSlot1() {
    state_.CurrentGrid = 1;
    applyCalibration(state_, readGridRecord(state_.GridStore[1]));
}

void Calibration::loadSetup(const SetupData& data, const std::string& openedPath) {
    state_.GridCount = 1;
    state_.CurrentGrid = 1;
    // The path that was opened, not the one written inside the file.
    state_.GridFileName[1] = openedPath;
    state_.GridDescription[1] = data.description;
    applyCalibration(state_, data.values);
    storeInGridRecord(state_.GridStore[1], data.values);
}

// loadSetup leaves GridSolved and SetupValid alone; the setup becomes valid only here.
void Calibration::loadedSetupChecked(const GridCheck& ratios) {
    state_.FrontRatio = ratios.frontRatio;
    state_.BackRatio = ratios.backRatio;
    state_.GridSolved[1] = true;
    state_.SetupValid = 1;
    madeOn_ = setupPicture_;
}

CalibrationValues Calibration::valuesToSave() const {
    CalibrationValues values = workingCalibration(state_, trailingOfSave(state_.CurrentGrid));
    values.jumpX = state_.JumpSurveyX;  // the working jump point becomes the stored one
    values.jumpY = state_.JumpSurveyY;
    return values;
}

void Calibration::saved(const SetupData& data, const std::string& path) {
    const auto slot = static_cast<long long>(state_.CurrentGrid);
    state_.GridDescription[slot] = data.description;
    state_.GridFileName[slot] = path;
    state_.StoredJumpSurveyX = state_.JumpSurveyX;
    state_.StoredJumpSurveyY = state_.JumpSurveyY;
    storeInGridRecord(state_.GridStore[slot], data.values);
}

void Calibration::restore(const CalibrationValues& values, const std::string& fileName, const std::string& description,
                          bool valid) {
    state_.GridCount = 1;
    state_.CurrentGrid = 1;
    state_.GridFileName[1] = fileName;
    state_.GridDescription[1] = description;
    applyCalibration(state_, values);
    storeInGridRecord(state_.GridStore[1], values);
    state_.GridSolved[1] = valid;
    state_.SetupValid = valid ? 1 : 0;
    madeOn_.reset();
}

void Calibration::referencePictureRead(GreyImage picture) {
    // A picture that arrives when there is no madeOn_ is dropped.
    if (madeOn_) madeOn_->picture = std::move(picture);
}

const SetupPicture* Calibration::reference() const {
    // A picture with no pixels counts as missing.
    if (madeOn_ && !madeOn_->picture.pixels.empty()) return &*madeOn_;
    if (setupPicture_ && !setupPicture_->picture.pixels.empty()) return &*setupPicture_;
    return nullptr;
}

}  // namespace wl
