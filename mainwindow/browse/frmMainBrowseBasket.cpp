// The browsing aspect: the image basket.
#include "BasketItem.h"
#include "DialogService.h"
#include "EventSlices.h"
#include "FileFilters.h"
#include "FolderRows.h"
#include "ListRoles.h"
#include "MainWindowWidgets.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "modGlobalErrorHandling.h"
#include "modSaveOpenImageList.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>

using modGlobalErrorHandling::gCurrentActivity;

namespace {

// Marks a long job for its whole scope, so that commands changing the basket wait for it.
struct LongJob {
    explicit LongJob(frmMain& window) : w(window) { w.subBeginLongJob(); }
    ~LongJob() { w.subEndLongJob(); }
    frmMain& w;
};

void tell(frmMain& window, const QString& text) {
    shell::MessageRequest message;
    message.owner = &window;
    message.text = text;
    message.icon = shell::MsgIcon::Information;
    shell::dialogs().messageBox(message);
}

// Appends the paths (or "path: reason" lines) under a heading for one or for several, naming at
// most ten, so a long list does not outgrow the screen.
void appendNamed(QString& text, const QStringList& files, const QString& one, const QString& many) {
    if (files.isEmpty())
        return;
    constexpr int kNamed = 10;
    if (!text.isEmpty())
        text += QStringLiteral("\n\n");
    text += files.size() == 1 ? one : many;
    for (const QString& file : files.mid(0, kNamed))
        text += QLatin1Char('\n') + file;
    if (files.size() > kNamed)
        text += QStringLiteral("\n... and %1 more").arg(files.size() - kNamed);
}

// Photos asked for that did not go into the basket are named with the reason, so that nobody
// wonders where they went: gone from the disk, or unreadable.
void tellLeftOutFiles(frmMain& window, const QStringList& gone, const QStringList& unreadable) {
    QString text;
    appendNamed(text, gone,
                QStringLiteral("This photo is no longer there and was not added to the basket:"),
                QStringLiteral("These photos are no longer there and were not added to the "
                               "basket:"));
    appendNamed(text, unreadable,
                QStringLiteral("This photo cannot be read and was not added to the basket:"),
                QStringLiteral("These photos cannot be read and were not added to the basket:"));
    if (!text.isEmpty())
        tell(window, text);
}

void tellLeftOutFiles(frmMain& window, ImageBasket& basket) {
    tellLeftOutFiles(window, basket.fncTakeGoneFiles(), basket.fncTakeUnreadableFiles());
}

// The rows chosen in the folder view, in its order, held so that they stay valid while the add
// pumps events. Read from the selection's ranges of whole rows: asking for the selected rows
// checks every cell of every row, which takes a while for thousands.
QList<QPersistentModelIndex> chosenRows(const QItemSelectionModel& selection) {
    const QAbstractItemModel* model = selection.model();
    QList<int> rows;
    for (const QItemSelectionRange& range : selection.selection())
        if (range.left() == 0 && range.right() == model->columnCount() - 1)
            for (int r = range.top(); r <= range.bottom(); ++r)
                rows << r;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QList<QPersistentModelIndex> chosen;
    chosen.reserve(rows.size());
    for (int r : rows)
        chosen << QPersistentModelIndex(model->index(r, 0));
    return chosen;
}

// Only the files of the add about to start are told.
void forgetLeftOutFiles(ImageBasket& basket) {
    basket.fncTakeGoneFiles();
    basket.fncTakeUnreadableFiles();
}

} // namespace

