#pragma once
// The dialog service of the tests: answers every question from a script and records it.
//
// Constructing one installs it as shell::dialogs(); destroying it puts the previous service back.
// Answers are queued per kind of question and taken in order. A question with no answer left is
// recorded in `unanswered` and gets the cancelling answer (Cancel, No, an empty name), so a test
// that forgot a dialog fails on its checks instead of hanging on a modal window.
#include "DialogService.h"

#include <QList>
#include <deque>
#include <functional>
#include <optional>

namespace shell {

class ScriptedDialogService final : public DialogService {
  public:
    ScriptedDialogService();
    ~ScriptedDialogService() override;
    ScriptedDialogService(const ScriptedDialogService&) = delete;
    ScriptedDialogService& operator=(const ScriptedDialogService&) = delete;

    // The script. A filterIndex of 0 keeps the index the question came with.
    void answerMessage(MsgAnswer answer);
    void answerOpen(const QString& fileName, int filterIndex = 0);
    void cancelOpen();
    void answerSave(const QString& fileName, int filterIndex = 0);
    void cancelSave();
    // editCustom, when given, changes the custom colours as a user would in the dialog.
    void answerColor(const QColor& color, std::function<void(CustomColors&)> editCustom = {});
    void cancelColor();
    void answerFont(const QFont& font);
    void cancelFont();
    void answerFolder(const QString& folder); // an empty text cancels
    // The function plays the user: it may set up the printer and returns whether they confirmed.
    void answerPrint(std::function<bool(QPrinter&)> user);
    void answerPageSetup(std::function<bool(QPrinter&)> user);
    void answerLogin(const QString& user, const QString& password);

    // What was asked, in order.
    QList<MessageRequest> messages;
    QList<FileRequest> opens;
    QList<FileRequest> saves;
    QList<ColorRequest> colors;
    QList<QFont> fonts;       // the initial font of each font question
    QStringList folderStarts; // the start folder of each folder question
    int printQuestions = 0;
    // The further pages the print dialog carries while the script plays the user on it.
    QList<QWidget*> printPages;
    int pageSetupQuestions = 0;
    QStringList loginTexts; // the text of each login question
    QStringList unanswered; // kind and text of each question the script did not cover

    // The texts of the message boxes shown, in order.
    QStringList messageTexts() const;

    MsgAnswer messageBox(const MessageRequest& request) override;
    FileAnswer openFile(const FileRequest& request) override;
    FileAnswer saveFile(const FileRequest& request) override;
    ColorAnswer chooseColor(const ColorRequest& request) override;
    FontAnswer chooseFont(QWidget* owner, const QFont& initial, const QString& title) override;
    QString chooseFolder(QWidget* owner, const QString& title, const QString& startFolder) override;
    bool printSetup(QWidget* owner, QPrinter& printer, const QList<QWidget*>& pages) override;
    bool pageSetup(QWidget* owner, QPrinter& printer) override;
    LoginAnswer askLogin(QWidget* owner, const QString& title, const QString& text) override;

  private:
    struct FileScript {
        std::optional<QString> fileName; // nullopt: cancel
        int filterIndex = 0;
    };
    struct ColorScript {
        std::optional<QColor> color;
        std::function<void(CustomColors&)> editCustom;
    };
    FileAnswer answerFile(std::deque<FileScript>& script, const FileRequest& request,
                          const char* kind);

    DialogService* mPrevious = nullptr;
    std::deque<MsgAnswer> mMessageScript;
    std::deque<FileScript> mOpenScript;
    std::deque<FileScript> mSaveScript;
    std::deque<ColorScript> mColorScript;
    std::deque<std::optional<QFont>> mFontScript;
    std::deque<QString> mFolderScript;
    std::deque<std::function<bool(QPrinter&)>> mPrintScript;
    std::deque<std::function<bool(QPrinter&)>> mPageSetupScript;
    std::deque<LoginAnswer> mLoginScript;
};

} // namespace shell
