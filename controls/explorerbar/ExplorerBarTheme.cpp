/*
 * Supplies the colour and drawing helpers the explorer bar paints with, and a process-wide style
 * provider that draws its parts in three built-in colour schemes. Colours pass between helpers as
 * packed longs whose low byte is red, which is how fncRgb and Long2RGB read them. drawPart looks a
 * scheme up by name and hands each part to one local routine: DoGradient for the pane, bodyPart
 * for group bodies, subHeadGradient for headers, and roundButton for buttons. roundButton draws
 * its chevron through DrawChevron and subLineTo. Gradients, lines, the button strip and the hand
 * cursor are sized from the surface's device pixel ratio.
 */
#include "ExplorerBarTheme.h"

#include "ExplorerBarLayout.h"
#include "modConvert.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace explorerbar {
namespace {

// The colours of one scheme drawn here.
struct Scheme {
    const char* name;
    QColor backgroundTop, backgroundBottom;
    QColor normalBody, specialBody;
    QColor headLeft, headRight, headText, headTextHot;
    QColor specialHeadLeft, specialHeadRight, specialHeadText, specialHeadTextHot;
    QColor buttonFace, buttonRing, buttonRingHot, buttonChevron;
    QColor specialButtonRing, specialButtonChevron;
};

// Built once on first call. Each entry lists its 18 colours in the order of the Scheme fields,
// from backgroundTop through specialButtonChevron.
const std::array<Scheme, 3>& allSchemes() {
    static const std::array<Scheme, 3> schemes{{
        {"Blue",
         {123, 162, 231},
         {99, 117, 214},
         {214, 223, 247},
         {239, 243, 255},
         {255, 255, 255},
         {199, 211, 247},
         {33, 93, 198},
         {66, 142, 255},
         {0, 73, 181},
         {41, 93, 206},
         {255, 255, 255},
         {198, 211, 247},
         {255, 255, 255},
         {174, 190, 238},
         {66, 142, 255},
         {33, 93, 198},
         {255, 255, 255},
         {255, 255, 255}},
        {"Metallic",
         {196, 200, 212},
         {177, 179, 200},
         {240, 241, 245},
         {250, 250, 252},
         {255, 255, 255},
         {214, 215, 224},
         {60, 61, 90},
         {0, 0, 0},
         {119, 119, 146},
         {180, 182, 199},
         {255, 255, 255},
         {240, 240, 245},
         {255, 255, 255},
         {160, 162, 184},
         {119, 119, 146},
         {60, 61, 90},
         {255, 255, 255},
         {255, 255, 255}},
        {"HomeStead",
         {218, 222, 190},
         {196, 204, 160},
         {246, 246, 236},
         {251, 250, 240},
         {255, 252, 236},
         {224, 231, 184},
         {86, 102, 45},
         {150, 168, 103},
         {119, 140, 64},
         {150, 168, 103},
         {255, 255, 255},
         {224, 231, 184},
         {255, 252, 236},
         {150, 168, 103},
         {86, 102, 45},
         {86, 102, 45},
         {255, 255, 255},
         {255, 255, 255}},
    }};
    return schemes;
}

// The match is exact and case-sensitive. An unknown name gives null, which drawPart, hasStyle and
// textColor treat as having no style.
const Scheme* schemeNamed(const QString& name) {
    for (const Scheme& scheme : allSchemes())
        if (name == QLatin1String(scheme.name))
            return &scheme;
    return nullptr;
}

// The round button of the style looks; (x, y) is the corner of its 24-pixel square.
void roundButton(QPainter& painter, int x, int y, const QColor& face, const QColor& ring,
                 const QColor& chevron, bool expanded) {
    // The 16-pixel circle starts 4.5 pixels into the square, so its one-pixel pen lies on pixel
    // centres. A fully transparent face leaves the inside unfilled. The chevron is drawn
    // afterwards, without antialiasing, on top of the ring.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(ring, 1.0));
    painter.setBrush(face.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(face));
    painter.drawEllipse(QRectF(x + 4.5, y + 4.5, 16.0, 16.0));
    painter.restore();
    DrawChevron(painter, x, y, expanded, chevron);
}

// Fills the body, then outlines it with a one-pixel white frame along its inside edges.
void bodyPart(QPainter& painter, const QColor& fill, const QRect& r) {
    painter.fillRect(r, fill);
    subFrame(painter, r, QColor(255, 255, 255));
}

} // namespace

