// The greeting's and the slideshow's windows in the test process, driven with real mouse and key
// events: fireworks on a click, the "f" toggle, stepping and wrapping, play and pause, the
// interval held to 1 to 9 seconds, and how each ends.
#include "PackageFixtures.h"
#include "ScriptedDialogService.h"
#include "TestSupport.h"
#include "greeting/frmMain.h"
#include "slideshow/PictureButton.h"
#include "slideshow/frmMain.h"
#include "slideshow/modGeneral.h"

#include <QTest>
#include <gtest/gtest.h>

using packagefixtures::TestPackage;

namespace {
QByteArray jpeg(QSize size, unsigned seed = 1) {
    return packagefixtures::fncPhotoJpeg(size, seed);
}
} // namespace

// The window takes the picture's own 160x120 size once loaded and shown; no frame timer runs until
// a click starts one.
TEST(GreetingWindow, FiresOnAClickAndTogglesItsSizeWithFInEitherCase) {
    TestPackage package({jpeg({160, 120})});
    greeting::frmMain window(package.reader, fireworks::fncFixedRandom());
    ASSERT_TRUE(window.Form_Load(nullptr));
    window.show();
    EXPECT_EQ(window.size(), QSize(160, 120));
    EXPECT_FALSE(window.frameTimerRuns());

    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(80, 60));
    EXPECT_TRUE(window.frameTimerRuns());

    // Lower-case f, Shift+F and F typed with Caps Lock on all toggle the size.
    const struct {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        QString text;
    } presses[] = {{"f", Qt::NoModifier, QStringLiteral("f")},
                   {"Shift+F", Qt::ShiftModifier, QStringLiteral("F")},
                   {"Caps Lock F", Qt::NoModifier, QStringLiteral("F")}};
    // Each round toggles twice, so every press starts from the window's own 160x120 size,
    // unmaximised.
    for (const auto& press : presses) {
        SCOPED_TRACE(press.name);
        QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_F, press.text, press.modifiers);
        EXPECT_TRUE(window.isEnlarged());
        EXPECT_TRUE(window.windowState().testFlag(Qt::WindowMaximized));
        // The maximised flag is set at once, but the width changes only when the platform resizes
        // the window, hence the wait of up to 3000 ms.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() > 160; }, 3000));
        // Once enlarged, the 160x120 canvas sits centred in the larger window, as
        // fncCenteredPosition computes it.
        EXPECT_EQ(window.canvasPosition(),
                  fireworks::fncCenteredPosition(window.size(), QSize(160, 120)));

        QTest::sendKeyEvent(QTest::Click, &window, Qt::Key_F, press.text, press.modifiers);
        EXPECT_FALSE(window.isEnlarged());
        EXPECT_FALSE(window.windowState().testFlag(Qt::WindowMaximized));
        // Back at its own size, the canvas fills the window from (0, 0), and the toggle must not
        // have closed the window.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.size() == QSize(160, 120); }, 3000));
        EXPECT_EQ(window.canvasPosition(), QPoint(0, 0));
        EXPECT_TRUE(window.isVisible());
    }

    QTest::keyClick(&window, Qt::Key_Shift); // a modifier alone types nothing
    EXPECT_TRUE(window.isVisible());
    QTest::keyClick(&window, 'g'); // any other key ends
    EXPECT_FALSE(window.isVisible());
}

TEST(GreetingWindow, ADoubleClickFiresOnceThenEnds) {
    TestPackage package({jpeg({100, 80})});
    greeting::frmMain window(package.reader, fireworks::fncFixedRandom());
    ASSERT_TRUE(window.Form_Load(nullptr));
    window.show();
    // The first click of a double-click fires on its own.
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_TRUE(window.frameTimerRuns());
    // The double-click at the same point then closes the window, rather than only firing again.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(50, 40));
    EXPECT_FALSE(window.isVisible());
}

TEST(SlideshowWindow, StepsAndWrapsBothWays) {
    TestPackage package({jpeg({40, 30}, 1), jpeg({50, 30}, 2), jpeg({60, 30}, 3)});
    slideshow::frmMain window(package.reader);
    // subShowImage(0) shows the first picture before the window appears; each click below records
    // the index that became current.
    ASSERT_TRUE(window.subShowImage(0));
    window.show();
    // Buttons are found by object name, so a renamed button makes findChild return null here.
    auto click = [&](const char* name) {
        QTest::mouseClick(window.findChild<slideshow::PictureButton*>(QString::fromLatin1(name)),
                          Qt::LeftButton);
    };
    QList<int> shown;
    for (const char* button : {"cmdNext", "cmdNext", "cmdNext", "cmdPrevious", "cmdPrevious"}) {
        click(button);
        shown.append(window.currentImage());
    }
    // From 0, three Next steps go to 1 and 2, then wrap to 0; two Previous steps then wrap back to
    // 2 and go on to 1.
    EXPECT_EQ(shown, (QList<int>{1, 2, 0, 2, 1}));

    TestPackage single({jpeg({40, 30})});
    slideshow::frmMain one(single.reader);
    ASSERT_TRUE(one.subShowImage(0));
    // With one picture, Next, Previous and a timer tick all land on the same index, so it stays 0.
    one.cmdNext_Click();
    one.cmdPrevious_Click();
    one.tmrShow_Timer();
    EXPECT_EQ(one.currentImage(), 0);
}

