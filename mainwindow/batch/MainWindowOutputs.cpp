#include "MainWindowOutputs.h"

#include "BatchObserver.h"
#include "MainWindowBasketMenu.h"
#include "MainWindowPackages.h"
#include "ListRoles.h"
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

// The batch save's progress in the status window.
class StatusObserver : public BatchObserver {
  public:
    explicit StatusObserver(frmStatus* status) : mStatus(status) {}
    void setMaximum(int maximum) override {
        if (mStatus)
            mStatus->pbQueue->setMaximum(maximum);
    }
    void setValue(int value) override {
        if (mStatus)
            mStatus->pbQueue->setValue(value);
    }
    void setVisible(bool visible) override {
        if (mStatus)
            mStatus->pbQueue->setVisible(visible);
    }
    void itemFinished(const BatchItemResult& item) override {
        if (mStatus)
            mStatus->lblMessage->setText(QFileInfo(item.source).fileName());
    }

  private:
    frmStatus* mStatus;
};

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
        StatusObserver observer(status);
        QImage lastPicture;
        modVessaro::fncSaveSinglePage(window.lvPagesModel, window.lvEditBatch, window.ibTemp,
                                      &observer, &lastPicture);
    };
    window.Commands.batchPrint = [&window] {
        WindowBasket basket(window);
        window.subBeginLongJob();
        modPrint::subBatchPrint(basket, &window);
        window.subEndLongJob();
    };
    window.Commands.previewPrint = [&window] {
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
