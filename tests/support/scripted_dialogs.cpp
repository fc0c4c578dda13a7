/*
 * Implements the scripted dialogs. Message, input, open, save and folder answers share one queue,
 * `script_`, in the order they were scripted, while print answers and message-time actions each
 * have a queue of their own. Every request first appends a Call to `calls_` and then takes the
 * front scripted answer, but only when it is of the request's own kind. A front answer of another
 * kind stays where it is, so that request gets its default and the answer waits for a request of
 * its kind.
 */
#include "scripted_dialogs.h"

namespace wl {

namespace {
// Gives the kind's wording for the "unscripted" notes in `errors_`; the return after the switch
// covers a value outside the enum.
const char* kindName(ScriptedDialogs::Kind k) {
    switch (k) {
        case ScriptedDialogs::Kind::Message: return "message box";
        case ScriptedDialogs::Kind::Input: return "input box";
        case ScriptedDialogs::Kind::Open: return "open dialog";
        case ScriptedDialogs::Kind::Save: return "save dialog";
        case ScriptedDialogs::Kind::Print: return "print dialog";
        case ScriptedDialogs::Kind::Folder: return "folder dialog";
    }
    return "dialog";
}
}  // namespace

ScriptedDialogs& ScriptedDialogs::answerMessage(MessageAnswer answer) {
    script_.push_back({Kind::Message, answer, false, {}});
    return *this;
}
// A nullopt text is stored as `cancelled` with an empty text, and `result()` turns it back into
// nullopt when the answer is taken.
ScriptedDialogs& ScriptedDialogs::answerInput(std::optional<QString> text) {
    script_.push_back({Kind::Input, MessageAnswer::Ok, !text.has_value(), text.value_or(QString())});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::answerOpen(std::optional<QString> path) {
    script_.push_back({Kind::Open, MessageAnswer::Ok, !path.has_value(), path.value_or(QString())});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::answerSave(std::optional<QString> path) {
    script_.push_back({Kind::Save, MessageAnswer::Ok, !path.has_value(), path.value_or(QString())});
    return *this;
}
ScriptedDialogs& ScriptedDialogs::answerFolder(std::optional<QString> path) {
    script_.push_back({Kind::Folder, MessageAnswer::Ok, !path.has_value(), path.value_or(QString())});
    return *this;
}
// Print answers sit outside `script_`, so a print dialog neither waits behind nor blocks the other
// scripted answers.
ScriptedDialogs& ScriptedDialogs::answerPrint(std::function<bool(QPrinter&)> choose) {
    printAnswers_.push_back(std::move(choose));
    return *this;
}
ScriptedDialogs& ScriptedDialogs::onNextMessage(std::function<void(const MessageRequest&)> action) {
    messageActions_.push_back(std::move(action));
    return *this;
}

// Looks only at the front of the queue, so answers must be scripted in the order the requests
// arrive.
std::optional<ScriptedDialogs::Answer> ScriptedDialogs::take(Kind kind) {
    if (script_.empty() || script_.front().kind != kind) return std::nullopt;
    Answer a = script_.front();
    script_.pop_front();
    return a;
}

MessageAnswer ScriptedDialogs::message(const MessageRequest& request) {
    // The call is recorded before the action runs, so an action that reads `lastMessageRequest()`
    // sees this message.
    calls_.push_back({Kind::Message, request, {}, {}});
    if (!messageActions_.empty()) {
        auto action = std::move(messageActions_.front());
        messageActions_.pop_front();
        action(request);
    }
    // A scripted answer is used even if the box has no such button; the defaults below apply only
    // when none is queued.
    if (auto a = take(Kind::Message)) return a->message;
    // Unscripted messages are not noted in `errors_`. Yes/No gives No, any box with Cancel gives
    // Cancel, and Ok or OkOpen gives Ok.
    switch (request.buttons) {
        case MessageButtons::YesNo: return MessageAnswer::No;
        case MessageButtons::RetryCancel:
        case MessageButtons::YesNoCancel: return MessageAnswer::Cancel;
        case MessageButtons::Ok:
        case MessageButtons::OkOpen: break;
    }
    return MessageAnswer::Ok;
}

std::optional<QString> ScriptedDialogs::input(const InputRequest& request) {
    calls_.push_back({Kind::Input, {}, request, {}});
    if (auto a = take(Kind::Input)) return a->result();
    // The note names the prompt, and the open and save dialogs name their filter, so a failing
    // test shows which request had no answer.
    errors_ << QStringLiteral("unscripted %1: %2").arg(kindName(Kind::Input), request.prompt);
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::openFile(const FileRequest& request) {
    calls_.push_back({Kind::Open, {}, {}, request});
    if (auto a = take(Kind::Open)) return a->result();
    errors_ << QStringLiteral("unscripted %1: %2").arg(kindName(Kind::Open), request.filter);
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::saveFile(const FileRequest& request) {
    calls_.push_back({Kind::Save, {}, {}, request});
    if (auto a = take(Kind::Save)) return a->result();
    errors_ << QStringLiteral("unscripted %1: %2").arg(kindName(Kind::Save), request.filter);
    return std::nullopt;
}

std::optional<QString> ScriptedDialogs::chooseFolder(const FileRequest& request) {
    calls_.push_back({Kind::Folder, {}, {}, request});
    if (auto a = take(Kind::Folder)) return a->result();
    errors_ << QStringLiteral("unscripted %1: %2").arg(kindName(Kind::Folder), request.title);
    return std::nullopt;
}

bool ScriptedDialogs::choosePrinter(QPrinter& printer, const QString& title) {
    // Printing has no FileRequest of its own, so its call carries only the title, in `file.title`.
    FileRequest request;
    request.title = title;
    calls_.push_back({Kind::Print, {}, {}, request});
    if (printAnswers_.empty()) {
        errors_ << QStringLiteral("unscripted %1: %2").arg(kindName(Kind::Print), title);
        return false;
    }
    // Each print answer is used once, in order; the function sets up the printer and its result is
    // returned as the dialog's answer.
    auto choose = std::move(printAnswers_.front());
    printAnswers_.pop_front();
    return choose(printer);
}

QStringList ScriptedDialogs::messageTexts() const {
    QStringList texts;
    for (const Call& c : calls_)
        if (c.kind == Kind::Message) texts << c.message.text;
    return texts;
}

QString ScriptedDialogs::lastMessage() const {
    const MessageRequest* r = lastMessageRequest();
    return r ? r->text : QString();
}

// Searches from the newest call. The pointer refers into `calls_` and holds only until the next
// recorded call, which may grow the vector, or until `clearCalls()`.
const MessageRequest* ScriptedDialogs::lastMessageRequest() const {
    for (auto it = calls_.rbegin(); it != calls_.rend(); ++it)
        if (it->kind == Kind::Message) return &it->message;
    return nullptr;
}

}  // namespace wl
