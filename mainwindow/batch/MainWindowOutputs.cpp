#include "MainWindowOutputs.h"

#include "BatchObserver.h"
#include "DialogService.h"
#include "ListRoles.h"
#include "MainWindowBasketMenu.h"
#include "MainWindowPackages.h"
#include "frmAlbum.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveSinglePage.h"
#include "frmStatus.h"
#include "modPrint.h"
#include "modVessaro.h"

#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The batch save's progress in the status window, and its one question.
class StatusObserver : public BatchObserver {
  public:
    StatusObserver(frmStatus* status, QWidget* owner) : mStatus(status), mOwner(owner) {}
    void setMaximum(int maximum) override {
        if (mStatus)
            mStatus->pbQueue->setMaximum(maximum);
    }
    void setValue(int value) override {
        if (mStatus)
            mStatus->pbQueue->setValue(value);
    }
    void setProgressBarVisible(bool visible) override {
        if (mStatus)
            mStatus->pbQueue->setVisible(visible);
    }
    void working(int number, int count, const QString& source) override {
        if (mStatus)
            mStatus->lblMessage->setText(QStringLiteral("Working with - %1 (%2 of %3)")
                                             .arg(QFileInfo(source).fileName(),
                                                  QString::number(number), QString::number(count)));
    }
    bool confirmReplaceOriginals(int count) override {
        const QString text =
            count == 1
                ? QStringLiteral("This batch would write over 1 of your original photos, which "
                                 "cannot be undone.\n\nReplace the original?")
                : QStringLiteral("This batch would write over %1 of your original photos, which "
                                 "cannot be undone.\n\nReplace the originals?")
                      .arg(count);
        // No is the default: Enter must not cost the originals.
        return shell::fncMsgBox(text, shell::MsgButtons::YesNo, shell::MsgIcon::Exclamation, {},
                                mOwner, 1) == shell::MsgAnswer::Yes;
    }

  private:
    frmStatus* mStatus;
    QWidget* mOwner;
};

// After a batch, the folder view and the basket show the files as they are now.
void subShowWrittenFiles(frmMain& window, const BatchSummary& summary) {
    frmMainBrowse* browse = window.browse();
    if (!browse)
        return;
    const QString listed = QFileInfo(browse->fncCurrentFolder()).canonicalFilePath();
    bool intoListedFolder = false;
    QStringList written;
    for (const BatchItemResult& item : summary.items) {
        if (item.outcome != BatchItemResult::Outcome::Saved)
            continue;
        written << item.output;
        if (!listed.isEmpty() && QFileInfo(item.output).canonicalPath() == listed)
            intoListedFolder = true;
    }
    // All at once: the basket's rows are gone through once, not once for every file written.
    browse->basket().fncRefreshFiles(written);
    if (intoListedFolder && !browse->fncListing())
        browse->subShowFilesInFolder(browse->fncCurrentFolder());
    // With the rows up to date, the preview and its panels follow a file written over.
    for (const BatchItemResult& item : summary.items)
        if (item.outcome == BatchItemResult::Outcome::Saved)
            browse->subReshowWrittenFile(item.output);
}

// The basket rows and the preview box, as the batch print reads them.
class WindowBasket : public PrintBasket {
  public:
    explicit WindowBasket(frmMain& window) : mWindow(window) {}
    int fncRowCount() const override { return mWindow.lvPagesModel.rowCount(); }
    QString fncRowText(int row) const override {
        return mWindow.lvPagesModel.index(row, 0).data().toString();
    }
    // The preview shows the row as a click on it would (with the optimized preview, after the
    // confirmed task list); a row whose file is shown already is not loaded again. A file that
    // is gone or no longer reads gives no image, not the picture shown before.
    QImage fncShowRow(int row) override {
        frmMainBrowse* browse = mWindow.browse();
        const QString path = mWindow.lvPagesModel.index(row, 0).data(kTagRole).toString();
        if (!browse || !QFileInfo(path).isFile())
            return {};
        browse->subShowFileInfo(mWindow.lvPagesModel, row);
        return browse->fncShownFile() == path ? mWindow.ibMainBox.image() : QImage();
    }
    QImage fncPreviewImage() const override { return mWindow.ibMainBox.image(); }

  private:
    frmMain& mWindow;
};

} // namespace

void subPlugOutputCommands(frmMain& window) {
    window.Commands.batchSaveOptions = [] {
        // Modal and without an owner, as the batch options have always opened.
        frmSaveSinglePage dialog;
        dialog.exec();
    };
    window.Commands.batchSave = [&window](frmStatus* status) {
        StatusObserver observer(status, &window);
        QImage lastPicture;
        BatchSummary summary;
        modVessaro::fncSaveSinglePage(window.lvPagesModel, window.lvEditBatch, window.ibTemp,
                                      &observer, &lastPicture, &summary);
        if (status)
            status->hide();
        subShowWrittenFiles(window, summary);
        // Every batch ends with its summary; the error report is for faults of the program.
        const bool troubled =
            summary.failed > 0 || !summary.notStarted.isEmpty() || !summary.notes.isEmpty();
        shell::fncMsgBox(summary.text(), shell::MsgButtons::OK,
                         troubled ? shell::MsgIcon::Exclamation : shell::MsgIcon::Information, {},
                         &window);
    };
    window.Commands.webAlbum = [&window] {
        // Modeless, owned by the window, gone when closed; the album keeps other jobs waiting.
        auto* album = new frmAlbum({&window.lvPagesModel, &window.lvEditBatch, &window.ibTemp,
                                    [&window] { window.subBeginLongJob(); },
                                    [&window] { window.subEndLongJob(); }},
                                   &window);
        album->setAttribute(Qt::WA_DeleteOnClose);
        album->show();
    };
    window.Commands.batchPrint = [&window] {
        if (window.browse() && !window.browse()->fncBringFullPicture())
            return;
        WindowBasket basket(window);
        window.subBeginLongJob();
        modPrint::subBatchPrint(basket, &window);
        window.subEndLongJob();
    };
    window.Commands.previewPrint = [&window] {
        if (window.browse() && !window.browse()->fncBringFullPicture())
            return;
        modPrint::subPreviewPrint(window.ibMainBox.image(), &window);
    };
    QObject::connect(window.cmdPreviewPrint, &QPushButton::clicked, &window,
                     [&window] { window.Commands.previewPrint(); });
    QObject::connect(window.mnuPreview[4], &QAction::triggered, &window, [&window] {
        // The menu stays open to a preview without an image; the print needs one.
        if (window.cmdPreviewPrint->isEnabled())
            window.Commands.previewPrint();
    });
    subPlugPackageCommands(window);
    subPlugBasketMenu(window);
    window.subRefreshCommands();
}
