/*
 * Draws every picture of the main window as a small vector glyph, with no bitmap files. Each shape
 * helper hands a drawing lambda to glyph(), which sets up a transparent, antialiased image whose
 * device pixel ratio makes the lambda's coordinates logical (0 to 16) at any ratio. fncAllPictures
 * pairs control names with these shapes, and some shapes serve several names. fncTaskIcon looks
 * its key up in a table and draws a coloured letter badge. Only the public functions replace a
 * ratio of zero or less with 1.0; the helpers trust the ratio they are given.
 */
#include "MainWindowPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace mainwindowpictures {

namespace {

constexpr int kSize = 16;

// A glyph drawn with the painter `draw` on a transparent 16 x 16 picture, in logical units: the
// picture holds 16 x `ratio` device pixels, so it stays sharp on a scaled display.
template <class Draw> QImage glyph(qreal ratio, Draw draw) {
    // Rounded up so a fractional ratio never cuts off the last row: ratio 1.5 gives 24 device
    // pixels, and ratio 1.1 gives ceil(17.6) = 18.
    const int side = qCeil(kSize * ratio);
    QImage image(side, side, QImage::Format_ARGB32);
    // With the ratio set before painting, the painter maps logical units to device pixels, so the
    // drawing code never needs to know the ratio.
    image.setDevicePixelRatio(ratio);
    // A freshly constructed QImage holds uninitialised memory, so it must be cleared before
    // anything is drawn over it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

QImage badge(qreal ratio, const QColor& colour, const QString& letters) {
    return glyph(ratio, [&](QPainter& p) {
        p.setPen(colour.darker(140));
        p.setBrush(colour);
        // The half-pixel offset puts the one-unit outline on pixel centres, so it stays crisp, and
        // 0.5 to 15.5 keeps it inside the 16 units.
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont font = p.font();
        // Two letters such as "Cr" get 8 pixels so both fit inside the badge, and a single one
        // such as "T" or "?" gets 11.
        font.setPixelSize(letters.size() > 1 ? 8 : 11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, letters);
    });
}

QImage photo(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(120, 170, 220));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        QPainterPath hill;
        hill.moveTo(2, 13);
        hill.lineTo(6, 8);
        hill.lineTo(9, 11);
        hill.lineTo(11, 9);
        hill.lineTo(14, 13);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 140, 70));
        p.drawPath(hill);
        p.setBrush(QColor(250, 220, 80));
        p.drawEllipse(QPointF(11, 6), 1.6, 1.6);
    });
}

QImage stack(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(60, 60, 60));
        // Drawn back to front: i = 2 is the darkest card at offset 5.5, and i = 0 is the lightest
        // at 1.5, painted last and on top.
        for (int i = 2; i >= 0; --i) {
            p.setBrush(QColor(255 - 30 * i, 245 - 20 * i, 200));
            p.drawRect(QRectF(1.5 + 2 * i, 1.5 + 2 * i, 10, 10));
        }
    });
}

QImage zoom(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.6));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        // The handle starts near the rim of the lens (6.5 + 4.5 / √2 ≈ 9.7) and runs out to the
        // corner.
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    });
}

QImage pencil(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QPen(QColor(90, 60, 20), 1.2));
        p.setBrush(QColor(240, 190, 60));
        QPolygonF body;
        body << QPointF(3, 13) << QPointF(4, 10) << QPointF(11.5, 2.5) << QPointF(13.5, 4.5)
             << QPointF(6, 12);
        p.drawPolygon(body);
    });
}

QImage globe(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QPen(QColor(30, 80, 140), 1.1));
        p.setBrush(QColor(140, 190, 240));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    });
}

QImage camera(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(90, 90, 100));
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
        p.drawRect(QRectF(5.5, 2.5, 5, 2));
        p.setBrush(QColor(180, 210, 240));
        p.drawEllipse(QPointF(8, 9), 2.8, 2.8);
    });
}

QImage scanner(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(200, 200, 205));
        p.drawRect(QRectF(1.5, 7.5, 13, 6));
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(3.5, 5.5, 9, 2));
    });
}

QImage screen(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(80, 140, 200));
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(5.5, 12.5, 5, 2));
    });
}

QImage film(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(30, 30, 30));
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(230, 230, 230));
        // Holes at y = 4, 7 and 10 on both edges, three per side; 13 fails the test.
        for (int y = 4; y < 13; y += 3) {
            p.drawRect(QRectF(2.5, y, 1.5, 1.5));
            p.drawRect(QRectF(12, y, 1.5, 1.5));
        }
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(5, 4.5, 6, 7));
    });
}

QImage floppy(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(30, 50, 90));
        p.setBrush(QColor(60, 100, 170));
        p.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 1.5, 1.5);
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(3.5, 9.5, 9, 5));
    });
}

