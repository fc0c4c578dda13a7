// Camera movement on the measurement screen: how far the gate buoys have moved
// in this frame since the setup frame (found by the measurement loop, see
// model/measurement_loop.h), a warning when it is more than half a pixel, and
// the drift-corrected deviation beside the deviation, for comparison.
#include "app/controls.h"
#include "app/session.h"
#include "core/number_text.h"
#include "measure/measure.h"
#include "model/line_measurement.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/grey_picture.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <cmath>

namespace wl {

namespace {

const QString kWarningStyle =
    QStringLiteral("QLabel { color: white; background: #c62828; font-weight: bold; padding: 3px; border-radius: 3px; }");

QString pixelsText(double pixels) {
    const QString n = QString::fromStdString(formatFixed(pixels, 1, 1));
    return n + (n == QStringLiteral("1.0") || pixels < 1 ? QStringLiteral(" pixel") : QStringLiteral(" pixels"));
}

}  // namespace

QWidget* Measure::buildCameraMovement() {
    auto* box = named(new QGroupBox(QStringLiteral("Camera Movement")), QStringLiteral("frameCameraMovement"),
                      QStringLiteral("Camera Movement"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(6, 2, 6, 4);
    lblCameraMovement = makeLabel(box, QStringLiteral("lblCameraMovement"), QString());
    lblCameraMovement->setWordWrap(true);
    lblCameraMovement->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblCameraMovement->setToolTip(QStringLiteral(
        "The four gate buoys found again in this frame and compared with the setup frame the calibration was made "
        "on. A camera that moved more than half a pixel moves the calibration with it."));
    // Room for the longest warning with its advice from the start, so the
    // picture above does not jump when the camera moves.
    {
        QFont bold = lblCameraMovement->font();
        bold.setBold(true);
        const QString longest = QStringLiteral(
            "CAMERA MOVED 88.8 pixels since the setup frame, 88.8 cm at the line. The calibration does not fit "
            "this frame. Tick Drift-Corrected Measurement, or take the setup frame again.");
        constexpr int kNarrowest = 360;  // the label's width beside the option on a 1024-pixel screen
        lblCameraMovement->setMinimumHeight(
            QFontMetrics(bold).boundingRect(QRect(0, 0, kNarrowest, 10000), Qt::TextWordWrap, longest).height() + 8);
    }
    chkDriftCorrected =
        makeCheckBox(box, QStringLiteral("chkDriftCorrected"), QStringLiteral("Drift-Corrected Measurement"));
    chkDriftCorrected->setToolTip(QStringLiteral(
        "Also show, and report beside the measurement, each deviation by the calibration moved as the frame shows "
        "the gate buoys. The deviation recorded stays the one above."));
    lblDriftCorrected = makeLabel(box, QStringLiteral("lblDriftCorrected"), QStringLiteral("Drift-corrected:"));
    txtDriftCorrected = makeTextBox(box, QStringLiteral("txtDriftCorrected"), QStringLiteral("Drift-corrected:"));
    txtDriftCorrected->setReadOnly(true);
    txtDriftCorrected->setFocusPolicy(Qt::NoFocus);
    txtDriftCorrected->setToolTip(QStringLiteral("For comparison only: not recorded"));
    txtDriftCorrected->setMaximumWidth(90);
    lblDriftCorrected->setBuddy(txtDriftCorrected);
    auto* option = new QGridLayout;
    option->addWidget(chkDriftCorrected, 0, 0, 1, 2);
    option->addWidget(lblDriftCorrected, 1, 0);
    option->addWidget(txtDriftCorrected, 1, 1);
    row->addWidget(lblCameraMovement, 1);
    row->addLayout(option, 0);
    // The drift-corrected value comes and goes with the option; its room stays.
    for (QWidget* w : {static_cast<QWidget*>(lblDriftCorrected), static_cast<QWidget*>(txtDriftCorrected)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    lblDriftCorrected->hide();
    txtDriftCorrected->hide();

    connect(chkDriftCorrected, &QCheckBox::toggled, this, &Measure::chkDriftCorrected_Click);
    showCameraMovement(std::nullopt, std::nullopt);
    return box;
}

std::optional<GreyImage> Measure::presentedPicture() const {
    if (picture->picture().isNull()) return std::nullopt;
    return rednessOf(picture->picture());
}

void Measure::showCameraMovement(const std::optional<FrameDrift>& drift,
                                 const std::optional<DriftCorrection>& correction) {
    drift_ = drift;
    correction_ = correction;
    // The option follows the pass (a resumed pass keeps what it was measured with).
    if (chkDriftCorrected->isChecked() != session().pass().driftCorrected()) {
        const QSignalBlocker quiet(chkDriftCorrected);
        chkDriftCorrected->setChecked(session().pass().driftCorrected());
        lblDriftCorrected->setVisible(chkDriftCorrected->isChecked());
        txtDriftCorrected->setVisible(chkDriftCorrected->isChecked());
    }
    updateCameraMovement();
}

// The movement in words, its effect where the line stands, and the
// drift-corrected deviation there; run whenever the frame or a line changes.
void Measure::updateCameraMovement() {
    QString text;
    bool warn = false;
    if (!drift_) {
        text = QStringLiteral("Not measured: there is no picture of the setup frame to compare with.");
    } else if (!drift_->measured()) {
        text = QStringLiteral("Not measured on this frame: %1 of the 4 gate buoys found.").arg(drift_->found);
    } else {
        std::optional<double> effect;
        if (correction_) effect = correction_->effect(measuringPoint());
        const QString at = effect ? QStringLiteral(", %1 cm at the line")
                                        .arg(QString::fromStdString(formatFixed(std::fabs(*effect) * 100, 1, 1)))
                                  : QString();
        warn = drift_->moved();
        // A setup kept from another video: the frame it was made on.
        QString since = QStringLiteral("the setup frame");
        const SetupPicture* reference = session().pass().calibration().reference();
        if (reference && !reference->video.empty() &&
            QString::fromStdString(reference->video) != session().pass().video().path)
            since = QStringLiteral("the setup frame of %1")
                        .arg(QFileInfo(QString::fromStdString(reference->video)).fileName());
        text = warn ? QStringLiteral("CAMERA MOVED %1 since %3%2. The calibration does not fit this frame.")
                          .arg(pixelsText(drift_->pixels()), at, since)
                    : QStringLiteral("Still: %1 since %3%2.").arg(pixelsText(drift_->pixels()), at, since);
        // What to do about it.
        if (warn)
            text += chkDriftCorrected->isChecked() ? QStringLiteral(" The drift-corrected deviation shows beside, for comparison.")
                                                   : QStringLiteral(" Tick Drift-Corrected Measurement, or take the "
                                                                    "setup frame again.");
    }
    lblCameraMovement->setText(text);
    lblCameraMovement->setStyleSheet(warn ? kWarningStyle : QString());
    lblCameraMovement->setProperty("warning", warn);

    QString corrected;
    if (correction_)
        if (const auto course = imageToCourse(correction_->corrected, measuringPoint()))
            corrected = deviationText(course->x);
    txtDriftCorrected->setText(corrected);
}

void Measure::chkDriftCorrected_Click() {
    const bool on = chkDriftCorrected->isChecked();
    lblDriftCorrected->setVisible(on);
    txtDriftCorrected->setVisible(on);
    updateCameraMovement();
    if (const QString error = session().pass().setDriftCorrected(on); !error.isEmpty())
        session().dialogs().inform(error, MessageIcon::Exclamation);
    focusRecord();
}

}  // namespace wl
