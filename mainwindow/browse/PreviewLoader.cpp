#include "PreviewLoader.h"

#include "FolderListing.h"
#include "clsFileInfo.h"
#include "modGlobalErrorHandling.h"
#include "modKindrel.h"

#include <QFileInfo>

bool PreviewLoader::fncIsDirectExtension(const QString& lowerExtension) {
    return lowerExtension == QLatin1String("tiff") || lowerExtension == QLatin1String("tif") ||
           lowerExtension == QLatin1String("jpg") || lowerExtension == QLatin1String("jpeg");
}

bool PreviewLoader::fncReadFile(const QString& path, ImageBox& box, bool optimized,
                                const TaskReplay& replay) {
    modGlobalErrorHandling::gCurrentActivity =
        QStringLiteral("Trying to read/view selected image file");
    box.ClearImage();
    const QString ext = QFileInfo(path).suffix().toLower();
    if (fncIsDirectExtension(ext)) {
        box.PageIndex = 1;
        if (!box.LoadFile(path) || box.LoadFailed())
            return false;
    } else {
        int width = -1;
        int height = -1;
        const QImage picture =
            modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, 0xFFFFFF, width, height);
        if (picture.isNull() || !box.setBitmapHandle(picture))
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