TEST(SlideshowWindow, PlayPauseAndSteppingStopTheShow) {
    TestPackage package({jpeg({40, 30}, 1), jpeg({50, 30}, 2)});
    slideshow::frmMain window(package.reader);
    // The second field is the interval in seconds, as the interval test shows, so the show
    // advances each second and the 5000 ms wait below has room.
    window.subApplyOptions({0, 1});
    ASSERT_TRUE(window.subShowImage(0));
    window.show();
    auto* play = window.findChild<slideshow::PictureButton*>(QStringLiteral("cmdPlay"));
    auto* pause = window.findChild<slideshow::PictureButton*>(QStringLiteral("cmdPause"));
    EXPECT_FALSE(window.showRuns());
    // Play starts the show and swaps the buttons: Play hides and Pause appears at (70, 0).
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(window.showRuns());
    EXPECT_FALSE(play->isVisible());
    EXPECT_TRUE(pause->isVisible());
    EXPECT_EQ(pause->pos(), QPoint(70, 0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.currentImage() == 1; }, 5000));

    // Stepping by hand stops the show but leaves Pause on view; clicking Pause then only swaps the
    // buttons back, and the show stays stopped.
    window.cmdNext_Click();
    EXPECT_FALSE(window.showRuns());
    EXPECT_TRUE(pause->isVisible());
    QTest::mouseClick(pause, Qt::LeftButton);
    EXPECT_FALSE(window.showRuns());
    EXPECT_TRUE(play->isVisible());
    EXPECT_FALSE(pause->isVisible());
}

TEST(SlideshowWindow, IntervalIsHeldToOneToNineSeconds) {
    TestPackage package({jpeg({40, 30})});
    slideshow::frmMain window(package.reader);
    const struct {
        std::int16_t seconds;
        int milliseconds;
    } cases[] = {{3, 3000}, {9, 9000}, {1, 1000}, {0, 1000}, {-4, 1000}, {10, 9000}, {32767, 9000}};
    for (const auto& c : cases) {
        window.subApplyOptions({0, c.seconds});
        EXPECT_EQ(window.showInterval(), c.milliseconds) << c.seconds;
    }
}

TEST(SlideshowWindow, PicturesSitCentredAndThePanelAtTheBottom) {
    TestPackage package({jpeg({400, 100}), jpeg({100, 50})});
    slideshow::frmMain window(package.reader);
    // The geometry is set before the first picture, so the fit is computed against a 300x200
    // window.
    window.setGeometry(0, 0, 300, 200);
    window.show();
    ASSERT_TRUE(window.subShowImage(0));
    // Wider than the window: shown whole, scaled down to its width, centred.
    EXPECT_EQ(window.pictureSize(), QSize(300, 75));
    EXPECT_EQ(window.pictureOffset(), QPoint(0, 62));
    ASSERT_TRUE(window.subShowImage(1));
    // A 100x50 picture fits as it is and is only centred: (300-100)/2 = 100 across and (200-50)/2
    // = 75 down.
    EXPECT_EQ(window.pictureSize(), QSize(100, 50));
    EXPECT_EQ(window.pictureOffset(), QPoint(100, 75));
    // The panel keeps 20 pixels at each side (20 + 260 + 20 = 300), and its 60-pixel height ends
    // at the window's bottom (140 + 60 = 200).
    EXPECT_EQ(window.panel()->geometry(), QRect(20, 140, 260, 60));
    // A narrower window fits the same picture anew.
    window.setGeometry(0, 0, 50, 200);
    // Resizing alone refits the picture: 100x50 scaled to a width of 50 gives 50x25.
    EXPECT_EQ(window.pictureSize(), QSize(50, 25));
    EXPECT_EQ(window.pictureOffset(), QPoint(0, 88));
}

TEST(SlideshowWindow, EndsOnExitADoubleClickOrAPictureThatCannotBeShown) {
    // The second entry is not an image, so showing index 1 must fail.
    TestPackage package({jpeg({40, 30}), QByteArray("no picture")});
    slideshow::frmMain window(package.reader);
    ASSERT_TRUE(window.subShowImage(0));
    window.show();
    // The double-click closes the window; the window is shown again before each further way of
    // ending.
    QTest::mouseDClick(&window, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(window.isVisible());

    window.show();
    QTest::mouseClick(window.findChild<slideshow::PictureButton*>(QStringLiteral("cmdExit")),
                      Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());

    // The scripted service records the error message and answers it with OK, so the failing
    // picture raises exactly one message and then hides the window.
    shell::ScriptedDialogService dialogs;
    dialogs.answerMessage(shell::MsgAnswer::OK);
    window.show();
    EXPECT_FALSE(window.subShowImage(1));
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_FALSE(window.isVisible());
}

TEST(SlideshowStart, ConfigureOnlySaysSoAndPreviewEndsAtOnce) {
    shell::ScriptedDialogService dialogs;
    dialogs.answerMessage(shell::MsgAnswer::OK);
    // "/c" returns 0 after one exclamation message with the text and caption checked below.
    EXPECT_EQ(slideshow::modGeneral::Main({QStringLiteral("show"), QStringLiteral("/c")}), 0);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.at(0).text, QStringLiteral("No Configurations Can Be Made."));
    EXPECT_EQ(dialogs.messages.at(0).caption, QStringLiteral("Config"));
    EXPECT_EQ(dialogs.messages.at(0).icon, shell::MsgIcon::Exclamation);

    // "/p 12" and "/x" also return 0, add no message and leave no top-level window visible.
    EXPECT_EQ(slideshow::modGeneral::Main(
                  {QStringLiteral("show"), QStringLiteral("/p"), QStringLiteral("12")}),
              0);
    EXPECT_EQ(slideshow::modGeneral::Main({QStringLiteral("show"), QStringLiteral("/x")}), 0);
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty() ||
                std::none_of(QApplication::topLevelWidgets().cbegin(),
                             QApplication::topLevelWidgets().cend(),
                             [](QWidget* w) { return w->isVisible(); }));
}
