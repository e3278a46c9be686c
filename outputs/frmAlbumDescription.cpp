#include "frmAlbumDescription.h"

#include "BasketItem.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmAlbumDescription::frmAlbumDescription(QAbstractItemModel& lvPages, int row, QWidget* owner)
    : QDialog(owner), mBasket(lvPages), mRow(row) {
    setObjectName(QStringLiteral("frmAlbumDescription"));
    setWindowTitle(QStringLiteral("Add description"));
    setModal(true);
    const QString name = lvPages.index(row, BasketItem::FileName).data().toString();
    lblFile = new QLabel(QStringLiteral("Description of the image - '") + name + "'", this);
    lblFile->setTextFormat(Qt::PlainText);
    txtDescription = new QPlainTextEdit(this);
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescription->setPlainText(lvPages.index(row, BasketItem::Description).data().toString());
    cmdAdd = new QPushButton(QStringLiteral("Add"), this);
    cmdAdd->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cmdAdd, &QPushButton::clicked, this, &frmAlbumDescription::cmdAdd_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAlbumDescription::cmdCancel_Click);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFile);
    layout->addWidget(txtDescription, 1);
    layout->addLayout(buttons);
    resize(440, 260);
}

void frmAlbumDescription::subEditDescription(QAbstractItemModel& lvPages, int row, QWidget* owner) {
    if (row < 0 || row >= lvPages.rowCount())
        return;
    frmAlbumDescription dialog(lvPages, row, owner);
    dialog.exec();
}

void frmAlbumDescription::cmdAdd_Click() {
    hide();
    mBasket.setData(mBasket.index(mRow, BasketItem::Description), txtDescription->toPlainText());
    accept();
}

void frmAlbumDescription::cmdCancel_Click() {
    reject();
}