// An arrow pointing right, turned by `degrees` about the picture's centre.
QImage arrow(qreal ratio, qreal degrees) {
    return glyph(ratio, [degrees](QPainter& p) {
        // The shape is defined around the origin, so translating first makes the rotation turn
        // about the picture's centre; it spans -6.5 to 6.5 and stays inside the picture at
        // multiples of 90 degrees.
        p.translate(kSize / 2.0, kSize / 2.0);
        // With y pointing down, positive degrees turn clockwise: 0 points right, 90 down and 180
        // left.
        p.rotate(degrees);
        p.setPen(QPen(QColor(20, 70, 30), 1.0));
        p.setBrush(QColor(60, 160, 80));
        QPolygonF shape;
        shape << QPointF(-6.5, -2.5) << QPointF(0, -2.5) << QPointF(0, -6.5) << QPointF(6.5, 0)
              << QPointF(0, 6.5) << QPointF(0, 2.5) << QPointF(-6.5, 2.5);
        p.drawPolygon(shape);
    });
}

QImage detailRows(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        // Three rows, at y = 4, 7 and 10.
        for (int y = 4; y <= 12; y += 3) {
            p.fillRect(QRectF(3, y, 2, 2), QColor(60, 110, 190));
            p.fillRect(QRectF(6, y + 0.5, 7, 1), QColor(60, 60, 60));
        }
    });
}

QImage thumbnailGrid(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(120, 170, 220));
        // A 2 x 2 grid of 6-unit cells on a 7-unit step; the right column starts at 8.5 and ends
        // at 14.5.
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                p.drawRect(QRectF(1.5 + 7 * column, 1.5 + 7 * row, 6, 6));
    });
}

QImage information(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(30, 70, 140));
        p.setBrush(QColor(70, 130, 210));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(8, 4.8), 1.2, 1.2);
        p.drawRect(QRectF(7, 7, 2, 5.5));
    });
}

QImage reload(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QPen(QColor(40, 110, 60), 2.0));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock: the arc
        // starts at twelve and runs 270 degrees, leaving the top-right quarter open.
        p.drawArc(QRectF(2.5, 2.5, 11, 11), 90 * 16, 270 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 110, 60));
        QPolygonF head;
        // The arrowhead sits at the arc's start at the top and points right, into the open
        // quarter.
        head << QPointF(8, 0) << QPointF(12, 3) << QPointF(8, 6);
        p.drawPolygon(head);
    });
}

QImage page(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QColor(70, 70, 70));
        p.setBrush(Qt::white);
        QPolygonF sheet;
        sheet << QPointF(2.5, 1.5) << QPointF(10, 1.5) << QPointF(13.5, 5) << QPointF(13.5, 14.5)
              << QPointF(2.5, 14.5);
        p.drawPolygon(sheet);
        // The crease of the folded corner, from the top edge down to y = 5 and across to the right
        // edge.
        p.drawPolyline(QPolygonF() << QPointF(10, 1.5) << QPointF(10, 5) << QPointF(13.5, 5));
    });
}

QImage folder(qreal ratio, bool open) {
    return glyph(ratio, [open](QPainter& p) {
        p.setPen(QColor(120, 90, 20));
        p.setBrush(QColor(235, 190, 80));
        // The tab is drawn first so that the body drawn after it covers its lower part.
        p.drawRect(QRectF(1.5, 3.5, 5, 2));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        // An open folder adds a lighter front flap over the lower part of the body.
        if (open) {
            p.setBrush(QColor(250, 215, 120));
            QPolygonF flap;
            flap << QPointF(1.5, 13.5) << QPointF(4, 7.5) << QPointF(15, 7.5)
                 << QPointF(14.5, 13.5);
            p.drawPolygon(flap);
        }
    });
}

