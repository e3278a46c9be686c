// Saving the image box: encoders by format, metadata carried along, files replaced atomically.
#include "ColorReduction.h"
#include "metadata/ExifThumbnail.h"
#include "FreeImageCodec.h"
#include "GifPlainEncoder.h"
#include "ImageBox.h"
#include "ImageFileFormats.h"
#include "metadata/ImageMetadata.h"
#include "JpegCodec.h"
#include "PcxEncoder.h"
#include "PdfCodec.h"
#include "TiffCodec.h"
#include "WholeWrite.h"

#include <QFile>
#include <QFileInfo>

namespace {

using colorreduction::Target;

ImageBox::SaveDialogHook& saveDialogHook() {
    static ImageBox::SaveDialogHook hook;
    return hook;
}

Target targetOf(int colorFormat) {
    switch (static_cast<ColorFormatCode>(colorFormat)) {
    case ColorFormatCode::Colors256:
        return Target::Colors256;
    case ColorFormatCode::Greys256:
        return Target::Greys256;
    case ColorFormatCode::Colors16:
        return Target::Colors16;
    case ColorFormatCode::Greys16:
        return Target::Greys16;
    case ColorFormatCode::Monochrome:
        return Target::MonoDithered;
    case ColorFormatCode::MonochromeBW:
        return Target::MonoThreshold;
    case ColorFormatCode::TrueColor24:
    default:
        return Target::TrueColor;
    }
}

tiffcodec::Compression tiffCompressionOf(int code) {
    switch (static_cast<TiffCompressionCode>(code)) {
    case TiffCompressionCode::PackBits:
        return tiffcodec::Compression::PackBits;
    case TiffCompressionCode::CcittGroup4:
        return tiffcodec::Compression::Group4;
    case TiffCompressionCode::None:
    default:
        return tiffcodec::Compression::None;
    }
}

Target tiffTargetOf(int compression, int colorFormat) {
    // Group 4 stores black and white only.
    if (tiffCompressionOf(compression) == tiffcodec::Compression::Group4)
        return colorFormat == int(ColorFormatCode::Monochrome) ? Target::MonoDithered
                                                               : Target::MonoThreshold;
    return targetOf(colorFormat);
}

bool isGreyFormat(int colorFormat) {
    const auto code = static_cast<ColorFormatCode>(colorFormat);
    return code == ColorFormatCode::Greys256 || code == ColorFormatCode::Greys16 ||
           code == ColorFormatCode::Monochrome || code == ColorFormatCode::MonochromeBW;
}

} // namespace

// Defined with the widget dialogs: a file dialog asking where to save.
QString defaultSaveDialog(const QString& title);

void ImageBox::setSaveDialog(SaveDialogHook hook) {
    saveDialogHook() = std::move(hook);
}

QByteArray ImageBox::encode(ImageFormatCode format, bool withMetadata) {
    if (!requireImage())
        return {};
    QString error;
    QByteArray bytes;
    const QRgb transparent = modConvert::fncResolveOleColor(BackColor).rgb();
    const QRgb* transparentColor = TransparentFlag ? &transparent : nullptr;

    switch (format) {
    case ImageFormatCode::Jpg:
        bytes = jpegcodec::encode(
            m_image, {JpegQuality, JpegProgressive, isGreyFormat(ColorFormat)}, &error);
        break;
    case ImageFormatCode::Bmp:
        bytes = freeimagecodec::encode(colorreduction::reduce(m_image, targetOf(ColorFormat)),
                                       freeimagecodec::Format::Bmp, &error);
        break;
    case ImageFormatCode::Gif: {
        // GIF holds palettes only: true colour becomes 256 colours.
        const Target target = ColorFormat == int(ColorFormatCode::TrueColor24)
                                  ? Target::Colors256
                                  : targetOf(ColorFormat);
        const auto reduced = colorreduction::reduce(m_image, target, transparentColor);
        bytes = UseLZW ? freeimagecodec::encode(reduced, freeimagecodec::Format::Gif, &error)
                       : gifplainencoder::encode(reduced);
        break;
    }
    case ImageFormatCode::Pcx:
        bytes = pcxencoder::encode(colorreduction::reduce(m_image, targetOf(ColorFormat)));
        break;
    case ImageFormatCode::Png: {
        Target target = targetOf(ColorFormat);
        if (target == Target::TrueColor && (m_image.hasAlphaChannel() || transparentColor))
            target = Target::TrueColorAlpha;
        bytes = freeimagecodec::encode(colorreduction::reduce(m_image, target, transparentColor),
                                       freeimagecodec::Format::Png, &error);
        break;
    }
    case ImageFormatCode::Wbmp:
        bytes = freeimagecodec::encode(colorreduction::reduce(m_image, Target::MonoThreshold),
                                       freeimagecodec::Format::Wbmp, &error);
        break;
    case ImageFormatCode::Psd:
        bytes = freeimagecodec::encode(colorreduction::reduce(m_image, Target::TrueColor),
                                       freeimagecodec::Format::Psd, &error);
        break;
    case ImageFormatCode::Tif:
        bytes = tiffcodec::encode(
            colorreduction::reduce(m_image, tiffTargetOf(TiffCompression, ColorFormat)),
            tiffCompressionOf(TiffCompression), &error);
        break;
    case ImageFormatCode::Pdf:
        bytes = pdfcodec::encode(colorreduction::reduce(m_image, targetOf(ColorFormat)), &error);
        break;
    }
    m_metadataLeftOut.clear();
    if (bytes.isEmpty()) {
        fail(ImageBoxErrorCode::WriteFailed,
             error.isEmpty() ? tr("The image could not be encoded.") : error);
        return {};
    }
    const bool holdsMetadata = format == ImageFormatCode::Jpg || format == ImageFormatCode::Tif ||
                               format == ImageFormatCode::Png || format == ImageFormatCode::Psd;
    if (withMetadata && holdsMetadata && !m_meta->empty())
        return withFreshMetadata(bytes, m_image.size(),
                                 MetadataNeedsPixels() ? exifThumbnail() : QByteArray());
    return bytes;
}

