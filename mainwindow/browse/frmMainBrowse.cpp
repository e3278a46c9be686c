// The browsing aspect: wiring, and the folder view.
#include "frmMainBrowse.h"

#include "AnsweringRun.h"
#include "BasketItem.h"
#include "EventSlices.h"
#include "FirstRowPreview.h"
#include "FolderRows.h"
#include "FolderTree.h"
#include "KeyMovedRow.h"
#include "ListRoles.h"
#include "MainWindowWidgets.h"
#include "frmMain.h"
#include "modAppPaths.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modListViewFunctions.h"
#include "modProcessTasks.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>

using modGlobalErrorHandling::gCurrentActivity;

namespace {
// A listing quicker than this shows no progress bar.
constexpr qint64 kQuietListingMs = 500;
// Rows of the folder left taken out at once: a few ms of work.
constexpr int kRowsRemovedAtOnce = 250;

// The folder view's rows all take the height of the first one: a row whose picture is smaller
// than the view's (the sheet of a file that cannot be read) asks for a thumbnail's height, so
// listed first it does not make the thumbnails below overlap.
class FolderRowPictures : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize hint = QStyledItemDelegate::sizeHint(option, index);
        const QImage picture = index.data(Qt::DecorationRole).value<QImage>();
        const int place = option.decorationSize.height();
        if (!picture.isNull()) {
            const int shown = qRound(picture.height() / picture.devicePixelRatio());
            if (shown < place)
                hint.setHeight(std::max(hint.height(), hint.height() - shown + place));
        }
        return hint;
    }
};
} // namespace

frmMainBrowse::frmMainBrowse(frmMain& window)
    : QObject(&window), w(window), mBasket(w.lvPagesModel) {
    // Captured and acquired pages reach the basket without a command of this aspect first.
    mBasket.thumbRatio = w.lvPages->devicePixelRatioF();
    // Told after the delivery of the last thumbnail, not inside it.
    mBasket.onOpenedReadsDone = [this] {
        QMetaObject::invokeMethod(
            this, [this] { subTellOpenedLeftOut(); }, Qt::QueuedConnection);
    };
    // A batch reads the basket's rows by their place, and so do the basket's rows going in
    // slices: checks of an opened basket file that would take rows out wait for them to end.
    mBasket.rowsHeld = [this] { return w.fncLongJobRunning() || mRemovingRows; };
    // Whatever changes the rows (a command, a capture, a check of an opened file), the count
    // follows; a basket file's rows are counted once they are all in.
    for (auto signal : {&QStandardItemModel::rowsInserted, &QStandardItemModel::rowsRemoved})
        connect(&w.lvPagesModel, signal, this, [this] {
            if (!mCountingHeld)
                subSetQueuePanel();
        });
    // A title the user typed over a row's (the "Rename title" editor, open in the basket while
    // it commits) is a change of the basket; the program's own fills of a row are not.
    connect(&w.lvPagesModel, &QStandardItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
                const bool title = from.column() <= BasketItem::FileName &&
                                   to.column() >= BasketItem::FileName &&
                                   (roles.isEmpty() || roles.contains(Qt::DisplayRole) ||
                                    roles.contains(Qt::EditRole));
                const auto* editor = w.lvPages->viewport()->findChild<QLineEdit*>(
                    QString(), Qt::FindDirectChildrenOnly);
                if (title && editor && editor->isVisible())
                    mBasketChanges.subRenamed();
            });
    timerShowFiles = new QTimer(this);
    timerShowFiles->setSingleShot(true);
    timerShowFiles->setInterval(200);
    connect(timerShowFiles, &QTimer::timeout, this, &frmMainBrowse::timerShowFiles_Timer);
    // The saved choices were applied to the menus before the aspect was wired.
    mFitIndex = w.mnuPreviewFit[1]->isChecked() ? 1 : 0;
    mTypeIndex = w.mnuPreviewType[1]->isChecked() ? 1 : 0;
    w.mPreviewOptimized = mTypeIndex == 1;
    // "Optimized" is the confirmed task list replayed as a preview run of the file shown.
    mPreview.tellFailure = [this](const QString& failure) {
        mPreviewFailure = failure;
        w.subTellPreviewFailure(failure);
    };
    replay = [this](ImageBox& box) {
        return fncReplayTaskList(mPreview.gOriginalFile, w.lvEdit->selectionModel(), w.lvEditBatch,
                                 box, w.lvEditPreview->selectionModel(), subRunAnswering,
                                 mPreview.tellFailure);
    };
    subConnect();
    subFollowFolder();
    // A basket row whose file went is marked and counted in the status bar; back, it is read
    // again.
    mBasketFollower = new BasketFollower(w.lvPagesModel, this);
    mBasketFollower->fileBack = [this](const QString& path) { mBasket.fncRefreshFile(path); };
    connect(mBasketFollower, &BasketFollower::goneRowsChanged, this,
            &frmMainBrowse::subSetQueuePanel);
}

