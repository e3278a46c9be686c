// The metadata panel in the running main window: its bars, lists and dialogs on fixture photos,
// with every change read back from the file by the exiv2 command.
#include "AttributeExchange.h"
#include "FolderRows.h"
#include "JpegFixtures.h"
#include "MainWindowWidgets.h"
#include "MetadataPanelFixture.h"
#include "frmExifEditAttribute.h"
#include "frmExifNewAttribute.h"
#include "frmHolders.h"
#include "frmIPTCCategory.h"
#include "frmIPTCKeywords.h"
#include "modMetadata.h"
#include "ucDateTimePicker.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QStyleOptionViewItem>

using metadatatest::afterMetadataSegments;
using metadatatest::makerNoteEntries;
using metadatatest::readAll;

namespace {

// Plays the add dialog: chooses the attribute and types the value.
void addAttribute(const QString& name, const QString& value) {
    shell::subWhenModal<frmExifNewAttribute>([name, value](frmExifNewAttribute* d) {
        d->cmbAttribute->setCurrentText(name);
        QTest::keyClicks(d->txtValue, value);
        d->cmdOK->click();
    });
}

// Plays the edit dialog in text mode.
void editText(const QString& value) {
    shell::subWhenModal<frmExifEditAttribute>([value](frmExifEditAttribute* d) {
        // The dialog opens with the keyboard in the value, not in the read-only name.
        EXPECT_EQ(d->focusWidget(), d->txtValue);
        d->txtValue->selectAll();
        QTest::keyClicks(d->txtValue, value);
        d->cmdOK->click();
    });
}

// The IPTC record as the exiv2 command lists it.
QString iptcRecord(const QString& file) {
    return metadatatest::run("exiv2", {"-q", "-PIkv", file});
}

int pageCount(const QString& file) {
    ImageBox box;
    return box.PageCount(file);
}

} // namespace

