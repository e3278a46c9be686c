#include "modGDIPlus.h"

#include "ImageOrientation.h"
#include "JpegCodec.h"
#include "JpegScaledDecode.h"
#include "RegularFile.h"
#include "WindowsMetafile.h"
#include "modKindrel.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <functional>

namespace modGDIPlus {

namespace {

int roundHalfEven(double value) {
    return modConvert::fncRoundClamped(value);
}

// A JPEG is decoded here rather than by the image reader, so that the decoder's limit on
// progressive scans holds on this road too; when its picture is smaller than the image, at the
// smallest DCT scale that still covers the spot it is drawn into (drawnSize empty: full size).
// Damage the decoder recovers from still shows what could be read.
QImage decodeJpeg(const QByteArray& bytes, QSize drawnSize) {
    QImage image;
    if (!drawnSize.isEmpty())
        image = jpegscale::decodeCovering(bytes, drawnSize, kMaxPicturePixels);
    if (image.isNull())
        image = jpegcodec::decode(bytes, jpegcodec::DamagedTail::Show).image;
    return image;
}

QImage loadMetafile(const QString& path, LoadMode mode, QSize box, modConvert::OleColor backColor,
                    bool keepAspect, int& sourceWidth, int& sourceHeight) {
    QSize natural;
    QImage image = wmf::render(path, {}, &natural);
    if (image.isNull())
        return {};
    const auto canvas = fncCanvasSize(natural, mode, box);
    if (!canvas)
        return {};
    const QSize drawn = fncScaledRect(natural, *canvas, keepAspect).size();
    if (drawn != natural && !drawn.isEmpty()) {
        const QImage sharp = wmf::render(path, drawn);
        if (!sharp.isNull())
            image = sharp;
    }
    QImage picture = fncDrawOnCanvas(image, natural, *canvas, backColor, keepAspect);
    if (!picture.isNull()) {
        sourceWidth = natural.width();
        sourceHeight = natural.height();
    }
    return picture;
}

bool isMetafile(const QString& path) {
    QFile file;
    return regularfile::open(file, path) && wmf::looksLikeMetafile(file.read(4));
}

} // namespace

GdiPlusToken fncStartGDIPlus() {
    return 1;
}

void subStopGDIPlus(GdiPlusToken& token) {
    token = 0;
}

std::optional<QSize> fncCanvasSize(QSize imageSize, LoadMode mode, QSize box) {
    QSize canvas;
    switch (mode) {
    case LoadMode::FullSize:
        canvas = imageSize;
        break;
    case LoadMode::FitInside: {
        if (box.width() <= 0 || box.height() <= 0)
            return std::nullopt;
        int width = 0;
        int height = 0;
        modKindrel::subFitSize(imageSize.width(), imageSize.height(), box.width(), box.height(),
                               width, height);
        canvas = QSize(width, height);
        break;
    }
    case LoadMode::Box:
        canvas = box;
        break;
    default:
        return std::nullopt;
    }
    if (canvas.width() <= 0 || canvas.height() <= 0 ||
        qint64(canvas.width()) * canvas.height() > kMaxPicturePixels)
        return std::nullopt;
    return canvas;
}

QRect fncScaledRect(QSize imageSize, QSize canvas, bool keepAspect) {
    const int w = canvas.width();
    const int h = canvas.height();
    if (!keepAspect || imageSize.width() <= 0 || imageSize.height() <= 0)
        return QRect(0, 0, w, h);
    const double imageRatio = double(imageSize.width()) / imageSize.height();
    const double boxRatio = double(w) / h;
    int drawnWidth = 0;
    int drawnHeight = 0;
    if (boxRatio < imageRatio) {
        drawnWidth = w;
        drawnHeight = roundHalfEven(w / imageRatio);
    } else {
        drawnWidth = roundHalfEven(h * imageRatio);
        drawnHeight = h;
    }
    return QRect(roundHalfEven((w - drawnWidth) / 2.0), roundHalfEven((h - drawnHeight) / 2.0),
                 drawnWidth, drawnHeight);
}

QImage fncDrawOnCanvas(const QImage& image, QSize logicalSize, QSize canvas,
                       modConvert::OleColor backColor, bool keepAspect) {
    QImage result(canvas, QImage::Format_RGB32);
    if (result.isNull())
        return {};
    result.fill(modConvert::fncResolveOleColor(backColor));
    const QRect target = fncScaledRect(logicalSize, canvas, keepAspect);
    if (target.isEmpty() || image.isNull())
        return result;
    // Smooth scaling averages the whole area on reduction, where the painter's own smooth
    // transform would only interpolate between neighbours.
    const QImage drawn =
        image.size() == target.size()
            ? image
            : image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QPainter painter(&result);
    painter.drawImage(target.topLeft(), drawn);
    return result;
}

QImage fncScaleImage(const QImage& image, LoadMode mode, QSize box, modConvert::OleColor backColor,
                     bool keepAspect) {
    if (image.isNull())
        return {};
    const auto canvas = fncCanvasSize(image.size(), mode, box);
    if (!canvas)
        return {};
    return fncDrawOnCanvas(image, image.size(), *canvas, backColor, keepAspect);
}

namespace {

// The file's bytes, read whole only when a JPEG needs them.
using JpegBytes = std::function<QByteArray()>;

QImage loadScaled(QImageReader& reader, int orientation, const JpegBytes& jpegBytes, LoadMode mode,
                  QSize box, modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                  int& sourceHeight) {
    // The content decides, as a file with the wrong extension still holds its format.
    reader.setDecideFormatFromContent(true);
    // Turned upright below, by the same reading of the tag as every other loader.
    reader.setAutoTransform(false);

    const QSize storedSize = reader.size();
    const QSize headerSize = imageorientation::uprightSize(storedSize, orientation);
    const bool jpeg = reader.format() == "jpeg";
    bool jpegDecoded = false;
    QImage image;
    QSize imageSize = headerSize;
    std::optional<QSize> canvas;
    if (headerSize.isValid() && mode != LoadMode::FullSize) {
        canvas = fncCanvasSize(headerSize, mode, box);
        if (!canvas)
            return {};
        const QSize drawn = fncScaledRect(headerSize, *canvas, keepAspect).size();
        if (drawn.width() < headerSize.width() || drawn.height() < headerSize.height()) {
            const QSize storedDrawn = imageorientation::uprightSize(drawn, orientation);
            if (jpeg) {
                image = decodeJpeg(jpegBytes(), storedDrawn);
                jpegDecoded = true;
            } else if (reader.supportsOption(QImageIOHandler::ScaledSize) && !drawn.isEmpty()) {
                reader.setScaledSize(storedDrawn);
            }
        }
    }
    if (jpeg && !jpegDecoded)
        image = decodeJpeg(jpegBytes(), {});
    if (image.isNull() && (jpeg || !reader.read(&image)))
        return {};
    image = imageorientation::upright(std::move(image), orientation);
    if (!headerSize.isValid())
        imageSize = image.size();
    if (!canvas)
        canvas = fncCanvasSize(imageSize, mode, box);
    if (!canvas)
        return {};

    QImage picture = fncDrawOnCanvas(image, imageSize, *canvas, backColor, keepAspect);
    if (picture.isNull())
        return {};
    sourceWidth = imageSize.width();
    sourceHeight = imageSize.height();
    return picture;
}

} // namespace

QImage fncGdipLoadScaled(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
                         modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                         int& sourceHeight) {
    if (isMetafile(path)) {
        QImage picture = loadMetafile(path, mode, QSize(boxWidth, boxHeight), backColor, keepAspect,
                                      sourceWidth, sourceHeight);
        if (!picture.isNull())
            return picture;
    }
    QImageReader reader(path);
    const auto readWhole = [&path]() {
        QFile file;
        return regularfile::open(file, path) ? file.readAll() : QByteArray();
    };
    return loadScaled(reader, imageorientation::readFile(path), readWhole, mode,
                      QSize(boxWidth, boxHeight), backColor, keepAspect, sourceWidth, sourceHeight);
}

QImage fncGdipLoadScaledJpeg(const QByteArray& jpeg, LoadMode mode, int boxWidth, int boxHeight,
                             modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                             int& sourceHeight) {
    QBuffer buffer;
    buffer.setData(jpeg);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    return loadScaled(
        reader, imageorientation::read(jpeg), [&jpeg] { return jpeg; }, mode,
        QSize(boxWidth, boxHeight), backColor, keepAspect, sourceWidth, sourceHeight);
}

QImage fncGdipResizePicture(const QImage& picture, int sourceWidth, int sourceHeight,
                            PictureType type, int newWidth, int newHeight, LoadMode mode,
                            modConvert::OleColor backColor, bool keepAspect) {
    if (picture.isNull() || (type != PictureType::Bitmap && type != PictureType::Icon))
        return {};
    if (mode != LoadMode::FitInside && mode != LoadMode::Box)
        return {};
    const auto canvas =
        fncCanvasSize(QSize(sourceWidth, sourceHeight), mode, QSize(newWidth, newHeight));
    if (!canvas)
        return {};
    return fncDrawOnCanvas(picture, picture.size(), *canvas, backColor, keepAspect);
}

} // namespace modGDIPlus
