#include "DialogService.h"

#include "AppCaption.h"
#include "FileFilters.h"
#include "QtDialogService.h"

#include <QDir>
#include <QFileInfo>

namespace shell {
namespace {

DialogService* gInstalled = nullptr;

} // namespace

DialogService& dialogs() {
    if (gInstalled)
        return *gInstalled;
    static QtDialogService qtDialogs;
    return qtDialogs;
}

DialogService* subSetDialogService(DialogService* service) {
    DialogService* previous = gInstalled;
    gInstalled = service;
    return previous;
}

int fncEffectiveFilterIndex(const FileRequest& request) {
    return request.filterIndex >= 1 && request.filterIndex <= request.filters.size()
               ? request.filterIndex
               : 1;
}

MsgAnswer fncCancellingAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return MsgAnswer::OK;
    case MsgButtons::YesNo:
        return MsgAnswer::No;
    case MsgButtons::AbortRetryIgnore:
        return MsgAnswer::Abort;
    default:
        return MsgAnswer::Cancel;
    }
}

MsgAnswer fncMsgBox(const QString& text, MsgButtons buttons, MsgIcon icon, const QString& caption,
                    QWidget* owner, int defaultButton) {
    MessageRequest request;
    request.defaultButton = defaultButton;
    request.owner = owner;
    request.text = text;
    request.buttons = buttons;
    request.icon = icon;
    request.caption = caption.isEmpty() ? appcaption::gAppCaption : caption;
    return dialogs().messageBox(request);
}

FileAnswer DialogService::askSaveFile(const FileRequest& request) {
    FileRequest next = request;
    for (;;) {
        FileAnswer answer = saveFile(next);
        if (!answer.accepted || answer.fileName.isEmpty())
            return {false, {}, request.filterIndex};
        int index = answer.filterIndex;
        QString chosenFilter =
            index >= 1 && index <= next.filters.size() ? next.filters.at(index - 1) : QString();
        if (request.typedExtensionChoosesFilter) {
            const QString typed = fncTypedExtension(answer.fileName);
            const int typedFilter = fncFilterOfExtension(answer.fileName, next.filters);
            const QString withChosen = fncFinalSaveName(answer.fileName, chosenFilter);
            if (typedFilter > 0 && withChosen != answer.fileName) {
                // "x.png" typed while JPEG was chosen: the user asked for a PNG file.
                index = answer.filterIndex = typedFilter;
                chosenFilter = next.filters.at(typedFilter - 1);
            } else if (typedFilter == 0 && !typed.isEmpty() && withChosen != answer.fileName) {
                MessageRequest question;
                question.owner = request.owner;
                question.caption =
                    request.title.isEmpty() ? appcaption::gAppCaption : request.title;
                question.icon = MsgIcon::Question;
                question.buttons = MsgButtons::YesNo;
                question.text =
                    QStringLiteral("No format offered here is written as \"%1\".\nSave as %2?")
                        .arg(typed, QDir::toNativeSeparators(withChosen));
                if (messageBox(question) != MsgAnswer::Yes) {
                    next.fileName = answer.fileName;
                    next.filterIndex = index;
                    continue;
                }
            }
        }
        answer.fileName = fncFinalSaveName(answer.fileName, chosenFilter);
        const QFileInfo target(answer.fileName);
        if (!target.exists())
            return answer;
        MessageRequest question;
        question.owner = request.owner;
        question.caption = request.title.isEmpty() ? appcaption::gAppCaption : request.title;
        question.icon = MsgIcon::Exclamation;
        question.buttons = MsgButtons::YesNo;
        question.text = QDir::toNativeSeparators(answer.fileName) +
                        QStringLiteral(" already exists.\nDo you want to replace it?");
        if (messageBox(question) == MsgAnswer::Yes)
            return answer;
        next.fileName = answer.fileName;
        next.filterIndex = index;
    }
}

} // namespace shell