TEST_F(MetadataPanelTest, CameraJpegEditsKeepMakerNoteAndScanData) {
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    const QString file = path("camera.jpg");
    const QString makerNote = makerNoteEntries(file);
    const QByteArray scans = afterMetadataSegments(readAll(file));
    ASSERT_FALSE(makerNote.isEmpty());
    startWithPhotos();
    showFile("camera.jpg");
    ASSERT_EQ(exifRow("Artist"), -1);
    const auto unchangedImage = [&] {
        EXPECT_EQ(exif(file, "Exif.Image.Software"), "Quillomar");
        EXPECT_EQ(makerNoteEntries(file), makerNote);
        EXPECT_EQ(afterMetadataSegments(readAll(file)), scans);
    };

    addAttribute("Artist", "  Ann ");
    click(w->cmdEXIFBar[1]);
    EXPECT_EQ(exif(file, "Exif.Image.Artist"), "Ann");
    ASSERT_GE(exifRow("Artist"), 0);
    EXPECT_EQ(b->lvExifList.RowValue(exifRow("Artist")), "Ann");
    unchangedImage();

    // A double-click edits, as the bar's first button does.
    editText("Jane");
    clickRow(w->lvExif, exifRow("Artist"), true);
    EXPECT_EQ(exif(file, "Exif.Image.Artist"), "Jane");
    EXPECT_EQ(b->lvExifList.RowValue(exifRow("Artist")), "Jane");
    unchangedImage();

    addAttribute("Copyright", "(c) Jane");
    w->frameDummy()->mnuEXIF[1]->trigger(); // the popup menu's "Create a new editable EXIF tag"
    EXPECT_EQ(exif(file, "Exif.Image.Copyright"), "(c) Jane");
    unchangedImage();

    clickRow(w->lvExif, exifRow("Copyright"));
    click(w->cmdEXIFBar[2]);
    EXPECT_EQ(exif(file, "Exif.Image.Copyright"), "");
    EXPECT_EQ(exifRow("Copyright"), -1);
    unchangedImage();

    // Only editable rows go: a value the camera measured stays, and the user is told.
    const QByteArray stored = readAll(file);
    clickRow(w->lvExif, exifRow("ExposureTime"));
    click(w->cmdEXIFBar[2]);
    EXPECT_EQ(readAll(file), stored);
    EXPECT_GE(exifRow("ExposureTime"), 0);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("not an editable attribute"));

    // A value the attribute cannot take is refused with a message; file and row stay.
    shell::subWhenModal<frmExifEditAttribute>([](frmExifEditAttribute* d) {
        d->txtValue->setPlainText("wide");
        d->cmdOK->click();
    });
    clickRow(w->lvExif, exifRow("PixelXDimension"), true);
    EXPECT_EQ(readAll(file), stored);
    EXPECT_EQ(b->lvExifList.RowValue(exifRow("PixelXDimension")), "2272");
    EXPECT_EQ(messages.size(), 2);

    dialogs.answerMessage(shell::MsgAnswer::Yes);
    click(w->cmdEXIFBar[3]);
    EXPECT_TRUE(dialogs.messageTexts().last().startsWith("All EXIF metadata"));
    EXPECT_EQ(exif(file, "Exif.Image.Make"), "");
    EXPECT_EQ(makerNoteEntries(file), "");
    EXPECT_EQ(b->lvExifList.rowCount(), 0);
    EXPECT_EQ(afterMetadataSegments(readAll(file)), scans);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(MetadataPanelTest, EnterOrF2OnARowEditsItAsADoubleClickDoes) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(32, 24)));
    const QString file = path("plain.jpg");
    ASSERT_TRUE(box.SaveFile(file));
    startWithPhotos();
    showFile("plain.jpg");
    addAttribute("Artist", "Ann");
    click(w->cmdEXIFBar[1]);
    ASSERT_GE(exifRow("Artist"), 0);

    w->lvExif->setFocus(Qt::TabFocusReason);
    for (const auto& [key, value] :
         {std::pair{Qt::Key_Return, "Jane"}, std::pair{Qt::Key_F2, "June"},
          std::pair{Qt::Key_Enter, "Joan"}}) {
        w->lvExif->setCurrentIndex(b->lvExifList.index(exifRow("Artist"), 0));
        editText(value);
        QTest::keyClick(w->lvExif, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(exif(file, "Exif.Image.Artist"), value);
    }
    // Other keys keep moving in the list; no dialog opens.
    NoDialogExpected noDialog;
    QTest::keyClick(w->lvExif, Qt::Key_Home);
    QTest::keyClick(w->lvExif, Qt::Key_Down);
    EXPECT_EQ(w->lvExif->currentIndex().row(), std::min(1, b->lvExifList.rowCount() - 1));
    EXPECT_EQ(noDialog.opened, 0);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(MetadataPanelTest, TwoPageTiffKeepsItsPagesAndTheTagsThatMakeItReadable) {
    ImageBox box;
    ASSERT_TRUE(metadatatest::makeTwoPageTiff(box, path("scan.tif"), QSize(24, 36)));
    const QString file = path("scan.tif");
    ImageBox page2;
    page2.PageIndex = 2;
    ASSERT_TRUE(page2.LoadFile(file));
    const QImage secondPage = page2.image();
    startWithPhotos();
    showFile("scan.tif");
    const auto pagesKept = [&] {
        EXPECT_EQ(pageCount(file), 2);
        ImageBox again;
        again.PageIndex = 2;
        ASSERT_TRUE(again.LoadFile(file));
        EXPECT_EQ(again.image(), secondPage);
        again.PageIndex = 1;
        EXPECT_TRUE(again.LoadFile(file));
    };

    addAttribute("Artist", "Ann");
    click(w->cmdEXIFBar[1]);
    EXPECT_EQ(exif(file, "Exif.Image.Artist"), "Ann");
    EXPECT_EQ(exif(file, "Exif.Image.Software"), "Quillomar");
    pagesKept();

    clickRow(w->lvExif, exifRow("Artist"));
    click(w->cmdEXIFBar[2]);
    EXPECT_EQ(exif(file, "Exif.Image.Artist"), "");
    pagesKept();

    dialogs.answerMessage(shell::MsgAnswer::Yes);
    click(w->cmdEXIFBar[3]);
    EXPECT_EQ(exif(file, "Exif.Image.Software"), "");
    pagesKept();
    // What describes the pixels is left, shown, and cannot be removed.
    ASSERT_GE(exifRow("StripOffsets"), 0);
    const QByteArray cleared = readAll(file);
    clickRow(w->lvExif, exifRow("StripOffsets"));
    click(w->cmdEXIFBar[2]);
    EXPECT_EQ(readAll(file), cleared);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(MetadataPanelTest, KeywordsAndCategoriesGoThroughTheirDialogs) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(40, 30)));
    box.IptcAddKeyword("old");
    box.setIptcUrgency(3);
    ASSERT_TRUE(box.SaveFile(path("tagged.jpg")));
    const QString file = path("tagged.jpg");
    startWithPhotos();
    showFile("tagged.jpg");
    showTab(1);
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Keywords")), "old");

    shell::subWhenModal<frmIPTCKeywords>([](frmIPTCKeywords* d) {
        EXPECT_EQ(d->lstKeywords->count(), 1);
        d->lstKeywords->setCurrentRow(0);
        d->cmdDelKeyword->click();
        for (const char* word : {"a", "b", "c"}) {
            QTest::keyClicks(d->txtKeywordAdd, word);
            d->cmdAddKeyword->click();
        }
        d->cmdOK->click();
    });
    clickRow(w->lvIPTC, iptcRow("Keywords"), true);
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Keywords")), "a,b,c");
    EXPECT_EQ(metadatatest::run("exiv2", {"-q", "-K", "Iptc.Application2.Keywords", "-Pv", file}),
              "a\nb\nc\n");

    // A keyword longer than the record holds is refused; the dialog stays open for a fix.
    const QByteArray stored = readAll(file);
    bool stayedOpen = false;
    shell::subWhenModal<frmIPTCKeywords>([&](frmIPTCKeywords* d) {
        QTest::keyClicks(d->txtKeywordAdd, QString(65, 'k'));
        d->cmdAddKeyword->click();
        d->cmdOK->click();
        stayedOpen = d->isVisible();
        d->cmdCancel->click();
    });
    clickRow(w->lvIPTC, iptcRow("Keywords"));
    click(w->cmdIPTCBar[0]);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(readAll(file), stored);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Keywords")), "a,b,c");

    shell::subWhenModal<frmIPTCCategory>([](frmIPTCCategory* d) {
        EXPECT_EQ(d->cboUrgency->currentText(), "3");
        EXPECT_EQ(d->cboUrgency->count(), 9);
        QTest::keyClicks(d->txtSupCatAdd, "Sport");
        d->cmdAddSupCat->click();
        d->cboUrgency->setCurrentText("7 soon");
        d->cmdOK->click();
    });
    clickRow(w->lvIPTC, iptcRow("Supplemental Categories"), true);
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Supplemental Categories")), "Sport");
    EXPECT_EQ(exif(file, "Iptc.Application2.SuppCategory"), "Sport");
    EXPECT_EQ(exif(file, "Iptc.Application2.Urgency"), "7");

    // Deleting a list field empties it; deleting a text field writes it empty.
    clickRow(w->lvIPTC, iptcRow("Keywords"));
    click(w->cmdIPTCBar[3]);
    EXPECT_EQ(exif(file, "Iptc.Application2.Keywords"), "");
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Keywords")), "");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(MetadataPanelTest, IptcFileExportedFromOnePhotoImportsIntoAnother) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(40, 30)));
    box.setIptcCaption("Harbour at dawn");
    box.IptcAddKeyword("boats");
    box.IptcAddKeyword("sea");
    box.setIptcDateCreated(QDate(2024, 6, 5));
    ASSERT_TRUE(box.SaveFile(path("source.jpg")));
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(20, 20, 2)));
    ASSERT_TRUE(box.SaveFile(path("target.tif")));
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(20, 20, 3)));
    ASSERT_TRUE(box.AppendTiffPage(path("target.tif")));
    QTemporaryDir records;
    const QString record = records.filePath("record");
    startWithPhotos();
    showFile("source.jpg");
    showTab(1);

    dialogs.answerSave(record);
    click(w->cmdIPTCBar[2]);
    ASSERT_TRUE(QFile::exists(record + ".ffo"));
    // The same name again: the appended extension names an existing file, so the user is asked.
    const QByteArray exported = readAll(record + ".ffo");
    dialogs.answerSave(record);
    dialogs.answerMessage(shell::MsgAnswer::No);
    dialogs.cancelSave();
    w->frameDummy()->mnuIPTC[2]->trigger();
    EXPECT_TRUE(dialogs.messageTexts().last().contains("already exists"));
    EXPECT_EQ(readAll(record + ".ffo"), exported);

    showFile("target.tif");
    showTab(1);
    const int questions = int(dialogs.messages.size());
    dialogs.answerOpen(record + ".ffo");
    click(w->cmdIPTCBar[1]);
    EXPECT_EQ(dialogs.messages.size(), questions); // nothing to replace: no question
    EXPECT_EQ(iptcRecord(path("target.tif")), iptcRecord(path("source.jpg")));
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Caption")), "Harbour at dawn");
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Keywords")), "boats,sea");
    EXPECT_EQ(pageCount(path("target.tif")), 2);
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join(", ").toStdString();
}

