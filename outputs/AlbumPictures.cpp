#include "AlbumPictures.h"

#include "BatchSource.h"
#include "ImageBox.h"
#include "WholeWrite.h"
#include "modMetadata.h"
#include "modProcessTasks.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cmath>

// The album's pictures live in this static library; the resource must be registered by name,
// outside any namespace.
static void registerAlbumResources() {
    Q_INIT_RESOURCE(album);
}

namespace albumpictures {

namespace {

void initResources() {
    static const bool done = [] {
        registerAlbumResources();
        return true;
    }();
    (void)done;
}

QString resourcePath(const QString& resourceName) {
    return QStringLiteral(":/album/") + fncPictureFileName(resourceName);
}

} // namespace

const QStringList& fncNavigationPictures() {
    static const QStringList names{QStringLiteral("FIRST"), QStringLiteral("NEXT"),
                                   QStringLiteral("LAST"), QStringLiteral("PREVIOUS"),
                                   QStringLiteral("HOME")};
    return names;
}

QString fncPagePictureName(int index) {
    static const QStringList names{QStringLiteral("VIOLET_BG.GIF"), QStringLiteral("RED_BG.GIF"),
                                   QStringLiteral("GREEN_BG.GIF"), QStringLiteral("GREY_BG.GIF"),
                                   QStringLiteral("YELLOW_BG.GIF")};
    return names.value(index, names.first());
}

QString fncCellPictureName(int index) {
    static const QStringList names{QStringLiteral("BLUE_CELL.GIF"), QStringLiteral("RED_CELL.GIF"),
                                   QStringLiteral("GREEN_CELL.GIF"),
                                   QStringLiteral("BLACK_CELL.GIF"),
                                   QStringLiteral("ORANGE_CELL.GIF")};
    return names.value(index, names.first());
}

QString fncPictureFileName(const QString& resourceName) {
    const QString lower = resourceName.toLower();
    return lower.endsWith(QLatin1String(".gif")) ? lower : lower + QStringLiteral(".gif");
}

QImage fncPicture(const QString& resourceName) {
    initResources();
    return QImage(resourcePath(resourceName));
}

bool fncWritePicture(const QString& resourceName, const QString& folder, QString* problem) {
    initResources();
    QFile resource(resourcePath(resourceName));
    const QString target = folder + fncPictureFileName(resourceName);
    QSaveFile file(target);
    if (!resource.open(QIODevice::ReadOnly)) {
        *problem =
            QStringLiteral("The album picture %1 is missing from the program.").arg(resourceName);
        return false;
    }
    if (!wholewrite::save(file, resource.readAll())) {
        *problem = QStringLiteral("%1 cannot be written: %2").arg(target, file.errorString());
        return false;
    }
    return true;
}

QSize fncFitInside(QSize image, QSize box) {
    if (image.width() <= box.width() && image.height() <= box.height())
        return image;
    const double scale =
        std::min(double(box.width()) / image.width(), double(box.height()) / image.height());
    return QSize(std::max(1L, std::lround(image.width() * scale)),
                 std::max(1L, std::lround(image.height() * scale)));
}

ConvertedPhoto fncGenerateJPGsForAlbum(LoadedSource& source, const QString& path,
                                       const QString& folder, const QString& stem,
                                       const QAbstractItemModel& lvEditBatch, ImageBox& box,
                                       const ConversionSettings& settings) {
    ConvertedPhoto result;
    box.ClearImage();
    if (!fncLoadBatchImage(source, path, box, settings.processTasks, &result.problem))
        return result;
    if (settings.processTasks) {
        QString failure;
        if (!source.runTasks(lvEditBatch, box, &failure)) {
            result.problem = QStringLiteral("the task list failed: ") + failure;
            return result;
        }
    }
    if (!box.HasImage()) {
        result.problem = QStringLiteral("the task list left no image");
        return result;
    }
    result.size = QSize(box.ImageWidth(), box.ImageHeight());

    // The working box is shared with the batch save: every save option is set here.
    box.JpegProgressive = settings.progressive;
    box.JpegQuality = settings.quality;
    box.ColorFormat = int(ColorFormatCode::TrueColor24);
    box.ExifSetTag(QStringLiteral("Software"), modMetadata::gSoftwareName);
    // Album files go on the web: the picture keeps what its captions show and who owns it
    // (never where it was taken), the thumbnail only what displays it right.
    ImageBox::WebMetadata kept = settings.shownMetadata;
    kept.exifTags << QStringLiteral("Artist") << QStringLiteral("Copyright")
                  << QStringLiteral("Orientation") << QStringLiteral("Software");
    kept.iptcFields << IptcField::Byline << IptcField::CopyrightNotice;
    box.KeepMetadataForWeb(kept);
    const QString picture = folder + stem + QStringLiteral(".jpg");
    const QString thumbnail = folder + stem + QStringLiteral("_thumb.jpg");
    if (!box.SaveFile(picture)) {
        result.problem = box.LastError().description;
        return result;
    }
    result.thumbnailSize = fncFitInside(result.size, settings.thumbnailBox);
    box.Resample = settings.resample;
    box.KeepMetadataForWeb({});
    if ((result.thumbnailSize != result.size &&
         !box.ResizeResampled(result.thumbnailSize.width(), result.thumbnailSize.height())) ||
        !box.SaveFile(thumbnail)) {
        result.problem = box.LastError().description;
        QFile::remove(picture);
        return result;
    }
    result.ok = true;
    return result;
}

} // namespace albumpictures
