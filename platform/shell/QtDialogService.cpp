/*
 * Puts each dialog question to the user through Qt's own dialogs, run modally with exec, and turns
 * what the user did into the service's answer types. A message box is filled by
 * subPrepareMessageBox, which fits the text to the screen with messagefit, maps the icon and
 * button set, and widens the box for its title; messageBox then maps the clicked standard button
 * back through the same buttonsOf list. Open and save share prepareFileDialog and runFileDialog on
 * a WholeNameFileDialog, whose chosen name and selected filter (counted from 1) form the answer.
 * The remaining methods each run one dialog and copy its result out before it is destroyed.
 */
#include "QtDialogService.h"

#include "MessageFit.h"
#include "WholeNameFileDialog.h"

#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QTextEdit>
#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace shell {
namespace {

using Button = std::pair<QMessageBox::StandardButton, MsgAnswer>;

// Lists the Qt buttons of a button set, each with the answer it stands for, in the order a
// request's defaultButton counts them. subPrepareMessageBox and messageBox both call it, so the
// buttons added and the buttons matched are the same list; a value the switch does not cover gets
// a single OK.
std::vector<Button> buttonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OK:
        return {{QMessageBox::Ok, MsgAnswer::OK}};
    case MsgButtons::OKCancel:
        return {{QMessageBox::Ok, MsgAnswer::OK}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, MsgAnswer::Abort},
                {QMessageBox::Retry, MsgAnswer::Retry},
                {QMessageBox::Ignore, MsgAnswer::Ignore}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, MsgAnswer::Yes},
                {QMessageBox::No, MsgAnswer::No},
                {QMessageBox::Cancel, MsgAnswer::Cancel}};
    case MsgButtons::YesNo:
        return {{QMessageBox::Yes, MsgAnswer::Yes}, {QMessageBox::No, MsgAnswer::No}};
    case MsgButtons::RetryCancel:
        return {{QMessageBox::Retry, MsgAnswer::Retry}, {QMessageBox::Cancel, MsgAnswer::Cancel}};
    }
    return {{QMessageBox::Ok, MsgAnswer::OK}};
}

// Exclamation takes Qt's Warning picture; None and any value the switch does not cover get no
// picture.
QMessageBox::Icon iconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

void prepareFileDialog(QFileDialog& dialog, const FileRequest& request) {
    dialog.setWindowTitle(request.title);
    if (!request.filters.isEmpty()) {
        dialog.setNameFilters(request.filters);
        // The index counts filters from 1, so index 1 selects filters.at(0).
        const int index = fncEffectiveFilterIndex(request);
        dialog.selectNameFilter(request.filters.at(index - 1));
    }
    if (!request.initialDir.isEmpty())
        dialog.setDirectory(request.initialDir);
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
}

// The answer starts with the request's own filter index, so a cancelled dialog hands back the
// index it was asked with. It is accepted only when exec accepts and fncChosen is not empty.
FileAnswer runFileDialog(WholeNameFileDialog& dialog, const FileRequest& request) {
    FileAnswer answer;
    answer.filterIndex = request.filterIndex;
    dialog.subWatchNameBox();
    if (dialog.exec() != QDialog::Accepted || dialog.fncChosen().isEmpty())
        return answer;
    answer.accepted = true;
    answer.fileName = dialog.fncChosen();
    // indexOf gives -1 when the selected filter is not in the request's list, and the request's
    // index then stands. With filters {"JPEG (*.jpg)", "PNG (*.png)"} and PNG selected, chosen is
    // 1 and filterIndex becomes 2.
    const qsizetype chosen = request.filters.indexOf(dialog.selectedNameFilter());
    if (chosen >= 0)
        answer.filterIndex = int(chosen) + 1;
    return answer;
}

} // namespace

// The title is measured in the window's font made bold and 10% larger: a 10-point font gives an
// 11-point bold face, and a title 200 pixels wide in it gives 350.
int QtDialogService::fncTitleWidth(const QWidget& window) {
    // Title bars commonly use a bold face a little larger than the text's; their icon and three
    // buttons take about as much again as a short title.
    constexpr int kTitleBarFurniture = 150;
    QFont title = window.font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.1);
    return QFontMetrics(title).horizontalAdvance(window.windowTitle()) + kTitleBarFurniture;
}

void QtDialogService::subPrepareMessageBox(QMessageBox& box, const MessageRequest& request) {
    box.setIcon(iconOf(request.icon));
    box.setWindowTitle(request.caption);
    // The box takes at most half of its screen's width and height for its text (wrapped as the
    // box wraps it, beside its picture); a longer text goes whole into the details part.
    const QScreen* screen =
        request.owner ? request.owner->screen() : QGuiApplication::primaryScreen();
    // With neither an owner's screen nor a primary screen, a 1024 by 768 area is assumed.
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    constexpr int kWidestText = 500;
    constexpr int kPictureRoom = 80;
    // On a 1920-pixel-wide area the text gets min(960, 500) - 80 = 420 pixels. On a 120-pixel area
    // min(60, 500) - 80 would be -20, so the max lifts it to 80.
    const int width =
        std::max(kPictureRoom, std::min(area.width() / 2, kWidestText) - kPictureRoom);
    const messagefit::FittedText fitted =
        messagefit::fncFitText(request.text, box.fontMetrics(), width, area.height() / 2);
    box.setText(fitted.shown);
    if (!fitted.details.isEmpty()) {
        box.setDetailedText(fitted.details);
        // Shown, the details take what the screen has left below the text and the buttons,
        // rather than the few lines the box gives them of itself.
        if (auto* details = box.findChild<QTextEdit*>()) {
            // The details take the whole area's height less the shown text's wrapped height at the
            // same width and 160 pixels of furniture, but never fewer than six lines: an area 1040
            // pixels high with 300 pixels of text gives 580.
            constexpr int kFurniture = 160; // title bar, margins, buttons
            const QFontMetrics metrics = box.fontMetrics();
            const int textHeight =
                metrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, fitted.shown)
                    .height();
            details->setMinimumHeight(
                std::max(6 * metrics.lineSpacing(), area.height() - textHeight - kFurniture));
        }
    }
    // Messages carry file names and metadata: a name such as "<b>x</b>.jpg" or "a&lt;b.jpg" is
    // shown as it is, never read as markup.
    box.setTextFormat(Qt::PlainText);
    const std::vector<Button> buttons = buttonsOf(request.buttons);
    for (const auto& [button, answer] : buttons)
        box.addButton(button);
    // A default index below zero or past the last button falls back to the first button, so a
    // YesNo request with defaultButton 2 defaults to Yes.
    const bool inRange = request.defaultButton >= 0 && request.defaultButton < int(buttons.size());
    box.setDefaultButton(buttons.at(inRange ? std::size_t(request.defaultButton) : 0).first);
    // A message box sizes itself to its text alone; a strut across its grid keeps it as wide as
    // its title needs, or the window manager cuts the title short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(
            new QSpacerItem(fncTitleWidth(box), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
            grid->rowCount(), 0, 1, grid->columnCount());
}