TEST_F(MetadataPanelTest, DatesEditedUnderADayFirstLocaleKeepTheirDay) {
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    const QString file = path("camera.jpg");
    startWithPhotos();
    showFile("camera.jpg");

    // The user types the fifth of June the way their region writes it.
    const auto pickTyped = [](const QString& typed) {
        shell::subWhenModal<frmExifEditAttribute>([typed](frmExifEditAttribute* d) {
            EXPECT_TRUE(d->fncDateMode());
            QLineEdit* text = d->ucDateTime->textBox();
            text->selectAll();
            QTest::keyClicks(text, typed);
            QTest::keyClick(text, Qt::Key_Return);
            if (d->isVisible())
                d->cmdOK->click();
        });
    };
    pickTyped("5/6/2024");
    clickRow(w->lvExif, exifRow("DateTimeOriginal"), true);
    EXPECT_EQ(exif(file, "Exif.Photo.DateTimeOriginal"), "2024:06:05 23:58:20");
    EXPECT_EQ(b->lvExifList.RowValue(exifRow("DateTimeOriginal")), "6/5/2024 11:58:20 PM");

    showTab(1);
    pickTyped("5/6/2024");
    clickRow(w->lvIPTC, iptcRow("Date Created"), true);
    EXPECT_EQ(exif(file, "Iptc.Application2.DateCreated"), "2024-06-05");
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Date Created")), "6/5/2024");
    QLocale::setDefault(previous);
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

// IPTC times a TIFF stores without an offset from UTC stay so when the dialog changes another
// field; one stored with an offset keeps it.
TEST_F(MetadataPanelTest, IptcTimesKeepHowTheyAreStoredWhenTheDialogEditsAnotherField) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(32, 24)));
    const QString file = path("stored.tif");
    ASSERT_TRUE(box.SaveFile(file));
    ASSERT_TRUE(testsupport::storeIptcRecord(file, testsupport::iptcTimesRecord() +
                                                       testsupport::iptcDataset(2, 120, "Draft")));
    const auto exiftool = [&](const char* tag) {
        return metadatatest::run("exiftool", {"-s3", QStringLiteral("-") + tag, file})
            .trimmed()
            .toStdString();
    };
    startWithPhotos();
    showFile("stored.tif");
    showTab(1);

    editText("Harbour");
    clickRow(w->lvIPTC, iptcRow("Caption"), true);
    EXPECT_EQ(exiftool("IPTC:Caption-Abstract"), "Harbour");
    EXPECT_EQ(exiftool("IPTC:TimeCreated"), "15:44:44");
    EXPECT_EQ(exiftool("IPTC:DigitalCreationTime"), "15:44:44+02:00");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(MetadataPanelTest, PsdShowsAndTakesIptcAndKeepsItsPixels) {
    ImageBox box;
    ASSERT_TRUE(box.setBitmapHandle(testsupport::makePhoto(32, 24)));
    box.setIptcCaption("Draft");
    ASSERT_TRUE(box.SaveFile(path("layers.psd")));
    const QString file = path("layers.psd");
    ImageBox before;
    ASSERT_TRUE(before.LoadFile(file));
    startWithPhotos();
    showFile("layers.psd");
    EXPECT_EQ(w->tbsMetadata->currentIndex(), 1);
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Caption")), "Draft");

    editText("Final");
    clickRow(w->lvIPTC, iptcRow("Caption"), true);
    EXPECT_EQ(exif(file, "Iptc.Application2.Caption"), "Final");
    ImageBox after;
    ASSERT_TRUE(after.LoadFile(file));
    EXPECT_EQ(after.image(), before.image());
    // A PSD takes no new EXIF attribute.
    click(w->cmdEXIFBar[1]);
    EXPECT_EQ(exif(file, "Iptc.Application2.Caption"), "Final");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(MetadataPanelTest, WriteProtectedOrVanishedFileIsRefusedBeforeAnythingChanges) {
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("gone.jpg")));
    const QString file = path("camera.jpg");
    startWithPhotos();
    showFile("camera.jpg");
    const int rows = b->lvExifList.rowCount();
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray stored = readAll(file);

    NoDialogExpected noDialog;
    click(w->cmdEXIFBar[1]); // no dialog opens: the user is told at once
    clickRow(w->lvExif, exifRow("Make"));
    click(w->cmdEXIFBar[2]);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("write-protected"));
    EXPECT_EQ(readAll(file), stored);
    EXPECT_EQ(b->lvExifList.rowCount(), rows);
    EXPECT_EQ(w->ibMainBox.ExifValueByName("Make"), "Canon");

    showFile("gone.jpg");
    ASSERT_TRUE(QFile::remove(path("gone.jpg")));
    clickRow(w->lvExif, exifRow("Model"));
    click(w->cmdEXIFBar[0]);
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[2].contains("no longer there"));
    EXPECT_FALSE(QFile::exists(path("gone.jpg")));
    EXPECT_EQ(b->lvExifList.RowValue(exifRow("Model")), "Canon PowerShot A80");
    EXPECT_EQ(noDialog.opened, 0);
}

