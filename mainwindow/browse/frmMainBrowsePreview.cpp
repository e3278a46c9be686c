// The browsing aspect: the preview of the selected file, its zoom and type menus, previous/next.
#include "BasketItem.h"
#include "FolderRows.h"
#include "ImageBoxView.h"
#include "ListRoles.h"
#include "MainWindowWidgets.h"
#include "clsFileInfo.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmMainTasks.h"
#include "modConvert.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modListViewDrapDrop.h"
#include "modMetadata.h"
#include "modProcessTasks.h"

#include <QAction>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QLabel>
#include <QPersistentModelIndex>
#include <QPromise>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QThreadPool>
#include <QTreeView>
#include <cmath>
#include <memory>

using modGlobalErrorHandling::gCurrentActivity;

void frmMainBrowse::subShowFileInfo(QStandardItemModel& list, int row) {
    QStandardItem* item = list.item(row);
    if (!item)
        return;
    const QString path = item->data(kTagRole).toString();
    if (path.isEmpty() || fncShowsCurrent(path))
        return;
    // A row shown at once overrides a click still decoding.
    mLatestTicket->store(++mLoadTicket);
    const bool wasLoading = !mLoadingFile.isEmpty();
    mLoadingFile.clear();
    subClearShown();
    const quint64 ticket = mLoadTicket;
    subShowDecodedRow(list, row, path, PreviewLoader::fncPrepare(path));
    if (wasLoading && ticket == mLoadTicket)
        Q_EMIT previewSettled();
}

void frmMainBrowse::subShowClickedRow(QStandardItemModel& list, int row) {
    QStandardItem* item = list.item(row);
    if (!item)
        return;
    const QString path = item->data(kTagRole).toString();
    if (path.isEmpty() || fncShowsCurrent(path) || path == mLoadingFile)
        return;
    const quint64 ticket = ++mLoadTicket;
    mLoadingFile = path;
    subClearShown();
    mShownFile.clear();
    // The promise lives with the worker; the watcher, a child of this object, goes with the
    // window, so a decode that ends after it is dropped unseen.
    auto promise = std::make_shared<QPromise<PreviewLoader::Prepared>>();
    promise->start();
    auto* watcher = new QFutureWatcher<PreviewLoader::Prepared>(this);
    const QPersistentModelIndex index(list.index(row, 0));
    connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, ticket, index, &list, path] {
                watcher->deleteLater();
                if (ticket != mLoadTicket)
                    return; // the user has moved on
                mLoadingFile.clear();
                if (index.isValid())
                    subShowDecodedRow(list, index.row(), path, watcher->result());
                else
                    subClearShown();
                // A row asked for while this one was worked on settles in its own turn.
                if (ticket == mLoadTicket)
                    Q_EMIT previewSettled();
            });
    watcher->setFuture(promise->future());
    mLatestTicket->store(ticket);
    // Decodes have a pool of their own, so a folder's thumbnails never hold up the row clicked;
    // one still queued when the user has moved on is skipped.
    static QThreadPool decoders;
    decoders.setMaxThreadCount(2);
    decoders.start([promise, path, ticket, latest = mLatestTicket] {
        promise->addResult(latest->load() == ticket ? PreviewLoader::fncPrepare(path)
                                                    : PreviewLoader::Prepared{});
        promise->finish();
    });
}

bool frmMainBrowse::fncShowsCurrent(const QString& path) const {
    return path == mShownFile && PreviewLoader::fncStampOf(path) == mShownStamp;
}

