// The screensaver's window in the test process: the picture cycle, which timers run, how it ends,
// and a picture change that fails.
#include "PackageFixtures.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "frmMain.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The package is declared before the window, so package.reader exists when the window is
// constructed; the window is destroyed first.
struct Show {
    packagefixtures::TestPackage package;
    std::unique_ptr<screensaver::frmMain> window;

    explicit Show(const QList<QByteArray>& images, pluginsettings::PluginSettings settings = {},
                  bool preview = false)
        : package(images, std::nullopt),
          window(std::make_unique<screensaver::frmMain>(package.reader, settings, preview,
                                                        fireworks::fncFixedRandom())) {}
};

// Picture i is (40 + 10i)x30 with seed i, so three photos are 40x30, 50x30 and 60x30.
QList<QByteArray> photos(int count) {
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list.append(packagefixtures::fncPhotoJpeg({40 + i * 10, 30}, unsigned(i)));
    return list;
}

} // namespace

TEST(ScreensaverWindow, CyclesThroughItsPicturesWhenThereAreSeveral) {
    Show three(photos(3));
    ASSERT_TRUE(three.window->Form_Load(nullptr));
    // With three pictures, Form_Load starts the image timer, and the canvas takes the first
    // picture's 40x30.
    EXPECT_TRUE(three.window->imageTimerRuns());
    EXPECT_EQ(three.window->canvas().size(), QSize(40, 30));
    QList<int> shown;
    QList<QSize> canvases;
    for (int i = 0; i < 4; ++i) {
        // fncNextImage is called directly, so the steps do not wait on the timer.
        three.window->fncNextImage();
        shown.append(three.window->currentImage());
        canvases.append(three.window->canvas().size());
    }
    // From 0 the steps go to 1 and 2, wrap to 0, then reach 1.
    EXPECT_EQ(shown, (QList<int>{1, 2, 0, 1}));
    // Each picture is shown at its own proportions: the canvas follows it.
    EXPECT_EQ(canvases, (QList<QSize>{{50, 30}, {60, 30}, {40, 30}, {50, 30}}));

    Show one(photos(1));
    ASSERT_TRUE(one.window->Form_Load(nullptr));
    // A single picture starts no image timer, and stepping keeps index 0.
    EXPECT_FALSE(one.window->imageTimerRuns());
    one.window->fncNextImage();
    EXPECT_EQ(one.window->currentImage(), 0);
}

TEST(ScreensaverWindow, PicturesLargerThanTheScreenAreShownWholeAndCentred) {
    const QSize screen = QGuiApplication::primaryScreen()->size();
    // A landscape photo twice the screen's width, then a portrait one taller than the screen.
    Show show({packagefixtures::fncPhotoJpeg({screen.width() * 2, screen.height()}),
               packagefixtures::fncPhotoJpeg({screen.height() / 2, screen.height() * 3 / 2})});
    ASSERT_TRUE(show.window->Form_Load(nullptr));
    show.window->setGeometry(QRect(QPoint(0, 0), screen));
    show.window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(show.window.get()));
    // The 2w x h landscape is scaled to the screen width, giving w x h/2 and leaving room above
    // and below, hence y > 0.
    const QSize landscape(screen.width(), screen.height() / 2);
    EXPECT_EQ(show.window->canvas().size(), landscape);
    EXPECT_EQ(show.window->canvasPosition(), fireworks::fncCenteredPosition(screen, landscape));
    EXPECT_GT(show.window->canvasPosition().y(), 0);

    show.window->fncNextImage();
    // The h/2 x 3h/2 portrait is scaled to the screen height by 2/3: (h/2)(2/3) = h/3 wide,
    // leaving room at the sides, hence x > 0.
    const QSize portrait(screen.height() / 3, screen.height());
    EXPECT_EQ(show.window->canvas().size(), portrait);
    EXPECT_EQ(show.window->canvasPosition(), fireworks::fncCenteredPosition(screen, portrait));
    EXPECT_GT(show.window->canvasPosition().x(), 0);
}