TEST_F(MetadataPanelTest, AddDialogOffersOnlyMissingAttributesAndEnablesOkWhenReady) {
    MetadataList list;
    list.AddRow("Make", "Canon", "Make", "Make");
    list.AddRow("Model", "A80", "Model", "Model");
    {
        frmExifNewAttribute dialog(list);
        EXPECT_EQ(dialog.cmbAttribute->itemText(0), "DateTime");
        EXPECT_EQ(dialog.cmbAttribute->count(), 9);
        EXPECT_FALSE(dialog.cmdOK->isEnabled());
        dialog.cmbAttribute->setCurrentText("Artist");
        QTest::keyClicks(dialog.txtValue, "   ");
        EXPECT_FALSE(dialog.cmdOK->isEnabled());
        QTest::keyClicks(dialog.txtValue, "x");
        EXPECT_TRUE(dialog.cmdOK->isEnabled());
        // Another text attribute waits for the text to change again.
        dialog.cmbAttribute->setCurrentText("ImageDescription");
        EXPECT_FALSE(dialog.cmdOK->isEnabled());
        dialog.cmbAttribute->setCurrentText("DateTimeOriginal");
        EXPECT_TRUE(dialog.fncDateMode());
        EXPECT_TRUE(dialog.cmdOK->isEnabled());
        dialog.cmdOK->click();
        EXPECT_TRUE(modMetadata::gAttributeAccepted);
        EXPECT_EQ(modMetadata::gAttributeName, "DateTimeOriginal");
        EXPECT_EQ(modMetadata::gAttributeValue.toDateTime().date(), QDate::currentDate());
    }
    for (const QString& name : modMetadata::gEditableExifAttributes)
        if (list.FindKey(name) < 0)
            list.AddRow(name, "v", name, name);
    frmExifNewAttribute full(list);
    EXPECT_EQ(full.cmbAttribute->currentText(), "No editable attribute to add!");
    EXPECT_FALSE(full.cmbAttribute->isEnabled());
    EXPECT_FALSE(full.cmdOK->isEnabled());
}

