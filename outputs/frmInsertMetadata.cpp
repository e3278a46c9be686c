#include "frmInsertMetadata.h"

#include "AlbumCaptions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int kMinimumWidth = 200;
constexpr int kMinimumHeight = 300;
constexpr int kMargin = 8;
} // namespace

frmInsertMetadata::frmInsertMetadata(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmInsertMetadata"));
    setWindowTitle(QStringLiteral("Insertable metadata tags"));
    setModal(true);
    chkSelectAll = new QCheckBox(QStringLiteral("Select All"), this);
    chkSelectAll->move(kMargin, kMargin);
    chkSelectAll->adjustSize();
    lstMetadata = new QListWidget(this);
    // Each click switches the entry's selection on or off.
    lstMetadata->setSelectionMode(QAbstractItemView::MultiSelection);
    picOK = new QWidget(this);
    cmdOK = new QPushButton(QStringLiteral("OK"), picOK);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), picOK);
    auto* buttons = new QHBoxLayout(picOK);
    buttons->setContentsMargins(kMargin, 0, kMargin, kMargin * 2);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    picOK->adjustSize();
    connect(chkSelectAll, &QCheckBox::clicked, this, &frmInsertMetadata::chkSelectAll_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmInsertMetadata::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmInsertMetadata::cmdCancel_Click);
    subFillMetadataList();
    resize(320, 460);
}

void frmInsertMetadata::subFillMetadataList() {
    lstMetadata->addItems(albumcaptions::fncCaptions());
}

void frmInsertMetadata::chkSelectAll_Click() {
    if (chkSelectAll->isChecked())
        lstMetadata->selectAll();
    else
        lstMetadata->clearSelection();
}

void frmInsertMetadata::cmdOK_Click() {
    hide();
    accept();
}

void frmInsertMetadata::cmdCancel_Click() {
    hide();
    lstMetadata->clearSelection();
    reject();
}

QStringList frmInsertMetadata::fncSelectedCaptions() const {
    QStringList captions;
    for (int i = 0; i < lstMetadata->count(); ++i)
        if (lstMetadata->item(i)->isSelected())
            captions << lstMetadata->item(i)->text();
    return captions;
}

void frmInsertMetadata::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (width() < kMinimumWidth || height() < kMinimumHeight) {
        resize(std::max(width(), kMinimumWidth), std::max(height(), kMinimumHeight));
        return;
    }
    const int top = chkSelectAll->y() + chkSelectAll->height();
    lstMetadata->setGeometry(kMargin, top, width() - 2 * kMargin,
                             height() - picOK->height() - top - kMargin);
    picOK->move(width() - picOK->width(), height() - picOK->height());
}