// Resolves a system colour index by setting the system-colour flag on it and passing it to the OLE
// colour converter. Example for the averaged caption colour: highlight (0,120,215) and window
// (255,255,255) give (127,187,235).
QColor fncSysColor(int index) {
    if (index == COLOR_GRADIENTACTIVECAPTION) {
        // No palette role: halfway between the highlight and the window colour.
        const QColor a = fncSysColor(COLOR_HIGHLIGHT);
        const QColor b = fncSysColor(COLOR_WINDOW);
        return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2,
                      (a.blue() + b.blue()) / 2);
    }
    return modConvert::fncResolveOleColor(modConvert::kSystemColorFlag |
                                          static_cast<std::uint32_t>(index));
}

// The low byte is red. Example: 0x00FF8000 gives red 0, green 128 and blue 255.
QColor fncRgb(std::uint32_t color) {
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}

std::uint32_t fncToLong(const QColor& color) {
    return modConvert::fncToOleColor(color);
}

// Lightens each channel by 76 minus 19 for each 64-wide band the channel falls in after adding 32,
// so dark channels gain most. Example: 0 becomes 76, 100 becomes 138 and 255 stays 255. The
// largest result is 255, so no channel spills into the next byte.
std::uint32_t SoftColor(std::uint32_t lColor) {
    std::uint8_t channel[3];
    Long2RGB(lColor, channel[0], channel[1], channel[2]);
    std::uint32_t result = 0;
    for (int i = 0; i < 3; ++i) {
        const int c = channel[i];
        const int lighter = c + 76 - 19 * ((c + 32) / 64);
        result |= static_cast<std::uint32_t>(lighter) << (8 * i);
    }
    return result;
}

void Long2RGB(std::uint32_t nColor, std::uint8_t& Red, std::uint8_t& Green, std::uint8_t& Blue) {
    Red = static_cast<std::uint8_t>(nColor & 0xFFu);
    Green = static_cast<std::uint8_t>((nColor >> 8) & 0xFFu);
    Blue = static_cast<std::uint8_t>((nColor >> 16) & 0xFFu);
}

// Draws bands of colour from FromColor to ToColor: vertical when DrawHorVer is 1, horizontal for
// any other value. Returns false only for an inactive painter. An empty or negative size counts as
// drawn.
bool DoGradient(QPainter& painter, std::uint32_t FromColor, std::uint32_t ToColor,
                std::int32_t DrawHorVer, std::int32_t Left, std::int32_t Top, std::int32_t Width,
                std::int32_t Height) {
    if (!painter.isActive())
        return false;
    std::uint8_t from[3];
    std::uint8_t to[3];
    Long2RGB(FromColor, from[0], from[1], from[2]);
    Long2RGB(ToColor, to[0], to[1], to[2]);
    const bool vertical = DrawHorVer == 1;
    if (Width <= 0 || Height <= 0)
        return true;
    // One step for each of the surface's pixels: on a scaled screen the bands are as fine as
    // its pixels, not whole logical pixels.
    const qreal ratio = fncSurfaceRatio(painter);
    // Example: a height of 20 at ratio 1.5 gives 30 bands, each 2/3 of a logical pixel tall.
    const std::int32_t steps = std::int32_t(std::ceil((vertical ? Height : Width) * ratio));
    const qreal band = 1.0 / ratio;
    for (std::int32_t i = 0; i < steps; ++i) {
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = from[k] + (to[k] - from[k]) * i / steps;
        const QColor colour(c[0], c[1], c[2]);
        if (vertical)
            painter.fillRect(QRectF(Left, Top + i * band, Width, band), colour);
        else
            painter.fillRect(QRectF(Left + i * band, Top, band, Height), colour);
    }
    return true;
}

