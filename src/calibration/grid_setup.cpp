// Creation and activation of the calibration screen, and the small steps that
// several of its flows share (state icon, accuracy controls, validity rule,
// calibration log, showing a calibration in the fields).
#include "calibration/grid_setup.h"

#include "app/session.h"
#include "calibration_edit/label_drag.h"
#include "core/number_text.h"
#include "core/text_file.h"
#include "platform/canvas.h"
#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QCheckBox>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

// The icons are compiled into the screens' static library; the linker keeps
// them only when something refers to them.
static void initIconResources() { Q_INIT_RESOURCE(resources); }

namespace wl {

namespace {

// The fields of a corner: image x and y come first in corner order, then the
// survey x and y in the same order.
CalibrationField imageXOf(Corner c) { return CalibrationField(2 * static_cast<int>(c)); }
CalibrationField imageYOf(Corner c) { return CalibrationField(2 * static_cast<int>(c) + 1); }
CalibrationField surveyXOf(Corner c) { return CalibrationField(8 + 2 * static_cast<int>(c)); }
CalibrationField surveyYOf(Corner c) { return CalibrationField(9 + 2 * static_cast<int>(c)); }

QString text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

Grid_Setup::Grid_Setup(Session& session) : ScreenWindow(session, QStringLiteral("Grid_Setup"), OnClose::Leave) {
    setWindowTitle(QStringLiteral("Grid Setup"));
    initIconResources();
    buildControls();
    connectControls();
    buildCheckBuoys();
    Form_Load();
}

Grid_Setup::~Grid_Setup() = default;

void Grid_Setup::Form_Load() {
    grid_select->setText(QStringLiteral("Grid 1"));
    calibration().setCrossSize(Setup_Cross_size->value());
    calibration().startEditing();

    showStateIcon(false);
    hideAccuracyControls();
    clear_accuracy_indicator();
    gridLockedLabel->hide();

    // The frame "Proceed to Setup" has just captured; the clipboard's picture
    // when no frame was captured in this run.
    QImage frame = session().frames().capturedFrame();
    FrameSource source = session().frames().capturedSource();
    if (frame.isNull()) {
        frame = session().frames().clipboard().picture();
        source = {};
    }
    keepSetupPicture(frame, source);
    setBackgroundPicture(frame);
    setPictureSource(source);
    sizeToScreen();
}

// Not OK also while the calibration was made on frames of another size than
// the video's: it cannot measure it (and OK again once the video is one it
// can measure).
void Grid_Setup::Form_Activate() {
    const bool otherSize = !session().pass().calibrationProblem().isEmpty();
    if (session().state.SetupValid == 0 || otherSize) {
        showStateIcon(false);
        notOkForFrameSize_ = otherSize;
    } else if (notOkForFrameSize_) {
        showStateIcon(true);
        notOkForFrameSize_ = false;
    }
}

void Grid_Setup::changeEvent(QEvent* event) {
    ScreenWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) Form_Activate();
}

void Grid_Setup::showEvent(QShowEvent* event) {
    ScreenWindow::showEvent(event);
    checkPictureSource();
    Form_Activate();
}

QString Grid_Setup::stateIconName() const { return stateIcon_; }

QRadioButton* Grid_Setup::selector(Corner c) const {
    switch (c) {
        case Corner::UpperLeft: return upper_left_button;
        case Corner::UpperRight: return upper_right_button;
        case Corner::LowerLeft: return lower_left_button;
        case Corner::LowerRight: return lower_right_button;
    }
    return nullptr;
}

QLineEdit* Grid_Setup::imageXField(Corner c) const { return field(imageXOf(c)); }
QLineEdit* Grid_Setup::imageYField(Corner c) const { return field(imageYOf(c)); }

void Grid_Setup::showStateIcon(bool setupOk) {
    stateIcon_ = setupOk ? QStringLiteral("face02") : QStringLiteral("msgbox03");
    grid_state_icon->setPixmap(QPixmap(QStringLiteral(":/icons/%1.png").arg(stateIcon_)));
    grid_state_icon->setProperty("stateIcon", stateIcon_);
    grid_state_icon->setToolTip(setupOk ? QStringLiteral("The setup is OK") : QStringLiteral("The setup is not OK"));
    stateText_->setText(setupOk ? QStringLiteral("Setup OK") : QStringLiteral("Not OK"));
    checkBuoysShowCalibration(setupOk);
}

// The accuracy button and its display frame are offered together whenever a
// calibration is valid.
void Grid_Setup::showAccuracyControls() {
    btnAccuracyCheck->show();
    fmAccuracyDisplay->show();
}

void Grid_Setup::hideAccuracyControls() {
    btnAccuracyCheck->hide();
    fmAccuracyConfig->hide();
    fmAccuracyDisplay->hide();
}

Calibration& Grid_Setup::calibration() { return session().pass().calibration(); }

void Grid_Setup::unlockGrid() {
    chkboxGridLock->setChecked(false);
    gridLockedLabel->hide();
}

void Grid_Setup::calibrationError(const QString& message) {
    session().dialogs().message({message, MessageIcon::Exclamation, QStringLiteral("Error Message"), MessageButtons::Ok});
}

CalibrationFieldTexts Grid_Setup::fieldTexts() const {
    auto t = [](const QLineEdit* e) { return e->text().toStdString(); };
    CalibrationFieldTexts f;
    f.upperLeftX = t(upper_left_x);
    f.upperLeftY = t(upper_left_y);
    f.upperRightX = t(upper_right_x);
    f.upperRightY = t(upper_right_y);
    f.lowerLeftX = t(lower_left_x);
    f.lowerLeftY = t(lower_left_y);
    f.lowerRightX = t(lower_right_x);
    f.lowerRightY = t(lower_right_y);
    f.ulSurveyX = t(ul_survey_x);
    f.ulSurveyY = t(ul_survey_y);
    f.urSurveyX = t(ur_survey_x);
    f.urSurveyY = t(ur_survey_y);
    f.llSurveyX = t(ll_survey_x);
    f.llSurveyY = t(ll_survey_y);
    f.lrSurveyX = t(lr_survey_x);
    f.lrSurveyY = t(lr_survey_y);
    f.jumpX = t(jump_x);
    f.jumpY = t(jump_y);
    f.fileDescription = t(ipt_file_description);
    f.description = t(ipt_file_description_2);
    return f;
}

// The back-ratio rule is about the camera's framing: the far gate's width as a
// share of the frame's, whatever screen shows it.
std::string Grid_Setup::frameWidthText() const {
    if (!canvas->picture().isNull()) return plainNumberText(canvas->picture().width());
    if (const int width = session().pass().video().width; width > 0) return plainNumberText(width);
    return session().state.ScreenWidthText;
}

void Grid_Setup::appendCalibrationLog(MarkUnits units) {
    const PassState& s = session().state;
    const QString path = session().pathInApplicationFolder(text(std::string(kCalibrationLogName)));
    const std::string record = calibrationLogRecord(session().clock().now(), s.CurrentGrid, units, fieldTexts());
    const FileError error = appendToFile(path.toStdString(), record);
    if (error != FileError::None && session().pass().services().tellsWriteFailure(path))
        session().dialogs().inform(text(describe(error, path.toStdString())) +
                                       QStringLiteral(" The calibration log has no record of this calibration."),
                                   MessageIcon::Exclamation);
}

void Grid_Setup::showCalibrationInFields(int slot) {
    PassState& s = session().state;
    // Every write below runs the field-edit reaction, which reads the survey
    // and jump values back from the text: take the values first.
    struct Shown {
        double imageX, imageY, surveyX, surveyY;
    };
    std::array<Shown, 4> shown{};
    for (Corner c : kCornerOrder) {
        const int k = gateBuoyOf(c);
        shown[static_cast<std::size_t>(c)] = {s.BuoyImageX[k], s.BuoyImageY[k], s.BuoySurveyX[k], s.BuoySurveyY[k]};
    }
    const double jumpX = s.StoredJumpSurveyX, jumpY = s.StoredJumpSurveyY;

    for (Corner c : kCornerOrder) {
        const Shown& v = shown[static_cast<std::size_t>(c)];
        field(imageXOf(c))->setText(text(numberText(v.imageX)));
        field(imageYOf(c))->setText(text(numberText(v.imageY)));
    }
    // Each survey field is written twice, plain and then printed, so that
    // its change shows even when the printed text was there already.
    for (Corner c : kCornerOrder) {
        const Shown& v = shown[static_cast<std::size_t>(c)];
        field(surveyXOf(c))->setText(text(plainNumberText(v.surveyX)));
        field(surveyXOf(c))->setText(text(numberText(v.surveyX)));
        field(surveyYOf(c))->setText(text(plainNumberText(v.surveyY)));
        field(surveyYOf(c))->setText(text(numberText(v.surveyY)));
    }
    s.JumpSurveyX = jumpX;
    s.JumpSurveyY = jumpY;
    jump_x->setText(text(numberText(jumpX)));
    jump_y->setText(text(numberText(jumpY)));

    ipt_file_description->setText(text(s.GridFileName[slot]));
    ipt_file_description_2->setText(text(s.GridDescription[slot]));
}

void Grid_Setup::setBackgroundPicture(const QImage& picture) {
    canvas->setPicture(picture);
}

}  // namespace wl
