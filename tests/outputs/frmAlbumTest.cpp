// The album's three dialogs driven with real key and mouse events: the options dialog over the
// live settings record, the metadata chooser and the description dialog.
#include "frmAlbum.h"

#include "AlbumCaptions.h"
#include "BasketItem.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmAlbumDescription.h"
#include "frmInsertMetadata.h"
#include "modAppPaths.h"
#include "modINI.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class AlbumDialogFixture : public ::testing::Test {
  protected:
    // The dialogs read and write the global settings record directly, so it is reset to the
    // defaults here; otherwise one test's stored choices would show up in the next.
    void SetUp() override {
        modINI::gSetup = modINI::fncDefaultSetup(modINI::fncDefaultsContext());
    }
    static setup::AlbumSettings& record() { return modINI::gSetup.AlbumSettings; }

    // Pumps the event loop twice after asking for focus so the focus change has been delivered
    // before the caller goes on. Moving focus away from a number box is what makes it apply its
    // limits, as the range checks below rely on.
    static void focus(QWidget* box) {
        box->activateWindow();
        box->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Select-all plus Backspace empties the box as a user would. An emptied number box refills
    // itself with its default, selected, so the typed keys then replace that default.
    static void replaceText(QLineEdit* box, const QString& typed) {
        focus(box);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, typed);
    }

    shell::ScriptedDialogService dialogs;
    QTemporaryDir dir;
};

} // namespace

TEST_F(AlbumDialogFixture, FirstUseShowsTheDefaults) {
    frmAlbum dialog({});
    EXPECT_EQ(dialog.windowTitle(), "Generate web album");
    EXPECT_EQ(dialog.TThumbnailWidth->text(), "150");
    EXPECT_EQ(dialog.TthumbnailHeight->text(), "150");
    EXPECT_EQ(dialog.TPicturesPerRow->text(), "5");
    EXPECT_EQ(dialog.TBorderSize->text(), "1");
    EXPECT_EQ(dialog.TableBorderSize->text(), "1");
    EXPECT_EQ(dialog.TThumbnailWidthD->value(), 150);
    EXPECT_EQ(dialog.sldQuality->value(), 75);
    EXPECT_EQ(dialog.lblJPGQuality->text(), "75");
    EXPECT_EQ(dialog.cboFonts->currentText(), "Arial");
    EXPECT_EQ(dialog.cboFontSize->currentText(), "3");
    EXPECT_EQ(dialog.TAlbumTitle->text(), "My Album");
    // The folder box shows the application path without its trailing separator, so one is added
    // before comparing.
    EXPECT_EQ(dialog.txtFolder->text() + "/", modAppPaths::fncAppPath());
    EXPECT_TRUE(dialog.optPageStyle[0]->isChecked());
    EXPECT_TRUE(dialog.optContainerBackground[0]->isChecked());
    EXPECT_EQ(dialog.mCellPictureName, "BLUE_CELL.GIF");
    EXPECT_EQ(dialog.mPagePictureName, "VIOLET_BG.GIF");
    EXPECT_EQ(frmAlbum::fncFaceColor(dialog.AlbumBackground), 0x8000000Eu);
    EXPECT_TRUE(dialog.chkProcessTaskBasket->isChecked());
    EXPECT_FALSE(dialog.chkOpenWhenOver->isChecked());
    EXPECT_EQ(dialog.lstMetadataModel.rowCount(), 0);
}