// Three horizontal gradients overwrite each other: the first covers every row inset 2 pixels, the
// second from row 1 inset 1 pixel, the third from row 2 at full width. The result is a head whose
// top row is inset 2 pixels and whose second row is inset 1, giving stepped upper corners.
void subHeadGradient(QPainter& painter, const QColor& from, const QColor& to, const QRect& r) {
    const std::uint32_t a = fncToLong(from);
    const std::uint32_t b = fncToLong(to);
    const int w = r.width();
    const int h = r.height();
    DoGradient(painter, a, b, 0, r.left() + 2, r.top(), w - 4, h);
    DoGradient(painter, a, b, 0, r.left() + 1, r.top() + 1, w - 2, h - 1);
    DoGradient(painter, a, b, 0, r.left(), r.top() + 2, w, h - 2);
}

// Maps the DT_ flags it knows onto Qt alignment. Single-line text is centred or left, and
// vertically centred or top, optionally shortened with a word ellipsis to the width. Otherwise
// text sits top-left and wraps only with DT_WORDBREAK. Output is clipped to rect, and the
// painter's state is restored.
void subDrawText(QPainter& painter, const QRect& rect, const QString& text, std::int32_t flags) {
    painter.save();
    painter.setClipRect(rect, Qt::IntersectClip);
    if (flags & DT_SINGLELINE) {
        int align = (flags & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
        align |= (flags & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
        const QString shown =
            (flags & DT_WORD_ELLIPSIS) ? fncWordEllipsis(text, painter.font(), rect.width()) : text;
        painter.drawText(rect, align | Qt::TextSingleLine, shown);
    } else {
        const int wrap = (flags & DT_WORDBREAK) ? int(Qt::TextWordWrap) : 0;
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignTop | wrap, text);
    }
    painter.restore();
}

// QRect::right and bottom are the last pixel column and row, so the outline lies inside rect. An
// empty rect draws nothing.
void subFrame(QPainter& painter, const QRect& rect, const QColor& colour) {
    if (rect.isEmpty())
        return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colour);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colour);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colour);
}

void subLineTo(QPainter& painter, int x1, int y1, int x2, int y2) {
    const int dx = x2 - x1;
    const int dy = y2 - y1;
    if (dx == 0 && dy == 0)
        return;
    // Any other slope is drawn through to its full end point.
    if (dx != 0 && dy != 0 && std::abs(dx) != std::abs(dy)) {
        painter.drawLine(x1, y1, x2, y2);
        return;
    }
    // Straight and diagonal lines stop one step short of their end.
    const int endX = x2 - (dx > 0) + (dx < 0);
    const int endY = y2 - (dy > 0) + (dy < 0);
    // On an unscaled surface, or with a pen of real width, the shortened line is drawn as it
    // stands.
    if (fncSurfaceRatio(painter) == 1.0 || !painter.pen().isCosmetic()) {
        painter.drawLine(x1, y1, endX, endY);
        return;
    }
    // On a scaled screen a one-pixel line covers whole logical pixels, as thick as on a plain
    // one, drawn with the screen's own pixels: through the middle of the pixels it passes,
    // its square ends reaching the far side of its first and last.
    painter.save();
    QPen pen = painter.pen();
    pen.setCosmetic(false);
    pen.setWidthF(1.0);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // Example: (9,11) to (13,7) is shortened to (9,11)-(12,8) and drawn from (9.5,11.5) to
    // (12.5,8.5). The square caps extend half a pixel past each end.
    painter.drawLine(QPointF(x1 + 0.5, y1 + 0.5), QPointF(endX + 0.5, endY + 0.5));
    painter.restore();
}

// Both chevrons point up when expanded and down otherwise. They are drawn without antialiasing,
// with a cosmetic pen, through subLineTo, so every stroke ends one pixel short of the listed
// point.
void DrawChevron(QPainter& painter, int X, int Y, bool expanded, const QColor& colour) {
    // Two chevrons, each side two strokes thick: (x1, y1, x2, y2) relative to (X, Y).
    static const int up[8][4] = {{9, 11, 13, 7},   {10, 11, 13, 8}, {15, 11, 11, 7},
                                 {14, 11, 11, 8},  {9, 15, 13, 11}, {10, 15, 13, 12},
                                 {15, 15, 11, 11}, {14, 15, 11, 12}};
    static const int down[8][4] = {{9, 8, 13, 12},   {10, 8, 13, 11}, {15, 8, 11, 12},
                                   {14, 8, 11, 11},  {9, 12, 13, 16}, {10, 12, 13, 15},
                                   {15, 12, 11, 16}, {14, 12, 11, 15}};
    const auto& strokes = expanded ? up : down;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, 0));
    for (const auto& s : strokes)
        subLineTo(painter, X + s[0], Y + s[1], X + s[2], Y + s[3]);
    painter.restore();
}

