// Which frame the setup picture shows. The picture is taken when the screen
// is first created; when the operator later picks another setup frame or
// another video, the screen says that its picture is no longer the setup
// frame and offers the new frame in one click.
#include "app/controls.h"
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/number_text.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace wl {

namespace {

QString describeSource(const FrameSource& s) {
    return QStringLiteral("frame %1 of %2").arg(s.frame).arg(QFileInfo(s.video).fileName());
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
// the current setup frame of the current video.
void Grid_Setup::checkPictureSource() {
    const FrameSource wanted = wantedSetupFrame();
    const bool stale = pictureSource_.known() && wanted.known() && !(pictureSource_ == wanted);
    if (!stale) {
        stalePictureBar_->hide();
        return;
    }
    const bool otherVideo = pictureSource_.video != wanted.video;
    lblStalePicture->setText(
        QStringLiteral("This picture is %1, but the setup frame is now %2%3. The marks and values on it belong to "
                       "the old picture.")
            .arg(describeSource(pictureSource_), describeSource(wanted),
                 otherVideo ? QStringLiteral(" (another video)") : QString()));
    const QString caption = QStringLiteral("Take Setup Frame %1").arg(wanted.frame);
    btnTakeSetupFrame->setText(caption);
    btnTakeSetupFrame->setAccessibleName(caption);
    stalePictureBar_->show();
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
    keepSetupPicture(frames.capturedFrame());
    setBackgroundPicture(frames.capturedFrame());
    // The crosses, lines and accuracy labels were drawn for the old picture.
    canvas->clearDrawing();
    clear_accuracy_indicator();
    setPictureSource(wanted);
}

}  // namespace wl
