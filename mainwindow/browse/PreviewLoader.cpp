#include "PreviewLoader.h"

#include "BatchSource.h"
#include "EmbeddedProfile.h"
#include "FittedSize.h"
#include "FolderListing.h"
#include "ImageClaim.h"
#include "ImageOrientation.h"
#include "JpegCodec.h"
#include "JpegScaledDecode.h"
#include "PngDirect.h"
#include "ReaderTable.h"
#include "RegularFile.h"
#include "clsFileInfo.h"
#include "modGlobalErrorHandling.h"
#include "modJPEG2000.h"
#include "modKindrel.h"

#include <QFileInfo>
#include <mutex>

namespace {

// Files the whole road would refuse are left to it, so that it tells why.
constexpr qint64 kMaxReducedFileBytes = qint64(1) << 30;
constexpr qint64 kMaxReducedPixels = 400'000'000;

// A JPEG photo larger than the pane decoded at the smallest DCT scale that still covers the part
// of the pane it fills, laid out upright by its orientation tag. A null image when the file is
// no such photo or the decode fails: the whole road then reads it and reports what it finds.
ImageBox::PreparedFile reducedJpeg(const QString& path, QSize pane, QSize* upright) {
    ImageBox::PreparedFile prepared;
    prepared.path = path;
    QFile file;
    if (!regularfile::open(file, path) || file.size() > kMaxReducedFileBytes ||
        file.peek(2) != QByteArrayLiteral("\xFF\xD8"))
        return prepared;
    const mappedfile::Contents contents = mappedfile::readWhole(file);
    const QByteArray& bytes = contents.bytes;
    if (!jpegcodec::looksLikeJpeg(bytes) || imageclaim::refusal(bytes).refused())
        return prepared;
    const std::optional<QSize> stored = jpegscale::imageSize(bytes);
    if (!stored)
        return prepared;
    const int orientation = imageorientation::read(bytes);
    *upright = imageorientation::uprightSize(*stored, orientation);
    const QSize fitted = PreviewLoader::fncFittedSize(*upright, pane);
    const QSize storedTarget = imageorientation::uprightSize(fitted, orientation);
    if (jpegscale::coveringScaledSize(*stored, storedTarget) == *stored)
        return prepared; // no smaller scale fills the pane
    // Damage is refused as the whole road refuses it, so a damaged file is told as such.
    QImage image = jpegscale::decodeCovering(bytes, storedTarget, kMaxReducedPixels,
                                             jpegscale::DamagedTail::Refuse,
                                             pixelturn::Turn::upright(orientation));
    const int bitsPerPixel = jpegcodec::bitsPerPixel(bytes);
    if (image.isNull() || contents.changedWhileRead())
        return prepared; // the whole road reads it anew and tells what it finds
    prepared.bitsPerPixel = bitsPerPixel;
    prepared.bytes = bytes;
    prepared.mapping = contents.mapping;
    prepared.image = std::move(image);
    return prepared;
}

// A PNG larger than the pane, its rows shrunk as they are decoded to the smallest whole part of
// its size that still covers the part of the pane it fills, laid out upright. A null image when
// no such part is smaller or the decode fails: the whole road then reads it and tells why.
QImage reducedPng(const QString& path, QSize pane, QSize* upright) {
    QFile file;
    if (!regularfile::open(file, path) || file.size() > kMaxReducedFileBytes)
        return {};
    const mappedfile::Contents contents = mappedfile::readWhole(file);
    const QByteArray& bytes = contents.bytes;
    const std::optional<QSize> stored = pngdirect::imageSize(bytes);
    if (!stored || imageclaim::refusal(bytes).refused())
        return {};
    const int orientation = imageorientation::read(bytes);
    const QSize whole = imageorientation::uprightSize(*stored, orientation);
    const QSize storedTarget =
        imageorientation::uprightSize(PreviewLoader::fncFittedSize(whole, pane), orientation);
    QImage image = pngdirect::decodeReduced(bytes, storedTarget);
    if (image.isNull() || contents.changedWhileRead())
        return {};
    *upright = whole;
    return imageorientation::upright(std::move(image), orientation);
}

// A file the image loader reads, decoded at a reduced scale where its decoder offers one: a JPEG
// under another name as reducedJpeg decodes it, a JPEG 2000 file at one of its resolution levels,
// a PNG shrunk as it is read. A null image otherwise, and where that decode fails: the whole road
// then tells why.
QImage reducedByLoader(const QString& path, QSize pane, QSize* upright) {
    switch (modKindrel::fncReducibleRoad(path)) {
    case modKindrel::ReducibleRoad::Jpeg:
        return reducedJpeg(path, pane, upright).image;
    case modKindrel::ReducibleRoad::Jpeg2000: {
        modJPEG2000::Reduced reduced =
            modJPEG2000::fncLoadJPEG2000Reduced(path, QFileInfo(path).suffix(), pane);
        *upright = reduced.whole;
        return std::move(reduced.image);
    }
    case modKindrel::ReducibleRoad::Png:
        return reducedPng(path, pane, upright);
    case modKindrel::ReducibleRoad::Other:
        break;
    }
    return {};
}

} // namespace

bool PreviewLoader::fncIsDirectExtension(const QString& lowerExtension) {
    return readertable::previewInBox(lowerExtension);
}

PreviewLoader::FileStamp PreviewLoader::fncStampOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.size(), info.lastModified(), info.metadataChangeTime()};
}

