#include "modSourceBasket.h"

#include "ImageBox.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "modFileSystem.h"
#include "modGlobalErrorHandling.h"

#include <QFile>
#include <QItemSelectionModel>
#include <QTreeView>

namespace modSourceBasket {

namespace {
enum class SourceError : long { WriteFailed = 75, NoBrowsing = 91 };
}

QString fncSaveCaptureFile(const QImage& picture, const QString& folder, const QString& genericName,
                           const QString& routine) {
    QString target = folder;
    modFileSystem::fncAddBackslash(target);
    const QString path =
        modFileSystem::fncReserveRandomFile(target, genericName, QStringLiteral(".tif"));
    ImageBox box;
    // Save options are set here, never inherited from whatever the box did before.
    box.ColorFormat = int(ColorFormatCode::TrueColor24);
    box.TiffCompression = int(TiffCompressionCode::None);
    box.TransparentFlag = false;
    if (path.isEmpty() || !box.setBitmapHandle(picture) || !box.SaveFile(path)) {
        if (!path.isEmpty())
            QFile::remove(path);
        const QString why = box.LastError().description.isEmpty()
                                ? QStringLiteral("No file could be made in '%1'.").arg(folder)
                                : box.LastError().description;
        modGlobalErrorHandling::subReportError(
            QStringLiteral("The capture could not be saved. %1").arg(why),
            long(SourceError::WriteFailed), 1, routine);
        return {};
    }
    return path;
}

bool fncAddFileToBasket(frmMain& window, const QString& path, const QString& routine) {
    frmMainBrowse* browse = window.browse();
    if (!browse) {
        modGlobalErrorHandling::subReportError(QStringLiteral("The image basket is not ready."),
                                               long(SourceError::NoBrowsing), 1, routine);
        return false;
    }
    if (browse->fncAddMadeFile(path) == 0)
        return false;
    browse->basketChanges().subRowsAdded();
    // The new row is selected and shown as a click on it shows it: preview, metadata panel and
    // status bar describe the new file, and the basket count includes it.
    const int row = window.lvPagesModel.rowCount() - 1;
    window.lvPages->selectionModel()->setCurrentIndex(window.lvPagesModel.index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    // Decoded on a worker, as a click's row is: a scanner keeps sending pages meanwhile, and a
    // newer page's row wins over this one's.
    browse->subShowClickedRow(window.lvPagesModel, row);
    browse->subSetQueuePanel();
    return true;
}

} // namespace modSourceBasket
