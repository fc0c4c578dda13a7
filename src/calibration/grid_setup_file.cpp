// "&Load Setup Data File" and "&Save Data Setup File". A load reads and checks
// the whole file before it replaces anything; a save replaces its target only
// with a complete file. Either way a failure leaves the calibration as it was
// and tells the operator which file and what went wrong.
#include "app/session.h"
#include "calibration/grid_setup.h"
#include "core/transform.h"
#include "core/grid_check.h"
#include "model/calibration.h"
#include "model/pass.h"
#include "platform/canvas.h"
#include "platform/dialogs.h"
#include "platform/remembered_folder.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>

namespace wl {

namespace {
const QString kLoadFilter =
    QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|Parameter Files (*.ipt)|*.ipt|");
const QString kSaveFilter =
    QStringLiteral("All Files (*.*)|*.*|Text Files (*.TXT)|*.TXT|Parameter Files (*.IPT)|*.IPT|");
constexpr int kParameterFilesEntry = 3;
const QString kSetupFolderKind = QStringLiteral("setupFiles");
}  // namespace

// The setup file dialogs open where the last setup file was, else in the video's folder.
QString Grid_Setup::setupFileFolder() {
    const Pass& pass = session().pass();
    const QString video = pass.video().path.isEmpty() ? pass.details().videoFile : pass.video().path;
    return folderForDialog(kSetupFolderKind, video.isEmpty() ? QString() : QFileInfo(video).absolutePath(),
                           session().applicationFolder());
}

void Grid_Setup::gridLoad_Click() {
    unlockGrid();
    FileRequest request;
    request.title = QStringLiteral("Load Setup Data File");
    request.folder = setupFileFolder();
    request.filter = kLoadFilter;
    request.filterIndex = kParameterFilesEntry;
    const auto chosen = session().dialogs().openFile(request);
    if (!chosen) return;
    rememberFolderOf(kSetupFolderKind, *chosen);

    const std::filesystem::path path = chosen->toStdString();
    const SetupFileRead read = readSetupFile(path);
    if (!read.ok()) {
        calibrationError(QString::fromStdString(describe(read.error, path)));
        return;
    }
    const SetupData& data = *read.data;

    // The file becomes slot 1 and the working calibration; the fields show it
    // (each write invalidates the setup, as any edit does), then the grid
    // check of the gate widths runs on the fields and the setup is valid.
    calibration().loadSetup(data, chosen->toStdString());
    showCalibrationInFields(1);
    appendCalibrationLog(MarkUnits::Twips);

    canvas->clearDrawing();
    if (!mapsThePlane(session().state.TransformCoefficients)) {
        // Loaded and shown, but not a calibration: the setup stays not OK.
        calibrationError(QStringLiteral("The calibration in %1 maps nothing: its coefficients c1 to c8 send every "
                                        "point of the picture onto one line or point of the course, so no course "
                                        "position and no deviation can be measured with it. Load another setup data "
                                        "file, or place the four gate buoys and press \"Complete\".")
                             .arg(*chosen));
        showStateIcon(false);
        return;
    }
    const GridCheck check = grid_check(lower_right_x->text().toStdString(), lower_left_x->text().toStdString(),
                                       upper_right_x->text().toStdString(), upper_left_x->text().toStdString(),
                                       frameWidthText());
    if (check.warning) session().dialogs().inform(QString::fromStdString(*check.warning));

    showStateIcon(true);
    showAccuracyControls();
    grid_select->setText(QStringLiteral("Grid 1"));
    calibration().loadedSetupChecked(check);
    Show_grid();
    loadCheckBuoysBeside(path);
    checkPictureSource();  // made on this picture now
}

void Grid_Setup::gridSave_Click() {
    unlockGrid();
    FileRequest request;
    request.title = QStringLiteral("Save Data Setup File");
    request.folder = setupFileFolder();
    request.filter = kSaveFilter;
    request.filterIndex = kParameterFilesEntry;
    const auto chosen = session().dialogs().saveFile(request);
    if (!chosen) return;
    rememberFolderOf(kSetupFolderKind, *chosen);
    const auto description = session().dialogs().input(
        {QStringLiteral("Enter descriptive line about grid"), QStringLiteral("Grid Description"), ipt_file_description_2->text(), {}});
    if (!description) return;

    SetupData data;
    data.path = chosen->toStdString();
    data.description = description->toStdString();
    data.values = calibration().valuesToSave();

    const std::filesystem::path path = data.path;
    // A file that would not load is of no use: the buoys must solve, and the
    // coefficients must be theirs (as written, to 15 digits).
    if (const SetupFileRead again = parseSetupFile(setupFileText(data)); !again.ok()) {
        const std::string why = calibrationFaultText(again.error);
        calibrationError(QStringLiteral("%1 was not saved: it would not load again, because %2. Press \"Complete\" to "
                                        "solve the calibration from the four gate buoys, then save it.")
                             .arg(*chosen, QString::fromStdString(why.empty() ? describe(again.error, path) : why)));
        return;
    }
    const FileError error = writeSetupFile(path, data);
    if (error != FileError::None) {
        calibrationError(QString::fromStdString(describe(error, path)) + QStringLiteral(" The setup was not saved."));
        return;
    }
    calibration().saved(data, data.path);
    saveCheckBuoysBeside(path);
    ipt_file_description_2->setText(*description);
    ipt_file_description->setText(*chosen);
}

}  // namespace wl
