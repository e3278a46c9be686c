// The IPTC list and its keyword and category dialogs as the user meets them: the attribute names
// are read whole; Enter in the box above a dialog's list adds the word and keeps the dialog open.
#include "MetadataDialogParts.h"
#include "MetadataPanelFixture.h"
#include "frmIPTCCategory.h"
#include "frmIPTCKeywords.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>

namespace {

// When the dialog opens: types the word and Enter into its box, then a second word and the
// keypad's Enter, and presses OK. `added` tells whether the dialog stayed open with both words
// listed and the box emptied.
template <typename Dialog>
void enterAddsWhenOpen(QLineEdit* Dialog::*boxOf, QListWidget* Dialog::*listOf, const QString& word,
                       bool* added) {
    shell::subWhenModal<Dialog>([=](Dialog* d) {
        QLineEdit* box = d->*boxOf;
        box->setFocus();
        QTest::keyClicks(box, word);
        QTest::keyClick(box, Qt::Key_Return);
        const bool open = d->isVisible();
        QTest::keyClicks(box, word + "2");
        QTest::keyClick(box, Qt::Key_Enter);
        *added = open && d->isVisible() && box->text().isEmpty() &&
                 metadatadialogs::fncItems(d->*listOf) == QStringList{word, word + "2"};
        d->cmdOK->click();
    });
}

} // namespace

TEST_F(MetadataPanelTest, NamesFitTheirColumnAndEnterInTheWordBoxAddsTheWord) {
    ASSERT_TRUE(testsupport::makePhoto(40, 30).save(path("plain.jpg")));
    const QString file = path("plain.jpg");
    startWithPhotos();
    showFile("plain.jpg");
    showTab(1);
    const QFontMetrics metrics(w->lvIPTC->font());
    EXPECT_GE(w->lvIPTC->header()->sectionSize(MetadataList::Attribute),
              metrics.horizontalAdvance("Supplemental Categories"));

    bool keywordsAdded = false;
    enterAddsWhenOpen(&frmIPTCKeywords::txtKeywordAdd, &frmIPTCKeywords::lstKeywords,
                      QStringLiteral("Travel"), &keywordsAdded);
    clickRow(w->lvIPTC, iptcRow("Keywords"), true);
    EXPECT_TRUE(keywordsAdded);
    bool categoriesAdded = false;
    enterAddsWhenOpen(&frmIPTCCategory::txtSupCatAdd, &frmIPTCCategory::lstSupCats,
                      QStringLiteral("Sport"), &categoriesAdded);
    clickRow(w->lvIPTC, iptcRow("Supplemental Categories"), true);
    EXPECT_TRUE(categoriesAdded);
    const auto stored = [&](const char* key) {
        return metadatatest::run("exiv2", {"-q", "-K", key, "-Pv", file});
    };
    EXPECT_EQ(stored("Iptc.Application2.Keywords"), "Travel\nTravel2\n");
    EXPECT_EQ(stored("Iptc.Application2.SuppCategory"), "Sport\nSport2\n");
    EXPECT_TRUE(reports.isEmpty()) << reports.join(", ").toStdString();
}
