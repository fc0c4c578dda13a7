/*
 * Shows the program's dialogs with Qt's standard ones, each owned by the active window. It covers
 * message boxes, text or choice input, open, save and folder pickers, the printer dialog, and
 * opening a file or folder in the desktop's own application. Requests arrive as plain structs, and
 * a cancelled dialog comes back as nullopt. The open and save pickers share askForFile, which
 * turns the "description|pattern" filter text into Qt's filter entries with fileFilterEntries.
 */
#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QDesktopServices>
#include <QInputDialog>
#include <QUrl>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>

namespace wl {

// For example, "Videos|*.avi;*.mp4|All|*.*" gives "Videos (*.avi *.mp4)" and "All (*.*)". A
// trailing description without a pattern is ignored.
QStringList fileFilterEntries(const QString& filter) {
    // Entries alternate description|pattern; the description names the pattern
    // already, but a bare pattern entry gets it appended so Qt can filter.
    const QStringList parts = filter.split('|');
    QStringList entries;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        const QString pattern = parts[i + 1].trimmed();
        // A pair with an empty description is dropped, its pattern with it.
        if (description.isEmpty()) continue;
        if (!description.contains('(')) description += " (" + QString(pattern).replace(';', ' ') + ")";
        entries << description;
    }
    return entries;
}

namespace {

QWidget* owner() { return QApplication::activeWindow(); }

QString titleOrApplication(const QString& title) { return title.isEmpty() ? kApplicationTitle : title; }

// filterIndex counts from 1, so 2 picks entries[1]. An index of 0 or one past the end falls back
// to the first entry.
QString selectedFilter(const QStringList& entries, int index) {
    if (entries.isEmpty()) return {};
    return entries.value(index - 1, entries.first());
}

enum class FileDialogKind { Open, Save };

// The open and save dialogs: the filter list with its preselected entry, the
// starting folder and name; nullopt when the operator cancels.
std::optional<QString> askForFile(const FileRequest& r, FileDialogKind kind) {
    const QStringList entries = fileFilterEntries(r.filter);
    QString chosenFilter = selectedFilter(entries, r.filterIndex);
    QString start = r.folder;
    // The dialog starts at folder/name when both are given, at the bare name when there is no
    // folder, and at the folder alone when there is no name.
    if (!r.initialName.isEmpty()) start = r.folder.isEmpty() ? r.initialName : r.folder + "/" + r.initialName;
    const QString filters = entries.join(";;");
    const QString path =
        kind == FileDialogKind::Open
            ? QFileDialog::getOpenFileName(owner(), r.title.isEmpty() ? QObject::tr("Open") : r.title, start, filters,
                                           &chosenFilter)
            : QFileDialog::getSaveFileName(owner(), r.title.isEmpty() ? QObject::tr("Save As") : r.title, start,
                                           filters, &chosenFilter);
    // Qt returns an empty path when the operator cancels.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

}  // namespace

MessageAnswer QtDialogs::message(const MessageRequest& r) {
    QMessageBox box(owner());
    box.setWindowTitle(titleOrApplication(r.title));
    box.setTextFormat(Qt::PlainText);
    box.setText(r.text);
    switch (r.icon) {
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
        case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    }
    switch (r.buttons) {
        case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageButtons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // These button defaults come before the request's defaultAnswer, which is applied
            // below and so wins over them.
            box.setDefaultButton(QMessageBox::Cancel);
            break;
        case MessageButtons::OkOpen:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Open);
            box.setDefaultButton(QMessageBox::Ok);
            break;
    }
    if (r.defaultAnswer) {
        switch (*r.defaultAnswer) {
            case MessageAnswer::Ok: box.setDefaultButton(QMessageBox::Ok); break;
            case MessageAnswer::Yes: box.setDefaultButton(QMessageBox::Yes); break;
            case MessageAnswer::No: box.setDefaultButton(QMessageBox::No); break;
            case MessageAnswer::Retry: box.setDefaultButton(QMessageBox::Retry); break;
            case MessageAnswer::Cancel: box.setDefaultButton(QMessageBox::Cancel); break;
            case MessageAnswer::Open: box.setDefaultButton(QMessageBox::Open); break;
        }
    }
    // A path or a name in the text can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    switch (box.exec()) {
        case QMessageBox::Open: return MessageAnswer::Open;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Retry: return MessageAnswer::Retry;
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        // Ok and any other result, such as closing the box, map to the safest answer the button
        // set offers: No for YesNo, Cancel for YesNoCancel, otherwise Ok.
        default:
            return r.buttons == MessageButtons::YesNo         ? MessageAnswer::No
                   : r.buttons == MessageButtons::YesNoCancel ? MessageAnswer::Cancel
                                                              : MessageAnswer::Ok;
    }
}

