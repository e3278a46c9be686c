// Renders the album's dialogs to PNG files in build/screens, so they can be looked at.
#include "BasketItem.h"
#include "TestSupport.h"
#include "frmAlbum.h"
#include "frmAlbumDescription.h"
#include "frmInsertMetadata.h"
#include "modINI.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <gtest/gtest.h>

namespace {

void render(QWidget& window, const QString& name) {
    ASSERT_TRUE(testsupport::renderScreen(window, name)) << name.toStdString();
    EXPECT_GT(window.width(), 150);
    EXPECT_GT(window.height(), 100);
}

} // namespace

TEST(Screens, AlbumDialogs) {
    modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    frmAlbum album({});
    album.lstMetadataModel.appendRow(new QStandardItem("EXIF - Make"));
    album.lstMetadataModel.appendRow(new QStandardItem("IPTC - City"));
    render(album, QStringLiteral("frmAlbum"));

    frmInsertMetadata chooser;
    chooser.lstMetadata->item(0)->setSelected(true);
    chooser.lstMetadata->item(12)->setSelected(true);
    render(chooser, QStringLiteral("frmInsertMetadata"));

    QStandardItemModel basket;
    QList<QStandardItem*> row;
    for (int c = 0; c < BasketItem::ColumnCount; ++c)
        row << new QStandardItem;
    row[BasketItem::FileName]->setText("holiday_001.jpg");
    row[BasketItem::Description]->setText("Sunset over the harbour, seen from the old lighthouse.");
    basket.appendRow(row);
    frmAlbumDescription description(basket, 0);
    render(description, QStringLiteral("frmAlbumDescription"));
}