// The list is built again in the same order subPrepareMessageBox added the buttons. When no listed
// button matches what was clicked, the answer is fncCancellingAnswer's.
MsgAnswer QtDialogService::messageBox(const MessageRequest& request) {
    QMessageBox box(request.owner);
    subPrepareMessageBox(box, request);
    const std::vector<Button> buttons = buttonsOf(request.buttons);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    for (const auto& [button, answer] : buttons)
        if (button == clicked)
            return answer;
    return fncCancellingAnswer(request.buttons);
}

FileAnswer QtDialogService::openFile(const FileRequest& request) {
    WholeNameFileDialog dialog(request.owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile lets only a file that already exists be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    prepareFileDialog(dialog, request);
    return runFileDialog(dialog, request);
}

FileAnswer QtDialogService::saveFile(const FileRequest& request) {
    WholeNameFileDialog dialog(request.owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // askSaveFile asks about the final name, after the extension is applied.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    prepareFileDialog(dialog, request);
    return runFileDialog(dialog, request);
}

// The request's custom colours go into Qt's shared custom-colour slots, starting at slot 0, before
// the dialog opens. Afterwards as many slots as answer.customColors holds are read back, whether
// or not the user accepted.
ColorAnswer QtDialogService::chooseColor(const ColorRequest& request) {
    for (int i = 0; i < int(request.customColors.size()); ++i)
        QColorDialog::setCustomColor(i, request.customColors.at(std::size_t(i)));
    QColorDialog dialog(request.initial, request.owner);
    ColorAnswer answer;
    answer.accepted = dialog.exec() == QDialog::Accepted;
    // The selected colour is copied whatever the outcome; accepted tells the caller whether to use
    // it.
    answer.color = dialog.selectedColor();
    for (int i = 0; i < int(answer.customColors.size()); ++i)
        answer.customColors.at(std::size_t(i)) = QColorDialog::customColor(i);
    return answer;
}

FontAnswer QtDialogService::chooseFont(QWidget* owner, const QFont& initial, const QString& title) {
    FontAnswer answer;
    // getFont reports acceptance through the pointer to answer.accepted.
    answer.font = QFontDialog::getFont(&answer.accepted, initial, owner, title);
    return answer;
}

QString QtDialogService::chooseFolder(QWidget* owner, const QString& title,
                                      const QString& startFolder) {
    WholeNameFileDialog dialog(owner);
    dialog.setWindowTitle(title);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!startFolder.isEmpty())
        dialog.setDirectory(startFolder);
    dialog.subWatchNameBox();
    // A cancelled folder dialog gives an empty text.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.fncChosen();
}

bool QtDialogService::printSetup(QWidget* owner, QPrinter& printer, const QList<QWidget*>& pages) {
    QPrintDialog dialog(&printer, owner);
    dialog.setOptionTabs(pages);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // The dialog owns its tabs: the pages are taken back before it goes, so the caller can read
    // them.
    for (QWidget* page : pages)
        page->setParent(nullptr);
    return accepted;
}

bool QtDialogService::pageSetup(QWidget* owner, QPrinter& printer) {
    QPageSetupDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

LoginAnswer QtDialogService::askLogin(QWidget* owner, const QString& title, const QString& text) {
    QDialog dialog(owner);
    dialog.setWindowTitle(title);
    auto* layout = new QFormLayout(&dialog);
    auto* intro = new QLabel(text, &dialog);
    intro->setTextFormat(Qt::PlainText); // the device's own words
    intro->setWordWrap(true);
    layout->addRow(intro);
    auto* user = new QLineEdit(&dialog);
    auto* password = new QLineEdit(&dialog);
    password->setEchoMode(QLineEdit::Password);
    // The "&" marks the Alt shortcut letter; addRow with a text makes its label the field's buddy,
    // so the shortcut moves focus to the field.
    layout->addRow(QObject::tr("&User name:"), user);
    layout->addRow(QObject::tr("&Password:"), password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    LoginAnswer answer;
    // The user name and password are copied only when the dialog is accepted; a cancelled answer
    // keeps LoginAnswer's defaults.
    answer.accepted = dialog.exec() == QDialog::Accepted;
    if (answer.accepted) {
        answer.user = user->text();
        answer.password = password->text();
    }
    password->clear();
    return answer;
}

} // namespace shell
