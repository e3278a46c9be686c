#include "modKindrel.h"

#include "ImageClaim.h"
#include "ImagingErrors.h"
#include "MappedFile.h"
#include "RegularFile.h"
#include "modGDIPlus.h"
#include "modGlobalErrorHandling.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <exception>
#include <new>
#include <optional>

namespace modKindrel {

namespace {

// Larger files are refused before they are read into memory, as the image box refuses them.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;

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

ReducibleRoad fncReducibleRoad(const QString& path) {
    QFile file;
    if (!regularfile::open(file, path))
        return ReducibleRoad::Other;
    const QString extension = QFileInfo(path).suffix();
    const readertable::FormatRow* row =
        readertable::rowOf(file.peek(readertable::kHeadBytes), extension);
    if (!row || row->firstPicture == ReducibleRoad::Other ||
        imageclaim::refusal(file, file.size(), extension).refused())
        return ReducibleRoad::Other;
    return row->firstPicture;
}

namespace {

QImage loadPicture(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
                   const modConvert::OleColor& backColor, int& sourceWidth, int& sourceHeight,
                   QString* why) {
    // Only regular files are read: a pipe or a device named like an image could block.
    QFile file;
    if (!regularfile::open(file, path, why))
        return {};
    if (file.size() > kMaxFileBytes) {
        *why = QCoreApplication::translate("LoadPic", "it is too large to load");
        return {};
    }
    // Read whole once: the claim's weighing and the reader share the bytes, and a picture of a
    // file that changed while it was read is not the user's.
    const mappedfile::Contents contents = mappedfile::readWhole(file);
    QImage picture =
        modGDIPlus::fncGdipLoadScaledBytes(contents.bytes, path, mode, boxWidth, boxHeight,
                                           backColor, true, sourceWidth, sourceHeight, why);
    if (!contents.changedWhileRead())
        return picture;
    *why = QCoreApplication::translate("LoadPic", "it changed while it was read");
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

} // namespace modKindrel
