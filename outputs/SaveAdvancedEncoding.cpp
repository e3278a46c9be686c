#include "SaveAdvancedEncoding.h"

#include "ImageBox.h"
#include "modAppPaths.h"
#include "modConvert.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace modSaveAdvanced {

namespace {

void applyOptions(ImageBox& box, const EncodeOptions& options) {
    box.ColorFormat = options.colorFormat;
    box.JpegQuality = options.jpegQuality;
    box.JpegProgressive = options.jpegProgressive;
    box.UseLZW = options.useLzw;
    box.TiffCompression = options.tiffCompression;
    box.TransparentFlag = options.transparent;
    if (options.transparent)
        box.BackColor = modConvert::fncToOleColor(QColor(options.transparentColor));
}

// The picture as an encoder without a reader of its own received it: the same colour reduction
// written as an uncompressed TIFF, which reduces exactly as the PDF page does, and read back.
QImage reducedAsEncoded(const QImage& picture, const EncodeOptions& options, const QDir& folder) {
    ImageBox box;
    if (!box.setBitmapHandle(picture))
        return {};
    applyOptions(box, options);
    box.TiffCompression = 0;
    const QString path = folder.filePath(QStringLiteral("reduced.tif"));
    return box.SaveFile(path) && box.LoadFile(path) ? box.Picture() : QImage();
}

} // namespace

EncodeResult fncEncode(const QImage& picture, const std::shared_ptr<const MetadataStore>& metadata,
                       const EncodeOptions& options) {
    EncodeResult result;
    ImageBox box;
    if (!box.setBitmapHandle(picture)) {
        result.failure = box.LastError().description;
        return result;
    }
    if (metadata)
        box.setMetadataSnapshot(*metadata);
    applyOptions(box, options);

    QDir().mkpath(modAppPaths::fncTempFolder());
    const QTemporaryDir folder(
        QDir(modAppPaths::fncTempFolder()).filePath(QStringLiteral("saveXXXXXX")));
    const QString path = folder.filePath(QStringLiteral("optimized.") + options.formatText);
    if (!folder.isValid() || !box.SaveFile(path)) {
        result.failure = folder.isValid() ? box.LastError().description
                                          : QStringLiteral("No temporary folder could be made.");
        return result;
    }
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        result.bytes = file.readAll();
    if (result.bytes.isEmpty()) {
        result.failure = QStringLiteral("The picture could not be encoded.");
        return result;
    }
    if (box.LoadFile(path)) {
        result.shown = box.Picture();
    } else {
        result.readBack = box.LastError().description;
        result.shown = reducedAsEncoded(picture, options, QDir(folder.path()));
    }
    return result;
}

} // namespace modSaveAdvanced
