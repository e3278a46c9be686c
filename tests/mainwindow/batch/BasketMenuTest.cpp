// The basket's context menu and the preview's "Save Preview As" menu through the program's own
// window: which entries a selection offers, the outputs of a row not yet shown, the interactive
// save window kept single, the album description and renaming a row.
#include "BasketItem.h"
#include "ImageBox.h"
#include "MainWindowBasketMenu.h"
#include "MainWindowOutputs.h"
#include "ModalDriver.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmAlbumDescription.h"
#include "frmGreetingDemo.h"
#include "frmMain.h"
#include "frmMainBrowse.h"
#include "frmSaveAdvanced.h"
#include "modINI.h"
#include "modVessaro.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>
#include <memory>

namespace {

class BasketMenuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
        window = std::make_unique<frmMain>();
        subPlugOutputCommands(*window);
        window->resize(1024, 768);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QSize sizes[] = {{640, 480}, {800, 600}, {801, 600}};
        for (int i = 0; i < 3; ++i) {
            const QString path = dir.filePath(QStringLiteral("p%1.jpg").arg(i));
            ImageBox box;
            ASSERT_TRUE(box.setBitmapHandle(QImage(sizes[i], QImage::Format_RGB32)));
            ASSERT_TRUE(box.SaveFile(path));
            ASSERT_EQ(window->browse()->basket().fncAddListedFile(path, {}), 1);
        }
    }
    void TearDown() override {
        EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
        window->close();
        window.reset();
    }
    // Clicks row `row` with the mouse, as the user selects it.
    void clickRow(int row, Qt::KeyboardModifiers keys = {}) {
        const QRect at = window->lvPages->visualRect(window->lvPagesModel.index(row, 0));
        QTest::mouseClick(window->lvPages->viewport(), Qt::LeftButton, keys, at.center());
        QCoreApplication::processEvents();
        EXPECT_TRUE(QTest::qWaitFor([this] { return window->browse()->fncPreviewSettled(); },
                                    testsupport::kWorkerWaitMs));
    }
    // The context menu as the right button leaves it.
    QList<bool> rightClickRow(int row) {
        const QRect at = window->lvPages->visualRect(window->lvPagesModel.index(row, 0));
        QTest::mouseClick(window->lvPages->viewport(), Qt::RightButton, {}, at.center());
        QMenu* menu = fncBasketMenu(*window);
        EXPECT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QList<bool> enabled;
        for (QAction* entry : menu->actions())
            if (!entry->isSeparator())
                enabled << entry->isEnabled();
        menu->hide();
        return enabled;
    }
    QString rowTag(int row) const {
        return window->lvPagesModel.index(row, BasketItem::FileName).data(Qt::UserRole).toString();
    }

    QTemporaryDir dir;
    shell::ScriptedDialogService dialogs;
    std::unique_ptr<frmMain> window;
};

TEST_F(BasketMenuTest, TheMenuOffersWhatTheSelectionAllows) {
    clickRow(0);
    EXPECT_EQ(rightClickRow(0), (QList<bool>{true, true, true, true, true, true, true}));
    clickRow(1, Qt::ControlModifier);
    EXPECT_EQ(rightClickRow(1), (QList<bool>{false, false, false, false, false, false, true}));
    // Rows but none selected: nothing that needs a row.
    window->lvPages->selectionModel()->clearSelection();
    lvPages_ContextMenu(*window, window->mapToGlobal(QPoint(20, 20)));
    QList<bool> enabled;
    for (QAction* entry : fncBasketMenu(*window)->actions())
        if (!entry->isSeparator())
            enabled << entry->isEnabled();
    fncBasketMenu(*window)->hide();
    EXPECT_EQ(enabled, (QList<bool>{false, false, false, false, false, false, true}));
}

TEST_F(BasketMenuTest, OutputsShowTheRowFirstAndTheGreetingKeepsItsLimit) {
    EXPECT_TRUE(window->mnuPreview[6]->isEnabled());
    // An empty preview: "Save Preview As" does nothing.
    mnuSavePreviewAs_Click(*window, 1);
    EXPECT_EQ(window->findChild<frmSaveAdvanced*>(), nullptr);

    clickRow(0);
    window->lvPages->setCurrentIndex(window->lvPagesModel.index(1, 0));
    ASSERT_NE(window->ibMainBox.Tag, rowTag(1));
    bool seen = false;
    shell::subWhenModal<frmGreetingDemo>([&seen](frmGreetingDemo* dialog) {
        seen = true;
        dialog->reject();
    });
    fncBasketMenu(*window)->actions()[2]->trigger();
    EXPECT_TRUE(seen);
    EXPECT_EQ(window->ibMainBox.Tag, rowTag(1));
    EXPECT_EQ(window->ibMainBox.ImageWidth(), 800);

    window->lvPages->setCurrentIndex(window->lvPagesModel.index(2, 0));
    dialogs.answerMessage(shell::MsgAnswer::OK);
    fncBasketMenu(*window)->actions()[2]->trigger();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith(
        "Greeting image is confined to 800x600 size resolution only!"));
    EXPECT_TRUE(dialogs.messageTexts()[0].endsWith(
        "Please resize the image to fit within this size and try again."));

    // The interactive save window: one at a time, holding the row's picture.
    fncBasketMenu(*window)->actions()[1]->trigger();
    window->findChild<QAction*>("mnuSavePreviewAs1")->trigger();
    ASSERT_EQ(window->findChildren<frmSaveAdvanced*>().size(), 1);
    auto* save = window->findChild<frmSaveAdvanced*>();
    EXPECT_TRUE(save->isVisible());
    EXPECT_EQ(save->ibOriginalBox.ImageWidth(), 801);
    save->cmdCancel->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->findChild<frmSaveAdvanced*>() == nullptr; }));

    // Image document: the box's own save dialog.
    const QString copy = dir.filePath("copy.png");
    ImageBox::setSaveDialog([copy](const QString&) { return copy; });
    window->findChild<QAction*>("mnuSavePreviewAs0")->trigger();
    ImageBox::setSaveDialog({});
    EXPECT_TRUE(QFileInfo::exists(copy));
}

