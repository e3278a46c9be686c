#include "modGDIPlus.h"

#include "ImageClaim.h"
#include "ImageOrientation.h"
#include "ImageReaders.h"
#include "JpegCodec.h"
#include "JpegScaledDecode.h"
#include "MappedFile.h"
#include "PngDirect.h"
#include "RegularFile.h"
#include "WindowsMetafile.h"
#include "modKindrel.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <functional>

namespace modGDIPlus {

namespace {

// Larger files are refused before they are read into memory, as the image box refuses them.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

int roundHalfEven(double value) {
    return modConvert::fncRoundClamped(value);
}

// A JPEG, decoded by our JPEG decoder; when its picture is smaller than the image, at the
// smallest DCT scale that still covers the spot it is drawn into (drawnSize empty: full size).
// Damage fails it, as it fails the image box's reading of it. Why there is none goes to *why.
QImage decodeJpeg(const QByteArray& bytes, QSize drawnSize, QString* why) {
    if (!drawnSize.isEmpty()) {
        QImage image = jpegscale::decodeCovering(bytes, drawnSize, kMaxPicturePixels,
                                                 jpegscale::DamagedTail::Refuse);
        if (!image.isNull())
            return image;
    }
    DecodedImage decoded = jpegcodec::decode(bytes);
    if (!decoded.ok() && why)
        *why = decoded.error;
    return std::move(decoded.image);
}

// A metafile drawn at the size it is drawn into, sharp, rather than drawn whole and shrunk.
QImage loadMetafile(const QByteArray& bytes, LoadMode mode, QSize box,
                    modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                    int& sourceHeight, QString* why) {
    QSize natural;
    QImage image = wmf::render(bytes, {}, &natural);
    if (image.isNull()) {
        if (why)
            *why = QCoreApplication::translate("ImageBox",
                                               "The image is damaged: its drawing cannot be read.");
        return {};
    }
    const auto canvas = fncCanvasSize(natural, mode, box);
    if (!canvas)
        return {};
    const QSize drawn = fncScaledRect(natural, *canvas, keepAspect).size();
    if (drawn != natural && !drawn.isEmpty()) {
        const QImage sharp = wmf::render(bytes, drawn);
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

// A reader that also decodes a picture reduced to cover a given size, as the preview's first
// picture asks it: the sides its header gives, the reduced decode (null where it gives none) and
// the whole one (null with why there is none).
struct ReducibleReader {
    std::optional<QSize> stored;
    std::function<QImage(QSize covering)> reduced;
    std::function<QImage(QString* why)> whole;
};

// A picture drawn by mode, read at the smallest size its reader offers that still covers the spot
// it is drawn into.
QImage loadScaledReduced(const QByteArray& bytes, const ReducibleReader& reader, LoadMode mode,
                         QSize box, modConvert::OleColor backColor, bool keepAspect,
                         int& sourceWidth, int& sourceHeight, QString* why) {
    const int orientation = imageorientation::read(bytes);
    const QSize headerSize =
        reader.stored ? imageorientation::uprightSize(*reader.stored, orientation) : QSize();
    QImage image;
    std::optional<QSize> canvas;
    if (headerSize.isValid() && mode != LoadMode::FullSize) {
        canvas = fncCanvasSize(headerSize, mode, box);
        if (!canvas)
            return {};
        const QSize drawn = fncScaledRect(headerSize, *canvas, keepAspect).size();
        if (drawn.width() < headerSize.width() || drawn.height() < headerSize.height())
            image = reader.reduced(imageorientation::uprightSize(drawn, orientation));
    }
    if (image.isNull())
        image = reader.whole(why);
    if (image.isNull())
        return {};
    image = imageorientation::upright(std::move(image), orientation);
    const QSize imageSize = headerSize.isValid() ? headerSize : image.size();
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

// A JPEG, by our JPEG decoder at the smallest DCT scale that covers the spot.
QImage loadScaledJpeg(const QByteArray& bytes, LoadMode mode, QSize box,
                      modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                      int& sourceHeight, QString* why) {
    const ReducibleReader jpeg{
        jpegscale::imageSize(bytes),
        [&bytes](QSize covering) { return decodeJpeg(bytes, covering, nullptr); },
        [&bytes](QString* why) { return decodeJpeg(bytes, {}, why); }};
    return loadScaledReduced(bytes, jpeg, mode, box, backColor, keepAspect, sourceWidth,
                             sourceHeight, why);
}

// A PNG, by our PNG reader, its rows shrunk as they are read.
QImage loadScaledPng(const QByteArray& bytes, const QString& fileName, LoadMode mode, QSize box,
                     modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                     int& sourceHeight, QString* why) {
    const ReducibleReader png{
        pngdirect::imageSize(bytes),
        [&bytes](QSize covering) { return pngdirect::decodeReduced(bytes, covering); },
        [&](QString* why) {
            DecodedImage decoded = imagereaders::read(bytes, fileName);
            if (!decoded.ok() && why)
                *why = decoded.error;
            return std::move(decoded.image);
        }};
    return loadScaledReduced(bytes, png, mode, box, backColor, keepAspect, sourceWidth,
                             sourceHeight, why);
}

} // namespace

QImage fncGdipLoadScaledBytes(const QByteArray& bytes, const QString& fileName, LoadMode mode,
                              int boxWidth, int boxHeight, modConvert::OleColor backColor,
                              bool keepAspect, int& sourceWidth, int& sourceHeight, QString* why) {
    const QSize box(boxWidth, boxHeight);
    if (mode != LoadMode::FullSize && !fncCanvasSize(QSize(1, 1), mode, box))
        return {}; // no picture can be drawn into such a box
    const imageclaim::Refusal refused = imageclaim::refusal(bytes, QFileInfo(fileName).suffix());
    if (refused.refused()) {
        if (why)
            *why = refused.why;
        return {};
    }
    const readertable::FormatRow* row = imagereaders::rowOf(bytes, fileName);
    if (row && row->decoder == readertable::Decoder::Jpeg)
        return loadScaledJpeg(bytes, mode, box, backColor, keepAspect, sourceWidth, sourceHeight,
                              why);
    if (row && row->firstPicture == readertable::FirstPicture::Png)
        return loadScaledPng(bytes, fileName, mode, box, backColor, keepAspect, sourceWidth,
                             sourceHeight, why);
    if (row && row->decoder == readertable::Decoder::Metafile)
        return loadMetafile(bytes, mode, box, backColor, keepAspect, sourceWidth, sourceHeight,
                            why);
    DecodedImage decoded = imagereaders::read(bytes, fileName);
    if (!decoded.ok()) {
        if (why)
            *why = decoded.error;
        return {};
    }
    const QImage image =
        imageorientation::upright(std::move(decoded.image), imageorientation::read(bytes));
    QImage picture = fncScaleImage(image, mode, box, backColor, keepAspect);
    if (!picture.isNull()) {
        sourceWidth = image.width();
        sourceHeight = image.height();
    }
    return picture;
}

QImage fncGdipLoadScaled(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
                         modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                         int& sourceHeight) {
    QFile file;
    if (!regularfile::open(file, path) || file.size() > kMaxFileBytes)
        return {};
    return fncGdipLoadScaledBytes(mappedfile::readWhole(file).bytes, path, mode, boxWidth,
                                  boxHeight, backColor, keepAspect, sourceWidth, sourceHeight);
}

QImage fncGdipLoadScaledJpeg(const QByteArray& jpeg, LoadMode mode, int boxWidth, int boxHeight,
                             modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                             int& sourceHeight) {
    return loadScaledJpeg(jpeg, mode, QSize(boxWidth, boxHeight), backColor, keepAspect,
                          sourceWidth, sourceHeight, nullptr);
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