// After a change the panel and the status bar show the file as it was written: the Software
// stamp every change sets, and the file's new size.
TEST_F(MetadataPanelTest, AChangeShowsTheFileAsWritten) {
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    const QString file = path("camera.jpg");
    startWithPhotos();
    showFile("camera.jpg");
    ASSERT_EQ(exifRow("Software"), -1);

    addAttribute("Artist", "Ann");
    click(w->cmdEXIFBar[1]);
    ASSERT_GE(exifRow("Software"), 0);
    EXPECT_EQ(b->lvExifList.RowValue(exifRow("Software")), modMetadata::gSoftwareName);

    int row = -1;
    for (int r = 0; r < w->lvFolderModel.rowCount(); ++r)
        if (w->lvFolderModel.item(r)->data(kTagRole).toString() == file)
            row = r;
    ASSERT_GE(row, 0);
    QStandardItem* size = w->lvFolderModel.item(row, FolderItem::Size);
    EXPECT_EQ(size->data(kSortKeyRole).toLongLong(), QFileInfo(file).size());
    EXPECT_TRUE(w->sbPanel("resolution")->text().endsWith(size->text()))
        << w->sbPanel("resolution")->text().toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

TEST_F(MetadataPanelTest, ClearingAllMetadataKeepsAPortraitStandingAndShowsWhatIsLeft) {
    const QString portrait = path("portrait.jpg");
    const QString landscape = path("landscape.jpg");
    ASSERT_TRUE(metadatatest::makePhotoFile(
        portrait, {{"Orientation", "6"}, {"Make", "Camera"}, {"Artist", "Ann"}}));
    ASSERT_TRUE(metadatatest::makePhotoFile(landscape, {{"Orientation", "1"}, {"Make", "Camera"}}));
    startWithPhotos();
    const auto clearExif = [&](const QString& name) {
        showFile(name);
        showTab(0);
        dialogs.answerMessage(shell::MsgAnswer::Yes);
        click(w->cmdEXIFBar[3]);
    };
    const auto storedSize = [](const QString& file) {
        ImageBox box;
        EXPECT_TRUE(box.LoadFile(file));
        return box.image().size();
    };

    clearExif("portrait.jpg");
    EXPECT_EQ(exif(portrait, "Exif.Image.Orientation"), "6");
    EXPECT_EQ(exif(portrait, "Exif.Image.Make"), "");
    EXPECT_EQ(exif(portrait, "Exif.Image.Artist"), "");
    EXPECT_EQ(storedSize(portrait), QSize(48, 64)) << "the photo still stands";
    EXPECT_EQ(w->ibMainBox.image().size(), QSize(48, 64));
    EXPECT_EQ(exifRow("Make"), -1);
    EXPECT_EQ(w->sbPanel("metadata")->text(), "Metadata - EXIF") << "the orientation is left";
    // The button's tip tells as much before the click.
    EXPECT_TRUE(w->cmdEXIFBar[3]->toolTip().contains("orientation is kept"))
        << w->cmdEXIFBar[3]->toolTip().toStdString();
    // And so does the question before anything is cleared.
    ASSERT_FALSE(dialogs.messageTexts().isEmpty());
    EXPECT_TRUE(dialogs.messageTexts().last().contains("orientation is kept"))
        << dialogs.messageTexts().last().toStdString();

    // An upright photo keeps nothing, and the window says so.
    clearExif("landscape.jpg");
    EXPECT_EQ(exif(landscape, "Exif.Image.Make"), "");
    EXPECT_EQ(storedSize(landscape), QSize(64, 48));
    EXPECT_EQ(b->lvExifList.rowCount(), 0);
    EXPECT_EQ(w->sbPanel("metadata")->text(), "No metadata");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
    EXPECT_TRUE(dialogs.unanswered.isEmpty()) << dialogs.unanswered.join("; ").toStdString();
}

TEST_F(MetadataPanelTest, TheCategoryFieldTakesThreeCharactersAndRefusesNothingAsAFault) {
    const QString file = path("travel.jpg");
    ASSERT_TRUE(metadatatest::makePhotoFile(file, {{"Make", "Camera"}}));
    startWithPhotos();
    showFile("travel.jpg");
    showTab(1);
    struct Case {
        const char* typed;
        bool pasted;
        const char* kept;
    };
    // Characters beyond the limit are not taken; the limit counts the bytes readers count.
    const Case cases[] = {{"Travel", false, "Tra"}, {"\u00c9t\u00e9", true, "\u00c9t"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QString shownInField;
        shell::subWhenModal<frmExifEditAttribute>([&](frmExifEditAttribute* d) {
            d->txtValue->selectAll();
            if (c.pasted)
                d->txtValue->insertPlainText(QString::fromUtf8(c.typed));
            else
                QTest::keyClicks(d->txtValue, QString::fromUtf8(c.typed));
            shownInField = d->txtValue->toPlainText();
            d->cmdOK->click();
        });
        clickRow(w->lvIPTC, iptcRow("Category"), true);
        EXPECT_EQ(shownInField, QString::fromUtf8(c.kept));
        EXPECT_EQ(exif(file, "Iptc.Application2.Category"), QString::fromUtf8(c.kept));
        EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Category")), QString::fromUtf8(c.kept));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

// The panel reads what the camera stored: the thumbnail's directory is listed after the photo's
// own attributes and cannot be removed; rationals, flash bits and versions read as a photographer
// reads them.
TEST_F(MetadataPanelTest, ShowsTheThumbnailDirectoryAndWhatTheCameraStored) {
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    ASSERT_TRUE(metadatatest::makePhotoFile(path("night.jpg"), {{"Flash", "8"},
                                                                {"FNumber", "9227469/4194304"},
                                                                {"FocalLength", "673500/65536"},
                                                                {"ExposureTime", "8/1"},
                                                                {"ExifVersion", "30,32,33,32"},
                                                                {"SceneCaptureType", "4"},
                                                                {"DigitalZoomRatio", "0/10"}}));
    const QString camera = path("camera.jpg");
    startWithPhotos();
    showFile("camera.jpg");

    // Rows as the view shows them: the text of both columns.
    const auto shown = [this](const QString& attribute) {
        QAbstractItemModel* model = w->lvExif->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == attribute)
                return model->index(r, 1).data().toString();
        return QStringLiteral("(no row)");
    };
    EXPECT_EQ(shown("Thumbnail Compression"), "JPEG (old-style)");
    EXPECT_EQ(shown("Thumbnail X Resolution"), "180");
    EXPECT_EQ(shown("Thumbnail JPEG Interchange Format Length"), "6465");
    EXPECT_EQ(shown("Flash"), "Flash did not fire, auto mode");

    int thumbnailRow = -1;
    for (int r = 0; r < b->lvExifList.rowCount(); ++r)
        if (b->lvExifList.RowText(r) == "Thumbnail Compression")
            thumbnailRow = r;
    ASSERT_GE(thumbnailRow, 0);
    const QByteArray stored = readAll(camera);
    clickRow(w->lvExif, thumbnailRow);
    click(w->cmdEXIFBar[2]);
    EXPECT_EQ(readAll(camera), stored);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Thumbnail Compression"));

    showFile("night.jpg");
    EXPECT_EQ(shown("Flash"), "Flash did not fire, compulsory flash firing mode");
    EXPECT_EQ(shown("F-Number"), "f/2.2");
    EXPECT_EQ(shown("Focal Length"), "10.3 mm");
    EXPECT_EQ(shown("Exposure Time"), "8 s");
    EXPECT_EQ(shown("Exif Version"), "2.32");
    EXPECT_EQ(shown("Scene Capture Type"), "Other");
    EXPECT_EQ(shown("Digital Zoom Ratio"), "No digital zoom");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

// The pane is narrow (and narrower still on a scaled screen): the attribute names are fitted, but
// never so wide that the values beside them are cut to a few letters.
TEST_F(MetadataPanelTest, TheAttributeNamesLeaveHalfThePaneToTheValues) {
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    startWithPhotos();
    showFile("camera.jpg");
    for (QTreeView* list : {w->lvExif, w->lvIPTC}) {
        const int visible = list->viewport()->width();
        ASSERT_GT(visible, 100) << list->objectName().toStdString();
        EXPECT_LE(list->header()->sectionSize(MetadataList::Attribute), visible / 2)
            << list->objectName().toStdString();
    }
}

TEST_F(MetadataPanelTest, AValueOfTensOfThousandsOfCharactersShowsItsEndsAndStaysWhole) {
    // A maker note written out runs this long; laid out whole each time the list painted, it
    // held the window for a quarter of a second.
    const QString description =
        QStringLiteral("Start ") + QString(60000, QLatin1Char('x')) + QStringLiteral(" End");
    ASSERT_TRUE(metadatatest::makePhotoFile(
        path("long.jpg"), {{"ImageDescription", description}, {"Make", "Camera"}}));
    startWithPhotos();
    showFile("long.jpg");
    const int row = exifRow("ImageDescription");
    ASSERT_GE(row, 0);
    EXPECT_EQ(b->lvExifList.RowValue(row), description);
    QStyleOptionViewItem option;
    option.initFrom(w->lvExif->viewport());
    const QModelIndex value = b->lvExifList.index(row, MetadataList::Value);
    const QFontMetrics metrics(w->lvExif->font());
    const int shown = w->lvExif->itemDelegate()->sizeHint(option, value).width();
    EXPECT_LT(shown, metrics.horizontalAdvance(description) / 10);
    EXPECT_GT(shown, metrics.horizontalAdvance(QString(1000, QLatin1Char('x'))));
    // A value of a usual length is laid out whole.
    const QModelIndex make = b->lvExifList.index(exifRow("Make"), MetadataList::Value);
    EXPECT_GE(w->lvExif->itemDelegate()->sizeHint(option, make).width(),
              metrics.horizontalAdvance(make.data().toString()));
}