TEST_F(AlbumDialogFixture, NumberBoxesKeepTheirRanges) {
    frmAlbum dialog({});
    dialog.show();
    // Emptying the width box does not leave it empty: it shows the default 80 with all of it
    // selected, ready to be overtyped.
    replaceText(dialog.TThumbnailWidth, "");
    EXPECT_EQ(dialog.TThumbnailWidth->text(), "80");
    EXPECT_EQ(dialog.TThumbnailWidth->selectedText(), "80");
    const struct {
        QLineEdit* box;
        QString typed;
        QString kept;
    } cases[] = {{dialog.TThumbnailWidth, "1", "30"},    {dialog.TThumbnailWidth, "999", "300"},
                 {dialog.TthumbnailHeight, "abc", "80"}, {dialog.TableBorderSize, "9", "8"},
                 {dialog.TableBorderSize, "0", "0"},     {dialog.TPicturesPerRow, "1", "2"},
                 {dialog.TBorderSize, "x5", "5"}};
    for (const auto& c : cases) {
        replaceText(c.box, c.typed);
        focus(dialog.TAlbumTitle);
        EXPECT_EQ(c.box->text(), c.kept) << c.typed.toStdString();
    }
    // Letters that arrive by pasting become the maximum when the box is left.
    focus(dialog.TThumbnailWidth);
    // setText skips the key filtering, so letters reach the box and are only dealt with when focus
    // leaves.
    dialog.TThumbnailWidth->setText("abc");
    focus(dialog.TAlbumTitle);
    EXPECT_EQ(dialog.TThumbnailWidth->text(), "300");
    EXPECT_EQ(dialog.TThumbnailWidthD->value(), 300);
    // The spin's upper arrow lowers the value.
    dialog.TThumbnailWidthD->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(dialog.TThumbnailWidth->text(), "299");
}

TEST_F(AlbumDialogFixture, OptionsShowTheirPanelsAndCancelStoresNothing) {
    // These values are stored before the dialog is built because it reads them only when
    // constructed. Page image 3 shows up as the GREY_BG.GIF name checked below.
    record().Container.Background = 2;
    record().Page.Style = 1;
    record().Page.Image = 3;
    auto* dialog = new frmAlbum({});
    // The dialog deletes itself when Cancel closes it, so the test never deletes it and does not
    // touch the pointer after that click.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    EXPECT_TRUE(dialog->picContainerBackgroundColor->isVisible());
    EXPECT_FALSE(dialog->picContainerBackgroundImage->isVisible());
    EXPECT_TRUE(dialog->picPageColor->isVisible());
    EXPECT_FALSE(dialog->picPageImage->isVisible());
    EXPECT_EQ(dialog->mPagePictureName, "GREY_BG.GIF");
    QTest::mouseClick(dialog->optContainerBackground[1], Qt::LeftButton);
    EXPECT_FALSE(dialog->picContainerBackgroundColor->isVisible());
    EXPECT_FALSE(dialog->picContainerBackgroundImage->isVisible());
    QTest::mouseClick(dialog->optPageStyle[0], Qt::LeftButton);
    EXPECT_TRUE(dialog->picPageImage->isVisible());
    dialog->optContainerImage[4]->click();
    EXPECT_EQ(dialog->mCellPictureName, "ORANGE_CELL.GIF");

    // The answer is queued before the click that opens the colour dialog. The button's face colour
    // keeps red in the low byte: 0x12, 0x34, 0x56 reads back as 0x563412.
    dialogs.answerColor(QColor(0x12, 0x34, 0x56));
    QTest::mouseClick(dialog->cmdFontColor, Qt::LeftButton);
    EXPECT_EQ(frmAlbum::fncFaceColor(dialog->cmdFontColor), 0x563412u);
    // With the colour choice cancelled, the border button reports 0.
    dialogs.cancelColor();
    QTest::mouseClick(dialog->BorderColor, Qt::LeftButton);
    EXPECT_EQ(frmAlbum::fncFaceColor(dialog->BorderColor), 0u);

    // A copy is taken before Cancel so the record can be compared field by field afterwards.
    // Page.Style must still be 1 even though style 0 was clicked.
    const setup::AlbumSettings before = record();
    QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(record().Container.Background, before.Container.Background);
    EXPECT_EQ(record().Font.Color, before.Font.Color);
    EXPECT_EQ(record().Page.Style, 1);
}

