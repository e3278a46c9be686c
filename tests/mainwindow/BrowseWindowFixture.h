#pragma once
// The running main window with a small photo folder listed in its folder view, and the helpers
// the browsing tests read the lists with.
#include "FolderRows.h"
#include "MainWindowFixture.h"
#include "MainWindowWidgets.h"
#include "browse/BrowseFixture.h"
#include "frmMainBrowse.h"

#include <QStatusBar>
#include <QTreeView>

class BrowseWindowTest : public MainWindowTest {
  protected:
    browsetest::PhotoFolder photos;
    frmMain* w = nullptr;
    frmMainBrowse* b = nullptr;

    void startAndList(const QString& folder, int viewMode = 0) {
        w = &start();
        b = w->browse();
        ASSERT_NE(b, nullptr);
        // Let the start-up listing of the program's folder finish first.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !b->fncListing() && !b->fncListingDue(); }));
        list(folder, viewMode);
    }
    void list(const QString& folder, int viewMode = 0) {
        modINI::gSetup.FolderViewSettings.ViewMode = viewMode;
        b->ftvBrowse_FolderSelected(folder);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !b->fncListingDue() && !b->fncListing() && b->fncCurrentFolder() == folder;
            },
            testsupport::kWorkerWaitMs));
    }
    QStringList column(const QStandardItemModel& model, int c) const {
        QStringList texts;
        for (int r = 0; r < model.rowCount(); ++r)
            texts << model.item(r, c)->text();
        return texts;
    }
    int folderRow(const QString& name) const {
        return int(column(w->lvFolderModel, FolderItem::FileName).indexOf(name));
    }
    void selectFolderRows(const QStringList& names) {
        w->lvFolder->clearSelection();
        for (const QString& name : names)
            w->lvFolder->selectionModel()->select(w->lvFolderModel.index(folderRow(name), 0),
                                                  QItemSelectionModel::Select |
                                                      QItemSelectionModel::Rows);
    }
    QString panel(const char* key) const { return w->sbPanel(QString::fromLatin1(key))->text(); }
    // Waits until every entry of an opened basket file has been checked.
    void waitForBasketChecks() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return b->basket().fncThumbnailsPending() == 0; },
                                    testsupport::kWorkerWaitMs));
    }
};