QByteArray ImageBox::withFreshMetadata(const QByteArray& bytes, QSize pixelSize,
                                       const QByteArray& thumbnailJpeg) {
    FreshEncode fresh;
    fresh.pixelSize = pixelSize;
    fresh.thumbnailJpeg = thumbnailJpeg;
    QString error;
    QByteArray file =
        imagemetadata::embed(bytes, *m_meta, &fresh, &error, &m_metadataLeftOut, MetadataTagNames);
    if (file.isEmpty())
        fail(ImageBoxErrorCode::MetadataFailed, error);
    return file;
}

bool ImageBox::MetadataNeedsPixels() const {
    return imagemetadata::hasThumbnail(*m_meta);
}

QByteArray ImageBox::EncodedWithMetadata(const QByteArray& jpeg, QSize pixelSize,
                                         const QByteArray& thumbnailJpeg) {
    m_metadataLeftOut.clear();
    const bool needsThumbnail = MetadataNeedsPixels();
    if (needsThumbnail && thumbnailJpeg.isEmpty()) {
        fail(ImageBoxErrorCode::MetadataFailed,
             tr("The EXIF thumbnail cannot be made without the picture."));
        return {};
    }
    if (m_meta->empty())
        return jpeg;
    return withFreshMetadata(jpeg, pixelSize, needsThumbnail ? thumbnailJpeg : QByteArray());
}

QByteArray ImageBox::exifThumbnail() const {
    return exifthumbnail::make(m_image, isGreyFormat(ColorFormat));
}

bool ImageBox::writeFileAtomically(const QString& path, const QByteArray& bytes) {
    QString why;
    if (!wholewrite::replace(path, bytes, &why))
        return fail(ImageBoxErrorCode::WriteFailed,
                    tr("The file %1 could not be written: %2").arg(path, why));
    clearError();
    return true;
}

bool ImageBox::SaveFile(const QString& path) {
    const QByteArray bytes = EncodedFile(path);
    if (bytes.isEmpty())
        return false;
    return writeFileAtomically(path, bytes);
}

QByteArray ImageBox::EncodedFile(const QString& path) {
    const auto format = imagefileformats::fromExtension(path);
    if (!format) {
        fail(ImageBoxErrorCode::UnsupportedFormat,
             tr("The file name %1 has no extension of a format the image box writes.").arg(path));
        return {};
    }
    return encode(*format, true);
}

bool ImageBox::WriteEncodedFile(const QString& path, const QByteArray& bytes) {
    return writeFileAtomically(path, bytes);
}

qint64 ImageBox::EncodedSize(int format) {
    const auto code = imagefileformats::fromCode(format);
    if (!code) {
        fail(ImageBoxErrorCode::InvalidArgument, tr("Unknown image format code %1.").arg(format));
        return -1;
    }
    const QByteArray bytes = encode(*code, true);
    if (bytes.isEmpty())
        return -1;
    clearError();
    return bytes.size();
}

bool ImageBox::SaveWithDialog() {
    if (!requireImage())
        return false;
    const QString path = saveDialogHook() ? saveDialogHook()(tr("Save image as"))
                                          : defaultSaveDialog(tr("Save image as"));
    if (path.isEmpty())
        return fail(ImageBoxErrorCode::Cancelled, tr("Saving was cancelled."));
    // The dialog offers no transparency: the preview box keeps TransparentFlag set for its mouse
    // tools, which must not make the back colour of a saved GIF or PNG clear.
    const bool transparent = TransparentFlag;
    TransparentFlag = false;
    const bool saved = SaveFile(path);
    TransparentFlag = transparent;
    return saved;
}

