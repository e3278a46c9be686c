#include "PreviewLoader.h"

#include "BatchSource.h"
#include "FolderListing.h"
#include "clsFileInfo.h"
#include "modGlobalErrorHandling.h"
#include "modKindrel.h"

#include <QFileInfo>
#include <mutex>

bool PreviewLoader::fncIsDirectExtension(const QString& lowerExtension) {
    return lowerExtension == QLatin1String("tiff") || lowerExtension == QLatin1String("tif") ||
           lowerExtension == QLatin1String("jpg") || lowerExtension == QLatin1String("jpeg");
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
    if (!QFileInfo::exists(path))
        return QStringLiteral("it is no longer there");
    if (prepared.direct && !prepared.file.why.isEmpty()) {
        QString why = prepared.file.why;
        if (why.startsWith(path + QStringLiteral(": "))) // the name is said once
            why.remove(0, path.size() + 2);
        return why;
    }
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

PreviewLoader::Prepared PreviewLoader::fncPrepare(const QString& path) {
    Prepared prepared;
    prepared.path = path;
    prepared.stamp = fncStampOf(path);
    prepared.direct = fncIsDirectExtension(QFileInfo(path).suffix().toLower());
    if (prepared.direct) {
        prepared.file = ImageBox::PrepareFile(path, 1);
    } else {
        // The general loader serves one file at a time, here as in a batch run.
        const std::lock_guard lock(fncGeneralLoaderLock());
        int width = -1;
        int height = -1;
        prepared.picture =
            modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, 0xFFFFFF, width, height);
    }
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
    }
    gOriginalImage = box.ImageData(7);
    gOriginalFile = prepared.path;
    if (optimized && replay)
        replay(box);
    return true;
}

void PreviewLoader::subApplyPreviewType(ImageBox& box, bool optimized,
                                        const TaskReplay& replay) const {
    if (!box.HasImage())
        return;
    if (optimized) {
        if (replay)
            replay(box);
    } else if (!gOriginalImage.isNull()) {
        box.LoadImageData(7, gOriginalImage);
    }
}