std::optional<QString> QtDialogs::input(const InputRequest& r) {
    bool ok = false;
    // Without choices the operator types free text. With choices an editable list is shown that
    // preselects defaultText, or the first choice when defaultText is not among them (indexOf
    // gives -1, raised to 0).
    const QString text =
        r.choices.isEmpty()
            ? QInputDialog::getText(owner(), titleOrApplication(r.title), r.prompt, QLineEdit::Normal, r.defaultText, &ok)
            : QInputDialog::getItem(owner(), titleOrApplication(r.title), r.prompt, r.choices,
                                    std::max<int>(0, static_cast<int>(r.choices.indexOf(r.defaultText))), true, &ok);
    if (!ok) return std::nullopt;
    return text;
}

namespace {

// Opens `path` with the desktop's application for it. xdg-open is asked and
// its answer read: it exits with an error when no application is set up for
// the path (no file manager, no PDF viewer), where QDesktopServices only says
// that xdg-open started. A handler still running after a moment is showing it.
bool openOnDesktop(const QString& path) {
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Without xdg-open, success only means the desktop accepted the request.
    if (xdgOpen.isEmpty()) return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    // The process belongs to the application, not to this call, so it can keep running after the
    // call returns. It deletes itself once it finishes or fails.
    auto* opener = new QProcess(qApp);
    opener->setProgram(xdgOpen);
    opener->setArguments({path});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener, &QObject::deleteLater);
    QObject::connect(opener, &QProcess::errorOccurred, opener, &QObject::deleteLater);
    opener->start();
    // If xdg-open does not start within 3 seconds, the path counts as not opened.
    if (!opener->waitForStarted(3000)) return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The wait cursor shows for up to 3 seconds while xdg-open decides.
    const bool finished = opener->waitForFinished(3000);
    QApplication::restoreOverrideCursor();
    // Still running after 3 seconds means a handler is showing the path, so this counts as
    // success.
    if (!finished) return true;
    // A crash or a non-zero exit code means no application could open the path.
    return opener->exitStatus() == QProcess::NormalExit && opener->exitCode() == 0;
}

}  // namespace

bool QtDialogs::openFolder(const QString& folder) { return openOnDesktop(folder); }

bool QtDialogs::openDocument(const QString& path) { return openOnDesktop(path); }

std::optional<QString> QtDialogs::openFile(const FileRequest& r) { return askForFile(r, FileDialogKind::Open); }

std::optional<QString> QtDialogs::saveFile(const FileRequest& r) { return askForFile(r, FileDialogKind::Save); }

std::optional<QString> QtDialogs::chooseFolder(const FileRequest& r) {
    // An empty answer means the operator cancelled.
    const QString folder = QFileDialog::getExistingDirectory(owner(), titleOrApplication(r.title), r.folder);
    if (folder.isEmpty()) return std::nullopt;
    return folder;
}

// True only when the operator accepts the dialog, which writes its choices into `printer`. Unlike
// the other dialogs, the title is used as given, even when empty.
bool QtDialogs::choosePrinter(QPrinter& printer, const QString& title) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setWindowTitle(title);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace wl