namespace {

// The existing file, or empty when there is none yet; a read failure of an existing file is an
// error of its own.
bool readExisting(const QString& path, QByteArray* bytes, QString* error) {
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return false;
    }
    *bytes = file.readAll();
    return true;
}

} // namespace

bool ImageBox::AppendTiffPage(const QString& path, const QString&, int) {
    if (!requireImage())
        return false;
    const QFileInfo existing(path);
    if (!existing.exists() || existing.size() == 0)
        return SaveFile(path); // a first page makes the file
    QFile readable(path);
    if (!readable.open(QIODevice::ReadOnly))
        return fail(ImageBoxErrorCode::FileNotFound,
                    tr("The file %1 cannot be read: %2").arg(path, readable.errorString()));
    readable.close();
    QString error;
    // Added in place: rewriting the whole file for every page would make a long feeder run cost
    // the square of its pages.
    if (!tiffcodec::appendPageToFile(
            path, colorreduction::reduce(m_image, tiffTargetOf(TiffCompression, ColorFormat)),
            tiffCompressionOf(TiffCompression), &error))
        return fail(ImageBoxErrorCode::WriteFailed, tr("%1: %2").arg(path, error));
    clearError();
    return true;
}

bool ImageBox::AppendPdfPage(const QString& path, const QString&, int) {
    if (!requireImage())
        return false;
    const QFileInfo existingFile(path);
    if (!existingFile.exists() || existingFile.size() == 0)
        return SaveFile(path); // a first page makes the file
    QByteArray existing;
    QString error;
    QFile readable(path);
    if (!readable.open(QIODevice::ReadOnly))
        return fail(ImageBoxErrorCode::FileNotFound,
                    tr("The file %1 cannot be read: %2").arg(path, readable.errorString()));
    readable.close();
    const colorreduction::ReducedImage page =
        colorreduction::reduce(m_image, targetOf(ColorFormat));
    // Added as an update at the end of the file where its structure allows, as a feeder run of
    // many pages would otherwise rewrite every earlier page for each new one.
    switch (pdfcodec::appendPageToFile(path, page, &error)) {
    case pdfcodec::AppendResult::Added:
        clearError();
        return true;
    case pdfcodec::AppendResult::Failed:
        return fail(ImageBoxErrorCode::WriteFailed, tr("%1: %2").arg(path, error));
    case pdfcodec::AppendResult::NotInPlace:
        break;
    }
    if (!readExisting(path, &existing, &error))
        return fail(ImageBoxErrorCode::FileNotFound,
                    tr("The file %1 cannot be read: %2").arg(path, error));
    const QByteArray file = pdfcodec::appendPage(existing, page, &error);
    if (file.isEmpty())
        return fail(ImageBoxErrorCode::WriteFailed, tr("%1: %2").arg(path, error));
    return writeFileAtomically(path, file);
}

bool ImageBox::WriteMetadata(const QString& path) {
    QByteArray existing;
    QString error;
    if (!readExisting(path, &existing, &error) || existing.isEmpty())
        return fail(ImageBoxErrorCode::FileNotFound, tr("The file %1 cannot be read.").arg(path));
    if (!imagemetadata::canHoldMetadata(existing))
        return fail(ImageBoxErrorCode::UnsupportedFormat,
                    tr("The file %1 is of a format that cannot hold metadata.").arg(path));
    QByteArray file;
    const int pages = tiffcodec::looksLikeTiff(existing) ? tiffcodec::pageCount(existing) : 1;
    if (pages > 1) {
        // Exiv2 rewrites a TIFF from the directories it knows, which are not all pages: the
        // metadata goes into the first page alone, and the others follow it unchanged.
        const QByteArray firstPage = tiffcodec::copyPages({}, existing, 1, 1, &error);
        const QByteArray annotated = firstPage.isEmpty()
                                         ? QByteArray()
                                         : imagemetadata::embed(firstPage, *m_meta, nullptr, &error,
                                                                nullptr, MetadataTagNames);
        if (!annotated.isEmpty())
            file = tiffcodec::copyPages(annotated, existing, 2, pages, &error);
    } else {
        file = imagemetadata::embed(existing, *m_meta, nullptr, &error, nullptr, MetadataTagNames);
    }
    if (file.isEmpty())
        return fail(ImageBoxErrorCode::MetadataFailed, tr("%1: %2").arg(path, error));
    return writeFileAtomically(path, file);
}