void frmMainBrowse::subRefreshChangedRows(const QString& path) {
    const QFileInfo file(path);
    if (!file.isFile())
        return;
    const auto changed = [&](QStandardItemModel& model, int sizeColumn, int row) {
        return model.index(row, 0).data(kTagRole).toString() == path &&
               model.index(row, sizeColumn).data(kSortKeyRole).toLongLong() != file.size();
    };
    for (int row = 0; row < w.lvPagesModel.rowCount(); ++row) {
        if (changed(w.lvPagesModel, BasketItem::Size, row)) {
            mBasket.fncRefreshFile(path);
            break;
        }
    }
    const bool thumbnails = FolderRows::fncHasThumbnails(w.lvFolderModel);
    const auto mode =
        thumbnails ? FolderListing::ViewMode::Thumbnail : FolderListing::ViewMode::Details;
    for (int row = 0; row < w.lvFolderModel.rowCount(); ++row) {
        if (!changed(w.lvFolderModel, FolderItem::Size, row))
            continue;
        const FolderListing::FileFacts facts = FolderListing::fncReadFacts(
            path, mode, QSize(w.gFolderThumbWidth, w.gFolderThumbHeight));
        const QImage generic = FolderRows::fncGenericFileIcon();
        const QList<QStandardItem*> items = FolderRows::fncMakeRow(
            path, facts, mode, quint8(modINI::gSetup.FolderViewSettings.FileSizeStyle), generic);
        for (int column = 0; column < items.size(); ++column)
            w.lvFolderModel.setItem(row, column, items[column]);
        if (thumbnails && modINI::gSetup.FolderViewSettings.ViewMode != 0)
            FolderRows::subShowGenericIcon(w.lvFolderModel, generic);
    }
}

void frmMainBrowse::subClearShown() {
    w.ibMainBox.ClearImage();
    lvExifList.removeRows(0, lvExifList.rowCount());
    lvIPTCList.removeRows(0, lvIPTCList.rowCount());
}

void frmMainBrowse::subShowDecodedRow(QStandardItemModel& list, int row, const QString& path,
                                      PreviewLoader::Prepared prepared) {
    const bool folderRow = &list == &w.lvFolderModel;
    const QString unreadable = PreviewLoader::fncUnreadableText(path, prepared);
    const quint64 ticket = mLoadTicket;
    const bool shown = fncShowPrepared(path, std::move(prepared));
    // The task list replayed on the photo lets events run: a row the user asked for meanwhile
    // owns the preview and its panels now.
    if (ticket != mLoadTicket)
        return;
    if (!shown) {
        // The panels describe what the preview shows, which is now nothing, and why.
        // The name may be shortened, the reason after it never is.
        if (unreadable.isEmpty())
            w.sbPanel(QStringLiteral("filename"))->setText(QStringLiteral("No file selected"));
        else
            w.sbPanel(QStringLiteral("filename"))
                ->setTextKeepingTail(unreadable, QFileInfo(path).fileName().size());
        w.sbPanel(QStringLiteral("pages"))->setText(QString());
        w.sbPanel(QStringLiteral("resolution"))->setText(QString());
        w.sbPanel(QStringLiteral("metadata"))->setText(QStringLiteral("No metadata"));
        return;
    }
    subRefreshChangedRows(path);
    const int resolutionColumn =
        folderRow ? int(FolderItem::Resolution) : int(BasketItem::Resolution);
    QStandardItem* resolution = list.item(row, resolutionColumn);
    if (resolution &&
        (resolution->text().isEmpty() || resolution->text() == modConvert::fncSizeText(0, 0, 0)))
        modListViewDrapDrop::subSetResolutionText(
            *resolution,
            modConvert::fncSizeText(w.ibMainBox.ImageWidth(), w.ibMainBox.ImageHeight(),
                                    w.ibMainBox.BitsPerPixel()));
    subShowRowPanels(list, row);
    subShowMetadata(path);
}

void frmMainBrowse::subShowRowPanels(QStandardItemModel& list, int row) {
    // The pages and resolution panels describe the shown row itself; a basket row stands for one
    // page.
    const bool folderRow = &list == &w.lvFolderModel;
    const int resolutionColumn =
        folderRow ? int(FolderItem::Resolution) : int(BasketItem::Resolution);
    const QString pages =
        folderRow ? list.item(row, FolderItem::Pages)->text() : QStringLiteral("1");
    const int sizeColumn = folderRow ? int(FolderItem::Size) : int(BasketItem::Size);
    w.sbPanel(QStringLiteral("pages"))->setText(pages + QStringLiteral(" page(s)"));
    // The edit view shows the photo with the task list applied: the size told is the one on
    // screen, not the file's.
    const ImageBox& box = w.ibMainBox;
    const QString resolution =
        w.fncViewState() == frmMain::ViewState::Edit && box.HasImage()
            ? modConvert::fncSizeText(box.ImageWidth(), box.ImageHeight(), box.BitsPerPixel())
            : list.item(row, resolutionColumn)->text();
    w.sbPanel(QStringLiteral("resolution"))
        ->setText(resolution + QStringLiteral("     ") + list.item(row, sizeColumn)->text());
}