frmMainBrowse::~frmMainBrowse() = default;

QList<int> frmMainBrowse::fncSelectedRows(QTreeView* list) const {
    QList<int> rows;
    for (const QModelIndex& index : list->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void frmMainBrowse::subSetQueuePanel() {
    QString text =
        QString::number(w.lvPagesModel.rowCount()) + QStringLiteral(" file(s) in basket");
    if (const int gone = mBasketFollower ? mBasketFollower->fncGoneRows() : 0; gone > 0)
        text += QStringLiteral(", %1 no longer there").arg(gone);
    w.sbPanel(QStringLiteral("queue"))->setText(text);
}

bool frmMainBrowse::fncListingDue() const {
    return timerShowFiles->isActive();
}

// ---- Folder selection and listing -----------------------------------------------------------

void frmMainBrowse::ftvBrowse_FolderSelected(const QString& path) {
    if (path.isEmpty())
        return;
    // Only a listing under way is stopped: the flag is shared with every other long job.
    if (mListing)
        modMain::gCancel = true;
    mPendingFolder = path;
    timerShowFiles->start();
}

void frmMainBrowse::timerShowFiles_Timer() {
    if (mClosing)
        return;
    // A listing still pumping events sees the cancel flag at its next file; the new folder is
    // listed once it has stopped, never inside it.
    if (mListing) {
        modMain::gCancel = true;
        timerShowFiles->start();
        return;
    }
    subShowFilesInFolder(mPendingFolder);
}

void frmMainBrowse::subShowFilesInFolder(const QString& folder) {
    gCurrentActivity = QStringLiteral("Showing files from selected folder");
    if (folder.isEmpty())
        return;
    const QString temp = modAppPaths::fncTempFolder();
    if (!modFileSystem::fncPathExists(temp, true))
        modFileSystem::subCreateFolder(temp);
    // Why a row of the folder left cannot be shown is no news in another folder.
    if (mFolderRowFailureShown && folder != mCurrentFolder) {
        w.sbPanel(QStringLiteral("filename"))->setText(QStringLiteral("No file selected"));
        mFolderRowFailureShown = false;
    }
    mCurrentFolder = folder;
    // Changes from now on are taken in once this listing is done.
    const bool followed = mFollower->fncFollow(folder);
    subShowCurrentFolder();
    if (!followed && FolderListing::fncFolderProblem(folder).isEmpty())
        w.sbPanel(QStringLiteral("folder"))
            ->setText(QStringLiteral("Current Folder - %1 (its changes are not followed: the "
                                     "system watches no more folders; F5 lists it again)")
                          .arg(folder));
    mListing = true;
    // The rows of a folder of thousands take a while to go (each with its thumbnail): they go
    // from the end in slices, and the window answers between them.
    EventSlices clearing;
    while (const int rows = w.lvFolderModel.rowCount()) {
        const int slice = std::min(rows, kRowsRemovedAtOnce);
        w.lvFolderModel.removeRows(rows - slice, slice);
        if (clearing.due())
            clearing.pump();
    }
    QApplication::processEvents();

    // Reading the names of a folder of thousands takes a while of its own.
    QStringList names;
    subRunAnswering([&] { names = FolderListing::fncListFiles(folder); });
    modMain::gCancel = false;
    if (names.isEmpty()) {
        // An empty view must not pass for an empty folder when the folder could not be read.
        const QString problem = FolderListing::fncFolderProblem(folder);
        if (!problem.isEmpty())
            w.sbPanel(QStringLiteral("folder"))
                ->setText(QStringLiteral("Current Folder - %1: %2").arg(folder, problem));
        mListing = false;
        return;
    }
    const SetupRecord& setup = modINI::gSetup;
    const auto mode = setup.FolderViewSettings.ViewMode == 0 ? FolderListing::ViewMode::Thumbnail
                                                             : FolderListing::ViewMode::Details;
    const quint8 sizeStyle = quint8(setup.FolderViewSettings.FileSizeStyle);
    const QImage generic = FolderRows::fncGenericFileIcon();
    w.lvFolder->setIconSize(mode == FolderListing::ViewMode::Thumbnail
                                ? QSize(w.gFolderThumbWidth, w.gFolderThumbHeight)
                                : generic.size());
    w.pbQueue->setMaximum(int(names.size()));
    w.pbQueue->setValue(0);
    // The bar covers the basket's title: it shows only once a listing takes long enough to be
    // followed, so a quick one does not flash it there.
    QElapsedTimer listingTime;
    listingTime.start();
    FolderListingRun run(folder, names, mode, QSize(w.gFolderThumbWidth, w.gFolderThumbHeight),
                         w.lvFolder->devicePixelRatioF());
    // Rows go in as their facts come; the window's events are pumped between slices of rows,
    // and the wait for a file still being read lasts only to the end of the slice.
    EventSlices slices;
    for (int i = 0; i < run.count();) {
        gCurrentActivity = QStringLiteral("Displaying files from selected folder - '%1'  - %2")
                               .arg(QString::number(run.count()), run.name(i));
        if (modMain::gCancel) {
            modMain::gCancel = false;
            break;
        }
        if (slices.due()) {
            w.pbQueue->setValue(i);
            if (w.pbQueue->isHidden() && listingTime.elapsed() > kQuietListingMs)
                w.pbQueue->show();
            slices.pump();
            continue; // the user may have chosen another folder meanwhile
        }
        std::optional<FolderListing::FileFacts> facts = run.fncTakeWithin(i, slices.remainingMs());
        if (!facts)
            continue;
        w.lvFolderModel.appendRow(
            FolderRows::fncMakeRow(run.path(i), *facts, mode, sizeStyle, generic));
        ++i;
    }
    modListViewDrapDrop::subKeepSorted(w.lvFolderModel, mFolderSort);
    w.pbQueue->hide();
    modMain::gCancel = false;
    mListing = false;
}

void frmMainBrowse::subListAgain() {
    if (!mCurrentFolder.isEmpty())
        ftvBrowse_FolderSelected(mCurrentFolder);
}

void frmMainBrowse::subFollowFolder() {
    mFollower = new FolderFollower(w.lvFolderModel, mFolderSort, this);
    mFollower->busy = [this] { return mListing || mAdding || w.fncLongJobRunning(); };
    mFollower->rowForm = [this] {
        FolderFollower::RowForm form;
        const auto& view = modINI::gSetup.FolderViewSettings;
        form.mode = view.ViewMode == 0 ? FolderListing::ViewMode::Thumbnail
                                       : FolderListing::ViewMode::Details;
        form.thumbSize = QSize(w.gFolderThumbWidth, w.gFolderThumbHeight);
        form.pixelRatio = w.lvFolder->devicePixelRatioF();
        form.sizeStyle = quint8(view.FileSizeStyle);
        form.genericIcon = FolderRows::fncGenericFileIcon();
        return form;
    };
    // Rows going in above the ones in view would push them down: a scrolled view keeps its top
    // row where it was. The selection and the current row follow their rows by themselves.
    connect(mFollower, &FolderFollower::rowsChanging, this, [this] {
        if (w.lvFolder->verticalScrollBar()->value() > 0)
            mFollowedTop = w.lvFolder->indexAt(QPoint(1, 1));
    });
    connect(mFollower, &FolderFollower::rowsChanged, this, [this] {
        if (mFollowedTop.isValid())
            w.lvFolder->scrollTo(mFollowedTop, QAbstractItemView::PositionAtTop);
        mFollowedTop = QPersistentModelIndex();
    });
    connect(mFollower, &FolderFollower::folderProblem, this, [this](const QString& problem) {
        w.sbPanel(QStringLiteral("folder"))
            ->setText(QStringLiteral("Current Folder - %1: %2").arg(mCurrentFolder, problem));
    });
    connect(mFollower, &FolderFollower::folderBack, this, &frmMainBrowse::subShowCurrentFolder);
    auto* listAgain = new QAction(QStringLiteral("List the folder again"), &w);
    listAgain->setObjectName(QStringLiteral("actListFolderAgain"));
    listAgain->setShortcut(QKeySequence(Qt::Key_F5));
    listAgain->setShortcutContext(Qt::WindowShortcut);
    w.addAction(listAgain);
    connect(listAgain, &QAction::triggered, this, &frmMainBrowse::subListAgain);
    connect(w.ftvBrowse, &FolderTree::PathChosenAgain, this, &frmMainBrowse::subListAgain);
}

void frmMainBrowse::subShowCurrentFolder() {
    w.sbPanel(QStringLiteral("folder"))
        ->setText(QStringLiteral("Current Folder - ") + mCurrentFolder);
}

// ---- View modes ------------------------------------------------------------------------------

void frmMainBrowse::cmdThumbnailFolder_Click() {
    modINI::gSetup.FolderViewSettings.ViewMode = 0;
    if (FolderRows::fncHasThumbnails(w.lvFolderModel)) {
        w.lvFolder->setIconSize(QSize(w.gFolderThumbWidth, w.gFolderThumbHeight));
        FolderRows::subShowThumbnails(w.lvFolderModel);
    } else if (mListing) {
        ftvBrowse_FolderSelected(mCurrentFolder);
    } else {
        subShowFilesInFolder(mCurrentFolder);
    }
}

void frmMainBrowse::cmdDetailFolder_Click() {
    modINI::gSetup.FolderViewSettings.ViewMode = 3;
    const QImage generic = FolderRows::fncGenericFileIcon();
    w.lvFolder->setIconSize(generic.size());
    FolderRows::subShowGenericIcon(w.lvFolderModel, generic);
}

// ---- Folder view events ----------------------------------------------------------------------

void frmMainBrowse::lvFolder_ColumnClick(int column) {
    modListViewDrapDrop::subSortListColumn(w.lvFolderModel, mFolderSort, column);
}

void frmMainBrowse::lvFolder_DblClick() {
    cmdAddToQueue_Click();
}

void frmMainBrowse::lvFolder_ItemClick() {
    mSelectedCount = int(w.lvFolder->selectionModel()->selectedRows().size());
    if (mSelectedCount < 2)
        w.mSkipPreview = false;
}

void frmMainBrowse::lvFolder_KeyPress(int character) {
    if (w.lvFolderModel.rowCount() == 0)
        return;
    if (character == 13)
        cmdAddToQueue_Click();
    else if (character == 1)
        w.lvFolder->selectAll();
}

void frmMainBrowse::subShowKeyedRow(QStandardItemModel& list, const QModelIndex& current) {
    if (w.mSkipPreview || !current.isValid())
        return;
    subShowClickedRow(list, current.row());
    w.subResize();
}

void frmMainBrowse::lvFolder_MouseUp(Qt::MouseButton button, const QPoint& pos) {
    if (w.lvFolderModel.rowCount() == 0)
        return;
    if (button == Qt::RightButton) {
        static QPointer<QMenu> menu;
        if (!menu) {
            menu = new QMenu(QStringLiteral("Context Folder"), &w);
            menu->setObjectName(QStringLiteral("mnuContextFolderParent"));
            QAction* add = menu->addAction(QStringLiteral("Add to basket"));
            add->setObjectName(QStringLiteral("mnuContextFolder"));
            connect(add, &QAction::triggered, this, &frmMainBrowse::mnuContextFolder_Click);
        }
        w.mLastPopup = menu;
        w.mLastPopupPos = w.lvFolder->viewport()->mapTo(&w, pos);
        menu->popup(w.lvFolder->viewport()->mapToGlobal(pos));
        return;
    }
    const QModelIndex current = w.lvFolder->currentIndex();
    if (!w.mSkipPreview && current.isValid() && mSelectedCount < 2) {
        subShowClickedRow(w.lvFolderModel, current.row());
        w.subResize();
    }
    w.lvFolder->raise();
}

void frmMainBrowse::mnuContextFolder_Click() {
    cmdAddToQueue_Click();
}

void frmMainBrowse::subStopForClose() {
    mClosing = true;
    if (mListing)
        modMain::gCancel = true;
}

void frmMainBrowse::subCloseDeclined() {
    mClosing = false;
}

// ---- Wiring ----------------------------------------------------------------------------------

void frmMainBrowse::subConnect() {
    connect(w.ftvBrowse, &FolderTree::PathChanged, this, &frmMainBrowse::ftvBrowse_FolderSelected);
    connect(w.cmdThumbnailFolder, &QPushButton::clicked, this,
            &frmMainBrowse::cmdThumbnailFolder_Click);
    connect(w.cmdDetailFolder, &QPushButton::clicked, this, &frmMainBrowse::cmdDetailFolder_Click);
    w.Commands.addToBasket = [this] { cmdAddToQueue_Click(); };
    w.Commands.basketNew = [this] { cmdPagesNew_Click(); };
    w.Commands.basketOpen = [this] { cmdPagesOpen_Click(); };
    w.Commands.basketSave = [this] { cmdPagesSave_Click(); };
    w.Commands.basketRemove = [this] { cmdPagesDelete_Click(); };

    for (QTreeView* list : {w.lvFolder, w.lvPages}) {
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        list->header()->setSectionsClickable(true);
        // Every picture size leaves room for the names beside the pictures.
        connect(list, &QAbstractItemView::iconSizeChanged, this,
                [list] { modListViewFunctions::subFitNameColumn(list); });
        list->setIconSize(QSize(40, 40));
        list->setDefaultDropAction(Qt::CopyAction);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
    // Every key that takes a list to another row shows that row's photo, as a click does.
    new KeyMovedRow(w.lvFolder, this, [this](const QModelIndex& current) {
        subShowKeyedRow(w.lvFolderModel, current);
    });
    new KeyMovedRow(w.lvPages, this, [this](const QModelIndex& current) {
        subShowKeyedRow(w.lvPagesModel, current);
    });
    w.lvFolder->setItemDelegate(new FolderRowPictures(w.lvFolder));
    w.lvFolder->setDragEnabled(true);
    w.lvFolder->setDragDropMode(QAbstractItemView::DragOnly);
    w.lvPages->setDragEnabled(true);
    w.lvPages->setAcceptDrops(true);
    w.lvPages->setDragDropMode(QAbstractItemView::DragDrop);
    w.lvPages->setEditTriggers(QAbstractItemView::EditKeyPressed);
    connect(w.lvFolder->header(), &QHeaderView::sectionClicked, this,
            &frmMainBrowse::lvFolder_ColumnClick);
    connect(w.lvPages->header(), &QHeaderView::sectionClicked, this,
            &frmMainBrowse::lvPages_ColumnClick);
    connect(w.lvFolder, &QAbstractItemView::clicked, this, &frmMainBrowse::lvFolder_ItemClick);
    connect(w.lvPages, &QAbstractItemView::clicked, this, &frmMainBrowse::lvPages_ItemClick);
    connect(w.lvFolder, &QAbstractItemView::doubleClicked, this, &frmMainBrowse::lvFolder_DblClick);

    connect(w.cmdPreviewPrevious, &QPushButton::clicked, this,
            &frmMainBrowse::cmdPreviewPrevious_Click);
    connect(w.cmdPreviewNext, &QPushButton::clicked, this, &frmMainBrowse::cmdPreviewNext_Click);
    connect(w.mnuPreview[2], &QAction::triggered, this, &frmMainBrowse::cmdPreviewPrevious_Click);
    connect(w.mnuPreview[3], &QAction::triggered, this, &frmMainBrowse::cmdPreviewNext_Click);
    for (int i = 0; i < 2; ++i) {
        connect(w.mnuPreviewFit[i], &QAction::triggered, this,
                [this, i] { mnuPreviewFit_Click(i); });
        connect(w.mnuPreviewType[i], &QAction::triggered, this,
                [this, i] { mnuPreviewType_Click(i); });
    }
    connect(w.cmdPreviewView, &QPushButton::clicked, this,
            [this] { subPopupBelow(w.cmdPreviewView, w.mnuPreviewFitParent); });
    connect(w.cmdPreviewType, &QPushButton::clicked, this,
            [this] { subPopupBelow(w.cmdPreviewType, w.mnuPreviewTypeParent); });
    connect(w.cmdPreviewSave, &QPushButton::clicked, this,
            [this] { subPopupBelow(w.cmdPreviewSave, w.mnuPreviewSaveParent); });
    w.lvExif->setModel(&lvExifList);
    w.lvIPTC->setModel(&lvIPTCList);
    // The metadata lists get their models only now, after the saved column widths were read.
    const auto& metadataView = modINI::gSetup.MetadataViewSettings;
    for (int i = 0; i < int(metadataView.ExifColumns.size()); ++i)
        w.lvExif->header()->resizeSection(i, metadataView.ExifColumns[i]);
    for (int i = 0; i < int(metadataView.IptcColumns.size()); ++i)
        w.lvIPTC->header()->resizeSection(i, metadataView.IptcColumns[i]);
    modListViewFunctions::subKeepColumnFitted(w.lvExif, MetadataList::Attribute);
    modListViewFunctions::subKeepColumnFitted(w.lvIPTC, MetadataList::Attribute);
}

void frmMainBrowse::subPopupBelow(QWidget* button, QMenu* menu) {
    const QPoint below = button->mapTo(&w, QPoint(0, button->height()));
    w.mLastPopup = menu;
    w.mLastPopupPos = below;
    menu->popup(w.mapToGlobal(below));
}

bool frmMainBrowse::eventFilter(QObject* watched, QEvent* event) {
    if (frmMain::instance() != &w) // the window is being taken down
        return false;
    const bool folder = watched == w.lvFolder || watched == w.lvFolder->viewport();
    const bool pages = watched == w.lvPages || watched == w.lvPages->viewport();
    if (!folder && !pages)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        mActiveList = folder ? QStringLiteral("lvFolder") : QStringLiteral("lvPages");
        // A focus the user gives the list (Tab, a shortcut, or coming back to it from a dialog or
        // a menu) counts as a click: the arrow keys show the photo again. The focus the program
        // moves (at start, after a drop) leaves the preview alone.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool back = (reason == Qt::ActiveWindowFocusReason ||
                           reason == Qt::PopupFocusReason) &&
                          mFocusAwayFrom == watched;
        if (back || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason)
            w.mSkipPreview = false;
        mFocusAwayFrom = nullptr;
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool away =
            reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
        mFocusAwayFrom = away ? static_cast<QWidget*>(watched) : nullptr;
        if (pages && watched == w.lvPages)
            w.mSkipPreview = true;
        break;
    }
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (folder && enter) {
            lvFolder_KeyPress(13);
            return true;
        }
        break;
    }
    case QEvent::KeyRelease:
        if (pages)
            lvPages_KeyUp(static_cast<QKeyEvent*>(event)->key());
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (folder && watched == w.lvFolder->viewport())
            QTimer::singleShot(0, this,
                               [this, b = mouse->button(), p = mouse->position().toPoint()] {
                                   lvFolder_MouseUp(b, p);
                               });
        else if (pages && watched == w.lvPages->viewport())
            QTimer::singleShot(0, this,
                               [this, b = mouse->button(), at = mouse->globalPosition().toPoint()] {
                                   lvPages_MouseUp(b, at);
                               });
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // Only rows of the program's own lists go into the basket, and nothing into the folder
        // view: any other drag is refused, so its source is never told that something was
        // copied or moved.
        if (!pages || !fncIsOwnDrag(drag->source())) {
            drag->setDropAction(Qt::IgnoreAction);
            drag->ignore();
            return true;
        }
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        lvPages_OLEDragOver(drag->position().toPoint());
        return true;
    }
    case QEvent::DragLeave:
        if (pages)
            lvPages_OLEDragOver(QPoint(-1, -1));
        break;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!pages || !fncIsOwnDrag(drop->source())) {
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            if (mDropPlace)
                mDropPlace->hide();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        lvPages_OLEDragDrop(drop->source(), drop->position().toPoint());
        return true;
    }
    default:
        break;
    }
    return false;
}
