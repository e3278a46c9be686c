// Draws the frame, shadow and mask artwork into PNG files (run by hand; the PNGs are committed):
//   framegen OUTPUT_FOLDER
//
// Every frame piece is drawn from one profile across the moulding (t = 0 at the outer edge, 1 at
// the picture), lit from the top left. Textures run along the moulding and depend on t only, so
// the middle tiles repeat without seams; corner pieces are mitred. Shadows are black with an
// alpha ramp, so they lie on whatever canvas colour the task chose. Masks are white outside and
// transparent inside the opening.
#include "FrameArtwork.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

using frameartwork::ExtraPiece;
using frameartwork::Piece;
using frameartwork::pieceSize;

namespace {

enum class Edge { Top, Left, Right, Bottom };

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}

double smooth(double a, double b, double v) {
    const double t = clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// Deterministic per-pixel noise in [-1, 1].
double noise(int x, int y, int seed) {
    unsigned h = unsigned(x) * 374761393u + unsigned(y) * 668265263u + unsigned(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double(h & 0xFFFF) / 32767.5 - 1.0;
}

// Light from the top left: the top and left faces catch it, the others lie in shade.
double edgeLight(Edge edge) {
    switch (edge) {
    case Edge::Top:
        return 1.12;
    case Edge::Left:
        return 1.04;
    case Edge::Right:
        return 0.86;
    case Edge::Bottom:
        return 0.76;
    }
    return 1.0;
}

QColor mix(const QColor& a, const QColor& b, double f) {
    f = clamp01(f);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * f),
                            float(a.greenF() + (b.greenF() - a.greenF()) * f),
                            float(a.blueF() + (b.blueF() - a.blueF()) * f));
}

QColor shade(const QColor& c, double factor) {
    return QColor::fromRgbF(float(clamp01(c.redF() * factor)), float(clamp01(c.greenF() * factor)),
                            float(clamp01(c.blueF() * factor)));
}

// Slope of a bevel at t: positive faces the light on the top and left faces.
double bevelSlope(double t, double outer, double inner) {
    if (t < outer)
        return 1.0;
    if (t > inner)
        return -1.0;
    return 0.0;
}

using Profile = std::function<QColor(double t, Edge edge, int x, int y)>;

QColor lit(const QColor& base, double slope, Edge edge, double strength) {
    const double facing = (edge == Edge::Top || edge == Edge::Left) ? 1.0 : -1.0;
    return shade(base, edgeLight(edge) * (1.0 + strength * slope * facing));
}

// Wood: grain stripes along the moulding, a rounded outer bead, a flat, and a gilt inner lip.
Profile wood(QColor light, QColor dark, QColor lip, double grainScale) {
    return [=](double t, Edge edge, int x, int y) {
        const double grain = 0.5 + 0.5 * std::sin(t * grainScale + 3.0 * std::sin(t * 7.0));
        QColor c = mix(dark, light, 0.35 + 0.5 * grain + 0.04 * noise(x, y, 1));
        double slope = bevelSlope(t, 0.18, 0.8);
        if (t < 0.06)
            slope = 2.0;
        c = lit(c, slope, edge, 0.22);
        if (t > 0.86) {
            const double g = std::sin((t - 0.86) / 0.14 * M_PI);
            c = lit(mix(lip, QColor(255, 236, 170), 0.4 * g), t > 0.93 ? -1.0 : 1.0, edge, 0.25);
        }
        if (t > 0.975)
            c = shade(c, 0.55);
        return c;
    };
}

Profile gilt() {
    return [](double t, Edge edge, int x, int y) {
        const QColor deep(150, 106, 28), bright(250, 215, 120);
        const double ridges = 0.5 + 0.5 * std::cos(t * 2 * M_PI * 3.0);
        QColor c = mix(deep, bright, 0.25 + 0.65 * ridges + 0.05 * noise(x, y, 2));
        const double slope = std::sin(t * 2 * M_PI * 3.0);
        c = lit(c, slope, edge, 0.3);
        if (t > 0.9)
            c = shade(mix(c, QColor(90, 60, 20), 0.5), t > 0.96 ? 0.6 : 1.0);
        return c;
    };
}