void frmMainBrowse::cmdAddToQueue_Click() {
    // An add started while another pumps events would interleave rows: refused.
    if (mAdding)
        return;
    gCurrentActivity = QStringLiteral("Adding selected files to basket!");
    QStandardItemModel& folder = w.lvFolderModel;
    if (folder.rowCount() > 0) {
        mAdding = true;
        LongJob job(w);
        mBasket.thumbSize = QSize(w.gBasketThumbWidth, w.gBasketThumbHeight);
        mBasket.thumbRatio = w.lvPages->devicePixelRatioF();
        forgetLeftOutFiles(mBasket);
        const QList<QPersistentModelIndex> chosen = chosenRows(*w.lvFolder->selectionModel());
        w.pbQueue->setValue(0);
        w.pbQueue->setMaximum(folder.rowCount());
        w.pbQueue->show();
        // The count, the progress and the name of the file being added follow once a slice,
        // not once a row.
        mCountingHeld = true;
        EventSlices slices;
        slices.pump();
        for (const QPersistentModelIndex& index : chosen) {
            if (slices.due() && index.isValid()) {
                subSetQueuePanel();
                w.sbPanel(QStringLiteral("folder"))
                    ->setText(QStringLiteral("Adding file to basket - '%1'")
                                  .arg(folder.item(index.row())->text()));
                w.pbQueue->setMaximum(folder.rowCount());
                w.pbQueue->setValue(index.row());
                slices.pump();
            }
            if (mClosing)
                break;
            if (!index.isValid()) // the folder was listed anew meanwhile
                continue;
            const int row = index.row();
            const QString name = folder.item(row)->text();
            const int added = mBasket.fncAddFolderRow(
                folder, row, ImageBasket::Road::AddCommand, [&](int page, int pages) {
                    slices.pump();
                    w.sbPanel(QStringLiteral("folder"))
                        ->setText(QStringLiteral("Please wait... extracting "
                                                 "multipage file - '%1' Pages "
                                                 "%2 of %3")
                                      .arg(name, QString::number(page), QString::number(pages)));
                    w.pbQueue->setMaximum(pages);
                    w.pbQueue->setValue(page);
                });
            if (added > 0)
                mBasketChanges.subRowsAdded();
        }
        mCountingHeld = false;
        subShowCurrentFolder();
        w.pbQueue->hide();
        modListViewDrapDrop::subKeepSorted(w.lvPagesModel, mBasketSort);
        subSetQueuePanel();
        mAdding = false;
        tellLeftOutFiles(w, mBasket);
        subTellLeftOutOnceRead();
    }
    w.lvPages->clearSelection();
}

