#pragma once
// Dialogs for tests: answers come from a script, every request is recorded.
//
//   ScriptedDialogs d;
//   d.answerOpen("/tmp/pass.avi").answerMessage(MessageAnswer::Yes);
//   ... drive the screen ...
//   EXPECT_EQ(d.messageTexts(), QStringList{"..."});
//   EXPECT_TRUE(d.errors().isEmpty());
//
// Scripted answers are consumed in order by requests of the same kind. A
// message box without a scripted answer answers OK (No for Yes/No questions,
// Cancel where there is a Cancel button);
// an input box or a file dialog without one is cancelled and noted in errors().
#include "platform/dialogs.h"

#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace wl {

class ScriptedDialogs final : public Dialogs {
public:
    enum class Kind { Message, Input, Open, Save, Print, Folder };
    struct Call {
        Kind kind;
        MessageRequest message;  // for Message
        InputRequest input;      // for Input
        FileRequest file;        // for Open, Save and Folder; Print: its title in file.title
    };

    ScriptedDialogs& answerMessage(MessageAnswer answer = MessageAnswer::Ok);
    ScriptedDialogs& answerInput(std::optional<QString> text);
    ScriptedDialogs& answerOpen(std::optional<QString> path);
    ScriptedDialogs& answerSave(std::optional<QString> path);
    ScriptedDialogs& answerFolder(std::optional<QString> path);
    // Runs when the next message box shows, as the operator would act while it is open.
    // The print dialog: `choose` sets the printer up as the operator would
    // (a test prints into a PDF file) and answers whether to print.
    ScriptedDialogs& answerPrint(std::function<bool(QPrinter&)> choose);
    ScriptedDialogs& onNextMessage(std::function<void(const MessageRequest&)> action);

    MessageAnswer message(const MessageRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> chooseFolder(const FileRequest& request) override;
    // Records the folder or the document; answers `desktopOpens` (true: the
    // desktop has a file manager and a viewer).
    bool openFolder(const QString& folder) override {
        openedFolders.append(folder);
        return desktopOpens;
    }
    bool openDocument(const QString& path) override {
        openedDocuments.append(path);
        return desktopOpens;
    }
    QStringList openedFolders;
    QStringList openedDocuments;
    bool desktopOpens = true;
    bool choosePrinter(QPrinter& printer, const QString& title) override;

    const std::vector<Call>& calls() const { return calls_; }
    QStringList messageTexts() const;
    QString lastMessage() const;
    const MessageRequest* lastMessageRequest() const;
    int pendingAnswers() const { return static_cast<int>(script_.size()); }
    const QStringList& errors() const { return errors_; }
    void clearCalls() { calls_.clear(); }

private:
    struct Answer {
        Kind kind;
        MessageAnswer message = MessageAnswer::Ok;
        bool cancelled = false;  // (not std::optional<QString>: g++ 12 warns falsely on its copies)
        QString text;
        std::optional<QString> result() const { return cancelled ? std::nullopt : std::optional<QString>(text); }
    };
    std::optional<Answer> take(Kind kind);

    std::deque<Answer> script_;
    std::deque<std::function<void(const MessageRequest&)>> messageActions_;
    std::deque<std::function<bool(QPrinter&)>> printAnswers_;
    std::vector<Call> calls_;
    QStringList errors_;
};

}  // namespace wl
