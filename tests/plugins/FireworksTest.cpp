// The fireworks with a scripted random source: launching and slot reuse, the spark counts and
// lives of each pattern, the spark life cycle, the greeting's single rocket, and the fade.
#include "Fireworks.h"

#include <QImage>
#include <deque>
#include <gtest/gtest.h>

using namespace fireworks;

namespace {

// Hands out the given numbers in turn, then repeats the last one.
Random scripted(std::deque<double> values) {
    auto queue = std::make_shared<std::deque<double>>(std::move(values));
    return [queue] {
        const double value = queue->front();
        if (queue->size() > 1)
            queue->pop_front();
        return value;
    };
}

double choiceOf(int pattern) {
    return (pattern + 0.5) / 6;
}

Fireworks::Settings allPatterns() {
    Fireworks::Settings settings;
    settings.Patterns = {true, true, true, true, true};
    return settings;
}

// A rocket just below its burst height, so its next step bursts.
tRocket readyToBurst() {
    tRocket rocket;
    rocket.X = 40;
    rocket.Y = 50;
    rocket.BurstHeight = 60;
    rocket.Colour = 0x0000FF;
    return rocket;
}

} // namespace

TEST(Fireworks, LaunchFillsTheFirstFreeSlot) {
    Fireworks fw({}, scripted({0.5, 0.25, 0.1}));
    fw.subAddRocket(200, 100);
    ASSERT_EQ(fw.rockets().size(), 1u);
    const tRocket& first = fw.rockets().front();
    EXPECT_EQ(first.X, 100);
    EXPECT_EQ(first.Y, 100);
    EXPECT_EQ(first.BurstHeight, 25);
    EXPECT_EQ(first.Colour, 1677721);
    EXPECT_EQ(first.State, 0);
    EXPECT_EQ(first.Sparks.size(), 11u);

    fw.subAddRocket(200, 100);
    EXPECT_EQ(fw.rockets().size(), 2u);
    fw.rockets()[0].Y = -1;
    fw.subAddRocket(200, 100);
    EXPECT_EQ(fw.rockets().size(), 2u);
    EXPECT_EQ(fw.rockets()[0].Y, 100);
}

TEST(Fireworks, EachPatternBurstsWithItsSparks) {
    const struct {
        int pattern;
        std::size_t sparks;
        std::int16_t life;
    } cases[] = {{0, 151, 30}, {1, 53, 50}, {2, 51, 50}, {3, 51, 50}, {4, 151, 30}};
    for (const auto& c : cases) {
        Fireworks fw(allPatterns(), scripted({choiceOf(c.pattern), 0.5}));
        QImage canvas(100, 100, QImage::Format_RGB32);
        tRocket rocket = readyToBurst();
        rocket.Y = 70; // rises by 20 to 50, above the burst height
        fw.subMoveFirework(rocket, canvas);
        EXPECT_EQ(rocket.State, -1) << c.pattern;
        ASSERT_EQ(rocket.Sparks.size(), c.sparks) << c.pattern;
        for (const tSpark& spark : rocket.Sparks) {
            EXPECT_EQ(spark.Life, c.life) << c.pattern;
            EXPECT_EQ(spark.X, 40);
            EXPECT_EQ(spark.Y, 50);
        }
    }
}

TEST(Fireworks, StarSparkZeroStartsStillAndMultiColoursEachSpark) {
    Fireworks star(allPatterns(), scripted({choiceOf(2), 0.5}));
    QImage canvas(100, 100, QImage::Format_RGB32);
    tRocket rocket = readyToBurst();
    star.subMoveFirework(rocket, canvas);
    EXPECT_EQ(rocket.Sparks.at(0).VX, 0);
    EXPECT_EQ(rocket.Sparks.at(0).VY, 0);
    EXPECT_NEAR(std::hypot(rocket.Sparks.at(50).VX, rocket.Sparks.at(50).VY), 5.0, 1e-5);

    Fireworks multi(allPatterns(), scripted({choiceOf(4), 0.5, 0.5, 0.5, 0.5, 0.2}));
    tRocket multiRocket = readyToBurst();
    multi.subMoveFirework(multiRocket, canvas);
    EXPECT_NE(multiRocket.Sparks.at(0).Colour, multiRocket.Colour);
}

TEST(Fireworks, ARocketWaitsWhileItsPatternIsOffOrNone) {
    Fireworks::Settings monoOnly;
    monoOnly.Patterns = {true, false, false, false, false};
    for (const double choice : {choiceOf(1), choiceOf(5)}) {
        Fireworks fw(monoOnly, scripted({choice}));
        QImage canvas(100, 100, QImage::Format_RGB32);
        canvas.fill(Qt::black);
        tRocket rocket = readyToBurst();
        fw.subMoveFirework(rocket, canvas);
        EXPECT_EQ(rocket.State, 0);
        EXPECT_EQ(rocket.Y, 30);
        EXPECT_EQ(canvas.pixel(40, 30), qRgb(0, 0, 0)); // not drawn while it waits
    }
}