void frmMainBrowse::fncAddFilesToBasket() {
    if (mAdding)
        return;
    QStandardItemModel& folder = w.lvFolderModel;
    const QList<QPersistentModelIndex> chosen = chosenRows(*w.lvFolder->selectionModel());
    if (chosen.isEmpty())
        return;
    mAdding = true;
    LongJob job(w);
    mBasket.thumbSize = QSize(w.gBasketThumbWidth, w.gBasketThumbHeight);
    mBasket.thumbRatio = w.lvPages->devicePixelRatioF();
    forgetLeftOutFiles(mBasket);
    w.pbQueue->setValue(0);
    w.pbQueue->setMaximum(int(chosen.size()));
    w.pbQueue->show();
    // The rows added are selected a slice at a time, in runs: one selection per row would grow
    // the selection by a range each.
    QList<int> toSelect;
    const auto selectAdded = [&] {
        w.lvPages->selectionModel()->select(
            modListViewDrapDrop::fncRowRuns(w.lvPagesModel, toSelect),
            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        toSelect.clear();
    };
    mCountingHeld = true;
    EventSlices slices;
    slices.pump();
    for (int i = 0; i < chosen.size(); ++i) {
        if (slices.due()) {
            selectAdded();
            subSetQueuePanel();
            w.pbQueue->setMaximum(int(chosen.size()));
            w.pbQueue->setValue(i);
            slices.pump();
        }
        if (mClosing)
            break;
        const QPersistentModelIndex& index = chosen[i];
        if (!index.isValid())
            continue;
        const QString name = folder.item(index.row())->text();
        const int added = mBasket.fncAddFolderRow(
            folder, index.row(), ImageBasket::Road::Drag, [&](int page, int pages) {
                selectAdded();
                slices.pump();
                w.sbPanel(QStringLiteral("folder"))
                    ->setText(QStringLiteral("Please wait... extracting multipage document - "
                                             "'%1' Pages %2 of %3")
                                  .arg(name, QString::number(page), QString::number(pages)));
                w.pbQueue->setMaximum(pages);
                w.pbQueue->setValue(page);
            });
        if (added == 0)
            continue;
        mBasketChanges.subRowsAdded();
        // The last row added for the file is selected; earlier selections stay.
        toSelect << w.lvPagesModel.rowCount() - 1;
    }
    selectAdded();
    mCountingHeld = false;
    // The progress texts give way to the folder again, as after the add command.
    subShowCurrentFolder();
    w.pbQueue->hide();
    modListViewDrapDrop::subKeepSorted(w.lvPagesModel, mBasketSort);
    mAdding = false;
    tellLeftOutFiles(w, mBasket);
    subTellLeftOutOnceRead();
}

void frmMainBrowse::subTellLeftOutOnceRead() {
    // Rows added from the details view are read on the thread pool: the files found gone or
    // unreadable there are told once the last read is in (now, when they are all in already), as
    // for a basket file.
    mAwaitingOpenedReads = true;
    subTellOpenedLeftOut();
}

int frmMainBrowse::fncAddMadeFile(const QString& path) {
    forgetLeftOutFiles(mBasket);
    const int added = mBasket.fncAddListedFile(path, {});
    tellLeftOutFiles(w, mBasket);
    return added;
}

void frmMainBrowse::lvPages_ItemClick() {
    mSelectedCount = int(w.lvPages->selectionModel()->selectedRows().size());
    if (mSelectedCount < 2)
        w.mSkipPreview = false;
}

void frmMainBrowse::lvPages_KeyUp(int key) {
    if (w.lvPagesModel.rowCount() == 0)
        return;
    if (key == Qt::Key_Delete)
        cmdPagesDelete_Click();
}

void frmMainBrowse::lvPages_MouseUp(Qt::MouseButton button, const QPoint& globalPos) {
    if (w.lvPagesModel.rowCount() == 0)
        return;
    if (button == Qt::RightButton) {
        if (basketContextMenu)
            basketContextMenu(globalPos);
        return;
    }
    const QModelIndex current = w.lvPages->currentIndex();
    if (!w.mSkipPreview) {
        if (mSelectedCount > 1)
            return;
        if (current.isValid()) {
            subShowClickedRow(w.lvPagesModel, current.row());
            w.subResize();
        }
    }
    w.lvPages->raise();
}

QWidget* frmMainBrowse::fncDropPlace() {
    if (!mDropPlace) {
        mDropPlace = new QWidget(w.lvPages->viewport());
        mDropPlace->setObjectName(QStringLiteral("lvPagesDropPlace"));
        mDropPlace->setAttribute(Qt::WA_TransparentForMouseEvents);
        mDropPlace->setAutoFillBackground(true);
        QPalette palette = mDropPlace->palette();
        palette.setColor(QPalette::Window, palette.color(QPalette::Highlight));
        mDropPlace->setPalette(palette);
        mDropPlace->hide();
    }
    return mDropPlace;
}

void frmMainBrowse::lvPages_OLEDragOver(const QPoint& pos) {
    QWidget* line = fncDropPlace();
    const int target = w.lvPages->indexAt(pos).row();
    const int anchor = w.lvPages->currentIndex().row();
    // Only a move inside the basket has a landing place; dropped on the anchor, nothing moves.
    if (mActiveList != QLatin1String("lvPages") || target < 0 || anchor < 0 || target == anchor) {
        line->hide();
        return;
    }
    // As the move places them: after a row at or below the anchor, before one above it.
    const QRect row = w.lvPages->visualRect(w.lvPagesModel.index(target, 0));
    constexpr int kThickness = 3;
    const int edge = target > anchor ? row.bottom() + 1 : row.top();
    line->setGeometry(0, edge - kThickness / 2, w.lvPages->viewport()->width(), kThickness);
    line->show();
    line->raise();
}

bool frmMainBrowse::fncIsOwnDrag(const QObject* source) const {
    return source && (source == w.lvFolder || source == w.lvFolder->viewport() ||
                      source == w.lvPages || source == w.lvPages->viewport());
}

void frmMainBrowse::lvPages_OLEDragDrop(QObject* source, const QPoint& pos) {
    if (mDropPlace)
        mDropPlace->hide();
    w.mSkipPreview = true;
    const bool fromFolder = source == w.lvFolder || source == w.lvFolder->viewport();
    const bool fromBasket = source == w.lvPages || source == w.lvPages->viewport();
    if (fromFolder) {
        fncAddFilesToBasket();
        subSetQueuePanel();
    } else if (fromBasket) {
        const int target = w.lvPages->indexAt(pos).row();
        const int anchor = w.lvPages->currentIndex().row();
        const QStringList before = fncBasketTags();
        const QList<int> moved = modListViewDrapDrop::subMoveListItems(
            w.lvPagesModel, fncSelectedRows(w.lvPages), anchor, target);
        if (moved.isEmpty())
            return;
        mBasketChanges.subReordered(before, fncBasketTags());
        w.lvPages->clearSelection();
        for (int row : moved)
            w.lvPages->selectionModel()->select(w.lvPagesModel.index(row, 0),
                                                QItemSelectionModel::Select |
                                                    QItemSelectionModel::Rows);
        w.lvPages->selectionModel()->setCurrentIndex(w.lvPagesModel.index(moved.last(), 0),
                                                     QItemSelectionModel::NoUpdate);
    }
}

void frmMainBrowse::lvPages_ColumnClick(int column) {
    const QStringList before = fncBasketTags();
    modListViewDrapDrop::subSortListColumn(w.lvPagesModel, mBasketSort, column);
    mBasketChanges.subReordered(before, fncBasketTags());
}

QStringList frmMainBrowse::fncBasketTags() const {
    QStringList tags;
    tags.reserve(w.lvPagesModel.rowCount());
    for (int row = 0; row < w.lvPagesModel.rowCount(); ++row)
        tags << w.lvPagesModel.index(row, BasketItem::FileName).data(kTagRole).toString();
    return tags;
}

bool frmMainBrowse::fncMayDropBasket(const QString& whatNext) {
    if (!mBasketChanges.fncHasUnsavedWork(w.lvPagesModel.rowCount()))
        return true;
    shell::MessageRequest ask;
    ask.owner = &w;
    ask.text = QStringLiteral("The image basket has changes that no basket file holds (photos "
                              "added, removed or moved, descriptions or titles).\r\nDo you want "
                              "to save them before ") +
               whatNext + QLatin1Char('?');
    ask.buttons = shell::MsgButtons::YesNoCancel;
    ask.icon = shell::MsgIcon::Question;
    // A save that leaves work out (a plain list drops typed descriptions) asks again, so the
    // command goes on only once the work is saved or the user drops it.
    for (;;) {
        const shell::MsgAnswer answer = shell::dialogs().messageBox(ask);
        if (answer == shell::MsgAnswer::No)
            return true;
        if (answer != shell::MsgAnswer::Yes)
            return false;
        if (!cmdPagesSave_Click())
            return false;
        if (!mBasketChanges.fncHasUnsavedWork(w.lvPagesModel.rowCount()))
            return true;
    }
}

void frmMainBrowse::cmdPagesNew_Click() {
    if (!fncMayDropBasket(QStringLiteral("starting a new basket")))
        return;
    mBasket.subNewBasket();
    subForgetOpenedLeftOut();
    mBasketChanges.subForget();
    w.sbPanel(QStringLiteral("queue"))->setText(QStringLiteral("New Basket"));
}

void frmMainBrowse::cmdPagesOpen_Click() {
    if (!fncMayDropBasket(QStringLiteral("opening another basket")))
        return;
    shell::FileRequest request;
    request.owner = &w;
    request.title = QStringLiteral("Open Image Basket");
    request.filters = shell::fncQtFilters(
        QStringLiteral("Image basket formats (*.ibf;*.ibd)|*.ibf;*.ibd|Image basket favorite file "
                       "(*.ibf)|*.ibf|Image basket description file (*.ibd)|*.ibd|"));
    request.filterIndex = 1;
    const shell::FileAnswer answer = shell::dialogs().openFile(request);
    if (!answer.accepted || answer.fileName.isEmpty())
        return;
    bool opened = false;
    {
        // Only the rows go in here, from the file's text; the files are checked on the thread
        // pool, so the basket's commands are back as soon as the rows show.
        LongJob job(w);
        mBasket.thumbSize = QSize(w.gBasketThumbWidth, w.gBasketThumbHeight);
        mBasket.thumbRatio = w.lvPages->devicePixelRatioF();
        ImageBasketFileTarget target(mBasket);
        mCountingHeld = true;
        opened = modSaveOpenImageList::fncOpenImageBasket(answer.fileName, target);
        mCountingHeld = false;
    }
    subSetQueuePanel();
    if (!opened) {
        tell(w, QStringLiteral(
                    "Error opening image basket!\nPlease select a valid image basket file."));
        return;
    }
    mBasketChanges.subForget();
    modListViewDrapDrop::subKeepSorted(w.lvPagesModel, mBasketSort);
    // The files left out are told once, gone and unreadable alike, when the last check is in;
    // the window goes on meanwhile.
    mAwaitingOpenedReads = true;
    subTellOpenedLeftOut();
}

void frmMainBrowse::subTellOpenedLeftOut() {
    // A call queued while the open still listed files may come after it asked for more checks.
    if (!mAwaitingOpenedReads || mBasket.fncThumbnailsPending() > 0)
        return;
    mAwaitingOpenedReads = false;
    // The sizes, types and resolutions are in now: a sorted basket takes its order again.
    modListViewDrapDrop::subKeepSorted(w.lvPagesModel, mBasketSort);
    const ImageBasket::LeftOut leftOut = mBasket.fncTakeOpenedLeftOut();
    tellLeftOutFiles(w, leftOut.gone, leftOut.unreadable);
}

void frmMainBrowse::subForgetOpenedLeftOut() {
    mAwaitingOpenedReads = false;
}

bool frmMainBrowse::cmdPagesSave_Click() {
    if (w.lvPagesModel.rowCount() == 0)
        return false;
    shell::FileRequest request;
    request.owner = &w;
    request.title = QStringLiteral("Save image basket");
    request.filters = shell::fncQtFilters(
        QStringLiteral("Image basket favorite file (*.ibf)|*.ibf|Image basket description file "
                       "(*.ibd)|*.ibd|"));
    // Typed descriptions, and paths with a line break, are kept only by the description file,
    // so it is the one offered then.
    const QStringList unlisted = modSaveOpenImageList::fncPathsAListCannotHold(w.lvPagesModel);
    request.filterIndex = int(fncBasketHasDescriptions() || !unlisted.isEmpty()
                                  ? modSaveOpenImageList::BasketFormat::WithDescriptions
                                  : modSaveOpenImageList::BasketFormat::ImageList);
    const shell::FileAnswer answer = shell::dialogs().askSaveFile(request);
    if (!answer.accepted || answer.fileName.isEmpty())
        return false;
    if (answer.filterIndex == int(modSaveOpenImageList::BasketFormat::ImageList) &&
        !unlisted.isEmpty()) {
        // Shown on one line each, with the break marked, so the message stays readable.
        QStringList names;
        for (QString path : unlisted)
            names << path.replace(QLatin1String("\r\n"), QChar(0x21B5))
                         .replace(QLatin1Char('\n'), QChar(0x21B5))
                         .replace(QLatin1Char('\r'), QChar(0x21B5));
        QString text;
        appendNamed(text, names,
                    QStringLiteral("The name of this photo holds a line break, which a basket "
                                   "list file (.ibf) cannot keep:"),
                    QStringLiteral("The names of these photos hold line breaks, which a basket "
                                   "list file (.ibf) cannot keep:"));
        text += QStringLiteral("\n\nNothing was saved. Save the basket as an image basket "
                               "description file (.ibd), which keeps every name.");
        tell(w, text);
        return false;
    }
    // The format is the filter chosen in this dialog.
    QString fileName = answer.fileName;
    QString why;
    if (!modSaveOpenImageList::fncSaveImageBasket(answer.filterIndex, fileName, w.lvPagesModel,
                                                  &why)) {
        tell(w, QStringLiteral("Error saving image basket!\n") +
                    modSaveOpenImageList::fncNotWrittenText(fileName, why));
        return false;
    }
    mBasketChanges.subSaved(answer.filterIndex ==
                            int(modSaveOpenImageList::BasketFormat::WithDescriptions));
    return true;
}

bool frmMainBrowse::fncBasketHasDescriptions() const {
    for (int row = 0; row < w.lvPagesModel.rowCount(); ++row)
        if (!w.lvPagesModel.index(row, BasketItem::Description).data().toString().isEmpty())
            return true;
    return false;
}

void frmMainBrowse::cmdPagesDelete_Click() {
    if (mRemovingRows)
        return;
    const QList<int> selected = fncSelectedRows(w.lvPages);
    // Thousands of rows go in slices, the window painting and answering between them. The rows
    // chosen must stay where they are till the last slice: the user's clicks and keys wait for it,
    // and so do the checks of an opened basket file that would take rows out or put pages in.
    mRemovingRows = true;
    EventSlices slices;
    modListViewDrapDrop::subRemoveSelectedItems(w.lvPagesModel, selected, [&] {
        if (slices.due())
            slices.pump(QEventLoop::ExcludeUserInputEvents);
    });
    mRemovingRows = false;
    if (!w.fncLongJobRunning())
        mBasket.subApplyHeldChecks();
    if (!selected.isEmpty())
        mBasketChanges.subRowsRemoved();
    subSetQueuePanel();
}
