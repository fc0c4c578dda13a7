// Which frame the setup picture shows. The picture is taken when the screen
// is first created; when the operator later picks another setup frame or
// another video, the screen says that its picture is no longer the setup
// frame and offers the new frame in one click.
//
// The same bar says when the calibration was made on frames of another video:
// of another size, it cannot measure this one (the setup is "Not OK"); of the
// same size (a setup kept for a later pass), whether the gate buoys of this
// video's setup frame lie where its marks are, that is whether the camera
// stood where it did.
#include "app/controls.h"
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/number_text.h"
#include "core/camera_drift.h"
#include "model/calibration.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/grey_picture.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace wl {

namespace {

QString describeSource(const FrameSource& s) {
    return QStringLiteral("frame %1 of %2").arg(s.frame).arg(QFileInfo(s.video).fileName());
}

QString pixelsText(double pixels) {
    const QString n = QString::fromStdString(formatFixed(pixels, 1, 1));
    return n + (n == QStringLiteral("1.0") || pixels < 1 ? QStringLiteral(" pixel") : QStringLiteral(" pixels"));
}

}  // namespace

QWidget* Grid_Setup::buildStalePictureBar(QWidget* parent) {
    stalePictureBar_ = new QWidget(parent);
    stalePictureBar_->setObjectName(QStringLiteral("stalePictureBar"));
    stalePictureBar_->setAutoFillBackground(true);
    QPalette palette = stalePictureBar_->palette();
    palette.setColor(QPalette::Window, QColor(255, 236, 179));
    palette.setColor(QPalette::WindowText, QColor(80, 50, 0));
    stalePictureBar_->setPalette(palette);
    auto* row = new QHBoxLayout(stalePictureBar_);
    row->setContentsMargins(8, 4, 8, 4);
    lblStalePicture = makeLabel(stalePictureBar_, QStringLiteral("lblStalePicture"), QString());
    lblStalePicture->setWordWrap(true);
    btnTakeSetupFrame = makeButton(stalePictureBar_, QStringLiteral("btnTakeSetupFrame"), QStringLiteral("Take Setup Frame"));
    btnTakeSetupFrame->setToolTip(QStringLiteral("Show the current setup frame as the picture; the marks and the "
                                                 "calibration values stay (\"Draw Buoys\" shows them on it)"));
    row->addWidget(lblStalePicture, 1);
    row->addWidget(btnTakeSetupFrame);
    stalePictureBar_->hide();
    connect(btnTakeSetupFrame, &QPushButton::clicked, this, &Grid_Setup::btnTakeSetupFrame_Click);
    return stalePictureBar_;
}

FrameSource Grid_Setup::wantedSetupFrame() {
    const Pass& pass = session().pass();
    const QString video = pass.video().path.isEmpty() ? pass.details().videoFile : pass.video().path;
    const double frame = readNumber(pass.frames().setup.toStdString());
    return {video, frame >= 1 && frame <= 1e9 ? static_cast<int>(frame) : 0};
}

void Grid_Setup::setPictureSource(const FrameSource& source) {
    pictureSource_ = source;
    checkPictureSource();
}

// Shown whenever the screen shows: a picture taken from a video that is not
// the current setup frame of the current video, and a calibration made on
// another video.
void Grid_Setup::checkPictureSource() {
    const FrameSource wanted = wantedSetupFrame();
    const bool stale = pictureSource_.known() && wanted.known() && !(pictureSource_ == wanted);
    QStringList said;
    if (stale) {
        const bool otherVideo = pictureSource_.video != wanted.video;
        said << QStringLiteral("This picture is %1, but the setup frame is now %2%3. The marks and values on it "
                               "belong to the old picture.")
                    .arg(describeSource(pictureSource_), describeSource(wanted),
                         otherVideo ? QStringLiteral(" (another video)") : QString());
        const QString caption = QStringLiteral("Take Setup Frame %1").arg(wanted.frame);
        btnTakeSetupFrame->setText(caption);
        btnTakeSetupFrame->setAccessibleName(caption);
    }
    btnTakeSetupFrame->setVisible(stale);
    const QString calibrationVideo = calibrationOnOtherVideo(wanted);
    if (!calibrationVideo.isEmpty()) said << calibrationVideo;
    lblStalePicture->setText(said.join(QLatin1Char(' ')));
    lblStalePicture->setAccessibleName(lblStalePicture->text());
    stalePictureBar_->setVisible(!said.isEmpty());
}

