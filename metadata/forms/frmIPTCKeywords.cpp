#include "frmIPTCKeywords.h"

#include "ImageBox.h"
#include "MetadataDialogParts.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmIPTCKeywords::frmIPTCKeywords(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmIPTCKeywords"));
    setWindowTitle(QStringLiteral("Keywords"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    // The word box comes first in the keyboard's order: the window opens with the keyboard in it.
    txtKeywordAdd = new QLineEdit(this);
    txtKeywordAdd->setObjectName(QStringLiteral("txtKeywordAdd"));
    lstKeywords = new QListWidget(this);
    lstKeywords->setObjectName(QStringLiteral("lstKeywords"));
    cmdAddKeyword = new QPushButton(QStringLiteral("Add"), this);
    cmdAddKeyword->setObjectName(QStringLiteral("cmdAddKeyword"));
    cmdAddKeyword->setAutoDefault(false);
    cmdDelKeyword = new QPushButton(QStringLiteral("Delete"), this);
    cmdDelKeyword->setObjectName(QStringLiteral("cmdDelKeyword"));
    cmdDelKeyword->setAutoDefault(false);
    grid->addWidget(txtKeywordAdd, 0, 0);
    grid->addWidget(cmdAddKeyword, 0, 1);
    grid->addWidget(lstKeywords, 1, 0, 2, 1);
    grid->addWidget(cmdDelKeyword, 1, 1, Qt::AlignTop);
    layout->addLayout(grid, 1);
    metadatadialogs::subAddButtonRow(this, layout, cmdOK, cmdCancel);
    metadatadialogs::subAddOnEnter(txtKeywordAdd, cmdAddKeyword);
    connect(cmdAddKeyword, &QPushButton::clicked, this, &frmIPTCKeywords::cmdAddKeyword_Click);
    connect(cmdDelKeyword, &QPushButton::clicked, this, &frmIPTCKeywords::cmdDelKeyword_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmIPTCKeywords::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 260);
    txtKeywordAdd->setFocus();
}

void frmIPTCKeywords::subSetUp(const ImageBox& ImageBox1) {
    if (!ImageBox1.HasImage())
        return;
    lstKeywords->clear();
    for (int i = 0; i < ImageBox1.IptcKeywordCount(); ++i)
        lstKeywords->addItem(ImageBox1.IptcKeyword(i));
}

void frmIPTCKeywords::cmdAddKeyword_Click() {
    metadatadialogs::subAddFromBox(txtKeywordAdd, lstKeywords);
}

void frmIPTCKeywords::cmdDelKeyword_Click() {
    metadatadialogs::subDeleteSelected(lstKeywords);
}

void frmIPTCKeywords::cmdOK_Click() {
    // A word typed and not yet added is meant for the list, not dropped.
    cmdAddKeyword_Click();
    if (!onAccept || onAccept(metadatadialogs::fncItems(lstKeywords)))
        accept();
}