// Gives 1 when the painter has no device, as before begin.
qreal fncSurfaceRatio(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    return device ? device->devicePixelRatio() : 1.0;
}

// Builds a 68 by 34 logical-pixel image of 17-pixel tiles, once per device pixel ratio, and keeps
// it for later calls. Row 0 uses Metallic and row 1 HomeStead. Columns 0 and 1 hold special
// buttons, columns 2 and 3 normal ones, with collapsed before expanded. A ratio of zero or less is
// taken as 1.
QImage fncButtonStrip(qreal ratio) {
    ratio = ratio > 0 ? ratio : 1.0;
    static QHash<qreal, QImage> strips;
    if (const auto made = strips.constFind(ratio); made != strips.cend())
        return *made;
    const QImage strip = [ratio] {
        QImage image(QSize(qCeil(68 * ratio), qCeil(34 * ratio)), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        const Scheme* rows[2] = {schemeNamed(QStringLiteral("Metallic")),
                                 schemeNamed(QStringLiteral("HomeStead"))};
        for (int row = 0; row < 2; ++row) {
            const Scheme& s = *rows[row];
            for (int column = 0; column < 4; ++column) {
                const bool special = column < 2;
                const bool expanded = column % 2 == 1;
                const QRect tile(column * 17, row * 17, 17, 17);
                // The tile's corners show the header colour at the button's place.
                painter.fillRect(tile, special ? s.specialHeadRight : s.headRight);
                // The button square starts 4 pixels above and left of the tile, so its circle runs
                // from 0.5 to 16.5 and fits inside the 17-pixel tile.
                const int x = tile.left() - 4;
                const int y = tile.top() - 4;
                if (special)
                    roundButton(painter, x, y, s.specialHeadLeft, s.specialButtonRing,
                                s.specialButtonChevron, expanded);
                else
                    roundButton(painter, x, y, s.buttonFace, s.buttonRing, s.buttonChevron,
                                expanded);
            }
        }
        return image;
    }();
    strips.insert(ratio, strip);
    return strip;
}

// Each character becomes a block of scale by scale pixels in a 32-pixel square multiplied by
// scale. Scale is the ratio rounded up, with a small tolerance. Examples: ratio 1.25 gives scale 2
// and a 64 by 64 image; ratio 1.005 gives scale 1.
QCursor fncHandCursor(qreal ratio) {
    // '#' black, '.' white, ' ' transparent.
    static const char* const rows[] = {
        "     ##           ", "    #..#          ", "    #..#          ", "    #..#          ",
        "    #..#          ", "    #..###        ", "    #..#..###     ", "    #..#..#..##   ",
        "    #..#..#..#.#  ", "### #..#..#..#..# ", "#..##..........# ",  "#...#..........#  ",
        " #.............#  ", "  #............#  ", "  #............#  ", "   #...........#  ",
        "   #..........#   ", "    #.........#   ", "    #.........#   ", "    ###########   ",
    };
    const int scale = std::max(1, int(std::ceil(ratio - 0.01)));
    QImage image(32 * scale, 32 * scale, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    for (int y = 0; y < static_cast<int>(std::size(rows)); ++y)
        for (int x = 0; rows[y][x] != '\0'; ++x) {
            if (rows[y][x] == ' ')
                continue;
            const QRgb colour = rows[y][x] == '#' ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            for (int dy = 0; dy < scale; ++dy)
                for (int dx = 0; dx < scale; ++dx)
                    image.setPixel(x * scale + dx, y * scale + dy, colour);
        }
    QPixmap hand = QPixmap::fromImage(image);
    hand.setDevicePixelRatio(scale);
    // The X server takes the hot spot in the cursor picture's own pixels, and Qt passes it on as
    // given, so it is given on the scaled fingertip.
    return QCursor(hand, 6 * scale, 0);
}

// --- the style provider ------------------------------------------------------------------------

ExplorerBarStyles& ExplorerBarStyles::instance() {
    // Allocated on the first call and kept for the rest of the process, so every caller shares one
    // provider.
    static ExplorerBarStyles* provider = new ExplorerBarStyles;
    return *provider;
}

void ExplorerBarStyles::setCurrentScheme(const QString& scheme) {
    // Repeating the current name emits nothing.
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    Q_EMIT schemeChanged();
}

QStringList ExplorerBarStyles::schemes() {
    QStringList names;
    for (const Scheme& scheme : allSchemes())
        names << QLatin1String(scheme.name);
    return names;
}

bool ExplorerBarStyles::hasStyle(const QString& scheme) {
    return schemeNamed(scheme) != nullptr;
}

// Returns false for an unknown scheme, an empty rect or a part not handled below. State 2 means
// hot and 3 means pressed.
bool ExplorerBarStyles::drawPart(QPainter& painter, const QString& scheme, int part, int state,
                                 const QRect& rect) {
    const Scheme* s = schemeNamed(scheme);
    if (!s || rect.isEmpty())
        return false;
    const bool hot = state == 2;
    const bool pressed = state == 3;
    switch (part) {
    case EBP_HEADERBACKGROUND:
        return DoGradient(painter, fncToLong(s->backgroundTop), fncToLong(s->backgroundBottom), 1,
                          rect.left(), rect.top(), rect.width(), rect.height());
    case EBP_NORMALGROUPBACKGROUND:
        bodyPart(painter, s->normalBody, rect);
        return true;
    case EBP_SPECIALGROUPBACKGROUND:
        bodyPart(painter, s->specialBody, rect);
        return true;
    case EBP_NORMALGROUPHEAD:
        subHeadGradient(painter, s->headLeft, s->headRight, rect);
        return true;
    case EBP_SPECIALGROUPHEAD:
        subHeadGradient(painter, s->specialHeadLeft, s->specialHeadRight, rect);
        return true;
    case EBP_NORMALGROUPCOLLAPSE:
    case EBP_NORMALGROUPEXPAND:
        // A collapse button belongs to an open group, so it gets the up chevron. Pressing divides
        // the face's brightness by 1.12, and hot or pressed switches to the hot ring.
        roundButton(painter, rect.left(), rect.top(),
                    pressed ? s->buttonFace.darker(112) : s->buttonFace,
                    hot || pressed ? s->buttonRingHot : s->buttonRing, s->buttonChevron,
                    part == EBP_NORMALGROUPCOLLAPSE);
        return true;
    case EBP_SPECIALGROUPCOLLAPSE:
    case EBP_SPECIALGROUPEXPAND:
        // The face uses the special head's left colour. Unlike the normal button, hovering also
        // recolours the chevron, and pressing darkens the face by 1.2.
        roundButton(painter, rect.left(), rect.top(),
                    pressed ? s->specialHeadLeft.darker(120) : s->specialHeadLeft,
                    hot || pressed ? s->specialHeadTextHot : s->specialButtonRing,
                    hot ? s->specialHeadTextHot : s->specialButtonChevron,
                    part == EBP_SPECIALGROUPCOLLAPSE);
        return true;
    default:
        return false;
    }
}

QRect ExplorerBarStyles::contentRect(const QString& scheme, int part, const QRect& rect) {
    // Normal heads keep their caption clear of the rounded corner; the special head leaves the
    // room to the caller, which indents past its icon.
    if (hasStyle(scheme) && part == EBP_NORMALGROUPHEAD)
        return rect.adjusted(12, 0, 0, 0);
    return rect;
}

// With no scheme, the system button-text colour is used. Otherwise the special head gets its own
// colours and every other part gets the normal head's, with state 2 picking the hot variant.
QColor ExplorerBarStyles::textColor(const QString& scheme, int part, int state) {
    const Scheme* s = schemeNamed(scheme);
    if (!s)
        return fncSysColor(COLOR_BTNTEXT);
    if (part == EBP_SPECIALGROUPHEAD)
        return state == 2 ? s->specialHeadTextHot : s->specialHeadText;
    return state == 2 ? s->headTextHot : s->headText;
}

} // namespace explorerbar
