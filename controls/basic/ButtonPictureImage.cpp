#include "ButtonPictureImage.h"

#include "modConvert.h"

#include <algorithm>

namespace ButtonPictureImage {

QString fncPaddedCaption(const QString& caption, int buttonWidth,
                         const std::function<int(const QString&)>& textWidth) {
    const int margin = caption.contains(QLatin1Char('&')) ? 5 : 11;
    QString padded = caption;
    for (int i = 0; i < buttonWidth; ++i) {
        padded.prepend(QLatin1Char(' '));
        if (textWidth(padded) >= buttonWidth - margin)
            break;
    }
    return padded;
}

int fncPictureTop(int faceHeight, int pictureHeight) {
    return modConvert::fncRoundClamped(faceHeight / 2.0 - pictureHeight / 2.0);
}

QImage fncDisabledPicture(const QImage& picture) {
    QImage grey = picture.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qGray(line[x]);
            const int faded = g + (255 - g) * 55 / 100;
            line[x] = qRgb(faded, faded, faded);
        }
    }
    return grey;
}

void subCombinePicture(QImage& face, const QImage& picture, qreal ratio) {
    if (face.isNull() || picture.isNull())
        return;
    if (face.format() != QImage::Format_ARGB32_Premultiplied)
        face = face.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    const int top = fncPictureTop(face.height(), source.height());
    const int left = qRound(kPictureLeft * ratio);
    const int width = std::min(source.width(), face.width() - qRound(kRightReserve * ratio));
    // A picture taller than the face stays centred and loses rows at both ends.
    for (int sy = 0; sy < source.height(); ++sy) {
        const int y = top + sy;
        if (y < 0 || y >= face.height())
            continue;
        auto* target = reinterpret_cast<QRgb*>(face.scanLine(y));
        const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
        for (int sx = 0; sx < width; ++sx) {
            const int x = left + sx;
            if (x >= face.width())
                break;
            // AND of premultiplied colour channels only lowers them, so the pixel stays valid.
            target[x] = (target[x] & (from[sx] | 0xff000000u));
        }
    }
}

} // namespace ButtonPictureImage