TEST(Fireworks, RisingRocketIsAWhitePointOfTheCanvas) {
    Fireworks fw({}, scripted({0.5}));
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    tRocket rocket = readyToBurst();
    rocket.Y = 95;
    fw.subMoveFirework(rocket, canvas);
    EXPECT_EQ(rocket.Y, 75);
    EXPECT_EQ(canvas.pixel(40, 75), qRgb(255, 255, 255));
}

TEST(Fireworks, SparksShineOnTheWindowFadeIntoTheCanvasAndFreeTheSlotAfterwards) {
    Fireworks fw({}, scripted({0.5}));
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    const QImage picture = canvas;
    tRocket rocket;
    rocket.X = 20;
    rocket.Y = 20;
    rocket.State = -1;
    tSpark shortLived{10, 10, 0, 0, 1, 0x00FF00};
    tSpark longLived{30, 30, 0, 0, 3, 0x0000FF};
    rocket.Sparks = {shortLived, longLived};
    fw.rockets().push_back(rocket);

    fw.subFrame(canvas, picture, 0); // both bright: points on the window only
    EXPECT_EQ(fw.windowPoints().size(), 2u);
    EXPECT_EQ(canvas.pixel(10, 10), qRgb(0, 0, 0));
    fw.subFrame(canvas, picture, 0); // the first fades: drawn into the canvas
    EXPECT_EQ(fw.windowPoints().size(), 1u);
    EXPECT_EQ(fw.windowPoints().front().colour, qRgb(255, 0, 0));
    EXPECT_EQ(canvas.pixel(10, 10), qRgb(0, 255, 0));

    // The long-lived spark shines 3 frames and fades 40; the slot frees one frame later.
    for (int frame = 3; frame <= 43; ++frame) {
        fw.subFrame(canvas, picture, 0);
        ASSERT_NE(fw.rockets().front().Y, -1) << "frame " << frame;
    }
    EXPECT_EQ(fw.rockets().front().Sparks.at(1).Life, -40);
    fw.subFrame(canvas, picture, 0);
    EXPECT_EQ(fw.rockets().front().Y, -1);
}

TEST(Fireworks, GreetingRocketBurstsFiftyPixelsAboveTheClick) {
    Fireworks::Settings greeting;
    greeting.RocketSpeed = 50;
    greeting.GreetingChoice = true;
    for (const double choice : {0.25, 0.75}) {
        Fireworks fw(greeting, scripted({0.3, choice, 0.5}));
        QImage canvas(200, 100, QImage::Format_RGB32);
        fw.subAddRocketAt({60, 30}, canvas.height());
        fw.subFrame(canvas, canvas, 0);
        const tRocket& rocket = fw.rockets().front();
        EXPECT_EQ(rocket.State, -1);
        ASSERT_EQ(rocket.Sparks.size(), 151u);
        EXPECT_EQ(rocket.Sparks.front().Y, -20);
        const bool multi = rocket.Sparks.front().Colour != rocket.Colour;
        EXPECT_EQ(multi, choice > 0.5);
    }
}

TEST(Fireworks, FrameBlendsThePictureOverTheCanvas) {
    Fireworks fw({}, scripted({0.5}));
    QImage canvas(10, 10, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QImage picture(5, 5, QImage::Format_RGB32);
    picture.fill(Qt::white);
    fw.subFrame(canvas, picture, 30);
    EXPECT_NEAR(qRed(canvas.pixel(9, 9)), 30, 1);
    fw.subFrame(canvas, picture, 255);
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(255, 255, 255));
}

TEST(Fireworks, APictureFittedOnAScaledScreenKeepsItsSizeAndTheScreensDetail) {
    const QImage photo(1200, 300, QImage::Format_RGB32);
    const struct {
        QSize screen;
        double ratio;
        QSize shown, pixels;
    } cases[] = {
        {{300, 200}, 1.0, {300, 75}, {300, 75}},      // as fncFittedPicture
        {{300, 200}, 2.0, {300, 75}, {600, 150}},     // the screen's pixels
        {{300, 200}, 1.5, {300, 75}, {450, 112}},     // the screen's pixels, rounded
        {{800, 200}, 2.0, {800, 200}, {1200, 300}},   // no more pixels than the photo has
        {{1600, 900}, 2.0, {1200, 300}, {1200, 300}}, // fits: as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen.width() << " at " << c.ratio);
        const QImage fitted = fncFittedPictureOnScreen(photo, c.screen, c.ratio);
        EXPECT_EQ(fitted.size(), c.pixels);
        EXPECT_EQ(fitted.deviceIndependentSize().toSize(), c.shown);
    }
}

TEST(Fireworks, CentredPositionTable) {
    const struct {
        QSize window, box;
        QPoint expected;
    } cases[] = {
        {{800, 600}, {200, 100}, {300, 250}},
        {{800, 600}, {900, 100}, {0, 250}},
        {{800, 600}, {800, 600}, {0, 0}},
        {{101, 103}, {100, 100}, {0, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fncCenteredPosition(c.window, c.box), c.expected);
}
