// The browsing aspect: the preview of the selected file, its zoom and type menus, previous/next.
#include "AnsweringRun.h"
#include "BasketItem.h"
#include "FolderRows.h"
#include "ImageBoxView.h"
#include "ListRoles.h"
#include "MainWindowWidgets.h"
#include "ScreenPixels.h"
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
    if (path.isEmpty())
        return;
    // Rows are shown at once for printing and saving, which take the whole picture.
    if (fncShowsCurrent(path)) {
        fncBringFullPicture();
        return;
    }
    // A row shown at once overrides a click still decoding. Its whole picture is decoded on a
    // worker while the window keeps painting; the caller gets the row shown when this returns,
    // unless a newer row was asked for meanwhile, which then owns the preview.
    const quint64 ticket = ++mLoadTicket;
    mLatestTicket->store(ticket);
    const bool wasLoading = !mLoadingFile.isEmpty();
    mLoadingFile = path;
    subClearShown();
    mShownFile.clear();
    const QPersistentModelIndex index(list.index(row, 0));
    PreviewLoader::Prepared prepared;
    const std::vector<TaskRecord> records = fncOptimizedRecords();
    subRunAnswering([&] { prepared = PreviewLoader::fncPrepare(path, {}, records); });
    if (ticket != mLoadTicket)
        return;
    mLoadingFile.clear();
    if (index.isValid())
        subShowDecodedRow(list, index.row(), path, std::move(prepared));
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
    mLatestTicket->store(ticket);
    subDecodeClickedRow(list, QPersistentModelIndex(list.index(row, 0)), path, ticket);
}

void frmMainBrowse::subDecodeClickedRow(QStandardItemModel& list,
                                        const QPersistentModelIndex& index, const QString& path,
                                        quint64 ticket) {
    subDecodeOnWorker(path, fncReducedDecodePane(), fncOptimizedRecords(), ticket,
                      [this, ticket, index, &list, path](PreviewLoader::Prepared prepared) {
                          if (ticket != mLoadTicket)
                              return; // the user has moved on
                          // The zoom or the preview type was changed meanwhile to one that shows
                          // the whole picture: a reduced one would stand in for it, or take the
                          // task list in its place.
                          if (prepared.reduced() && fncReducedDecodePane().isEmpty()) {
                              subDecodeClickedRow(list, index, path, ticket);
                              return;
                          }
                          mLoadingFile.clear();
                          if (index.isValid())
                              subShowDecodedRow(list, index.row(), path, std::move(prepared));
                          else
                              subClearShown();
                          // A row asked for while this one was worked on settles in its own turn.
                          if (ticket == mLoadTicket)
                              Q_EMIT previewSettled();
                      });
}

std::vector<TaskRecord> frmMainBrowse::fncOptimizedRecords() const {
    if (!w.mPreviewOptimized)
        return {};
    return modProcessTasks::fncPreviewRunRecords(w.lvEdit->selectionModel(), w.lvEditBatch,
                                                 w.lvEditPreview->selectionModel());
}

void frmMainBrowse::subDecodeOnWorker(const QString& path, QSize pane,
                                      std::vector<TaskRecord> records, quint64 ticket,
                                      std::function<void(PreviewLoader::Prepared)> done) {
    // The promise lives with the worker; the watcher, a child of this object, goes with the
    // window, so a decode that ends after it is dropped unseen.
    auto promise = std::make_shared<QPromise<PreviewLoader::Prepared>>();
    promise->start();
    auto* watcher = new QFutureWatcher<PreviewLoader::Prepared>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        done(watcher->result());
    });
    watcher->setFuture(promise->future());
    // Decodes have a pool of their own, so a folder's thumbnails never hold up the row clicked;
    // one still queued when the user has moved on is skipped, and a task list worked for it stops
    // at its next row.
    static QThreadPool decoders;
    decoders.setMaxThreadCount(2);
    decoders.start(
        [promise, path, pane, records = std::move(records), ticket, latest = mLatestTicket] {
            const auto wanted = [&] { return latest->load() == ticket; };
            promise->addResult(wanted() ? PreviewLoader::fncPrepare(path, pane, records, wanted)
                                        : PreviewLoader::Prepared{});
            promise->finish();
        });
}

QSize frmMainBrowse::fncReducedDecodePane() const {
    if (mFitIndex != 0 || w.fncViewState() == frmMain::ViewState::Edit ||
        (w.mPreviewOptimized && w.lvEditBatch.rowCount() > 0))
        return {};
    const QWidget* pane = w.PicViewImage;
    return screenpixels::fncScreenSize(pane->size(), pane->devicePixelRatioF());
}

bool frmMainBrowse::fncBringFullPicture() {
    if (!fncShowsReduced())
        return true;
    const QString path = mShownFile;
    const quint64 ticket = mLoadTicket;
    const quint64 handovers = w.ibMainBox.PictureHandovers();
    mRefitting = false; // a refit still decoding is dropped: the whole picture comes instead
    PreviewLoader::Prepared whole;
    const std::vector<TaskRecord> records = fncOptimizedRecords();
    subRunAnswering([&] { whole = PreviewLoader::fncPrepare(path, {}, records); });
    if (ticket != mLoadTicket || path != mShownFile || handovers != w.ibMainBox.PictureHandovers())
        return false;
    if (whole.stamp == mShownStamp && PreviewLoader::fncUnreadableReason(path, whole).isEmpty())
        return fncShowPrepared(path, std::move(whole));
    // The file was written anew or no longer reads: it is shown as a click on its row shows it,
    // with its own panels and metadata or the reason it cannot be shown.
    QStandardItemModel* list = nullptr;
    const int row = fncShownRow(&list);
    subClearShown();
    mShownFile.clear();
    mShownReducedFrom = {};
    if (row >= 0)
        subShowDecodedRow(*list, row, path, std::move(whole));
    else
        fncShowPrepared(path, std::move(whole));
    return mShownFile == path && w.ibMainBox.HasImage();
}