Profile metal(QColor base, double brushed) {
    return [=](double t, Edge edge, int x, int y) {
        const bool alongX = edge == Edge::Top || edge == Edge::Bottom;
        const double streak = noise(alongX ? 0 : x, alongX ? y : 0, 3) * brushed;
        QColor c = shade(base, 1.0 + streak + 0.02 * noise(x, y, 4));
        const double slope = t < 0.25 ? 1.0 : t > 0.75 ? -1.0 : 0.0;
        c = lit(c, slope, edge, 0.28);
        if (t < 0.04 || t > 0.96)
            c = shade(c, 0.6);
        return c;
    };
}

// A mat board with a bevelled cut to the picture.
Profile mat(QColor board, QColor core) {
    return [=](double t, Edge edge, int x, int y) {
        QColor c = shade(board, 1.0 + 0.015 * noise(x, y, 5));
        if (t < 0.08)
            c = lit(shade(board, 0.8), 1.0, edge, 0.2);
        if (t > 0.8)
            c = lit(core, -1.0, edge, 0.15);
        return c;
    };
}

struct FrameStyle {
    Profile profile;
    // Shadows: the image's rectangle offset by (dx, dy), its edge softened over `radius` pixels.
    bool shadow = false;
    double dx = 0, dy = 0, radius = 5, darkness = 0.5;
};

QRgb framePixel(const FrameStyle& s, double t, Edge edge, int x, int y) {
    return s.profile(clamp01(t), edge, x, y).rgb();
}

// A shadow piece. With the canvas enlarged for it, the pieces sit at fixed places around the
// image: the left and top ones just outside it, the right and bottom ones overlapping its last
// two pixels. Each pixel is mapped to its place relative to a (large) image, and the alpha is
// that of the blurred, offset rectangle there, nothing where the image itself lies. Edge tiles
// run on under the corners merged after them, so a corner only adds what the tiles beneath it
// lack; where they are already darker than the corner should be, the corner is drawn opaque as
// it shows on a white canvas (the canvas a shadow is usually given).
QImage drawShadowPiece(const FrameStyle& s, QSize size, Piece which, int sideWidth, int cornerWidth,
                       int edgeHeight) {
    constexpr double W = 10000, H = 10000, mid = 5000;
    const double overlap = 2;
    auto alphaAt = [&](double px, double py) {
        if (px >= 0 && px < W && py >= 0 && py < H)
            return 0.0;
        auto cover = [&](double v, double lo, double hi) {
            return smooth(-s.radius, s.radius, v - lo) * smooth(-s.radius, s.radius, hi - v);
        };
        return s.darkness * cover(px, s.dx, W + s.dx) * cover(py, s.dy, H + s.dy);
    };
    const double rightX = cornerWidth - (sideWidth - overlap); // image's right edge in a corner
    QImage image(size, QImage::Format_ARGB32);
    for (int ly = 0; ly < size.height(); ++ly) {
        for (int lx = 0; lx < size.width(); ++lx) {
            const double cx = lx + 0.5, cy = ly + 0.5;
            double a = 0, beneath = 0;
            switch (which) {
            case Piece::TopLeft:
                a = alphaAt(cx - sideWidth, cy - edgeHeight);
                break;
            case Piece::TopRight:
                a = alphaAt(W + cx - rightX, cy - edgeHeight);
                beneath = alphaAt(mid, cy - edgeHeight); // the top tiles
                break;
            case Piece::BottomLeft:
                a = alphaAt(cx - sideWidth, H + cy - overlap);
                beneath = lx < sideWidth ? alphaAt(cx - sideWidth, mid) : 0.0; // the left tiles
                break;
            case Piece::BottomRight: {
                a = alphaAt(W + cx - rightX, H + cy - overlap);
                const double bottomTiles = alphaAt(mid, H + cy - overlap);
                const double rightTiles =
                    lx >= cornerWidth - sideWidth
                        ? alphaAt(W + cx - (cornerWidth - sideWidth) - overlap, mid)
                        : 0.0;
                beneath = 1 - (1 - bottomTiles) * (1 - rightTiles);
                break;
            }
            case Piece::TopMiddle:
                a = alphaAt(mid, cy - edgeHeight);
                break;
            case Piece::BottomMiddle:
                a = alphaAt(mid, H + cy - overlap);
                break;
            case Piece::Left:
                a = alphaAt(cx - sideWidth, mid);
                break;
            case Piece::Right:
                a = alphaAt(W + cx - overlap, mid);
                break;
            }
            if (beneath > a + 0.004) {
                // The tiles beneath are darker than the corner should be, and a merge cannot
                // lighten: the corner is drawn as it shows on the usual white canvas.
                const int grey = int(std::lround(255 * (1 - clamp01(a))));
                image.setPixel(lx, ly, qRgba(grey, grey, grey, 255));
                continue;
            }
            if (beneath > 0)
                a = std::max(0.0, (a - beneath) / (1 - beneath));
            image.setPixel(lx, ly, qRgba(0, 0, 0, int(std::lround(255 * clamp01(a)))));
        }
    }
    return image;
}