QImage cross(qreal ratio) {
    return glyph(ratio, [](QPainter& p) {
        p.setPen(QPen(QColor(200, 40, 40), 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    });
}

} // namespace

QStringList fncTaskIconKeys() {
    return {QStringLiteral("crop"),       QStringLiteral("resize"),  QStringLiteral("rotate"),
            QStringLiteral("flip"),       QStringLiteral("canvas"),  QStringLiteral("invert"),
            QStringLiteral("contrast"),   QStringLiteral("sharpen"), QStringLiteral("blur"),
            QStringLiteral("brightness"), QStringLiteral("text"),    QStringLiteral("watermark"),
            QStringLiteral("mask"),       QStringLiteral("shadow"),  QStringLiteral("frame"),
            QStringLiteral("RedEye")};
}

QImage fncTaskIcon(const QString& key, qreal ratio) {
    // A ratio of zero or less would make glyph() build a zero-sized image, so 1.0 is used in its
    // place.
    ratio = ratio > 0 ? ratio : 1.0;
    struct Look {
        const char* key;
        QRgb colour;
        const char* letters;
    };
    // Keys are compared case-sensitively and must match fncTaskIconKeys exactly, "RedEye"
    // included.
    static constexpr Look kLooks[] = {
        {"crop", 0xff3b7dd8, "Cr"},     {"resize", 0xff2e9d6a, "Rs"},
        {"rotate", 0xffd8843b, "Ro"},   {"flip", 0xff8a5cc8, "Fl"},
        {"canvas", 0xff6b8e23, "Cv"},   {"invert", 0xff404040, "In"},
        {"contrast", 0xff1f6f8b, "Co"}, {"sharpen", 0xffb03a48, "Sh"},
        {"blur", 0xff7aa6c2, "Bl"},     {"brightness", 0xffd4a017, "Br"},
        {"text", 0xff2f4f4f, "T"},      {"watermark", 0xff4682b4, "Wm"},
        {"mask", 0xff8b4513, "Mk"},     {"shadow", 0xff555577, "Sd"},
        {"frame", 0xffa0522d, "Fr"},    {"RedEye", 0xffc0392b, "RE"},
    };
    for (const Look& look : kLooks)
        if (key == QLatin1String(look.key))
            return badge(ratio, QColor::fromRgb(look.colour), QString::fromLatin1(look.letters));
    // An unknown key gives a null image, which the caller can test with isNull().
    return {};
}

QImage fncTaskChartIcon(qreal ratio) {
    return stack(ratio > 0 ? ratio : 1.0);
}

QList<QPair<QString, QImage>> fncAllPictures(qreal ratio) {
    ratio = ratio > 0 ? ratio : 1.0;
    QList<QPair<QString, QImage>> all;
    // The list keeps the order of the add calls, and names are not checked for duplicates.
    const auto add = [&all](const QString& name, const QImage& image) {
        all.append({name, image});
    };
    // picBatch0 to picBatch6 follow the batchcommands indices, from SaveJpeg = 0 to Print = 6.
    add(QStringLiteral("picBatch0"), floppy(ratio));
    add(QStringLiteral("picBatch1"), globe(ratio));
    add(QStringLiteral("picBatch2"), screen(ratio));
    add(QStringLiteral("picBatch3"), film(ratio));
    add(QStringLiteral("picBatch4"), scanner(ratio));
    add(QStringLiteral("picBatch5"), camera(ratio));
    // The same grey "P" badge is used for picPreviewPrint.
    add(QStringLiteral("picBatch6"), badge(ratio, QColor(90, 90, 90), QStringLiteral("P")));
    add(QStringLiteral("picDetailFolder"), detailRows(ratio));
    add(QStringLiteral("picThumbnailFolder"), thumbnailGrid(ratio));
    add(QStringLiteral("picAddToQueue"), arrow(ratio, 90));
    add(QStringLiteral("picBrowseSettings"), information(ratio));
    add(QStringLiteral("picBrowseAbout"), badge(ratio, QColor(52, 120, 200), QStringLiteral("?")));
    add(QStringLiteral("picPreviewView"), zoom(ratio));
    add(QStringLiteral("picPreviewPrevious"), arrow(ratio, 180));
    add(QStringLiteral("picPreviewNext"), arrow(ratio, 0));
    add(QStringLiteral("picPreviewType"), photo(ratio));
    add(QStringLiteral("picPreviewSave"), floppy(ratio));
    add(QStringLiteral("picPreviewEdit"), pencil(ratio));
    add(QStringLiteral("picPreviewPrint"), badge(ratio, QColor(90, 90, 90), QStringLiteral("P")));
    add(QStringLiteral("IconReset"), reload(ratio));
    add(QStringLiteral("IconOriginalImage"), photo(ratio));
    add(QStringLiteral("IconEditbar0"), page(ratio));
    add(QStringLiteral("IconEditbar1"), folder(ratio, true));
    add(QStringLiteral("IconEditbar2"), floppy(ratio));
    add(QStringLiteral("IconEditbar3"), cross(ratio));
    add(QStringLiteral("picMetadataEdit"), pencil(ratio));
    add(QStringLiteral("picMetadataAdd"), badge(ratio, QColor(46, 157, 106), QStringLiteral("+")));
    add(QStringLiteral("iDetailIcon"), page(ratio));
    add(QStringLiteral("imgQueue"), stack(ratio));
    add(QStringLiteral("imgMetadata"), information(ratio));
    add(QStringLiteral("imgFolder"), folder(ratio, false));
    add(QStringLiteral("picMultiPage"), fncTaskChartIcon(ratio));
    add(QStringLiteral("picPreviewViewStatus"), zoom(ratio));
    // Each call draws every picture anew, so it is worth calling once per ratio and keeping the
    // result.
    return all;
}

} // namespace mainwindowpictures
