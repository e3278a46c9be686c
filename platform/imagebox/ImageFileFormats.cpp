/*
 * Maps a file name's extension, or a numeric format code, onto the save format enum; each returns
 * an empty optional when nothing matches.
 */
#include "ImageFileFormats.h"

#include <QFileInfo>

namespace imagefileformats {

std::optional<ImageFormatCode> fromExtension(const QString& path) {
    // suffix() takes the text after the last dot, so "scan.old.JPG" gives "jpg"; a name without a
    // dot gives an empty suffix, which matches nothing.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"bmp")
        return ImageFormatCode::Bmp;
    if (ext == u"gif")
        return ImageFormatCode::Gif;
    if (ext == u"jpg" || ext == u"jpeg" || ext == u"jpe")
        return ImageFormatCode::Jpg;
    if (ext == u"pcx")
        return ImageFormatCode::Pcx;
    if (ext == u"png")
        return ImageFormatCode::Png;
    if (ext == u"wbmp" || ext == u"wap" || ext == u"wbm")
        return ImageFormatCode::Wbmp;
    if (ext == u"psd")
        return ImageFormatCode::Psd;
    if (ext == u"tif" || ext == u"tiff")
        return ImageFormatCode::Tif;
    if (ext == u"pdf")
        return ImageFormatCode::Pdf;
    return std::nullopt;
}

std::optional<ImageFormatCode> fromCode(int code) {
    // Any value from Bmp's code to Pdf's code inclusive is cast straight to the enum.
    if (code < int(ImageFormatCode::Bmp) || code > int(ImageFormatCode::Pdf))
        return std::nullopt;
    return static_cast<ImageFormatCode>(code);
}

} // namespace imagefileformats