// Draws a frame piece; right and bottom pieces are mirrored so that the corner logic always sees
// the top-left corner.
QImage drawPiece(const FrameStyle& style, QSize size, Piece which, int sideThickness) {
    QImage image(size, QImage::Format_ARGB32);
    const int w = size.width(), h = size.height();
    const bool right =
        which == Piece::TopRight || which == Piece::BottomRight || which == Piece::Right;
    const bool bottom =
        which == Piece::BottomLeft || which == Piece::BottomRight || which == Piece::BottomMiddle;
    const Edge horizontalEdge = bottom ? Edge::Bottom : Edge::Top;
    const Edge verticalEdge = right ? Edge::Right : Edge::Left;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int lx = right ? w - 1 - x : x;
            const int ly = bottom ? h - 1 - y : y;
            const double tv = (ly + 0.5) / h;             // across a top or bottom moulding
            const double ts = (lx + 0.5) / sideThickness; // across a side moulding
            QRgb px;
            if (which == Piece::TopMiddle || which == Piece::BottomMiddle)
                px = framePixel(style, tv, horizontalEdge, x, y);
            else if (which == Piece::Left || which == Piece::Right)
                px = framePixel(style, ts, verticalEdge, x, y);
            else if (lx < sideThickness && ts < tv)
                px = framePixel(style, ts, verticalEdge, x, y); // mitred: the side's half
            else
                px = framePixel(style, tv, horizontalEdge, x, y);
            image.setPixel(x, y, px);
        }
    }
    return image;
}

// The extra edge pieces of style 4: side moulding with a carved gilt block.
QImage drawExtra(const FrameStyle& style, ExtraPiece which) {
    const QSize size = frameartwork::kExtraSize;
    const bool right = which == ExtraPiece::RightTop || which == ExtraPiece::RightBottom;
    QImage image = drawPiece(style, size, right ? Piece::Right : Piece::Left, size.width());
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF block(3, 4, size.width() - 6, size.height() - 8);
    QLinearGradient g(block.topLeft(), block.bottomRight());
    g.setColorAt(0, QColor(255, 230, 150));
    g.setColorAt(1, QColor(140, 95, 25));
    p.setPen(QPen(QColor(90, 60, 20), 1));
    p.setBrush(g);
    p.drawRoundedRect(block, 3, 3);
    p.setBrush(QColor(120, 80, 20));
    p.drawEllipse(block.center(), 2.5, 2.5);
    return image;
}

// Masks: white outside the opening, the opening clear, a soft or hard edge between.
QImage drawMask(int index) {
    const QSize size = frameartwork::kMaskSize;
    QImage image(size, QImage::Format_ARGB32);
    const double cx = size.width() / 2.0, cy = size.height() / 2.0;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const double px = x + 0.5 - cx, py = y + 0.5 - cy;
            double outside = 0; // 0 in the opening, 1 covered
            switch (index) {
            case 0: { // soft oval vignette
                const double r = std::hypot(px / 360.0, py / 260.0);
                outside = smooth(0.78, 1.08, r);
                break;
            }
            case 1: { // rounded rectangle, slightly soft
                const double qx = std::max(0.0, std::abs(px) - (330 - 70));
                const double qy = std::max(0.0, std::abs(py) - (240 - 70));
                outside = smooth(68, 74, std::hypot(qx, qy));
                break;
            }
            case 2: { // crisp oval
                const double r = std::hypot(px / 350.0, py / 255.0);
                outside = smooth(0.995, 1.005, r);
                break;
            }
            case 3: { // circle
                outside = smooth(262, 268, std::hypot(px, py));
                break;
            }
            case 4: { // soft rectangular vignette
                const double e =
                    std::min({x + 0.5, size.width() - x - 0.5, y + 0.5, size.height() - y - 0.5});
                outside = 1.0 - smooth(6, 110, e);
                break;
            }
            case 5: { // diamond
                outside = smooth(0.985, 1.015, std::abs(px) / 380.0 + std::abs(py) / 285.0);
                break;
            }
            case 6: { // heart, anti-aliased by 4 x 4 samples
                int covered = 0;
                for (int sy = 0; sy < 4; ++sy)
                    for (int sx = 0; sx < 4; ++sx) {
                        const double hx = (px - 0.375 + sx * 0.25) / 215.0;
                        const double hy = -(py - 0.375 + sy * 0.25 + 15) / 215.0;
                        const double f =
                            std::pow(hx * hx + hy * hy - 1, 3) - hx * hx * hy * hy * hy;
                        covered += f > 0 ? 1 : 0;
                    }
                outside = covered / 16.0;
                break;
            }
            default: { // cloud edge: an oval with a wavy, feathered border
                const double a = std::atan2(py, px);
                const double wave = 0.06 * std::sin(a * 9) + 0.03 * std::sin(a * 23 + 1.3);
                const double r = std::hypot(px / 350.0, py / 255.0) - wave;
                outside = smooth(0.86, 1.0, r);
                break;
            }
            }
            image.setPixel(x, y, qRgba(255, 255, 255, int(std::lround(255 * outside))));
        }
    }
    return image;
}

