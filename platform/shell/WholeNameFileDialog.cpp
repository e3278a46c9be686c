/*
 * Extends Qt's widget-based file dialog so that a typed name holding a quote is taken whole. The
 * name is resolved against the folder shown. The Open button is re-enabled whenever Qt disables it
 * for such a name. accept() checks the path and stores it for fncChosen. Names without quotes go
 * through QFileDialog unchanged.
 */
#include "WholeNameFileDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace shell {

WholeNameFileDialog::WholeNameFileDialog(QWidget* owner) : QFileDialog(owner) {}

void WholeNameFileDialog::subWatchNameBox() {
    if (QLineEdit* box = nameBox())
        connect(box, &QLineEdit::textChanged, this, [this] { subEnableForWholeName(); });
    // Qt disables its button on its own schedule, so an event filter catches each EnabledChange
    // and decides again.
    if (QPushButton* button = acceptButton())
        button->installEventFilter(this);
}

QLineEdit* WholeNameFileDialog::nameBox() const {
    // The box is found by Qt's internal object name; a dialog without it yields null, so nothing
    // is watched and fncTypedPath stays empty.
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

QPushButton* WholeNameFileDialog::acceptButton() const {
    const auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    if (!buttons)
        return nullptr;
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(button);
    return nullptr;
}

QString WholeNameFileDialog::fncTypedPath() const {
    const QLineEdit* box = nameBox();
    if (!box || !box->text().contains(QLatin1Char('"')))
        return {};
    QString typed = box->text();
    // "~/notes" becomes the home path + "/notes", because mid(1) keeps the slash.
    if (typed.startsWith(QStringLiteral("~/")))
        typed = QDir::homePath() + typed.mid(1);
    // Relative text is resolved against the folder shown, and absolute text stays as typed;
    // cleanPath folds "..", "." and doubled slashes.
    return QDir::cleanPath(directory().absoluteFilePath(typed));
}

bool WholeNameFileDialog::fncTakes(const QString& path) const {
    const QFileInfo info(path);
    // AnyFile, the save case, takes every path, existing or not.
    switch (fileMode()) {
    case QFileDialog::Directory:
        return info.isDir();
    case QFileDialog::ExistingFile:
    case QFileDialog::ExistingFiles:
        return info.exists();
    case QFileDialog::AnyFile:
        break;
    }
    return true;
}

void WholeNameFileDialog::subEnableForWholeName() {
    QPushButton* button = acceptButton();
    const QString path = fncTypedPath();
    // This only ever enables: setEnabled(true) fires one more EnabledChange, which then finds the
    // button enabled and stops.
    if (button && !button->isEnabled() && !path.isEmpty() && fncTakes(path))
        button->setEnabled(true);
}

bool WholeNameFileDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::EnabledChange && watched == acceptButton())
        subEnableForWholeName();
    return QFileDialog::eventFilter(watched, event);
}

void WholeNameFileDialog::accept() {
    const QString path = fncTypedPath();
    if (path.isEmpty()) {
        QFileDialog::accept();
        return;
    }
    const QFileInfo info(path);
    if (fileMode() != QFileDialog::Directory && info.isDir()) {
        setDirectory(path);
        // Clearing the box keeps the folder's name from being taken again on the next accept.
        nameBox()->clear();
        return;
    }
    if (!fncTakes(path)) {
        const QString what = fileMode() == QFileDialog::Directory
                                 ? QStringLiteral("%1\nDirectory not found.\nPlease verify the "
                                                  "correct directory name was given.")
                                 : QStringLiteral("%1\nFile not found.\nPlease verify the correct "
                                                  "file name was given.");
        QMessageBox::warning(this, windowTitle(), what.arg(info.fileName()));
        return;
    }
    mChosen = path;
    // QDialog::accept is called rather than QFileDialog's, so Qt never splits the quoted text into
    // several names.
    QDialog::accept();
}

QString WholeNameFileDialog::fncChosen() const {
    if (!mChosen.isEmpty())
        return mChosen;
    const QStringList files = selectedFiles();
    return files.isEmpty() ? QString() : files.constFirst();
}

} // namespace shell