TEST_F(AlbumDialogFixture, CaptionListIsChosenSavedOpenedAndTrimmed) {
    frmAlbum dialog({});
    dialog.show();
    // Chosen twice: each caption once, new ones after the listed ones.
    for (const QStringList& pick : {QStringList{"EXIF - Make"}, {"EXIF - Make", "IPTC - City"}}) {
        // The handler runs on the next modal window, the chooser opened by the click below. It
        // clicks the centre of each wanted item inside the list's viewport, where the list takes
        // mouse input, and then OK.
        testsupport::whenModal([pick](QWidget* modal) {
            auto* chooser = qobject_cast<frmInsertMetadata*>(modal);
            ASSERT_NE(chooser, nullptr);
            for (int i = 0; i < chooser->lstMetadata->count(); ++i)
                if (pick.contains(chooser->lstMetadata->item(i)->text()))
                    QTest::mouseClick(
                        chooser->lstMetadata->viewport(), Qt::LeftButton, {},
                        chooser->lstMetadata->visualItemRect(chooser->lstMetadata->item(i))
                            .center());
            QTest::mouseClick(chooser->cmdOK, Qt::LeftButton);
        });
        QTest::mouseClick(dialog.cmdChooseMetadata, Qt::LeftButton);
    }
    // The second pick offered "EXIF - Make" again, yet it appears once, with "IPTC - City" after
    // it.
    EXPECT_EQ(dialog.fncCaptions(), (QStringList{"EXIF - Make", "IPTC - City"}));

    // Saved under a name without extension: ".mbf" is added; opened again in file order.
    dialogs.answerSave(dir.filePath("captions"));
    QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(dir.filePath("captions.mbf")));
    QTest::mouseClick(dialog.cmdNew, Qt::LeftButton);
    EXPECT_EQ(dialog.lstMetadataModel.rowCount(), 0);
    // An empty list asks for no file and says why nothing was saved.
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
    // Still one save request: with an empty list no file name was asked for, only the message
    // answered above was shown.
    EXPECT_EQ(dialogs.saves.size(), 1);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("The caption list is empty"))
        << dialogs.messages[0].text.toStdString();
    // Cleared so the later message check counts only what the failed open produces.
    dialogs.messages.clear();
    dialogs.answerOpen(dir.filePath("captions.mbf"));
    QTest::mouseClick(dialog.cmdOpen, Qt::LeftButton);
    EXPECT_EQ(dialog.fncCaptions(), (QStringList{"EXIF - Make", "IPTC - City"}));

    // Remove needs a selected entry.
    QTest::mouseClick(dialog.cmdRemove, Qt::LeftButton);
    EXPECT_EQ(dialog.lstMetadataModel.rowCount(), 2);
    dialog.lstMetadata->setCurrentIndex(dialog.lstMetadataModel.index(0, 0));
    QTest::mouseClick(dialog.cmdRemove, Qt::LeftButton);
    EXPECT_EQ(dialog.fncCaptions(), QStringList{"IPTC - City"});

    // A file that is no caption list is refused with a message.
    dialogs.answerOpen(dir.filePath("missing.mbf"));
    dialogs.answerMessage(shell::MsgAnswer::OK);
    QTest::mouseClick(dialog.cmdOpen, Qt::LeftButton);
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList{"Error opening metadata basket !\nPlease select a valid file."});
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(AlbumDialogFixture, ChooserSelectsAllClearsOnCancelAndKeepsItsSize) {
    frmInsertMetadata chooser;
    chooser.show();
    // The chooser lists 65 captions, from "EXIF - Make" at row 0 to "IPTC - Custom Field 20" at
    // row 64.
    EXPECT_EQ(chooser.lstMetadata->count(), 65);
    EXPECT_EQ(chooser.lstMetadata->item(0)->text(), "EXIF - Make");
    EXPECT_EQ(chooser.lstMetadata->item(64)->text(), "IPTC - Custom Field 20");
    // A row already selected by hand does not disturb Select All, which yields every caption in
    // list order; a second click clears them all.
    chooser.lstMetadata->item(3)->setSelected(true);
    QTest::mouseClick(chooser.chkSelectAll, Qt::LeftButton);
    EXPECT_EQ(chooser.fncSelectedCaptions(), albumcaptions::fncCaptions());
    QTest::mouseClick(chooser.chkSelectAll, Qt::LeftButton);
    EXPECT_TRUE(chooser.fncSelectedCaptions().isEmpty());
    // Everything is selected again before Cancel, so the empty result afterwards shows that Cancel
    // clears the selection as it hides the chooser.
    QTest::mouseClick(chooser.chkSelectAll, Qt::LeftButton);
    QTest::mouseClick(chooser.cmdCancel, Qt::LeftButton);
    EXPECT_FALSE(chooser.isVisible());
    EXPECT_TRUE(chooser.fncSelectedCaptions().isEmpty());
    chooser.show();
    // A resize below the minimum is not honoured: after the events are processed the chooser is
    // still at least 200 by 300.
    chooser.resize(100, 120);
    QCoreApplication::processEvents();
    EXPECT_GE(chooser.width(), 200);
    EXPECT_GE(chooser.height(), 300);
}

