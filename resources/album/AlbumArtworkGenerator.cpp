// Draws the fifteen pictures of the web album into GIF files (run by hand; the GIFs are
// committed):
//   albumartgen OUTPUT_FOLDER
//
// Five navigation buttons (40 x 40): a raised round button with a white sign, its outside
// transparent so that it sits on any page background. Five page backgrounds (1 x 3000) that fade
// from a soft colour at the top of the page to a pale tint, and five cell backgrounds (1 x 300)
// that deepen from top to bottom under each thumbnail. Browsers repeat the strips sideways.
#include "ImageBox.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <tuple>

namespace {

constexpr QRgb kTransparentKey = qRgb(255, 0, 255);

bool saveGif(const QImage& picture, const QString& path, bool transparentKey) {
    ImageBox box;
    if (!box.setBitmapHandle(picture))
        return false;
    box.ColorFormat = int(ColorFormatCode::Colors256);
    box.UseLZW = true;
    box.TransparentFlag = transparentKey;
    box.BackColor = modConvert::fncToOleColor(QColor(kTransparentKey));
    if (!box.SaveFile(path)) {
        std::fprintf(stderr, "%s\n", qPrintable(box.LastError().description));
        return false;
    }
    return true;
}

// A vertical strip: `colourAt` gives the colour at 0 (top) .. 1 (bottom).
QImage strip(int height, const std::function<QColor(double)>& colourAt) {
    QImage image(1, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        image.setPixel(0, y, colourAt(double(y) / (height - 1)).rgb());
    return image;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t),
                            float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

// A page: the soft colour over the page's head, easing into the pale tint by 900 pixels.
QImage pageBackground(const QColor& top, const QColor& pale) {
    return strip(3000, [&](double t) {
        const double u = std::min(1.0, t * 3000 / 900);
        return mix(top, pale, u * u * (3 - 2 * u));
    });
}

// A cell: light at the top, deeper under the caption.
QImage cellBackground(const QColor& top, const QColor& bottom) {
    return strip(300, [&](double t) { return mix(top, bottom, t); });
}

enum class Sign { First, Previous, Next, Last, Home };

QPainterPath triangle(double tipX, double backX, double cy, double half) {
    QPainterPath path;
    path.moveTo(tipX, cy);
    path.lineTo(backX, cy - half);
    path.lineTo(backX, cy + half);
    path.closeSubpath();
    return path;
}

QPainterPath signPath(Sign sign) {
    const double cy = 20;
    QPainterPath path;
    switch (sign) {
    case Sign::Previous:
        path.addPath(triangle(12, 25, cy, 8));
        break;
    case Sign::Next:
        path.addPath(triangle(28, 15, cy, 8));
        break;
    case Sign::First:
        path.addRect(10, cy - 8, 3, 16);
        path.addPath(triangle(13, 21, cy, 8));
        path.addPath(triangle(21, 29, cy, 8));
        break;
    case Sign::Last:
        path.addRect(27, cy - 8, 3, 16);
        path.addPath(triangle(27, 19, cy, 8));
        path.addPath(triangle(19, 11, cy, 8));
        break;
    case Sign::Home:
        path.moveTo(20, 9);
        path.lineTo(31, 19);
        path.lineTo(28, 19);
        path.lineTo(28, 30);
        path.lineTo(23, 30);
        path.lineTo(23, 24);
        path.lineTo(17, 24);
        path.lineTo(17, 30);
        path.lineTo(12, 30);
        path.lineTo(12, 19);
        path.lineTo(9, 19);
        path.closeSubpath();
        break;
    }
    return path;
}

QImage navigationButton(Sign sign) {
    QImage art(40, 40, QImage::Format_ARGB32_Premultiplied);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    // Shadow, body lit from the top left, rim and sign.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(QRectF(3, 4, 35, 35));
    QRadialGradient body(QPointF(14, 12), 30);
    body.setColorAt(0, QColor(120, 170, 230));
    body.setColorAt(0.55, QColor(40, 95, 175));
    body.setColorAt(1, QColor(18, 50, 110));
    p.setBrush(body);
    p.setPen(QPen(QColor(12, 36, 80), 1.2));
    p.drawEllipse(QRectF(1.5, 1.5, 35, 35));
    p.translate(-1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(10, 30, 70, 140));
    p.drawPath(signPath(sign).translated(1, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(signPath(sign));
    p.end();
    // GIF keeps one transparent colour: pixels mostly covered are drawn opaque over a light grey
    // (the colour the shadow's edge fades into), the others take the transparent key.
    QImage picture(40, 40, QImage::Format_RGB32);
    const QColor under(225, 225, 225);
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 40; ++x) {
            const QColor c = QColor::fromRgba(art.pixel(x, y));
            if (c.alpha() < 110) {
                picture.setPixel(x, y, kTransparentKey);
                continue;
            }
            const double a = c.alphaF();
            picture.setPixel(x, y, mix(under, QColor(c.red(), c.green(), c.blue()), a).rgb());
        }
    }
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: albumartgen OUTPUT_FOLDER\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    const std::pair<const char*, Sign> buttons[] = {{"first", Sign::First},
                                                    {"previous", Sign::Previous},
                                                    {"next", Sign::Next},
                                                    {"last", Sign::Last},
                                                    {"home", Sign::Home}};
    for (const auto& [name, sign] : buttons)
        ok &=
            saveGif(navigationButton(sign), out.filePath(QString::fromLatin1(name) + ".gif"), true);
    const std::tuple<const char*, QColor, QColor> pages[] = {
        {"violet_bg", QColor(185, 163, 217), QColor(246, 242, 251)},
        {"red_bg", QColor(232, 160, 160), QColor(253, 243, 243)},
        {"green_bg", QColor(168, 216, 168), QColor(242, 250, 242)},
        {"grey_bg", QColor(184, 184, 184), QColor(245, 245, 245)},
        {"yellow_bg", QColor(243, 227, 138), QColor(255, 252, 235)}};
    for (const auto& [name, top, pale] : pages)
        ok &= saveGif(pageBackground(top, pale), out.filePath(QString::fromLatin1(name) + ".gif"),
                      false);
    const std::tuple<const char*, QColor, QColor> cells[] = {
        {"blue_cell", QColor(220, 232, 248), QColor(141, 179, 226)},
        {"red_cell", QColor(249, 220, 220), QColor(224, 138, 138)},
        {"green_cell", QColor(221, 242, 221), QColor(140, 203, 140)},
        {"black_cell", QColor(128, 128, 128), QColor(32, 32, 32)},
        {"orange_cell", QColor(253, 231, 204), QColor(245, 165, 80)}};
    for (const auto& [name, top, bottom] : cells)
        ok &= saveGif(cellBackground(top, bottom), out.filePath(QString::fromLatin1(name) + ".gif"),
                      false);
    return ok ? 0 : 1;
}
