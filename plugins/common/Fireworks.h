#pragma once
// The fireworks drawn over a picture: rockets rise as white points, burst into one of five spark
// patterns, and every point plotted into the canvas fades back into the picture frame by frame,
// which draws the trails.
//
// Two surfaces: the canvas (a persistent image the caller shows) and the window, whose points
// last one frame only; the caller paints `windowPoints()` over its window after each frame.
// Both take the same coordinates, each from its own top-left corner. The random source is
// injected so that tests can fix it.
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace fireworks {

struct tSpark {
    float X = 0, Y = 0;
    float VX = 0, VY = 0;
    std::int16_t Life = 0; // bright while >= 1, fading from 0 to -39, dead from -40
    std::int32_t Colour = 0;
};

struct tRocket {
    float X = 0;
    float Y = -1; // -1 marks a free slot
    std::int16_t BurstHeight = 0;
    std::int32_t Colour = 0;
    std::int16_t State = 0; // 0 rising, -1 burst
    std::vector<tSpark> Sparks;
};

enum class Pattern { Mono = 0, Smiley = 1, Star = 2, Spiral = 3, Multi = 4 };
inline constexpr int kPatternCount = 5;

struct WindowPoint {
    QPoint at;
    QRgb colour;
};

// Uniform random numbers in [0, 1).
using Random = std::function<double()>;
// A clock-seeded source for the screensaver, and the fixed sequence the greeting always repeats.
Random fncClockSeededRandom();
Random fncFixedRandom();

class Fireworks {
  public:
    struct Settings {
        int RocketSpeed = 20;
        std::array<bool, kPatternCount> Patterns{true, false, false, false, true};
        // The greeting fires only mono and multi bursts, chosen one in two.
        bool GreetingChoice = false;
    };

    Fireworks(Settings settings, Random random);

    // Launches one rocket from a random point of the bottom edge of a window of that size,
    // reusing the first free slot.
    void subAddRocket(int windowWidth, int windowHeight);
    // Restarts the single rocket of the greeting at a point of the canvas.
    void subAddRocketAt(QPoint point, int canvasHeight);
    // One frame of one rocket: rising, bursting, or moving its sparks.
    void subMoveFirework(tRocket& rocket, QImage& canvas);
    // One frame: every rocket steps, then the picture is blended over the canvas with the
    // constant alpha (out of 255), stretched to the canvas.
    void subFrame(QImage& canvas, const QImage& picture, int alpha);

    const std::vector<tRocket>& rockets() const { return rockets_; }
    std::vector<tRocket>& rockets() { return rockets_; }
    // The bright points of the last frame, to be painted on the window.
    const QList<WindowPoint>& windowPoints() const { return windowPoints_; }

  private:
    void subBurst(tRocket& rocket, Pattern pattern);
    std::int32_t fncRandomColour();

    Settings settings_;
    Random rnd_;
    std::vector<tRocket> rockets_;
    QList<WindowPoint> windowPoints_;
};

// Paints the canvas at its place in the window and the last frame's bright points over it.
void subPaintFireworks(QPainter& painter, QPoint canvasPosition, const QImage& canvas,
                       const QList<WindowPoint>& windowPoints);

// Where a box goes to be centred in a window: half the spare room in each direction (nearest
// whole pixel, halves to even), 0 where the box is as large as the window or larger.
QPoint fncCenteredPosition(QSize window, QSize box);
// The picture as a player shows it on a screen of the given size: whole, scaled down keeping its
// proportions when it is larger than the screen, else as it is.
QImage fncFittedPicture(const QImage& picture, QSize screen);
// The same picture for a screen of `ratio` pixels to each of Qt's: the size it shows at in Qt's
// pixels (its device independent size) is the same, but where it is scaled down it keeps as many
// of its pixels as the screen can show, instead of being enlarged again by the screen.
QImage fncFittedPictureOnScreen(const QImage& picture, QSize screen, double ratio);

// A colour 0x00BBGGRR as an opaque QRgb.
constexpr QRgb fncRgbOf(std::int32_t colour) {
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace fireworks
