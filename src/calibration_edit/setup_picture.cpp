// "Setup &Picture": load the setup picture from a file, clear it, or paste it
// from the clipboard. None of them touches the marks, the fields, the drawing
// or the validity of the setup.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "platform/dialogs.h"

#include <QDir>
#include <QImageReader>

namespace wl {

namespace {
const QString kPictureFilter = QStringLiteral(
    "All Files (*.*)|*.*|Text Files (*.txt)|*.txt|Jump Picture Files (*.gif)|*.gif|Jump Picture Files (*.bmp)|*.bmp|"
    "Jump Picture Files (*.jpg)|*.jpg|");
constexpr int kBmpEntry = 4;
}  // namespace

void Grid_Setup::mnuLoadPicture_Click() {
    // The dialog starts in the picture folder, else the application folder,
    // else (a folder that is not there) the home folder.
    const PassState& s = session().state;
    QString folder = s.PictureFolder.empty() ? session().applicationFolder() : QString::fromStdString(s.PictureFolder);
    if (!QDir(folder).exists()) folder = QDir::homePath();
    FileRequest request;
    request.title = QStringLiteral("Load Picture");
    request.folder = folder;
    request.filter = kPictureFilter;
    request.filterIndex = kBmpEntry;
    const auto chosen = session().dialogs().openFile(request);
    if (!chosen) return;

    QImageReader reader(*chosen);
    const QImage picture = reader.read();
    if (picture.isNull()) {
        session().dialogs().inform(
            QStringLiteral("%1 is not a picture that can be shown. The setup picture is unchanged.").arg(*chosen),
            MessageIcon::Exclamation);
        return;
    }
    keepSetupPicture(picture, {});  // a picture file: its size, but no frame of the video to compare
    setBackgroundPicture(picture);
    setPictureSource({});
}

void Grid_Setup::mnuClearPicture_Click() {
    keepSetupPicture(QImage(), {});
    setBackgroundPicture(QImage());
    setPictureSource({});
}

void Grid_Setup::mnuPaste_Click() {
    const QImage picture = session().frames().clipboard().picture();
    setBackgroundPicture(picture);
    // The frame captured last when the clipboard still holds it; anything else is of unknown origin.
    const FrameHandOver& frames = session().frames();
    const FrameSource source =
        !picture.isNull() && picture == frames.capturedFrame() ? frames.capturedSource() : FrameSource{};
    keepSetupPicture(picture, source.known() ? source : FrameSource{});
    setPictureSource(source);
}

}  // namespace wl