TEST(ScreensaverWindow, TheSoundTimerRunsOnlyWithMusicOn) {
    pluginsettings::PluginSettings quiet;
    quiet.PlayMusic = false;
    Show silent(photos(1), quiet);
    ASSERT_TRUE(silent.window->Form_Load(nullptr));
    // With PlayMusic false the sound timer stays off, while default settings start it.
    EXPECT_FALSE(silent.window->soundTimerRuns());
    Show loud(photos(1));
    ASSERT_TRUE(loud.window->Form_Load(nullptr));
    EXPECT_TRUE(loud.window->soundTimerRuns());
}

TEST(ScreensaverWindow, EndsOnAClickOrAKeyButNeverInAPreview) {
    Show show(photos(1));
    ASSERT_TRUE(show.window->Form_Load(nullptr));
    show.window->resize(200, 150);
    show.window->show();
    // Shift alone leaves the window open; Space then closes it.
    QTest::keyClick(show.window.get(), Qt::Key_Shift);
    EXPECT_TRUE(show.window->isVisible());
    QTest::keyClick(show.window.get(), Qt::Key_Space);
    EXPECT_FALSE(show.window->isVisible());

    Show clicked(photos(1));
    ASSERT_TRUE(clicked.window->Form_Load(nullptr));
    clicked.window->show();
    QTest::mouseClick(clicked.window.get(), Qt::LeftButton);
    EXPECT_FALSE(clicked.window->isVisible());

    // The third constructor argument makes a preview, which stays open through both a click and a
    // key.
    Show preview(photos(1), {}, true);
    ASSERT_TRUE(preview.window->Form_Load(nullptr));
    preview.window->show();
    QTest::mouseClick(preview.window.get(), Qt::LeftButton);
    QTest::keyClick(preview.window.get(), Qt::Key_A);
    EXPECT_TRUE(preview.window->isVisible());
}

TEST(ScreensaverWindow, APictureThatCannotBeShownEndsTheShowWithItsStep) {
    shell::ScriptedDialogService dialogs;
    // The scripted service answers the error message with OK, so the step can finish.
    dialogs.answerMessage(shell::MsgAnswer::OK);
    Show show({photos(1).front(), QByteArray("no picture")});
    ASSERT_TRUE(show.window->Form_Load(nullptr));
    show.window->show();
    // Stepping onto the second, unreadable entry raises one message starting with "1020" and a
    // line break, then hides the window.
    show.window->fncNextImage();
    ASSERT_EQ(dialogs.messageTexts().size(), 1);
    EXPECT_TRUE(dialogs.messageTexts().front().startsWith(QStringLiteral("1020\n")));
    EXPECT_FALSE(show.window->isVisible());

    Show broken({QByteArray("no picture")});
    QString error;
    // When the first picture cannot load, Form_Load fails and names it "Image 1", counting from
    // one.
    EXPECT_FALSE(broken.window->Form_Load(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("Image 1")));
}

TEST(ScreensaverWindow, TheFirstPictureFadesInOverTheBlackCanvas) {
    pluginsettings::PluginSettings settings;
    settings.LaunchRate = 5000;
    Show show({packagefixtures::fncPhotoJpeg({60, 40})}, settings);
    ASSERT_TRUE(show.window->Form_Load(nullptr));
    // At 300x200 the 60x40 canvas is centred at ((300-60)/2, (200-40)/2) = (120, 80) and starts
    // black.
    show.window->resize(300, 200);
    show.window->show();
    EXPECT_EQ(show.window->canvas().pixel(30, 20), qRgb(0, 0, 0));
    EXPECT_EQ(show.window->canvasPosition(), QPoint(120, 80));
    // The reference photo's last pixel is the goal of the fade; only its red channel is compared,
    // within 16, for up to 5000 ms.
    const QRgb target = testsupport::makePhoto(60, 40).pixel(59, 39);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qAbs(qRed(show.window->canvas().pixel(59, 39)) - qRed(target)) < 16; }, 5000));
}
