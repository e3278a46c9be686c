#pragma once
// The dialog service of the running program: Qt's own dialogs, modal to their owner.
#include "DialogService.h"

class QMessageBox;
class QWidget;

namespace shell {

class QtDialogService final : public DialogService {
  public:
    MsgAnswer messageBox(const MessageRequest& request) override;
    FileAnswer openFile(const FileRequest& request) override;
    FileAnswer saveFile(const FileRequest& request) override;
    ColorAnswer chooseColor(const ColorRequest& request) override;
    FontAnswer chooseFont(QWidget* owner, const QFont& initial, const QString& title) override;
    QString chooseFolder(QWidget* owner, const QString& title, const QString& startFolder) override;
    bool printSetup(QWidget* owner, QPrinter& printer, const QList<QWidget*>& pages) override;
    bool pageSetup(QWidget* owner, QPrinter& printer) override;
    LoginAnswer askLogin(QWidget* owner, const QString& title, const QString& text) override;

    // Fills `box` with the request's caption, text, picture and buttons, and widens it so a
    // window manager's title bar shows the whole caption.
    static void subPrepareMessageBox(QMessageBox& box, const MessageRequest& request);
    // The width a title bar needs for the window's whole title: its text in a bold face plus
    // room for the window manager's icon and buttons.
    static int fncTitleWidth(const QWidget& window);
};

} // namespace shell
