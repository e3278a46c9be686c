#include "modKindrel.h"

#include "DecoderHelper.h"
#include "ImageClaim.h"
#include "ImageOrientation.h"
#include "ImagingErrors.h"
#include "JpegCodec.h"
#include "MappedFile.h"
#include "RegularFile.h"
#include "modDevIL.h"
#include "modFreeImage.h"
#include "modGDIPlus.h"
#include "modGlobalErrorHandling.h"
#include "modJPEG2000.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <array>
#include <exception>
#include <new>
#include <optional>

namespace modKindrel {

namespace {

constexpr std::array kDevILFormats = {
    QLatin1StringView("psp"), QLatin1StringView("pic"), QLatin1StringView("pix"),
    QLatin1StringView("pxr"), QLatin1StringView("raw"), QLatin1StringView("dcx"),
    QLatin1StringView("lif"), QLatin1StringView("wal"), QLatin1StringView("mdl"),
    QLatin1StringView("oil"), QLatin1StringView("lmp"), QLatin1StringView("sgi"),
    QLatin1StringView("bw"),  QLatin1StringView("rgb"), QLatin1StringView("rgba"),
    QLatin1StringView("act"), QLatin1StringView("pal"), QLatin1StringView("pbm"),
    QLatin1StringView("pgm"), QLatin1StringView("ppm"), QLatin1StringView("mng")};
constexpr std::array kJpeg2000Formats = {QLatin1StringView("jp2"), QLatin1StringView("j2k"),
                                         QLatin1StringView("jpc")};
constexpr std::array kMetafileFormats = {QLatin1StringView("emf"), QLatin1StringView("wmf")};
constexpr std::array kQtFormats = {QLatin1StringView("tiff"), QLatin1StringView("tif"),
                                   QLatin1StringView("gif"),  QLatin1StringView("jpeg"),
                                   QLatin1StringView("jpg"),  QLatin1StringView("jpe"),
                                   QLatin1StringView("png"),  QLatin1StringView("bmp"),
                                   QLatin1StringView("emf"),  QLatin1StringView("wmf")};

template <typename List> bool listed(const List& list, const QString& extension) {
    return std::find(list.begin(), list.end(), extension) != list.end();
}

// Decoded and sized in the decoder helper, so that only the sized picture travels back: a
// thumbnail is a few kilobytes where the decoded image is megabytes.
QImage loadWithFreeImage(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
                         modConvert::OleColor backColor, int& sourceWidth, int& sourceHeight,
                         QString* why) {
    const decoderhelper::Reply reply =
        decoderhelper::run(decoderhelper::Job::FreeImageSized,
                           decoderhelper::pack(path, qint32(mode), qint32(boxWidth),
                                               qint32(boxHeight), quint32(backColor)));
    if (reply.image.isNull()) {
        if (why)
            *why = reply.text;
        return {};
    }
    sourceWidth = reply.size.width();
    sourceHeight = reply.size.height();
    return reply.image;
}

// A picture decoded into memory by another library, sized the way the Qt route sizes a file.
QImage sizeDecoded(const QImage& image, LoadMode mode, int boxWidth, int boxHeight,
                   modConvert::OleColor backColor, int& sourceWidth, int& sourceHeight) {
    if (image.isNull())
        return {};
    QImage picture =
        modGDIPlus::fncScaleImage(image, mode, QSize(boxWidth, boxHeight), backColor, true);
    if (!picture.isNull()) {
        sourceWidth = image.width();
        sourceHeight = image.height();
    }
    return picture;
}

} // namespace

void subFitSize(int w, int h, int maxW, int maxH, int& fittedWidth, int& fittedHeight) {
    if (w <= maxW && h <= maxH) {
        fittedWidth = w;
        fittedHeight = h;
        return;
    }
    if (w <= 0 || h <= 0) {
        fittedWidth = 0;
        fittedHeight = 0;
        return;
    }
    // The ratios are kept in single precision, as the stored layouts were computed that way.
    const float ratioWidth = static_cast<float>(static_cast<double>(maxW) / w);
    const float ratioHeight = static_cast<float>(static_cast<double>(maxH) / h);
    if (ratioWidth < ratioHeight) {
        fittedWidth = maxW;
        fittedHeight = modConvert::fncRoundClamped(static_cast<double>(ratioWidth) * h);
    } else {
        fittedHeight = maxH;
        fittedWidth = modConvert::fncRoundClamped(static_cast<double>(ratioHeight) * w);
    }
}

LoadRoute fncChooseRoute(int freeImageType, const QString& extension) {
    const QString lower = extension.toLower();
    if (freeImageType == FIF_UNKNOWN) {
        if (listed(kDevILFormats, lower))
            return LoadRoute::DevIL;
        if (listed(kJpeg2000Formats, lower))
            return LoadRoute::Jpeg2000;
        if (listed(kMetafileFormats, lower))
            return LoadRoute::GdiPlus;
        // A format without a signature is read by its name; so is a PCX picture of a kind the
        // library does not know for one (2 or 4 bits in one plane), which our own reader reads.
        if (imageclaim::isUnsignedFormat(lower) || lower == QLatin1String("pcx"))
            return LoadRoute::FreeImage;
        return LoadRoute::None;
    }
    return listed(kQtFormats, lower) ? LoadRoute::GdiPlus : LoadRoute::FreeImage;
}

QImage fncLoadByRoute(LoadRoute route, const QString& path, LoadMode mode, int boxWidth,
                      int boxHeight, modConvert::OleColor backColor, int& sourceWidth,
                      int& sourceHeight, QString* why) {
    switch (route) {
    case LoadRoute::None:
        if (why)
            *why = QCoreApplication::translate("LoadPic", "it is no image of a known format");
        return {};
    case LoadRoute::GdiPlus:
    case LoadRoute::FreeImage: {
        // A JPEG is read by our own decoder, whatever its name, with its limit on progressive
        // scans; the library's reader has no such limit, so a JPEG is never handed to it.
        const bool jpeg = modFreeImage::fncFIGetFileType(path) == FIF_JPEG;
        if (route == LoadRoute::GdiPlus || jpeg) {
            QImage picture = modGDIPlus::fncGdipLoadScaled(
                path, mode, boxWidth, boxHeight, backColor, true, sourceWidth, sourceHeight);
            if (!picture.isNull() || jpeg)
                return picture;
        }
        return loadWithFreeImage(path, mode, boxWidth, boxHeight, backColor, sourceWidth,
                                 sourceHeight, why);
    }
    case LoadRoute::DevIL:
        return sizeDecoded(modDevIL::fncDevILLoad(path), mode, boxWidth, boxHeight, backColor,
                           sourceWidth, sourceHeight);
    case LoadRoute::Jpeg2000: {
        const QImage image = modJPEG2000::fncLoadJPEG2000(path, QFileInfo(path).suffix(), why);
        if (mode == LoadMode::FullSize && !image.isNull()) {
            sourceWidth = image.width();
            sourceHeight = image.height();
            return image;
        }
        return sizeDecoded(image, mode, boxWidth, boxHeight, backColor, sourceWidth, sourceHeight);
    }
    }
    return {};
}

ReducibleRoad fncReducibleRoad(const QString& path) {
    QFile file;
    if (!regularfile::open(file, path))
        return ReducibleRoad::Other;
    const FREE_IMAGE_FORMAT type = modFreeImage::fncFIGetFileType(path);
    if (jpegcodec::looksLikeJpeg(file.peek(3)))
        return type == FIF_JPEG ? ReducibleRoad::Jpeg : ReducibleRoad::Other;
    const QString extension = QFileInfo(path).suffix();
    if (imageclaim::refusal(file, file.size(), extension).refused())
        return ReducibleRoad::Other;
    if (type == FIF_PNG)
        return ReducibleRoad::Png;
    switch (fncChooseRoute(type, extension)) {
    case LoadRoute::Jpeg2000:
        return ReducibleRoad::Jpeg2000;
    case LoadRoute::FreeImage: {
        // FreeImage reads the file as the format its name says.
        const bool jpeg2000 = type == FIF_JP2 || type == FIF_J2K;
        return jpeg2000 && FreeImage_GetFIFFromFilename(QFile::encodeName(path).constData()) == type
                   ? ReducibleRoad::Jpeg2000
                   : ReducibleRoad::Other;
    }
    default:
        return ReducibleRoad::Other;
    }
}

namespace {

QImage loadPicture(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
                   const modConvert::OleColor& backColor, int& sourceWidth, int& sourceHeight,
                   QString* why) {
    // Only regular files are read: a pipe or a device named like an image could block. A file
    // far too small for the image it claims is refused before any decoder sees it.
    const QFileInfo info(path);
    QFile file;
    if (!regularfile::open(file, path, why))
        return {};
    const auto refused = [why](const imageclaim::Refusal& refusal) {
        if (refusal.refused())
            *why = refusal.why;
        return refusal.refused();
    };
    const QString changed = QCoreApplication::translate("LoadPic", "it changed while it was read");
    // The decoders below read the file by its name; the one open here tells whether it moved
    // under them (its stamp and its bytes, kept before they start), and a picture of a file that
    // moved is not the user's.
    std::optional<mappedfile::OpenedStamp> opened;
    // A JPEG is read whole once, and the check and the decoder share the bytes: a progressive
    // file's check reads all of it to count its scans.
    if (jpegcodec::looksLikeJpeg(file.peek(3))) {
        const mappedfile::Contents contents = mappedfile::readWhole(file);
        if (refused(imageclaim::refusal(contents.bytes)))
            return {};
        if (modFreeImage::fncFIGetFileType(path) == FIF_JPEG) {
            QImage picture =
                modGDIPlus::fncGdipLoadScaledJpeg(contents.bytes, mode, boxWidth, boxHeight,
                                                  backColor, true, sourceWidth, sourceHeight);
            // A file changed under its reader gave no picture of the user's.
            if (!contents.changedWhileRead())
                return picture;
            *why = changed;
            return {};
        }
        // Read by name below: what they find must be the bytes whose claim was weighed.
        opened.emplace(file);
        if (contents.changedWhileRead()) {
            *why = changed;
            return {};
        }
    } else {
        opened.emplace(file);
        if (refused(imageclaim::refusal(file, file.size(), info.suffix())))
            return {};
    }
    const QString extension = info.suffix();
    const LoadRoute route = fncChooseRoute(modFreeImage::fncFIGetFileType(path), extension);
    QImage picture = fncLoadByRoute(route, path, mode, boxWidth, boxHeight, backColor, sourceWidth,
                                    sourceHeight, why);
    if (!opened->changed())
        return picture;
    *why = changed;
    return {};
}

} // namespace

QImage LoadPic(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
               const modConvert::OleColor& backColor, int& sourceWidth, int& sourceHeight,
               QString* why) {
    QString reason;
    try {
        QImage picture = loadPicture(path, mode, boxWidth, boxHeight, backColor, sourceWidth,
                                     sourceHeight, &reason);
        if (picture.isNull() && why)
            *why = reason.isEmpty()
                       ? QCoreApplication::translate("LoadPic",
                                                     "its data is damaged or of a kind that "
                                                     "cannot be read")
                       : reason;
        return picture;
    } catch (const std::bad_alloc&) {
        modGlobalErrorHandling::subReportError(QStringLiteral("Out of memory"),
                                               long(ImagingError::OutOfMemory), 0,
                                               QStringLiteral("LoadPic"));
    } catch (const std::exception& error) {
        modGlobalErrorHandling::subReportError(QString::fromLocal8Bit(error.what()), 0, 0,
                                               QStringLiteral("LoadPic"));
    }
    return {};
}

QImage fncScalePicture(const QImage& picture, LoadMode mode, int boxWidth, int boxHeight,
                       modConvert::OleColor backColor) {
    return modGDIPlus::fncGdipResizePicture(picture, picture.width(), picture.height(),
                                            modGDIPlus::PictureType::Bitmap, boxWidth, boxHeight,
                                            mode, backColor, true);
}

QImage fncLoadWithFreeImageInProcess(const QString& path, LoadMode mode, int boxWidth,
                                     int boxHeight, modConvert::OleColor backColor,
                                     int& sourceWidth, int& sourceHeight, QString* why) {
    int format = FIF_UNKNOWN;
    const QImage picture =
        imageorientation::upright(modFreeImage::fncFILoadPictureInProcess(
                                      path, {}, {}, false, FILTER_BICUBIC, format, nullptr, why),
                                  imageorientation::readFile(path));
    if (picture.isNull())
        return {};
    sourceWidth = picture.width();
    sourceHeight = picture.height();
    if (mode == LoadMode::FullSize)
        return picture;
    return fncScalePicture(picture, mode, boxWidth, boxHeight, backColor);
}

} // namespace modKindrel
