#include "MainWindowPictures.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace mainwindowpictures {

namespace {

constexpr int kSize = 16;

QImage standard(QStyle::StandardPixmap which) {
    const QIcon icon = QApplication::style()->standardIcon(which);
    QImage image = icon.pixmap(kSize, kSize).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) {
        image = QImage(kSize, kSize, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
    }
    return image.size() == QSize(kSize, kSize) ? image : image.scaled(kSize, kSize);
}

// A glyph drawn with the painter `draw` on a transparent 16 x 16 picture.
template <class Draw> QImage glyph(Draw draw) {
    QImage image(kSize, kSize, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return image;
}

QImage badge(const QColor& colour, const QString& letters) {
    return glyph([&](QPainter& p) {
        p.setPen(colour.darker(140));
        p.setBrush(colour);
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        QFont font = p.font();
        font.setPixelSize(letters.size() > 1 ? 8 : 11);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, kSize, kSize), Qt::AlignCenter, letters);
    });
}

QImage photo() {
    return glyph([](QPainter& p) {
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

QImage stack() {
    return glyph([](QPainter& p) {
        p.setPen(QColor(60, 60, 60));
        for (int i = 2; i >= 0; --i) {
            p.setBrush(QColor(255 - 30 * i, 245 - 20 * i, 200));
            p.drawRect(QRectF(1.5 + 2 * i, 1.5 + 2 * i, 10, 10));
        }
    });
}

QImage zoom() {
    return glyph([](QPainter& p) {
        p.setPen(QPen(QColor(40, 40, 40), 1.6));
        p.setBrush(QColor(200, 225, 250));
        p.drawEllipse(QPointF(6.5, 6.5), 4.5, 4.5);
        p.drawLine(QPointF(10, 10), QPointF(14.5, 14.5));
    });
}

QImage pencil() {
    return glyph([](QPainter& p) {
        p.setPen(QPen(QColor(90, 60, 20), 1.2));
        p.setBrush(QColor(240, 190, 60));
        QPolygonF body;
        body << QPointF(3, 13) << QPointF(4, 10) << QPointF(11.5, 2.5) << QPointF(13.5, 4.5)
             << QPointF(6, 12);
        p.drawPolygon(body);
    });
}

QImage globe() {
    return glyph([](QPainter& p) {
        p.setPen(QPen(QColor(30, 80, 140), 1.1));
        p.setBrush(QColor(140, 190, 240));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    });
}

QImage camera() {
    return glyph([](QPainter& p) {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(90, 90, 100));
        p.drawRoundedRect(QRectF(1.5, 4.5, 13, 9), 1.5, 1.5);
        p.drawRect(QRectF(5.5, 2.5, 5, 2));
        p.setBrush(QColor(180, 210, 240));
        p.drawEllipse(QPointF(8, 9), 2.8, 2.8);
    });
}

QImage scanner() {
    return glyph([](QPainter& p) {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(200, 200, 205));
        p.drawRect(QRectF(1.5, 7.5, 13, 6));
        p.setBrush(QColor(120, 200, 255));
        p.drawRect(QRectF(3.5, 5.5, 9, 2));
    });
}

QImage screen() {
    return glyph([](QPainter& p) {
        p.setPen(QColor(40, 40, 40));
        p.setBrush(QColor(80, 140, 200));
        p.drawRect(QRectF(1.5, 2.5, 13, 9));
        p.setBrush(QColor(120, 120, 120));
        p.drawRect(QRectF(5.5, 12.5, 5, 2));
    });
}

QImage film() {
    return glyph([](QPainter& p) {
        p.setPen(QColor(30, 30, 30));
        p.setBrush(QColor(60, 60, 60));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(230, 230, 230));
        for (int y = 4; y < 13; y += 3) {
            p.drawRect(QRectF(2.5, y, 1.5, 1.5));
            p.drawRect(QRectF(12, y, 1.5, 1.5));
        }
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(5, 4.5, 6, 7));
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

QImage fncTaskIcon(const QString& key) {
    struct Look {
        const char* key;
        QRgb colour;
        const char* letters;
    };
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
            return badge(QColor::fromRgb(look.colour), QString::fromLatin1(look.letters));
    return {};
}

QList<QPair<QString, QImage>> fncAllPictures() {
    QList<QPair<QString, QImage>> all;
    const auto add = [&all](const QString& name, const QImage& image) {
        all.append({name, image});
    };
    add(QStringLiteral("picBatch0"), standard(QStyle::SP_DialogSaveButton));
    add(QStringLiteral("picBatch1"), globe());
    add(QStringLiteral("picBatch2"), screen());
    add(QStringLiteral("picBatch3"), film());
    add(QStringLiteral("picBatch4"), scanner());
    add(QStringLiteral("picBatch5"), camera());
    add(QStringLiteral("picBatch6"), badge(QColor(90, 90, 90), QStringLiteral("P")));
    add(QStringLiteral("picDetailFolder"), standard(QStyle::SP_FileDialogDetailedView));
    add(QStringLiteral("picThumbnailFolder"), standard(QStyle::SP_FileDialogContentsView));
    add(QStringLiteral("picAddToQueue"), standard(QStyle::SP_ArrowDown));
    add(QStringLiteral("picBrowseSettings"), standard(QStyle::SP_FileDialogInfoView));
    add(QStringLiteral("picBrowseAbout"), badge(QColor(52, 120, 200), QStringLiteral("?")));
    add(QStringLiteral("picPreviewView"), zoom());
    add(QStringLiteral("picPreviewPrevious"), standard(QStyle::SP_ArrowLeft));
    add(QStringLiteral("picPreviewNext"), standard(QStyle::SP_ArrowRight));
    add(QStringLiteral("picPreviewType"), photo());
    add(QStringLiteral("picPreviewSave"), standard(QStyle::SP_DialogSaveButton));
    add(QStringLiteral("picPreviewEdit"), pencil());
    add(QStringLiteral("picPreviewPrint"), badge(QColor(90, 90, 90), QStringLiteral("P")));
    add(QStringLiteral("IconReset"), standard(QStyle::SP_BrowserReload));
    add(QStringLiteral("IconOriginalImage"), photo());
    add(QStringLiteral("IconEditbar0"), standard(QStyle::SP_FileIcon));
    add(QStringLiteral("IconEditbar1"), standard(QStyle::SP_DialogOpenButton));
    add(QStringLiteral("IconEditbar2"), standard(QStyle::SP_DialogSaveButton));
    add(QStringLiteral("IconEditbar3"), standard(QStyle::SP_DialogDiscardButton));
    add(QStringLiteral("picMetadataEdit"), pencil());
    add(QStringLiteral("picMetadataAdd"), badge(QColor(46, 157, 106), QStringLiteral("+")));
    add(QStringLiteral("iDetailIcon"), standard(QStyle::SP_FileIcon));
    add(QStringLiteral("imgQueue"), stack());
    add(QStringLiteral("imgMetadata"), standard(QStyle::SP_FileDialogInfoView));
    add(QStringLiteral("imgFolder"), standard(QStyle::SP_DirIcon));
    add(QStringLiteral("picMultiPage"), stack());
    add(QStringLiteral("picPreviewViewStatus"), zoom());
    return all;
}

} // namespace mainwindowpictures
