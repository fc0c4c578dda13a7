#pragma once
#include "platform/dialogs.h"

class QWidget;

namespace wl {

// The real dialogs: QMessageBox, QInputDialog, QFileDialog and QPrintDialog, parented to the
// active window so they stay on top of the screen that asked.
class QtDialogs final : public Dialogs {
public:
    MessageAnswer message(const MessageRequest& request) override;
    std::optional<QString> input(const InputRequest& request) override;
    std::optional<QString> openFile(const FileRequest& request) override;
    std::optional<QString> saveFile(const FileRequest& request) override;
    std::optional<QString> chooseFolder(const FileRequest& request) override;
    bool openFolder(const QString& folder) override;
    bool openDocument(const QString& path) override;
    bool choosePrinter(QPrinter& printer, const QString& title) override;
};

}  // namespace wl
