/*
 * Answers dialog questions from queues that a test fills in advance through the answer and cancel
 * methods, each pushing at the back of its own deque. Each override first records the question in
 * its public list, then takes the front step of its kind with takeFront, so steps of one kind run
 * in the order they were queued, independently of other kinds. An empty std::optional in a step
 * means cancel, while takeFront's own empty result means no step was left, which is logged in
 * unanswered. The constructor installs this service and keeps the one it replaced for the
 * destructor to restore.
 */
#include "ScriptedDialogService.h"

namespace shell {
namespace {

// Moves the front step out and pops it, returning nullopt on an empty queue. For the font queue
// the step is itself optional, giving optional<optional<QFont>>: an empty outer value means no
// step, an empty inner one means cancel.
template <typename T> std::optional<T> takeFront(std::deque<T>& script) {
    if (script.empty())
        return std::nullopt;
    T front = std::move(script.front());
    script.pop_front();
    return front;
}

} // namespace

// Two services alive at once must end in the reverse order of their making, or the older one's
// destructor reinstates a service already destroyed.
ScriptedDialogService::ScriptedDialogService() : mPrevious(subSetDialogService(this)) {}

ScriptedDialogService::~ScriptedDialogService() {
    subSetDialogService(mPrevious);
}

void ScriptedDialogService::answerMessage(MsgAnswer answer) {
    mMessageScript.push_back(answer);
}
void ScriptedDialogService::answerOpen(const QString& fileName, int filterIndex) {
    mOpenScript.push_back({fileName, filterIndex});
}
void ScriptedDialogService::cancelOpen() {
    // A file step without a name is a cancel; its filter index is never read.
    mOpenScript.push_back({std::nullopt, 0});
}
void ScriptedDialogService::answerSave(const QString& fileName, int filterIndex) {
    mSaveScript.push_back({fileName, filterIndex});
}
void ScriptedDialogService::cancelSave() {
    mSaveScript.push_back({std::nullopt, 0});
}
void ScriptedDialogService::answerColor(const QColor& color,
                                        std::function<void(CustomColors&)> editCustom) {
    mColorScript.push_back({color, std::move(editCustom)});
}
void ScriptedDialogService::cancelColor() {
    mColorScript.push_back({std::nullopt, {}});
}
void ScriptedDialogService::answerFont(const QFont& font) {
    mFontScript.emplace_back(font);
}
void ScriptedDialogService::cancelFont() {
    mFontScript.emplace_back(std::nullopt);
}
void ScriptedDialogService::answerFolder(const QString& folder) {
    mFolderScript.push_back(folder);
}
void ScriptedDialogService::answerPrint(std::function<bool(QPrinter&)> user) {
    mPrintScript.push_back(std::move(user));
}
void ScriptedDialogService::answerPageSetup(std::function<bool(QPrinter&)> user) {
    mPageSetupScript.push_back(std::move(user));
}

QStringList ScriptedDialogService::messageTexts() const {
    QStringList texts;
    for (const MessageRequest& request : messages)
        texts << request.text;
    return texts;
}

// The question is recorded before it is answered, so messages also holds the unanswered ones.
MsgAnswer ScriptedDialogService::messageBox(const MessageRequest& request) {
    messages << request;
    if (auto answer = takeFront(mMessageScript))
        return *answer;
    unanswered << QStringLiteral("message: ") + request.text;
    return fncCancellingAnswer(request.buttons);
}

// Gives one of three outcomes: no step logs the question and answers cancelled; a step without a
// name answers cancelled silently; a step with a name accepts it. Both cancelled outcomes keep the
// request's filter index. An accepted answer with filterIndex 0 takes
// fncEffectiveFilterIndex(request) instead.
FileAnswer ScriptedDialogService::answerFile(std::deque<FileScript>& script,
                                             const FileRequest& request, const char* kind) {
    FileAnswer answer;
    answer.filterIndex = request.filterIndex;
    const std::optional<FileScript> step = takeFront(script);
    if (!step) {
        unanswered << QLatin1String(kind) + QStringLiteral(": ") + request.title;
        return answer;
    }
    if (!step->fileName)
        return answer;
    answer.accepted = true;
    answer.fileName = *step->fileName;
    answer.filterIndex =
        step->filterIndex > 0 ? step->filterIndex : fncEffectiveFilterIndex(request);
    return answer;
}

FileAnswer ScriptedDialogService::openFile(const FileRequest& request) {
    opens << request;
    return answerFile(mOpenScript, request, "open");
}

FileAnswer ScriptedDialogService::saveFile(const FileRequest& request) {
    saves << request;
    return answerFile(mSaveScript, request, "save");
}

// The answer starts as the request's colour and custom colours, so a cancelled or unscripted
// question hands them back unchanged. editCustom runs before the colour is checked.
ColorAnswer ScriptedDialogService::chooseColor(const ColorRequest& request) {
    colors << request;
    ColorAnswer answer;
    answer.color = request.initial;
    answer.customColors = request.customColors;
    const std::optional<ColorScript> step = takeFront(mColorScript);
    if (!step) {
        unanswered << QStringLiteral("colour");
        return answer;
    }
    if (step->editCustom)
        step->editCustom(answer.customColors);
    if (step->color) {
        answer.accepted = true;
        answer.color = *step->color;
    }
    return answer;
}

FontAnswer ScriptedDialogService::chooseFont(QWidget*, const QFont& initial, const QString& title) {
    fonts << initial;
    FontAnswer answer;
    answer.font = initial;
    const std::optional<std::optional<QFont>> step = takeFront(mFontScript);
    if (!step) {
        unanswered << QStringLiteral("font: ") + title;
        return answer;
    }
    if (*step) {
        answer.accepted = true;
        answer.font = **step;
    }
    return answer;
}

QString ScriptedDialogService::chooseFolder(QWidget*, const QString& title,
                                            const QString& startFolder) {
    folderStarts << startFolder;
    // An empty scripted folder is returned as it stands, which the caller reads as a cancel.
    if (auto folder = takeFront(mFolderScript))
        return *folder;
    unanswered << QStringLiteral("folder: ") + title;
    return {};
}

bool ScriptedDialogService::printSetup(QWidget*, QPrinter& printer, const QList<QWidget*>& pages) {
    ++printQuestions;
    // printPages holds the pages only while the script's function runs, so the function can reach
    // them; it is empty outside a print question.
    printPages = pages;
    bool confirmed = false;
    if (auto user = takeFront(mPrintScript))
        confirmed = (*user)(printer);
    else
        unanswered << QStringLiteral("print");
    printPages.clear();
    return confirmed;
}

bool ScriptedDialogService::pageSetup(QWidget*, QPrinter& printer) {
    ++pageSetupQuestions;
    if (auto user = takeFront(mPageSetupScript))
        return (*user)(printer);
    unanswered << QStringLiteral("page set-up");
    return false;
}

void ScriptedDialogService::answerLogin(const QString& user, const QString& password) {
    // A scripted login is always accepted; an unscripted one gets a default LoginAnswer.
    mLoginScript.push_back({true, user, password});
}

LoginAnswer ScriptedDialogService::askLogin(QWidget*, const QString&, const QString& text) {
    loginTexts << text;
    if (auto answer = takeFront(mLoginScript))
        return *answer;
    unanswered << QStringLiteral("login: ") + text;
    return {};
}

} // namespace shell