// What the calibration made on another video means for this one; empty when
// it was made on this video (or is not valid).
QString Grid_Setup::calibrationOnOtherVideo(const FrameSource& wanted) {
    const Pass& pass = session().pass();
    const Calibration& c = calibration();
    const auto& made = c.madeOn();
    if (!c.valid() || !made) return {};
    const VideoIdentity& video = pass.video();
    const QString madeVideo = QFileInfo(QString::fromStdString(made->video)).fileName();
    const QString madeFrames = made->video.empty() ? QStringLiteral("a picture")
                                                   : QStringLiteral("frame %1 of %2").arg(made->frame).arg(madeVideo);
    if (!pass.calibrationProblem().isEmpty())
        return QStringLiteral("The calibration was made on %1 x %2 frames (%3); the frames of this video are %4 x %5, "
                              "so it cannot measure them. Load a setup data file made for this camera, or place the "
                              "four gate buoys on this video's setup frame and press \"Complete\".")
            .arg(made->width)
            .arg(made->height)
            .arg(madeFrames)
            .arg(video.width)
            .arg(video.height);
    if (pass.calibrationFromOtherVideo().isEmpty()) return {};
    const QString head = QStringLiteral("The calibration was made on %1, another video of the same frame size.").arg(madeFrames);
    const SetupPicture* reference = c.reference();
    const FrameHandOver& frames = session().frames();
    if (!reference || !(frames.capturedSource() == wanted) || frames.capturedFrame().isNull() || !wanted.known())
        return head + QStringLiteral(" Camera movement is measured against it on every measuring frame.");
    // The gate buoys of this video's setup frame, found again where the marks are.
    const PassState& s = session().state;
    std::array<PlanePoint, 4> marks;
    for (int k = 1; k <= 4; ++k) marks[static_cast<std::size_t>(k - 1)] = {s.BuoyImageX[k], s.BuoyImageY[k]};
    const FrameDrift drift = DriftTracker(reference->picture, marks).measure(rednessOf(frames.capturedFrame()));
    const QString here = describeSource(wanted);
    if (!drift.measured())
        return head + QStringLiteral(" In %1 only %2 of the 4 gate buoys were found again: see with \"Draw Buoys\" "
                                     "whether the marks lie on this video's buoys.")
                          .arg(here)
                          .arg(drift.found);
    if (drift.moved())
        return head + QStringLiteral(" In %1 the gate buoys lie %2 from its marks: THE CAMERA HAS MOVED. Place the "
                                     "four gate buoys again on this video's setup frame and press \"Complete\".")
                          .arg(here, pixelsText(drift.pixels()));
    return head + QStringLiteral(" In %1 the gate buoys lie %2 from its marks: the camera stood where it did.")
                      .arg(here, pixelsText(drift.pixels()));
}

void Grid_Setup::btnTakeSetupFrame_Click() {
    const FrameSource wanted = wantedSetupFrame();
    const FrameHandOver& frames = session().frames();
    if (!(frames.capturedSource() == wanted) || frames.capturedFrame().isNull()) {
        session().dialogs().inform(QStringLiteral("Setup frame %1 has not been captured. Leave with \"Exit\" and press "
                                                  "\"Proceed to Setup\" on the frame selection window.")
                                       .arg(wanted.frame),
                                   MessageIcon::Exclamation);
        return;
    }
    keepSetupPicture(frames.capturedFrame(), wanted);
    setBackgroundPicture(frames.capturedFrame());
    // The crosses, lines and accuracy labels were drawn for the old picture.
    canvas->clearDrawing();
    clear_accuracy_indicator();
    setPictureSource(wanted);
}

}  // namespace wl
