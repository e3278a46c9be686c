#pragma once
// The system's layer over FreeImage: loading a file into a picture and saving a picture to a file,
// the colour-depth conversion and rescaling they can apply on the way, and small queries on
// formats, palettes and greyscale.
//
// Bitmaps are FreeImage bitmaps (nullptr: none). Every operation that takes an unload-source flag
// releases its input only after it has made a new bitmap; the conversion and the rescale return
// their input unchanged when the library call fails. File names reach the library in the file
// system's own encoding, so every path that exists can be opened.
#include "ImagingErrors.h"

#include <FreeImage.h>
#include <QDataStream>
#include <QImage>
#include <QString>
#include <cstdint>
#include <span>
#include <variant>

namespace modFreeImage {

// The format FreeImage recognises in the file's content, or FIF_UNKNOWN (-1).
FREE_IMAGE_FORMAT fncFIGetFileType(const QString& path);

// The library's comma-separated extension list of a format ("" when it has none), and its first
// entry.
QString fncFIGetExtensionList(FREE_IMAGE_FORMAT format);
QString fncFIGetPrimaryExtension(FREE_IMAGE_FORMAT format);

// True when the name has a '.' and the text after the last one occurs anywhere in the format's
// extension list (a substring search: "jp" suits "jpg,jif,...", so such a name keeps its
// extension when saved).
bool fncFIIsExtensionValid(FREE_IMAGE_FORMAT format, const QString& fileName,
                           Qt::CaseSensitivity compare);

// The palette entries the bitmap uses, lying over the library's palette (writes change it).
std::span<RGBQUAD> fncFIGetPalette(FIBITMAP* bitmap);

// True for a 1, 4 or 8-bit bitmap whose palette entries are all grey (or that has none).
bool fncFIIsGreyscale(FIBITMAP* bitmap);

// Conversion codes of fncFIConvertColorDepth. kOnlyPaletted may be added to any of them: the
// "needs conversion" test then asks whether the bitmap is paletted instead of whether it is
// not greyscale.
enum ColorDepthCode : int {
    kThreshold1 = 1,
    kDither1 = 3,
    kGreyscale4 = 4,
    kQuantize8 = 8,
    kGreyscale8 = 9,
    kBits15 = 15,
    kBits16 = 16,
    kBits24 = 24,
    kBits32 = 32,
    kReadyForRescale = 256,
    kOnlyPaletted = 4096,
};

FIBITMAP* fncFIConvertColorDepth(FIBITMAP* bitmap, int conversion, bool unloadSource,
                                 BYTE threshold = 128, FREE_IMAGE_DITHER dither = FID_FS,
                                 FREE_IMAGE_QUANTIZE quantize = FIQ_WUQUANT, int paletteSize = 256,
                                 std::span<const RGBQUAD> reservePalette = {}, int reserveSize = 0);

// A size argument: absent, whole pixels, or a fraction of the current size (a percentage with
// the percent flag). The percent flag applies to fractional values only.
using FISize = std::variant<std::monostate, std::int32_t, double>;

// Rescales to the given size; with only one side given the other keeps the proportions.
FIBITMAP* fncFIRescale(FIBITMAP* bitmap, FISize width, FISize height, bool percent,
                       bool unloadSource, FREE_IMAGE_FILTER filter = FILTER_BICUBIC);

// A picture of the bitmap (Format_ARGB32 when it is transparent, else Format_RGB32); null when
// there is none or it cannot be converted.
QImage fncFIToPicture(FIBITMAP* bitmap, bool unloadSource);
// A 24-bit bitmap of an opaque picture, a 32-bit one of a picture with alpha; nullptr on failure.
FIBITMAP* fncFIFromPicture(const QImage& picture);

// Loads the file in the format its name gives (the content is not consulted), written to
// formatCode. A null image with ImagingError::InvalidPicture in *error when the name gives no
// readable format, the library cannot load the file, the image is too large or no picture can be
// made; an empty name gives a null image and no error.
// The library runs in the decoder helper: a file that crashes or hangs it fails the same way.
QImage fncFILoadPicture(const QString& fileName, FISize width, FISize height, bool percent,
                        FREE_IMAGE_FILTER filter, int& formatCode, ImagingError* error = nullptr);
// The same load in this process; only the decoder helper calls it. `why` (when given) receives
// the reason for the user when the file cannot be read.
QImage fncFILoadPictureInProcess(const QString& fileName, FISize width, FISize height, bool percent,
                                 FREE_IMAGE_FILTER filter, int& formatCode,
                                 ImagingError* error = nullptr, QString* why = nullptr);
// A size argument for the decoder helper, and back.
QByteArray fncPackSize(const FISize& size);
FISize fncUnpackSize(QDataStream& in);

// Saves the picture in formatCode's format (-1: the one the name gives, written back). A name
// that does not suit the format gets "." and the format's primary extension appended. The file is
// replaced whole or not at all. False with *error set for a null picture (ObjectNotSet) or one
// that gives no bitmap (InvalidPicture); false without error for a name with no format or a
// failed write.
bool fncFISavePicture(const QImage& picture, const QString& fileName, int& formatCode, int flags,
                      FISize width = {}, FISize height = {}, bool percent = false,
                      FREE_IMAGE_FILTER filter = FILTER_BICUBIC, ImagingError* error = nullptr);

} // namespace modFreeImage
