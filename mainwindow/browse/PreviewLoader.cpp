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

PreviewLoader::Prepared PreviewLoader::fncPrepare(const QString& path) {
    Prepared prepared;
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