QString PreviewLoader::fncUnreadableReason(const QString& path, const Prepared& prepared) {
    if (prepared.direct ? !prepared.file.image.isNull() : !prepared.picture.isNull())
        return {};
    if (FolderListing::fncNameUndecodable(path))
        return QStringLiteral("its name is not in the system's character set (UTF-8), so it "
                              "cannot be opened until it is renamed");
    if (const QString link = FolderListing::fncBrokenLinkReason(path); !link.isEmpty())
        return link;
    if (!QFileInfo::exists(path))
        return QStringLiteral("it is no longer there");
    if (prepared.direct && !prepared.file.why.isEmpty()) {
        QString why = prepared.file.why;
        if (why.startsWith(path + QStringLiteral(": "))) // the name is said once
            why.remove(0, path.size() + 2);
        return why;
    }
    if (!prepared.direct && !prepared.why.isEmpty())
        return prepared.why;
    return QStringLiteral("no image reader reads it");
}

QString PreviewLoader::fncLeftOutReason(const QString& path) {
    const QString reason = fncUnreadableReason(path, fncPrepare(path));
    return reason.isEmpty() ? QStringLiteral("no thumbnail can be made of it") : reason;
}

QString PreviewLoader::fncUnreadableText(const QString& path, const Prepared& prepared) {
    const QString reason = fncUnreadableReason(path, prepared);
    if (reason.isEmpty())
        return {};
    return QStringLiteral("%1 cannot be shown: %2").arg(QFileInfo(path).fileName(), reason);
}

QSize PreviewLoader::fncFittedSize(QSize upright, QSize pane) {
    return ::fncFittedSize(upright, pane);
}

PreviewLoader::Prepared PreviewLoader::fncPrepare(const QString& path, QSize pane,
                                                  const std::vector<TaskRecord>& records,
                                                  const std::function<bool()>& wanted) {
    Prepared prepared = fncDecode(path, pane);
    if (records.empty() || prepared.reduced())
        return prepared;
    // The picture as the preview's box takes it, in a box of this thread's own.
    ImageBox scratch;
    const bool loaded = prepared.direct ? scratch.LoadPrepared(prepared.file)
                                        : scratch.setBitmapHandle(prepared.picture);
    if (loaded) {
        if (!prepared.direct)
            scratch.setShownColourProfile(prepared.profile);
        prepared.records = records;
        prepared.optimized =
            fncPreviewRun(path, scratch.Picture(), records, wanted, scratch.colourProfile());
    }
    return prepared;
}

PreviewLoader::Prepared PreviewLoader::fncDecode(const QString& path, QSize pane) {
    Prepared prepared;
    prepared.path = path;
    prepared.stamp = fncStampOf(path);
    prepared.direct = fncIsDirectExtension(QFileInfo(path).suffix().toLower());
    if (prepared.direct) {
        if (!pane.isEmpty()) {
            QSize upright;
            prepared.file = reducedJpeg(path, pane, &upright);
            if (!prepared.file.image.isNull()) {
                prepared.reducedFrom = upright;
                return prepared;
            }
        }
        prepared.file = ImageBox::PrepareFile(path, 1);
        return prepared;
    }
    // The box holds no metadata of a picture it is handed: the profile it is shown in comes along.
    QFile file;
    if (regularfile::open(file, path))
        prepared.profile = embeddedprofile::of(file);
    // The general loader serves one file at a time, here as in a batch run.
    const std::lock_guard lock(fncGeneralLoaderLock());
    if (!pane.isEmpty()) {
        QSize upright;
        prepared.picture = reducedByLoader(path, pane, &upright);
        if (!prepared.picture.isNull()) {
            prepared.reducedFrom = upright;
            return prepared;
        }
    }
    int width = -1;
    int height = -1;
    prepared.picture = modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, 0xFFFFFF, width,
                                           height, &prepared.why);
    return prepared;
}

bool PreviewLoader::fncReadFile(const QString& path, ImageBox& box, bool optimized,
                                const TaskReplay& replay) {
    modGlobalErrorHandling::gCurrentActivity =
        QStringLiteral("Trying to read/view selected image file");
    return fncShowPrepared(fncPrepare(path), box, optimized, replay);
}

bool PreviewLoader::fncShowPrepared(Prepared prepared, ImageBox& box, bool optimized,
                                    const TaskReplay& replay) {
    box.ClearImage();
    if (prepared.direct) {
        box.PageIndex = 1;
        if (!box.LoadPrepared(std::move(prepared.file)) || box.LoadFailed())
            return false;
    } else if (prepared.picture.isNull() || !box.setBitmapHandle(prepared.picture)) {
        return false;
    } else {
        box.setShownColourProfile(prepared.profile);
    }
    gOriginalImage = box.ImageData(7);
    gOriginalFile = prepared.path;
    if (!optimized)
        return true;
    if (!prepared.optimized.picture.isNull()) {
        if (tellFailure)
            if (const QString failure = fncTakeRowFailures(prepared.optimized.reports);
                !failure.isEmpty())
                tellFailure(failure);
        modGlobalErrorHandling::subReplayReports(prepared.optimized.reports);
        box.LoadImageData(7, ImageSnapshot{prepared.optimized.picture});
    } else if (replay) {
        replay(box);
    }
    return true;
}

void PreviewLoader::subApplyPreviewType(ImageBox& box, bool optimized,
                                        const TaskReplay& replay) const {
    if (!box.HasImage())
        return;
    // The list applies to the image as loaded, never on top of a picture it was applied to.
    if (!gOriginalImage.isNull())
        box.LoadImageData(7, gOriginalImage);
    if (optimized && replay)
        replay(box);
}