TEST_F(AlbumDialogFixture, DescriptionKeepsWhatWasTypedOnAdd) {
    QStandardItemModel basket;
    QList<QStandardItem*> row;
    // Every column gets an item so the dialog can read and write any basket column of row 0.
    for (int c = 0; c < BasketItem::ColumnCount; ++c)
        row << new QStandardItem;
    row[BasketItem::FileName]->setText("beach.jpg");
    row[BasketItem::Description]->setText("old words");
    basket.appendRow(row);

    {
        // Each dialog lives in its own block so it is destroyed before the basket is checked; the
        // text must already be stored by the time Add is handled.
        frmAlbumDescription dialog(basket, 0);
        dialog.show();
        EXPECT_EQ(dialog.lblFile->text(), "Description of the image - 'beach.jpg'");
        EXPECT_EQ(dialog.txtDescription->toPlainText(), "old words");
        dialog.txtDescription->clear();
        focus(dialog.txtDescription);
        QTest::keyClicks(dialog.txtDescription, "Sun \"&\" sea");
        QTest::keyClick(dialog.txtDescription, Qt::Key_Return);
        QTest::keyClicks(dialog.txtDescription, "line \"two\"");
        EXPECT_TRUE(dialog.isVisible()) << "Enter in the text makes a new line";
        QTest::mouseClick(dialog.cmdAdd, Qt::LeftButton);
    }
    // The quotes and the ampersand are stored as typed, and the Return key becomes a newline.
    EXPECT_EQ(basket.index(0, BasketItem::Description).data().toString(),
              "Sun \"&\" sea\nline \"two\"");

    {
        frmAlbumDescription dialog(basket, 0);
        dialog.show();
        dialog.txtDescription->setPlainText("changed");
        QTest::mouseClick(dialog.cmdCancel, Qt::LeftButton);
    }
    EXPECT_EQ(basket.index(0, BasketItem::Description).data().toString(),
              "Sun \"&\" sea\nline \"two\"");

    // The public entry opens the dialog modally for a row, and does nothing for no row.
    testsupport::whenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<frmAlbumDescription*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->txtDescription->clear();
        QTest::mouseClick(dialog->cmdAdd, Qt::LeftButton);
    });
    // Clearing the text and pressing Add stores an empty description, replacing the earlier two
    // lines.
    frmAlbumDescription::subEditDescription(basket, 0, nullptr);
    EXPECT_EQ(basket.index(0, BasketItem::Description).data().toString(), "");
    // The basket has one row, so row 5 opens no dialog and leaves the basket as it is.
    frmAlbumDescription::subEditDescription(basket, 5, nullptr);
}
