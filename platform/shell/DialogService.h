#pragma once
// The one door to every modal question the program asks the user: message boxes and the common
// dialogs (open and save file, colour, font, folder, print, page set-up).
//
// Code never creates a QMessageBox or a QFileDialog itself; it calls shell::dialogs(). The program
// runs with QtDialogService, which shows the real Qt dialogs; tests install a
// ScriptedDialogService, which answers from a script and records every question, so no test ever
// blocks on a modal window. The header includes no QtWidgets header, so logic files may ask
// questions too.
#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <array>

class QWidget;
class QPrinter;

namespace shell {

// Button sets, icons and answers of a message box, with the numbers the callers know them by.
enum class MsgButtons {
    OK = 0,
    OKCancel = 1,
    AbortRetryIgnore = 2,
    YesNoCancel = 3,
    YesNo = 4,
    RetryCancel = 5
};
enum class MsgIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class MsgAnswer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

struct MessageRequest {
    QWidget* owner = nullptr;
    QString text;
    MsgButtons buttons = MsgButtons::OK;
    MsgIcon icon = MsgIcon::None;
    QString caption;
    int defaultButton = 0; // the button Enter presses, from 0 in the order of `buttons`
};

// An open or save file question. Filters are in Qt's form ("Task basket file (*.tbf)"); convert
// the "description|pattern|..." lists with fncQtFilters (FileFilters.h).
struct FileRequest {
    QWidget* owner = nullptr;
    QString title;
    QStringList filters;
    int filterIndex = 1; // 1-based; out of range selects the first
    QString initialDir;  // empty: the dialog chooses
    QString fileName;    // proposed name, may be empty
    // Saving: a name typed with the extension of another filter offered chooses that filter, and
    // one typed with an extension none offers is asked about before the chosen filter's is added.
    bool typedExtensionChoosesFilter = false;
};

// The filter a file question opens on: its filterIndex when that names one of its filters, else 1.
int fncEffectiveFilterIndex(const FileRequest& request);

struct FileAnswer {
    bool accepted = false;
    QString fileName;    // full path
    int filterIndex = 1; // 1-based index of the filter chosen
};

// A user name and password asked for a protected resource (a network scanner). Callers hand them
// on at once and keep no copy: they are never stored or logged.
struct LoginAnswer {
    bool accepted = false;
    QString user;
    QString password;
};

using CustomColors = std::array<QColor, 16>;

struct ColorRequest {
    QWidget* owner = nullptr;
    QColor initial;
    CustomColors customColors;
};

struct ColorAnswer {
    bool accepted = false;
    QColor color;
    CustomColors customColors; // as the user left them, also after Cancel
};

struct FontAnswer {
    bool accepted = false;
    QFont font;
};

class DialogService {
  public:
    virtual ~DialogService() = default;

    virtual MsgAnswer messageBox(const MessageRequest& request) = 0;
    virtual FileAnswer openFile(const FileRequest& request) = 0;
    // Only the name the user typed or picked: use askSaveFile, which also protects existing files.
    virtual FileAnswer saveFile(const FileRequest& request) = 0;
    virtual ColorAnswer chooseColor(const ColorRequest& request) = 0;
    virtual FontAnswer chooseFont(QWidget* owner, const QFont& initial, const QString& title) = 0;
    // The chosen folder, or an empty text when cancelled.
    virtual QString chooseFolder(QWidget* owner, const QString& title,
                                 const QString& startFolder) = 0;
    // True when the user confirmed; the printer then carries the choices. `pages` are shown as
    // further pages of the dialog and stay the caller's, to be read after the dialog.
    virtual bool printSetup(QWidget* owner, QPrinter& printer, const QList<QWidget*>& pages) = 0;
    virtual bool pageSetup(QWidget* owner, QPrinter& printer) = 0;
    // Asks for the user name and password that `resource` wants; `text` says what asks and why.
    virtual LoginAnswer askLogin(QWidget* owner, const QString& title, const QString& text) = 0;

    // The save question as callers need it: the name gets the extension of the chosen filter when
    // it has none of that filter's extensions, and an existing file is only replaced after the user
    // said Yes; No asks for another name. Cancel gives accepted = false.
    FileAnswer askSaveFile(const FileRequest& request);
};

// The service in use: the Qt one unless another was installed.
DialogService& dialogs();
// Installs a service (nullptr: back to the Qt one) and returns the one installed before. The caller
// keeps ownership and must install the previous one again before destroying its own.
DialogService* subSetDialogService(DialogService* service);

// The answer a box gives when closed by its frame or Escape: Cancel, No or Abort where offered.
MsgAnswer fncCancellingAnswer(MsgButtons buttons);

// A message box with the program's caption (AppCaption.h) unless one is given. defaultButton
// counts from 0 in the order of `buttons` (1 makes No the default of YesNo).
MsgAnswer fncMsgBox(const QString& text, MsgButtons buttons = MsgButtons::OK,
                    MsgIcon icon = MsgIcon::None, const QString& caption = {},
                    QWidget* owner = nullptr, int defaultButton = 0);

} // namespace shell
