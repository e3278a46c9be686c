#include "modKindrel.h"

#include "DecoderHelper.h"
#include "FreeImageCodec.h"
#include "ImageClaim.h"
#include "ImageOrientation.h"
#include "ImagingErrors.h"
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
#include <exception>
#include <new>
#include <optional>

namespace modKindrel {

namespace {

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

// The file read by our own readers where the table of readers puts them before Qt's, as the
// box reads it, upright; null where none of them reads it, and the route's decoders then do.
QImage readByOwnReaders(const QString& path, FREE_IMAGE_FORMAT type) {
    constexpr qint64 kMaxBytes = qint64(1) << 30;
    QFile file;
    if (!readertable::formatRow(type).ownBeforeQt || !regularfile::open(file, path) ||
        file.size() > kMaxBytes)
        return {};
    // The bytes may be a mapping of the file, which lives as long as the contents.
    const mappedfile::Contents contents = mappedfile::readWhole(file);
    std::optional<DecodedImage> read = freeimagecodec::decodeByOwnReaders(contents.bytes, type);
    // Upright, as the Qt route turns what it reads.
    return read && read->ok() ? imageorientation::upright(std::move(read->image),
                                                          imageorientation::read(contents.bytes))
                              : QImage();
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
    return readertable::route(freeImageType, extension);
}

namespace {

// The route's decoding of a file whose content the library typed as `type`.
QImage loadTyped(LoadRoute route, FREE_IMAGE_FORMAT type, const QString& path, LoadMode mode,
                 int boxWidth, int boxHeight, modConvert::OleColor backColor, int& sourceWidth,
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
        const bool jpeg = type == FIF_JPEG;
        if (route == LoadRoute::GdiPlus) {
            QImage own = readByOwnReaders(path, type);
            if (!own.isNull())
                return sizeDecoded(own, mode, boxWidth, boxHeight, backColor, sourceWidth,
                                   sourceHeight);
        }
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

} // namespace

QImage fncLoadByRoute(LoadRoute route, const QString& path, LoadMode mode, int boxWidth,
                      int boxHeight, modConvert::OleColor backColor, int& sourceWidth,
                      int& sourceHeight, QString* why) {
    const bool typed = route == LoadRoute::GdiPlus || route == LoadRoute::FreeImage;
    return loadTyped(route, typed ? modFreeImage::fncFIGetFileType(path) : FIF_UNKNOWN, path, mode,
                     boxWidth, boxHeight, backColor, sourceWidth, sourceHeight, why);
}

ReducibleRoad fncReducibleRoad(const QString& path) {
    QFile file;
    if (!regularfile::open(file, path))
        return ReducibleRoad::Other;
    const FREE_IMAGE_FORMAT type = modFreeImage::fncFIGetFileType(path);
    const QString extension = QFileInfo(path).suffix();
    const ReducibleRoad first = readertable::firstPicture(
        type, FreeImage_GetFIFFromFilename(QFile::encodeName(path).constData()), extension);
    // A file whose bytes are weighed whole is weighed with its decode, which reads it whole
    // anyway; it is reduced only where the library types it as its signature says.
    const readertable::FormatRow* sniffed = readertable::rowOfSignature(file.peek(8));
    if (sniffed && sniffed->claim == readertable::Claim::WholeBytes)
        return sniffed->type == type ? first : ReducibleRoad::Other;
    if (readertable::formatRow(type).claim == readertable::Claim::WholeBytes ||
        imageclaim::refusal(file, file.size(), extension).refused())
        return ReducibleRoad::Other;
    return first;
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
    // The content is typed once, after the check, and the route and its decoder go by that type.
    FREE_IMAGE_FORMAT type = FIF_UNKNOWN;
    // A JPEG is read whole once, and the check and the decoder share the bytes: a progressive
    // file's check reads all of it to count its scans.
    const readertable::FormatRow* sniffed = readertable::rowOfSignature(file.peek(8));
    if (sniffed && sniffed->claim == readertable::Claim::WholeBytes) {
        const mappedfile::Contents contents = mappedfile::readWhole(file);
        if (refused(imageclaim::refusal(contents.bytes)))
            return {};
        type = modFreeImage::fncFIGetFileType(path);
        if (type == sniffed->type) {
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
        type = modFreeImage::fncFIGetFileType(path);
    }
    const QString extension = info.suffix();
    QImage picture = loadTyped(fncChooseRoute(type, extension), type, path, mode, boxWidth,
                               boxHeight, backColor, sourceWidth, sourceHeight, why);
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
