// Picture buttons: the caption padding, the AND of picture and face, and real buttons drawn with
// grab() in their states.
#include "ButtonPictureImage.h"
#include "modButtonPicture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace ButtonPictureImage;

TEST(ButtonPicture, CaptionIsPaddedUntilItFillsTheButton) {
    const auto sixEach = [](const QString& text) { return 6 * static_cast<int>(text.size()); };
    struct Case {
        const char* what;
        QString caption;
        int width;
        int spaces;
    };
    const Case cases[] = {
        {"margin 11: 89 px need 15 characters", "Open", 100, 11},
        {"margin 5 with an access key: 95 px need 16", "&Open", 100, 11},
        {"already wide enough: one space is always added", "A long caption here", 60, 1},
        {"zero width", "Open", 0, 0},
    };
    for (const Case& c : cases) {
        const QString padded = fncPaddedCaption(c.caption, c.width, sixEach);
        EXPECT_EQ(padded, QString(c.spaces, QLatin1Char(' ')) + c.caption) << c.what;
    }
    // A measure that never grows stops after one space per pixel of the button.
    EXPECT_EQ(fncPaddedCaption("x", 40, [](const QString&) { return 0; }).size(), 41);
}

TEST(ButtonPicture, PictureIsAndedIntoTheFace) {
    // Face 20 x 10 in mid grey; picture 4 x 4: white, black, red and one grey pixel.
    QImage face(20, 10, QImage::Format_ARGB32_Premultiplied);
    face.fill(qRgb(0x80, 0x80, 0x80));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(1, 0, qRgb(0, 0, 0));
    picture.setPixel(2, 0, qRgb(255, 0, 0));
    picture.setPixel(3, 3, qRgb(0xC0, 0xC0, 0xC0));
    subCombinePicture(face, picture);
    EXPECT_EQ(fncPictureTop(10, 4), 3);
    EXPECT_EQ(face.pixel(5, 3), qRgb(0x80, 0x80, 0x80)) << "white leaves the face";
    EXPECT_EQ(face.pixel(6, 3), qRgb(0, 0, 0)) << "black shows black";
    EXPECT_EQ(face.pixel(7, 3), qRgb(0x80, 0, 0)) << "colours are ANDed";
    EXPECT_EQ(face.pixel(8, 6), qRgb(0x80, 0x80, 0x80)); // C0 AND 80
    EXPECT_EQ(face.pixel(4, 3), qRgb(0x80, 0x80, 0x80)) << "nothing left of the picture";

    // A narrow face keeps 7 pixels on the right free; a tall picture is centred and cut at both
    // ends.
    QImage narrow(9, 4, QImage::Format_ARGB32_Premultiplied);
    narrow.fill(Qt::white);
    QImage tall(6, 8, QImage::Format_RGB32);
    tall.fill(Qt::black);
    tall.setPixel(0, 2, qRgb(255, 255, 255));
    subCombinePicture(narrow, tall);
    EXPECT_EQ(fncPictureTop(4, 8), -2);
    EXPECT_EQ(narrow.pixel(5, 0), qRgb(255, 255, 255)) << "row 2 of the picture lands on row 0";
    EXPECT_EQ(narrow.pixel(5, 3), qRgb(0, 0, 0));
    EXPECT_EQ(narrow.pixel(6, 1), qRgb(0, 0, 0));
    EXPECT_EQ(narrow.pixel(7, 1), qRgb(255, 255, 255)) << "only 9 - 7 = 2 columns may change";
    EXPECT_EQ(fncPictureTop(21, 16), 2); // 2.5 to even
    EXPECT_EQ(fncPictureTop(23, 16), 4); // 3.5 to even
}

namespace {

// A 16 x 16 picture: a black square in its left half, white elsewhere.
QPixmap squarePicture() {
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 4; y < 12; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return QPixmap::fromImage(image);
}

struct ButtonPair {
    QWidget window;
    QPushButton* plain = new QPushButton(&window);
    QPushButton* pictured = new QPushButton(&window);
    QLabel* picture = new QLabel(&window);