int frmMainBrowse::fncShownRow(QStandardItemModel** list) const {
    const bool basketFirst = mActiveList == QLatin1String("lvPages");
    for (QStandardItemModel* model : {basketFirst ? &w.lvPagesModel : &w.lvFolderModel,
                                      basketFirst ? &w.lvFolderModel : &w.lvPagesModel}) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data(kTagRole).toString() == mShownFile) {
                *list = model;
                return row;
            }
        }
    }
    return -1;
}

void frmMainBrowse::subReshowWrittenFile(const QString& written) {
    const QString shown = QFileInfo(mShownFile).canonicalFilePath();
    if (shown.isEmpty() || shown != QFileInfo(written).canonicalFilePath())
        return;
    QStandardItemModel* list = nullptr;
    const int row = fncShownRow(&list);
    if (row < 0)
        return;
    mShownFile.clear();
    subShowFileInfo(*list, row);
}

void frmMainBrowse::subMetadataWritten(const QString& path) {
    // Only the file's size and metadata changed: the rows and the panels follow it; the picture
    // stays (the metadata writer keeps an orientation that turns it).
    mBasket.fncRefreshFile(path);
    const QString written = QFileInfo(path).canonicalFilePath();
    clsFileInfo& info = modMain::gFileInfo();
    info.setFilePath(path);
    const quint8 sizeStyle = quint8(modINI::gSetup.FolderViewSettings.FileSizeStyle);
    for (int row = 0; row < w.lvFolderModel.rowCount(); ++row) {
        if (QFileInfo(w.lvFolderModel.index(row, 0).data(kTagRole).toString())
                .canonicalFilePath() != written)
            continue;
        QStandardItem* size = w.lvFolderModel.item(row, FolderItem::Size);
        size->setText(info.fSizeFormated(sizeStyle));
        size->setData(info.fSize(), kSortKeyRole);
    }
    if (QFileInfo(mShownFile).canonicalFilePath() != written)
        return;
    subShowMetadataSummary();
    QStandardItemModel* list = nullptr;
    const int row = fncShownRow(&list);
    if (row >= 0)
        subShowRowPanels(*list, row);
}

void frmMainBrowse::subShowMetadata(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    // A file shown through the image loader arrives as pixels alone: its metadata comes from
    // the file.
    if (!PreviewLoader::fncIsDirectExtension(ext))
        w.ibMainBox.ReadMetadata(mShownFile);
    static const QStringList both{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("jpe"), QStringLiteral("tif"),
                                  QStringLiteral("tiff")};
    if (both.contains(ext)) {
        w.subShowMetadataPane(true, true);
        modMetadata::ReadFileEXIFInfo(w.ibMainBox, lvExifList, mShownFile);
        modMetadata::ReadFileIPTCInfo(w.ibMainBox, lvIPTCList, mShownFile);
        w.tbsMetadata->setCurrentIndex(0);
        w.tbsMetadata->setEnabled(true);
    } else if (ext == QLatin1String("psd")) {
        w.subShowMetadataPane(false, true);
        modMetadata::ReadFileIPTCInfo(w.ibMainBox, lvIPTCList, mShownFile);
        w.tbsMetadata->setCurrentIndex(1);
        w.tbsMetadata->setEnabled(false);
    } else {
        w.subShowMetadataPane(false, false);
        w.tbsMetadata->setEnabled(true);
    }
    subShowMetadataSummary();
}

void frmMainBrowse::subShowMetadataSummary() {
    QString text = QStringLiteral("Metadata - ");
    bool any = false;
    if (lvExifList.rowCount() > 0) {
        text += QStringLiteral("EXIF");
        any = true;
    }
    if (w.ibMainBox.HasIptc()) {
        text += QStringLiteral(" IPTC");
        any = true;
    }
    w.sbPanel(QStringLiteral("metadata"))->setText(any ? text : QStringLiteral("No metadata"));
}

bool frmMainBrowse::fncReadFile(const QString& path) {
    gCurrentActivity = QStringLiteral("Trying to read/view selected image file");
    return fncShowPrepared(path, PreviewLoader::fncPrepare(path));
}