TEST_F(BasketMenuTest, AHiddenOrMinimisedSaveWindowComesBackWhenAskedAgain) {
    clickRow(0);
    window->findChild<QAction*>("mnuSavePreviewAs1")->trigger();
    auto* save = window->findChild<frmSaveAdvanced*>();
    ASSERT_NE(save, nullptr);
    save->hide();
    window->findChild<QAction*>("mnuSavePreviewAs1")->trigger();
    EXPECT_TRUE(save->isVisible());
    save->showMinimized();
    window->findChild<QAction*>("mnuSavePreviewAs1")->trigger();
    EXPECT_FALSE(save->isMinimized());
    EXPECT_TRUE(save->isVisible());
    EXPECT_EQ(window->findChildren<frmSaveAdvanced*>().size(), 1);
}

// "Image document" through the dialog service: a name without an extension gets the chosen
// format's, and a write that failed is told with its reason.
TEST_F(BasketMenuTest, SavingThePreviewAsAnImageAddsTheExtensionAndReportsAFailure) {
    clickRow(0);
    QAction* asImage = window->findChild<QAction*>("mnuSavePreviewAs0");
    dialogs.answerSave(dir.filePath("copy"), 2); // PNG chosen
    asImage->trigger();
    EXPECT_EQ(QImage(dir.filePath("copy.png")).size(), QSize(640, 480));
    EXPECT_TRUE(dialogs.messages.isEmpty());

    // A folder that cannot be written into: the file under it is a plain file.
    dialogs.answerSave(dir.filePath("p0.jpg/copy.png"));
    dialogs.answerMessage(shell::MsgAnswer::OK);
    asImage->trigger();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts()[0].startsWith("The image could not be saved"));
    EXPECT_TRUE(dialogs.messageTexts()[0].contains("p0.jpg/copy.png"));

    // Cancelled: nothing is said.
    dialogs.cancelSave();
    asImage->trigger();
    EXPECT_EQ(dialogs.messageTexts().size(), 1);
}

TEST_F(BasketMenuTest, DescriptionAndRenameChangeTheRow) {
    clickRow(1);
    shell::subWhenModal<frmAlbumDescription>([](frmAlbumDescription* dialog) {
        dialog->txtDescription->setPlainText("Tom & \"Jerry\" at sea");
        dialog->cmdAdd->click();
    });
    const QRect at = window->lvPages->visualRect(window->lvPagesModel.index(1, 0));
    QTest::mouseDClick(window->lvPages->viewport(), Qt::LeftButton, {}, at.center());
    EXPECT_EQ(window->lvPagesModel.index(1, BasketItem::Description).data().toString(),
              "Tom & \"Jerry\" at sea");
    // The menu's entry opens the same dialog; Cancel keeps the row.
    shell::subWhenModal<frmAlbumDescription>(
        [](frmAlbumDescription* dialog) { dialog->cmdCancel->click(); });
    fncBasketMenu(*window)->actions()[5]->trigger();
    EXPECT_EQ(window->lvPagesModel.index(1, BasketItem::Description).data().toString(),
              "Tom & \"Jerry\" at sea");

    fncBasketMenu(*window)->actions()[6]->trigger();
    auto* editor = window->lvPages->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, "Harbour");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->lvPagesModel.index(1, BasketItem::FileName).data().toString() == "Harbour";
    })) << editor->text().toStdString();
    EXPECT_EQ(window->lvPagesModel.index(1, BasketItem::FileName).data().toString(), "Harbour");

    // The batch names the row's output after its new title.
    const QString out = dir.filePath("out");
    auto& batch = modINI::gSetup.BatchSaveSettings;
    batch.NamingMode = 0;
    batch.UseDestinationFolder = 1;
    batch.DestinationFolder = out;
    batch.Overwrite = 0;
    BatchSummary summary;
    modVessaro::fncSaveSinglePage(window->lvPagesModel, window->lvEditBatch, window->ibTemp,
                                  nullptr, nullptr, &summary);
    EXPECT_EQ(summary.saved, 3) << summary.text().toStdString();
    EXPECT_TRUE(QFileInfo::exists(out + "/Harbour.jpg")) << summary.text().toStdString();

    fncBasketMenu(*window)->actions()[7]->trigger();
    EXPECT_EQ(window->lvPagesModel.rowCount(), 2);
}

TEST_F(BasketMenuTest, ScreensOfTheInteractiveSaveWindowAndTheMenu) {
    clickRow(0);
    window->findChild<QAction*>("mnuSavePreviewAs1")->trigger();
    auto* save = window->findChild<frmSaveAdvanced*>();
    ASSERT_NE(save, nullptr);
    save->resize(900, 600);
    EXPECT_TRUE(testsupport::renderScreen(*save, QStringLiteral("frmSaveAdvanced")));
    save->cmdCancel->click();

    const QRect at = window->lvPages->visualRect(window->lvPagesModel.index(0, 0));
    QTest::mouseClick(window->lvPages->viewport(), Qt::RightButton, {}, at.center());
    QMenu* menu = fncBasketMenu(*window);
    ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
    EXPECT_TRUE(menu->grab().toImage().save(testsupport::screensDir() +
                                            QStringLiteral("/basket_context_menu.png")));
    menu->hide();
}

} // namespace
