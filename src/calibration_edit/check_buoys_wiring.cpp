// The calibration screen's part in the uncertainty of the figures: the check
// against more buoys (the panel, check_buoy_panel.h), how it shares the clicks
// on the picture with the gate buoy selection, the side file of check buoys
// beside a setup data file, and the setup frame's picture that camera
// movement is measured against.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "calibration_edit/check_buoy_panel.h"
#include "core/check_buoys.h"
#include "model/calibration.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/grey_picture.h"

#include <QAction>
#include <QButtonGroup>
#include <QMenuBar>
#include <QRadioButton>
#include <cmath>

namespace wl {

// The check buoys have a window of their own beside the calibration screen,
// which fills a 768-pixel screen already: "Check Buoys" on the menu bar, just
// before "Exit", shows it.
void Grid_Setup::buildCheckBuoys() {
    checkBuoys_ = new CheckBuoyPanel(calibration(), session().dialogs(), *canvas, this);
    checkBuoys_->setAvailableGeometry(session().availableGeometry());
    mnuCheckBuoys_ = new QAction(QStringLiteral("Check &Buoys"), this);
    mnuCheckBuoys_->setObjectName(QStringLiteral("mnuCheckBuoys"));
    mnuCheckBuoys_->setToolTip(QStringLiteral("Check the calibration against more buoys with known positions"));
    menuBar()->insertAction(gridExit, mnuCheckBuoys_);
    connect(mnuCheckBuoys_, &QAction::triggered, checkBuoys_, &CheckBuoyPanel::open);
    // One click places one thing: a check buoy chosen in the table, or else
    // the chosen gate buoy.
    connect(checkBuoys_, &CheckBuoyPanel::placingStarted, this, [this] {
        cornerGroup_->setExclusive(false);
        for (QAbstractButton* b : cornerGroup_->buttons()) b->setChecked(false);
        cornerGroup_->setExclusive(true);
    });
    connect(cornerGroup_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool on) {
        if (on) checkBuoys_->release();
    });
    connect(canvas, &PictureCanvas::mouseDown, this,
            [this](double x, double y, Qt::MouseButton) { checkBuoys_->pictureClicked(x, y); });
}

void Grid_Setup::checkBuoysShowCalibration(bool setupOk) {
    if (checkBuoys_) checkBuoys_->setCalibrationOk(setupOk);
}

// NAME.check.txt beside a loaded NAME.ipt: its buoys replace the table's.
void Grid_Setup::loadCheckBuoysBeside(const std::filesystem::path& setupFile) {
    const std::filesystem::path path = checkBuoysPath(setupFile);
    std::error_code missing;
    if (!std::filesystem::exists(path, missing)) return;  // none kept with this setup
    const CheckBuoysFileRead read = readCheckBuoysFile(path);
    if (read.fileError != FileError::None || !read.read.buoys) {
        const QString why = read.fileError != FileError::None ? QString::fromStdString(describe(read.fileError, path))
                                                              : QStringLiteral("%1: %2").arg(
                                                                    QString::fromStdString(path.string()),
                                                                    QString::fromStdString(read.read.error));
        session().dialogs().inform(why + QStringLiteral("\nThe check buoys stay as they were."), MessageIcon::Exclamation);
        return;
    }
    calibration().setCheckBuoys(*read.read.buoys);
    checkBuoys_->refresh();
}

// The check buoys go beside a saved setup file when any was clicked or moved
// from its standard place; a failure to write them leaves the setup file saved.
void Grid_Setup::saveCheckBuoysBeside(const std::filesystem::path& setupFile) {
    const std::vector<CheckBuoy>& buoys = calibration().checkBuoys();
    if (buoys == standardCheckBuoys()) return;
    const std::filesystem::path path = checkBuoysPath(setupFile);
    if (const FileError e = writeCheckBuoysFile(path, buoys); e != FileError::None)
        session().dialogs().inform(QString::fromStdString(describe(e, path)) +
                                       QStringLiteral("\nThe setup file is saved; the check buoys beside it are not."),
                                   MessageIcon::Exclamation);
}

// The picture shown, with what a calibration made on it keeps: its size (the
// video's frame size when it is a frame of the open video), and, when it is a
// frame of a video captured by "Proceed to Setup", that frame and its picture,
// the reference for the measuring frames. A picture loaded from a file or
// pasted keeps its size only.
void Grid_Setup::keepSetupPicture(const QImage& picture, const FrameSource& source) {
    if (picture.isNull()) {
        calibration().setSetupPicture(std::nullopt);
        return;
    }
    SetupPicture kept;
    kept.width = picture.width();
    kept.height = picture.height();
    if (source.known()) {
        const VideoIdentity& video = session().pass().video();
        kept.frame = source.frame;
        kept.video = source.video.toStdString();
        kept.picture = rednessOf(picture);
        if (video.path == source.video && video.width > 0 && video.height > 0) {
            kept.width = video.width;
            kept.height = video.height;
        }
    }
    calibration().setSetupPicture(std::move(kept));
}

}  // namespace wl