bool frmMainBrowse::fncShowPrepared(const QString& path, PreviewLoader::Prepared prepared) {
    clsFileInfo& info = modMain::gFileInfo();
    info.setFilePath(path);
    ImageBox& box = w.ibMainBox;
    box.setAutoZoom(mFitIndex == 0);
    const PreviewLoader::FileStamp stamp = prepared.stamp;
    const quint64 ticket = mLoadTicket;
    const bool shown =
        mPreview.fncShowPrepared(std::move(prepared), box, w.mPreviewOptimized, replay);
    if (ticket != mLoadTicket)
        return false; // moved past while the task list ran; the newer row shows itself
    if (!shown) {
        // A file that could not be shown may be asked for again.
        mShownFile.clear();
        box.Tag.clear();
        w.PicTiff->hide();
        w.ibMain->hide();
        return false;
    }
    // The task editing restores the preview from the same untouched copy.
    modProcessTasks::gOriginalImage = mPreview.gOriginalImage.image;
    modProcessTasks::gOriginalFile = mPreview.gOriginalFile;
    mShownFile = path;
    mShownStamp = stamp;
    box.Tag = path;
    w.PicTiff->setProperty("Tag", path);
    w.sbPanel(QStringLiteral("filename"))->setText(info.fName32bit());
    w.ibMain->show();
    w.subResize();
    // In the edit view the photo shown is the one every preview starts from.
    if (frmMainTasks* tasks = w.tasks())
        tasks->subShownPhotoChanged();
    gCurrentActivity = QStringLiteral("Resizing image to fit the container control");
    return true;
}

void frmMainBrowse::subFixedSizeTiff() {
    gCurrentActivity = QStringLiteral("Resizing Image according to preview setting");
    if (mShownFile.isEmpty())
        return;
    if (mFitIndex == 0) {
        w.ibMainBox.setAutoZoom(true);
    } else {
        w.ibMainBox.setAutoZoom(false);
        w.ibMainBox.setZoom(100);
    }
    w.hsbView->setValue(0);
    w.vsbView->setValue(0);
    w.subResize();
}

void frmMainBrowse::subStepFile(QTreeView* list, int step) {
    auto& model = static_cast<QStandardItemModel&>(*list->model());
    const QModelIndex current = list->currentIndex();
    if (model.rowCount() < 2 || !current.isValid() ||
        !list->selectionModel()->isRowSelected(current.row(), {}))
        return;
    const int target = current.row() + step;
    if (target < 0 || target >= model.rowCount())
        return;
    subShowClickedRow(model, target);
    list->clearSelection();
    list->setCurrentIndex(model.index(target, 0));
    list->raise();
}

void frmMainBrowse::subPreviousFile(QTreeView* list) {
    subStepFile(list, -1);
}

void frmMainBrowse::subNextFile(QTreeView* list) {
    subStepFile(list, 1);
}

void frmMainBrowse::cmdPreviewPrevious_Click() {
    w.ibMainBox.Redraw();
    w.subClearSelection();
    subPreviousFile(mActiveList == QLatin1String("lvPages") ? w.lvPages : w.lvFolder);
}

void frmMainBrowse::cmdPreviewNext_Click() {
    w.ibMainBox.Redraw();
    w.subClearSelection();
    subNextFile(mActiveList == QLatin1String("lvPages") ? w.lvPages : w.lvFolder);
}

void frmMainBrowse::mnuPreviewFit_Click(int index) {
    // The items form an exclusive group that checks the clicked item itself, so the choice in
    // force is kept here.
    if (index == mFitIndex)
        return;
    mFitIndex = index;
    w.mnuPreviewFit[index]->setChecked(true);
    w.subSetButtonCaption(w.cmdPreviewView,
                          QStringLiteral("    ") + w.mnuPreviewFit[index]->text());
    subFixedSizeTiff();
    w.subResize();
    w.sbPanel(QStringLiteral("status"))
        ->setText(QString::number(std::lround(w.ibMainBox.Zoom())) + QStringLiteral("%"));
}

void frmMainBrowse::mnuPreviewType_Click(int index) {
    if (index == mTypeIndex)
        return;
    mTypeIndex = index;
    w.mnuPreviewType[index]->setChecked(true);
    w.mPreviewOptimized = index == 1;
    mPreview.subApplyPreviewType(w.ibMainBox, w.mPreviewOptimized, replay);
    w.subSetButtonCaption(w.cmdPreviewType,
                          QStringLiteral("     ") + w.mnuPreviewType[index]->text());
    w.subResize();
}
