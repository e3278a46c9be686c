// The metadata pane's edit windows from the keyboard alone: each window opens with the keyboard
// in its value, every key goes through the window to the control it focuses (as a window
// system hands it), and what was typed reaches the file, read back by the exiv2 command.
#include "MetadataDialogParts.h"
#include "MetadataPanelFixture.h"
#include "frmExifEditAttribute.h"
#include "frmExifNewAttribute.h"
#include "frmIPTCCategory.h"
#include "frmIPTCKeywords.h"
#include "ucDateTimePicker.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QWindow>

namespace {

// Keys as the keyboard sends them: to the window, which passes them to its focused control.
void typeInto(QWidget* window, const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}
void press(QWidget* window, Qt::Key key) {
    QTest::keyClick(window->windowHandle(), key);
}

// Waits until the window is up with the keyboard in it; true when `expected` has the keyboard.
// `where` names the control that has it.
bool keyboardIn(QWidget* window, QWidget* expected, QString* where) {
    if (!QTest::qWaitForWindowActive(window))
        return false;
    QWidget* focused = QApplication::focusWidget();
    *where = focused ? QString::fromLatin1(focused->metaObject()->className()) + ' ' +
                           focused->objectName()
                     : QStringLiteral("nothing");
    return focused == expected;
}

} // namespace

