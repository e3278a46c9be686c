/*
 * Simulates fireworks: rockets live in reusable slots, and each subFrame moves every rocket
 * through rising, bursting and spark phases, then blends the picture over the canvas so that
 * plotted points fade. Bright sparks go to windowPoints_, which is rebuilt every frame; fading
 * sparks and rising rockets are plotted into the canvas. All randomness comes from the injected
 * Random, so a fixed source replays the same show.
 */
#include "Fireworks.h"

#include <QDateTime>
#include <QPainter>
#include <cmath>
#include <memory>
#include <random>

namespace fireworks {

namespace {

// Approximates 180/π, so degrees / 57.3 gives radians: 90 becomes about 1.571.
constexpr double kDegreesPerRadian = 57.3;
constexpr double kColourRange = 16777215.0; // 2^24 - 1
constexpr int kSparksAtLaunch = 11;
constexpr std::int16_t kDeadLife = -40;
constexpr int kBurstChoices = 6;

int nearest(double value) {
    // std::lrint rounds in the current mode, by default halves to even: 2.5 becomes 2 and 3.5
    // becomes 4.
    return int(std::lrint(value));
}

void plot(QImage& canvas, float x, float y, QRgb colour) {
    const int px = nearest(x);
    const int py = nearest(y);
    // Points off the canvas are dropped, so sparks may fly out of view without harm.
    if (px >= 0 && py >= 0 && px < canvas.width() && py < canvas.height())
        canvas.setPixel(px, py, colour);
}

tSpark sparkAt(const tRocket& rocket, double speed, double degrees, std::int16_t life,
               std::int32_t colour) {
    tSpark spark;
    spark.X = rocket.X;
    spark.Y = rocket.Y;
    spark.VX = float(speed * std::cos(degrees / kDegreesPerRadian));
    spark.VY = float(speed * std::sin(degrees / kDegreesPerRadian));
    spark.Life = life;
    spark.Colour = colour;
    return spark;
}

Random generatorOf(std::uint32_t seed) {
    auto engine = std::make_shared<std::mt19937>(seed);
    // Copies of the returned Random share one engine through the shared_ptr and advance the same
    // sequence; generate_canonical gives values in [0, 1).
    return [engine] { return std::generate_canonical<double, 32>(*engine); };
}

} // namespace

Random fncClockSeededRandom() {
    // The millisecond clock is truncated to 32 bits to form the seed.
    return generatorOf(std::uint32_t(QDateTime::currentMSecsSinceEpoch()));
}

Random fncFixedRandom() {
    return generatorOf(std::mt19937::default_seed);
}

Fireworks::Fireworks(Settings settings, Random random)
    : settings_(settings), rnd_(std::move(random)) {}

std::int32_t Fireworks::fncRandomColour() {
    // The floor of [0,1) × (2^24 − 1) gives 0 to 16777214, a 0x00BBGGRR value for fncRgbOf.
    return std::int32_t(std::floor(rnd_() * kColourRange));
}

void Fireworks::subAddRocket(int windowWidth, int windowHeight) {
    // A slot is free once its Y is -1, which is set when all its sparks have died.
    auto slot = std::find_if(rockets_.begin(), rockets_.end(),
                             [](const tRocket& rocket) { return rocket.Y == -1; });
    if (slot == rockets_.end()) {
        rockets_.emplace_back();
        slot = rockets_.end() - 1;
    }
    tRocket& rocket = *slot;
    rocket.X = float(std::floor(rnd_() * windowWidth));
    rocket.Y = float(windowHeight);
    // The burst height is a random row from 0 to windowHeight; the rocket starts at the bottom row
    // and bursts once its Y falls below this height.
    rocket.BurstHeight = std::int16_t(nearest(rnd_() * windowHeight));
    rocket.Colour = fncRandomColour();
    rocket.State = 0;
    rocket.Sparks.assign(kSparksAtLaunch, tSpark{});
}

void Fireworks::subAddRocketAt(QPoint point, int canvasHeight) {
    if (rockets_.empty())
        rockets_.emplace_back();
    // The first slot is always reused, so a new greeting rocket replaces the earlier one; with the
    // burst height set to the canvas height, a point inside the canvas bursts on its first frame.
    tRocket& rocket = rockets_.front();
    rocket.X = float(point.x());
    rocket.Y = float(point.y());
    rocket.BurstHeight = std::int16_t(canvasHeight);
    rocket.Colour = fncRandomColour();
    rocket.State = 0;
}

void Fireworks::subBurst(tRocket& rocket, Pattern pattern) {
    std::vector<tSpark>& sparks = rocket.Sparks;
    sparks.clear();
    switch (pattern) {
    case Pattern::Mono:
    case Pattern::Multi: {
        // Gives 101 to 200 sparks, each living 20 to 39 frames, with a speed below 5 in any
        // direction.
        const int count = int(std::floor(rnd_() * 100)) + 101;
        sparks.reserve(count);
        for (int i = 0; i < count; ++i) {
            const auto life = std::int16_t(std::floor(rnd_() * 20) + 20);
            const double speed = rnd_() * 5;
            const double angle = rnd_() * 360;
            const std::int32_t colour =
                pattern == Pattern::Multi ? fncRandomColour() : rocket.Colour;
            sparks.push_back(sparkAt(rocket, speed, angle, life, colour));
        }
        break;
    }
    case Pattern::Smiley:
        // Makes 36 sparks at speed 3 around a full circle, then 15 at speed 2 on angles of about
        // 26° to 169°, the lower arc since y grows downward, then two upward at -55° and -125°.
        for (int i = 0; i <= 35; ++i)
            sparks.push_back(sparkAt(rocket, 3, (360.0 / 35) * (i + 1), 50, rocket.Colour));
        for (int i = 36; i <= 50; ++i)
            sparks.push_back(sparkAt(rocket, 2, (360.0 / 35) * i + 15, 50, rocket.Colour));
        sparks.push_back(sparkAt(rocket, 2, -55, 50, rocket.Colour));
        sparks.push_back(sparkAt(rocket, 2, -125, 50, rocket.Colour));
        break;
    case Pattern::Star: {
        const double base = std::floor(rnd_() * 360);
        for (int i = 0; i <= 50; ++i)
            sparks.push_back(sparkAt(rocket, i * 0.1, (i + 1) * 72 + base, 50, rocket.Colour));
        break;
    }
    case Pattern::Spiral: {
        const double base = rnd_() * 360;
        // Steps of 14.4° make about two turns over 51 sparks, with speed growing outward, so the
        // sparks form a spiral.
        for (int i = 0; i <= 50; ++i)
            sparks.push_back(
                sparkAt(rocket, i * 0.1, (i + 1) * 360.0 / 25 + base, 50, rocket.Colour));
        break;
    }
    }
    rocket.State = -1;
}

void Fireworks::subMoveFirework(tRocket& rocket, QImage& canvas) {
    if (rocket.State == 0) {
        rocket.Y -= float(settings_.RocketSpeed);
        // Rows grow downward, so rising subtracts the speed; the rocket stays a white canvas point
        // while its Y is still at or below its burst row.
        if (rocket.Y >= rocket.BurstHeight) {
            plot(canvas, rocket.X, rocket.Y, qRgb(255, 255, 255));
            return;
        }
        if (settings_.GreetingChoice) {
            const int choice = int(std::floor(rnd_() * 2));
            subBurst(rocket, choice == 0 ? Pattern::Mono : Pattern::Multi);
            return;
        }
        const int choice = int(std::floor(rnd_() * kBurstChoices));
        // A draw of 5, or a disabled pattern, bursts nothing; the rocket keeps rising and draws
        // again next frame.
        if (choice < kPatternCount && settings_.Patterns[std::size_t(choice)])
            subBurst(rocket, Pattern(choice));
        return;
    }

    std::size_t dead = 0;
    for (tSpark& spark : rocket.Sparks) {
        // Bright sparks go to the window list only; velocity is divided by 1.05 each frame and VY
        // also gains 0.05 of downward pull.
        if (spark.Life >= 1) {
            --spark.Life;
            spark.X += spark.VX;
            spark.Y += spark.VY;
            spark.VX = float(spark.VX / 1.05);
            spark.VY = float(spark.VY / 1.05 + 0.05);
            windowPoints_.append(
                {QPoint(nearest(spark.X), nearest(spark.Y)), fncRgbOf(spark.Colour)});
        } else if (spark.Life > kDeadLife) {
            --spark.Life;
            const double r = rnd_();
            spark.X = float(spark.X + spark.VX + (0.5 - r));
            spark.Y = float(spark.Y + spark.VY + 0.1);
            spark.VX = float(spark.VX / 1.05);
            plot(canvas, spark.X, spark.Y, fncRgbOf(spark.Colour));
        } else {
            ++dead;
        }
    }
    // Only sparks found dead at the start of this frame count, so the slot is freed one frame
    // after the last spark's final fading step.
    if (dead == rocket.Sparks.size())
        rocket.Y = -1;
}

void Fireworks::subFrame(QImage& canvas, const QImage& picture, int alpha) {
    // The list is cleared first so it holds only this frame's bright points.
    windowPoints_.clear();
    for (tRocket& rocket : rockets_)
        subMoveFirework(rocket, canvas);
    QPainter painter(&canvas);
    // An alpha of 25, for example, blends at opacity 25/255 ≈ 0.098 each frame, so a plotted point
    // takes several frames to vanish.
    painter.setOpacity(alpha / 255.0);
    painter.drawImage(canvas.rect(), picture);
}

void subPaintFireworks(QPainter& painter, QPoint canvasPosition, const QImage& canvas,
                       const QList<WindowPoint>& windowPoints) {
    painter.drawImage(canvasPosition, canvas);
    for (const WindowPoint& point : windowPoints)
        painter.fillRect(QRect(point.at, QSize(1, 1)), QColor(point.colour));
}

QPoint fncCenteredPosition(QSize window, QSize box) {
    // For example, a window 801 wide and a box 400 wide leave a spare 401; half of that, 200.5,
    // rounds to 200.
    const int left =
        window.width() > box.width() ? nearest((window.width() - box.width()) / 2.0) : 0;
    const int top =
        window.height() > box.height() ? nearest((window.height() - box.height()) / 2.0) : 0;
    return {left, top};
}

QImage fncFittedPicture(const QImage& picture, QSize screen) {
    // An empty screen size leaves the picture unscaled.
    if (screen.isEmpty() ||
        (picture.width() <= screen.width() && picture.height() <= screen.height()))
        return picture;
    return picture.scaled(screen, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage fncFittedPictureOnScreen(const QImage& picture, QSize screen, double ratio) {
    if (ratio <= 1.0 || screen.isEmpty() ||
        (picture.width() <= screen.width() && picture.height() <= screen.height()))
        return fncFittedPicture(picture, screen);
    // For example, a 4000×3000 picture on a 1600×900 screen at ratio 2 shows at 1200×900, keeps
    // 2400×1800 pixels, and gets a device pixel ratio of 2.
    const QSize shown = picture.size().scaled(screen, Qt::KeepAspectRatio);
    // boundedTo stops the picture from growing past its own pixels: a 2000×1500 picture in the
    // same case keeps 2000×1500, and its ratio becomes 2000/1200 ≈ 1.67.
    const QSize pixels = (QSizeF(shown) * ratio).toSize().boundedTo(picture.size());
    QImage fitted = picture.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    fitted.setDevicePixelRatio(double(fitted.width()) / shown.width());
    return fitted;
}

} // namespace fireworks