FrameStyle frameStyle(int style) {
    switch (style) {
    case 0:
        return {wood(QColor(150, 96, 56), QColor(74, 42, 22), QColor(196, 152, 70), 60)};
    case 1:
        return {gilt()};
    case 2:
        return {metal(QColor(48, 48, 52), 0.03)};
    case 3:
        return {metal(QColor(190, 192, 198), 0.06)};
    case 4:
        return {wood(QColor(214, 178, 124), QColor(160, 118, 70), QColor(200, 160, 80), 45)};
    case 5:
        return {mat(QColor(244, 240, 230), QColor(252, 250, 245))};
    case 6:
        return {metal(QColor(176, 132, 82), 0.05)};
    default:
        return {wood(QColor(120, 50, 36), QColor(60, 20, 14), QColor(210, 170, 90), 70)};
    }
}

FrameStyle shadowStyle(int index) {
    FrameStyle s;
    s.shadow = true;
    switch (index) {
    case 0:
        s.dx = 4;
        s.dy = 4;
        break; // soft, lower right
    case 1:
        s.dx = -4;
        s.dy = 4;
        break; // soft, lower left
    case 2:
        s.dx = 4;
        s.dy = -4;
        break; // soft, upper right
    case 3:
        s.radius = 6;
        s.darkness = 0.45;
        break; // glow all round
    case 4:
        s.dx = 5;
        s.dy = 5;
        s.radius = 0.6;
        s.darkness = 0.45;
        break; // hard, lower right
    case 5:
        s.radius = 3.5;
        s.darkness = 0.7;
        break; // deep, all round
    case 6:
        s.dy = 6;
        s.radius = 4;
        s.darkness = 0.55;
        break; // resting on a surface
    default:
        s.dx = -4;
        s.dy = -4;
        break; // soft, upper left
    }
    return s;
}

bool save(const QImage& image, const QString& path) {
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: framegen OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (int i = 0; i < frameartwork::kMaskCount; ++i)
        ok = save(drawMask(i), out.filePath(frameartwork::maskFileName(i))) && ok;
    for (int s = 0; s < frameartwork::kStyleCount; ++s) {
        const FrameStyle style = s < 8 ? frameStyle(s) : shadowStyle(s - 8);
        const int side = pieceSize(s, Piece::Left).width();
        for (int p = 0; p < frameartwork::kPieceCount; ++p) {
            const Piece which = Piece(p);
            const QImage piece = style.shadow
                                     ? drawShadowPiece(style, pieceSize(s, which), which, side,
                                                       pieceSize(s, Piece::TopLeft).width(),
                                                       pieceSize(s, Piece::TopLeft).height())
                                     : drawPiece(style, pieceSize(s, which), which, side);
            ok = save(piece, out.filePath(frameartwork::pieceFileName(s, which))) && ok;
        }
    }
    for (int e = 0; e < frameartwork::kExtraCount; ++e)
        ok = save(drawExtra(frameStyle(4), ExtraPiece(e)),
                  out.filePath(frameartwork::extraFileName(ExtraPiece(e)))) &&
             ok;
    return ok ? 0 : 1;
}