// Keywords and categories, from Enter on their row: a word typed and Enter adds it, Enter in the
// emptied box confirms the list, and OK with a word still in the box keeps that word too.
TEST_F(MetadataPanelTest, TypedWordsOfTheListWindowsReachTheFile) {
    const QString file = path("harbour.jpg");
    ASSERT_TRUE(metadatatest::makePhotoFile(file, {{"Make", "Camera"}}));
    startWithPhotos();
    showFile("harbour.jpg");
    showTab(1);
    const auto openRowWithEnter = [this](const QString& caption) {
        w->lvIPTC->setFocus();
        w->lvIPTC->setCurrentIndex(w->lvIPTC->model()->index(iptcRow(caption), 0));
        press(w, Qt::Key_Return);
    };
    const auto stored = [&](const char* key) {
        return metadatatest::run("exiv2", {"-q", "-K", key, "-Pv", file});
    };

    QString focused;
    shell::subWhenModal<frmIPTCKeywords>([&](frmIPTCKeywords* d) {
        if (!keyboardIn(d, d->txtKeywordAdd, &focused))
            return d->cmdCancel->click();
        typeInto(d, "Travel");
        press(d, Qt::Key_Return);
        typeInto(d, "Coast");
        press(d, Qt::Key_Enter);
        press(d, Qt::Key_Return); // the box is empty: the list is confirmed
    });
    openRowWithEnter("Keywords");
    EXPECT_EQ(focused, "QLineEdit txtKeywordAdd");
    EXPECT_EQ(stored("Iptc.Application2.Keywords"), "Travel\nCoast\n");

    shell::subWhenModal<frmIPTCKeywords>([&](frmIPTCKeywords* d) {
        typeInto(d, "Harbour");
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    openRowWithEnter("Keywords");
    EXPECT_EQ(stored("Iptc.Application2.Keywords"), "Travel\nCoast\nHarbour\n");
    EXPECT_EQ(b->lvIPTCList.RowValue(iptcRow("Keywords")), "Travel,Coast,Harbour");

    shell::subWhenModal<frmIPTCCategory>([&](frmIPTCCategory* d) {
        if (!keyboardIn(d, d->txtSupCatAdd, &focused))
            return d->cmdCancel->click();
        typeInto(d, "Sport");
        press(d, Qt::Key_Return);
        typeInto(d, "Sail");
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    openRowWithEnter("Supplemental Categories");
    EXPECT_EQ(focused, "QLineEdit txtSupCatAdd");
    EXPECT_EQ(stored("Iptc.Application2.SuppCategory"), "Sport\nSail\n");

    // Cancel drops the words on purpose: the file keeps its list.
    shell::subWhenModal<frmIPTCKeywords>([](frmIPTCKeywords* d) {
        typeInto(d, "Gone");
        QTest::mouseClick(d->cmdCancel, Qt::LeftButton);
    });
    openRowWithEnter("Keywords");
    EXPECT_EQ(stored("Iptc.Application2.Keywords"), "Travel\nCoast\nHarbour\n");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

// The date window opens with the keyboard in the date, all of it selected: digits typed at once
// replace it and Enter confirms. A typed text that reads as no date keeps the window open with the
// keyboard back in the date, so what the user meant is never passed over for the old date.
TEST_F(MetadataPanelTest, DigitsTypedIntoTheDateWindowLandInTheDate) {
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    const QString file = path("camera.jpg");
    startWithPhotos();
    showFile("camera.jpg");

    QString focused;
    bool inTheDate = false;
    bool stayedForNoDate = false;
    shell::subWhenModal<frmExifEditAttribute>([&](frmExifEditAttribute* d) {
        QLineEdit* date = d->ucDateTime->textBox();
        inTheDate = keyboardIn(d, date, &focused) && date->selectedText() == date->text();
        if (!inTheDate)
            return d->cmdCancel->click();
        typeInto(d, "2024-13-45");
        press(d, Qt::Key_Return);
        stayedForNoDate = d->isVisible() && QApplication::focusWidget() == date &&
                          date->selectedText() == date->text();
        typeInto(d, "2024-06-02");
        press(d, Qt::Key_Return);
        if (d->isVisible())
            d->cmdCancel->click();
    });
    clickRow(w->lvExif, exifRow("DateTimeOriginal"));
    press(w, Qt::Key_Return);
    EXPECT_TRUE(inTheDate) << focused.toStdString();
    EXPECT_TRUE(stayedForNoDate);
    // The day typed, the time of day the photo had.
    EXPECT_EQ(exif(file, "Exif.Photo.DateTimeOriginal"), "2024:06:02 23:58:20");

    // An IPTC date the photo does not carry yet, typed and confirmed with the mouse.
    showTab(1);
    shell::subWhenModal<frmExifEditAttribute>([](frmExifEditAttribute* d) {
        typeInto(d, "2023-12-24");
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
    });
    w->lvIPTC->setFocus();
    w->lvIPTC->setCurrentIndex(w->lvIPTC->model()->index(iptcRow("Date Created"), 0));
    press(w, Qt::Key_Return);
    EXPECT_EQ(exif(file, "Iptc.Application2.DateCreated"), "2023-12-24");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}

// An attribute picked from the add window's list with the mouse hands the keyboard to its value:
// the words typed next are the value, not a search through the list; arrows on the closed list
// still walk it.
TEST_F(MetadataPanelTest, WordsTypedAfterPickingAnAttributeWithTheMouseAreItsValue) {
    ASSERT_TRUE(metadatatest::copyCameraJpeg(path("camera.jpg")));
    const QString file = path("camera.jpg");
    startWithPhotos();
    showFile("camera.jpg");
    ASSERT_EQ(exifRow("Artist"), -1);

    QString focused;
    bool arrowsKeptTheList = false;
    shell::subWhenModal<frmExifNewAttribute>([&](frmExifNewAttribute* d) {
        QComboBox* list = d->cmbAttribute;
        if (!QTest::qWaitForWindowActive(d))
            return d->cmdCancel->click();
        list->setFocus();
        press(d, Qt::Key_Down);
        arrowsKeptTheList = QApplication::focusWidget() == list && list->currentIndex() == 0;
        list->showPopup();
        QAbstractItemView* view = list->view();
        const QModelIndex artist = list->model()->index(list->findText("Artist"), 0);
        if (!QTest::qWaitForWindowExposed(view->window()) || !artist.isValid())
            return d->cmdCancel->click();
        view->scrollTo(artist);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(artist).center());
        QTest::qWait(0);
        focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                              : QStringLiteral("nothing");
        typeInto(d, "Jane Doe");
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        if (d->isVisible())
            d->cmdCancel->click();
    });
    click(w->cmdEXIFBar[1]);
    EXPECT_TRUE(arrowsKeptTheList);
    EXPECT_EQ(focused, QStringLiteral("txtValue"));
    EXPECT_EQ(exif(file, "Exif.Image.Artist"), "Jane Doe");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}
