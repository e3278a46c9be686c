#include "frmIPTCCategory.h"

#include "AttributeExchange.h"
#include "ImageBox.h"
#include "MetadataDialogParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmIPTCCategory::frmIPTCCategory(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmIPTCCategory"));
    setWindowTitle(QStringLiteral("Add Supplementaty Categories"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    lblSupCat = new QLabel(QStringLiteral("Supplemental Categories:"), this);
    // The word box comes first in the keyboard's order: the window opens with the keyboard in it.
    txtSupCatAdd = new QLineEdit(this);
    txtSupCatAdd->setObjectName(QStringLiteral("txtSupCatAdd"));
    lstSupCats = new QListWidget(this);
    lstSupCats->setObjectName(QStringLiteral("lstSupCats"));
    cmdAddSupCat = new QPushButton(QStringLiteral("Add"), this);
    cmdAddSupCat->setObjectName(QStringLiteral("cmdAddSupCat"));
    cmdAddSupCat->setAutoDefault(false);
    cmdDelSupCat = new QPushButton(QStringLiteral("Delete"), this);
    cmdDelSupCat->setObjectName(QStringLiteral("cmdDelSupCat"));
    cmdDelSupCat->setAutoDefault(false);
    lblUrgency = new QLabel(QStringLiteral("Urgency:"), this);
    cboUrgency = new QComboBox(this);
    cboUrgency->setObjectName(QStringLiteral("cboUrgency"));
    cboUrgency->setEditable(true);
    cboUrgency->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(lblSupCat, 0, 0, 1, 2);
    grid->addWidget(txtSupCatAdd, 1, 0);
    grid->addWidget(cmdAddSupCat, 1, 1);
    grid->addWidget(lstSupCats, 2, 0, 2, 1);
    grid->addWidget(cmdDelSupCat, 2, 1, Qt::AlignTop);
    auto* urgency = new QHBoxLayout;
    urgency->addWidget(lblUrgency);
    urgency->addWidget(cboUrgency);
    urgency->addStretch(1);
    grid->addLayout(urgency, 4, 0, 1, 2);
    layout->addLayout(grid, 1);
    metadatadialogs::subAddButtonRow(this, layout, cmdOK, cmdCancel);
    metadatadialogs::subAddOnEnter(txtSupCatAdd, cmdAddSupCat);
    connect(cmdAddSupCat, &QPushButton::clicked, this, &frmIPTCCategory::cmdAddSupCat_Click);
    connect(cmdDelSupCat, &QPushButton::clicked, this, &frmIPTCCategory::cmdDelSupCat_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmIPTCCategory::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 300);
    txtSupCatAdd->setFocus();
}

void frmIPTCCategory::subSetUp(const ImageBox& ImageBox1) {
    cboUrgency->clear();
    lstSupCats->clear();
    cboUrgency->addItems(modMetadata::fncUrgencyChoices());
    cboUrgency->setCurrentText(QStringLiteral("None"));
    if (!ImageBox1.HasImage())
        return;
    for (int i = 0; i < ImageBox1.IptcSupplementalCategoryCount(); ++i)
        lstSupCats->addItem(ImageBox1.IptcSupplementalCategory(i));
    cboUrgency->setCurrentText(modMetadata::fncUrgencyText(ImageBox1.IptcUrgency()));
}

void frmIPTCCategory::cmdAddSupCat_Click() {
    metadatadialogs::subAddFromBox(txtSupCatAdd, lstSupCats);
}

void frmIPTCCategory::cmdDelSupCat_Click() {
    metadatadialogs::subDeleteSelected(lstSupCats);
}

void frmIPTCCategory::cmdOK_Click() {
    // A category typed and not yet added is meant for the list, not dropped.
    cmdAddSupCat_Click();
    if (!onAccept || onAccept(metadatadialogs::fncItems(lstSupCats), cboUrgency->currentText()))
        accept();
}