bool frmMainBrowse::fncShowsReduced() const {
    // A capture put into the box meanwhile is a picture of its own.
    const ImageBox& box = w.ibMainBox;
    return !mShownFile.isEmpty() && !mShownReducedFrom.isEmpty() &&
           modProcessTasks::gOriginalFile == mShownFile &&
           QSize(box.ImageWidth(), box.ImageHeight()) == mShownReducedSize;
}

double frmMainBrowse::fncShownZoom() const {
    const ImageBox& box = w.ibMainBox;
    if (!fncShowsReduced() || !box.HasImage())
        return box.Zoom();
    return box.Zoom() * box.ImageWidth() / mShownReducedFrom.width();
}

void frmMainBrowse::subPaneResized() {
    if (!fncShowsReduced() || mRefitting)
        return;
    const QSize pane = fncReducedDecodePane();
    const QSize fitted = PreviewLoader::fncFittedSize(mShownReducedFrom, pane);
    if (pane.isEmpty() || (fitted.width() <= w.ibMainBox.ImageWidth() &&
                           fitted.height() <= w.ibMainBox.ImageHeight()))
        return;
    // The pane grew past what the reduced picture fills: a larger one is decoded behind it.
    mRefitting = true;
    const QString path = mShownFile;
    const quint64 ticket = mLoadTicket;
    subDecodeOnWorker(path, pane, {}, ticket,
                      [this, ticket, path](PreviewLoader::Prepared prepared) {
                          if (!mRefitting)
                              return;
                          mRefitting = false;
                          if (ticket != mLoadTicket || path != mShownFile || !fncShowsReduced() ||
                              prepared.stamp != mShownStamp ||
                              !PreviewLoader::fncUnreadableReason(path, prepared).isEmpty())
                              return;
                          fncShowPrepared(path, std::move(prepared));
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
        mFolderRowFailureShown = folderRow && !unreadable.isEmpty();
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
        (resolution->text().isEmpty() || resolution->text() == modConvert::fncSizeText(0, 0, 0))) {
        // The whole picture's size, also while a reduced decode of it is shown.
        const QSize whole = fncShowsReduced()
                                ? mShownReducedFrom
                                : QSize(w.ibMainBox.ImageWidth(), w.ibMainBox.ImageHeight());
        modListViewDrapDrop::subSetResolutionText(
            *resolution,
            modConvert::fncSizeText(whole.width(), whole.height(), w.ibMainBox.BitsPerPixel()));
    }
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
    // A PNG that carries metadata (a converter's copy of a camera's EXIF) shows what it holds;
    // one without keeps the preview's whole width.
    const bool pngWithMetadata =
        ext == QLatin1String("png") && (w.ibMainBox.ExifCount() > 0 || w.ibMainBox.HasIptc());
    if (both.contains(ext) || pngWithMetadata) {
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
    const QSize reducedFrom = prepared.reducedFrom;
    const quint64 ticket = mLoadTicket;
    // The list worked beside the decode is shown only while it is still the list in force.
    if (prepared.records != fncOptimizedRecords())
        prepared.optimized = {};
    mPreviewFailure.clear();
    const bool shown =
        mPreview.fncShowPrepared(std::move(prepared), box, w.mPreviewOptimized, replay);
    if (ticket != mLoadTicket)
        return false; // moved past while the task list ran; the newer row shows itself
    if (!shown) {
        // A file that could not be shown may be asked for again.
        mShownFile.clear();
        mShownReducedFrom = {};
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
    mShownReducedFrom = reducedFrom;
    mShownReducedSize = QSize(box.ImageWidth(), box.ImageHeight());
    box.Tag = path;
    w.PicTiff->setProperty("Tag", path);
    w.sbPanel(QStringLiteral("filename"))->setText(info.fName32bit());
    mFolderRowFailureShown = false;
    if (!mPreviewFailure.isEmpty())
        w.subTellPreviewFailure(mPreviewFailure);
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
    // Actual size shows the whole picture's own pixels.
    if (index == 1)
        fncBringFullPicture();
    w.subSetButtonCaption(w.cmdPreviewView,
                          QStringLiteral("    ") + w.mnuPreviewFit[index]->text());
    subFixedSizeTiff();
    w.subResize();
    w.sbPanel(QStringLiteral("status"))
        ->setText(QString::number(std::lround(fncShownZoom())) + QStringLiteral("%"));
}

void frmMainBrowse::mnuPreviewType_Click(int index) {
    if (index == mTypeIndex)
        return;
    mTypeIndex = index;
    w.mnuPreviewType[index]->setChecked(true);
    w.mPreviewOptimized = index == 1;
    // The picture the box was last given: a capture puts its own in, with no file behind it.
    mPreview.gOriginalImage = ImageSnapshot{modProcessTasks::gOriginalImage};
    mPreview.gOriginalFile = modProcessTasks::gOriginalFile;
    // The task list is replayed on the whole picture, as the batch runs it: a reduced picture
    // shown gives way to the whole one, which comes with the list applied.
    if (w.mPreviewOptimized && !fncOptimizedRecords().empty() && fncShowsReduced())
        fncBringFullPicture();
    else
        mPreview.subApplyPreviewType(w.ibMainBox, w.mPreviewOptimized, replay);
    w.subSetButtonCaption(w.cmdPreviewType,
                          QStringLiteral("     ") + w.mnuPreviewType[index]->text());
    w.subResize();
}
