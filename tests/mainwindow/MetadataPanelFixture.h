#pragma once
// The running main window with its metadata panel plugged in, a folder of fixture photos shown
// through the folder view, and helpers that play the user on the panel's lists and bars.
#include "ListRoles.h"
#include "MainWindowFixture.h"
#include "MetadataList.h"
#include "MetadataTestSupport.h"
#include "ModalDriver.h"
#include "TestSupport.h"
#include "frmMainBrowse.h"
#include "frmMainMetadata.h"
#include "modUserMessage.h"

#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

class MetadataPanelTest : public MainWindowTest {
  protected:
    QTemporaryDir photos;
    frmMain* w = nullptr;
    frmMainBrowse* b = nullptr;
    QStringList messages; // the user messages shown
    modUserMessage::MessageSink previousMessages;

    void SetUp() override {
        MainWindowTest::SetUp();
        previousMessages = modUserMessage::subSetMessageSink(
            [this](const modUserMessage::UserMessage& m) { messages << m.text; });
    }
    void TearDown() override {
        MainWindowTest::TearDown();
        modUserMessage::subSetMessageSink(previousMessages);
    }

    QString path(const QString& name) const { return photos.filePath(name); }

    // Starts the window, plugs the panel in and lists the photo folder.
    void startWithPhotos() {
        w = &start();
        b = w->browse();
        ASSERT_NE(subPlugMetadataPanel(*w), nullptr);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !b->fncListing() && !b->fncListingDue(); }));
        b->ftvBrowse_FolderSelected(photos.path());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return !b->fncListingDue() && !b->fncListing() &&
                       b->fncCurrentFolder() == photos.path() && w->lvFolderModel.rowCount() > 0;
            },
            20000));
    }

    // Clicks the file's row in the folder view and waits until the preview shows it.
    void showFile(const QString& name) {
        int row = -1;
        for (int r = 0; r < w->lvFolderModel.rowCount(); ++r)
            if (w->lvFolderModel.item(r)->data(kTagRole).toString() == path(name))
                row = r;
        ASSERT_GE(row, 0) << name.toStdString();
        const QModelIndex index = w->lvFolderModel.index(row, 0);
        w->lvFolder->scrollTo(index);
        const QPoint at = w->lvFolder->visualRect(index).center();
        QTest::mouseClick(w->lvFolder->viewport(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return b->fncShownFile() == path(name); },
                                    testsupport::kWorkerWaitMs));
    }

    void showTab(int tab) {
        w->tbsMetadata->setCurrentIndex(tab);
        QCoreApplication::processEvents();
    }

    // The row of the EXIF list whose tag (attribute name) or of the IPTC list whose caption is
    // `name`; -1 when none.
    int exifRow(const QString& name) const {
        for (int r = 0; r < b->lvExifList.rowCount(); ++r)
            if (b->lvExifList.RowTag(r) == name)
                return r;
        return -1;
    }
    int iptcRow(const QString& caption) const {
        for (int r = 0; r < b->lvIPTCList.rowCount(); ++r)
            if (b->lvIPTCList.RowText(r) == caption)
                return r;
        return -1;
    }

    // Clicks a row of a list view (double-clicks when asked).
    static void clickRow(QTreeView* view, int row, bool twice = false) {
        ASSERT_GE(row, 0);
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    }

    static void click(QPushButton* button) {
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // While it lives, any modal dialog that opens is closed at once and counted: for steps that
    // must not open one, so a fault fails the test instead of hanging it.
    struct NoDialogExpected {
        QTimer timer;
        int opened = 0;
        NoDialogExpected() {
            timer.setInterval(10);
            QObject::connect(&timer, &QTimer::timeout, [this] {
                if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    ++opened;
                    dialog->reject();
                }
            });
            timer.start();
        }
    };

    static QString exif(const QString& file, const char* key) {
        return metadatatest::exiv2Value(file, QString::fromLatin1(key));
    }
};
