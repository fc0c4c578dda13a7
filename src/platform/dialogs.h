#pragma once
// Every modal interaction of the screens goes through Dialogs: message boxes,
// the one-line input box, the open and save file dialogs and the print dialog. The program uses
// QtDialogs; tests use ScriptedDialogs, which answers from a script and records
// every request, so no modal box ever blocks a test. Texts are shown as they
// are, never as rich text: a message may name a file.
#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;

namespace wl {

enum class MessageIcon { None, Information, Exclamation, Question, Critical };
// YesNoCancel: Escape (and the box's close button) answers Cancel.
enum class MessageButtons { Ok, YesNo, RetryCancel, YesNoCancel, OkOpen };
enum class MessageAnswer { Ok, Yes, No, Retry, Cancel, Open };

struct MessageRequest {
    QString text;
    MessageIcon icon = MessageIcon::None;
    QString title;  // empty: the application title, "Wakeline"
    MessageButtons buttons = MessageButtons::Ok;
    // The button that Enter presses when the box opens; none: the first
    // (Yes, Retry or OK). A question whose Yes loses work makes No the default.
    std::optional<MessageAnswer> defaultAnswer = std::nullopt;
};

struct InputRequest {
    QString prompt;
    QString title;        // empty: the application title
    QString defaultText;
    // When not empty, the answer is picked from these texts (and may still be typed).
    QStringList choices;
};

struct FileRequest {
    QString title;
    QString folder;        // starting folder; empty: the current one
    QString filter;        // as the screens write it: "Video Files (*.avi)|*.avi"
    int filterIndex = 1;   // preselected entry, counted from 1
    QString initialName;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual MessageAnswer message(const MessageRequest& request) = 0;
    // The answer, or nullopt when the operator cancels.
    virtual std::optional<QString> input(const InputRequest& request) = 0;
    // The chosen full path, or nullopt when the operator cancels.
    virtual std::optional<QString> openFile(const FileRequest& request) = 0;
    virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
    // A folder chosen by the operator (request.title and request.folder, where
    // the dialog starts), or nullopt when cancelled.
    virtual std::optional<QString> chooseFolder(const FileRequest& request) = 0;
    // Shows a folder in the desktop's file manager; false when that cannot be
    // done (no file manager, or none that answers).
    virtual bool openFolder(const QString& folder) = 0;
    // Opens a file (a PDF) in the desktop's application for it; false when that cannot be done.
    virtual bool openDocument(const QString& path) = 0;
    // The system's print dialog for `printer`: true when the operator chose to
    // print, with the printer set up as chosen; false when cancelled.
    virtual bool choosePrinter(QPrinter& printer, const QString& title) = 0;

    // Shorthands for the common case: text, OK button, no title of its own.
    void inform(const QString& text, MessageIcon icon = MessageIcon::None) { message({text, icon, {}, MessageButtons::Ok}); }
};

inline const QString kApplicationTitle = QStringLiteral("Wakeline");

// "Video Files (*.avi)|*.avi|All Files (*.*)|*.*|" -> {"Video Files (*.avi)", "All Files (*.*)"}:
// the descriptions, which carry their patterns, as Qt file dialogs take them.
QStringList fileFilterEntries(const QString& filter);

}  // namespace wl