    ButtonPair() {
        plain->setGeometry(10, 10, 120, 30);
        pictured->setGeometry(10, 50, 120, 30);
        pictured->setText(QStringLiteral("Preview"));
        picture->setPixmap(squarePicture());
        window.resize(200, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        modButtonPicture::subSetButtonPicture(pictured, picture);
        plain->setText(pictured->text()); // the same padded caption, no picture
    }
};

} // namespace

// Greyed when the button is disabled, as its caption is.
TEST(ButtonPicture, ButtonShowsThePictureInEveryState) {
    ButtonPair pair;
    EXPECT_TRUE(pair.picture->isHidden());
    EXPECT_EQ(pair.picture->font(), pair.pictured->font());
    EXPECT_TRUE(pair.pictured->text().startsWith(QStringLiteral("  ")));
    EXPECT_TRUE(pair.pictured->text().endsWith(QStringLiteral("Preview")));

    // The picture's top is 15 - 8 = 7: its black square covers x 5..12, y 11..18.
    const QPoint black(8, 15);
    const QPoint whiteOfPicture(17, 15);
    const QPoint outside(60, 2);
    struct State {
        const char* what;
        std::function<void(QPushButton*)> apply;
    };
    const State states[] = {
        {"normal", [](QPushButton*) {}},
        {"pressed", [](QPushButton* b) { b->setDown(true); }},
        {"disabled", [](QPushButton* b) { b->setEnabled(false); }},
        {"focused",
         [](QPushButton* b) {
             b->setEnabled(true);
             b->setDown(false);
             b->setFocus();
         }},
    };
    for (const State& s : states) {
        s.apply(pair.plain);
        const QImage plain = pair.plain->grab().toImage();
        s.apply(pair.pictured);
        const QImage pictured = pair.pictured->grab().toImage();
        if (pair.pictured->isEnabled()) {
            EXPECT_EQ(pictured.pixel(black), qRgb(0, 0, 0)) << s.what;
        } else { // greyed like its caption, still darker than the face around it
            EXPECT_GT(qGray(pictured.pixel(black)), 100) << s.what;
            EXPECT_LT(qGray(pictured.pixel(black)), qGray(plain.pixel(black))) << s.what;
        }
        EXPECT_EQ(pictured.pixel(whiteOfPicture), plain.pixel(whiteOfPicture)) << s.what;
        EXPECT_EQ(pictured.pixel(outside), plain.pixel(outside)) << s.what;
        EXPECT_NE(plain.pixel(black), qRgb(0, 0, 0)) << s.what;
    }
}

TEST(ButtonPicture, RemovingRestoresThePlainButtonAndKeepsTheCaption) {
    ButtonPair pair;
    const QString padded = pair.pictured->text();
    modButtonPicture::subSetButtonPicture(pair.pictured, pair.picture); // again: no second layer
    EXPECT_TRUE(modButtonPicture::fncHasButtonPicture(pair.pictured));
    EXPECT_EQ(pair.pictured->grab().toImage().pixel(8, 15), qRgb(0, 0, 0));

    modButtonPicture::subRemoveButtonPicture(pair.pictured);
    EXPECT_FALSE(modButtonPicture::fncHasButtonPicture(pair.pictured));
    EXPECT_TRUE(pair.pictured->text().endsWith(padded));
    pair.plain->setText(pair.pictured->text());
    EXPECT_EQ(pair.pictured->grab().toImage(), pair.plain->grab().toImage());
    modButtonPicture::subRemoveButtonPicture(pair.pictured); // nothing left to remove

    // A picture label that goes away first leaves a plain button, not a crash.
    modButtonPicture::subSetButtonPicture(pair.pictured, pair.picture);
    delete pair.picture;
    pair.plain->setText(pair.pictured->text());
    EXPECT_EQ(pair.pictured->grab().toImage(), pair.plain->grab().toImage());
    modButtonPicture::subRemoveButtonPicture(pair.pictured);
}
