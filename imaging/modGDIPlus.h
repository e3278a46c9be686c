#pragma once
// Loading an image file into a picture of a chosen size drawn on a back colour, and redrawing an
// existing picture into a new one of a chosen size. A picture is a QImage; the results are always
// opaque (Format_RGB32): the image is drawn over the back colour.
//
// Large JPEG files are decoded at a reduced DCT scale when only a fitted or boxed picture is
// wanted, which is what makes a folder of thumbnails fast.
#include "LoadMode.h"
#include "modConvert.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <cstdint>
#include <optional>

namespace modGDIPlus {

// The drawing library needs no start-up here; the token only keeps the callers' shape.
using GdiPlusToken = std::uintptr_t;
GdiPlusToken fncStartGDIPlus();
void subStopGDIPlus(GdiPlusToken& token);

// Kinds of picture the resize accepts. Pictures here are always bitmaps; the two metafile kinds
// are never produced by the loaders and give no picture.
enum class PictureType : std::int32_t { Bitmap = 1, Metafile = 2, Icon = 3, EnhancedMetafile = 4 };

// Loads the file into a picture sized by the mode: its own size, fitted into the box (never
// enlarged) or exactly the box, upright by its orientation tag. The file is read by the one reader
// its row of the table of readers names (ImageReaders.h), as on every other road; a JPEG and a
// metafile are asked for a picture no larger than the one drawn. Returns a null image when the
// file cannot be read, a box side is not positive (modes 1 and 2) or the mode is unknown; the
// source-size outputs receive the image's own pixel size only when it was decoded.
QImage fncGdipLoadScaled(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
                         modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                         int& sourceHeight);

// The same for a file whose bytes the caller has read whole, named `fileName`; why there is no
// picture goes to *why (when given).
QImage fncGdipLoadScaledBytes(const QByteArray& bytes, const QString& fileName, LoadMode mode,
                              int boxWidth, int boxHeight, modConvert::OleColor backColor,
                              bool keepAspect, int& sourceWidth, int& sourceHeight,
                              QString* why = nullptr);

// The same for a file whose bytes the caller has already read whole, when they hold a JPEG: the
// header, the orientation and the pixels all come from those bytes, so the file is read once.
QImage fncGdipLoadScaledJpeg(const QByteArray& jpeg, LoadMode mode, int boxWidth, int boxHeight,
                             modConvert::OleColor backColor, bool keepAspect, int& sourceWidth,
                             int& sourceHeight);

// Redraws a picture into a new one: mode 1 fits the source size into the new size, mode 2 takes
// the new size. Any other mode, an empty new size or a metafile kind gives a null image. The given
// picture is not changed.
QImage fncGdipResizePicture(const QImage& picture, int sourceWidth, int sourceHeight,
                            PictureType type, int newWidth, int newHeight, LoadMode mode,
                            modConvert::OleColor backColor, bool keepAspect);

// The canvas size of a picture of an image of imageSize: the image's size (mode 0), subFitSize
// into the box (mode 1) or the box (mode 2). nullopt for an empty result or an unknown mode.
std::optional<QSize> fncCanvasSize(QSize imageSize, LoadMode mode, QSize box);

// Where an image of imageSize lands on a canvas: stretched over all of it, or with keepAspect
// centred at the largest size that fits, touching two opposite edges (halves to even).
QRect fncScaledRect(QSize imageSize, QSize canvas, bool keepAspect);

// A canvas of the given size in the back colour with the image drawn into
// fncScaledRect(logicalSize, ...). logicalSize is the image's real size when `image` is a reduced
// decode of it, so the placement does not depend on the decoder's rounding.
QImage fncDrawOnCanvas(const QImage& image, QSize logicalSize, QSize canvas,
                       modConvert::OleColor backColor, bool keepAspect);

// An image already in memory made into a picture the way fncGdipLoadScaled makes a file into one.
QImage fncScaleImage(const QImage& image, LoadMode mode, QSize box, modConvert::OleColor backColor,
                     bool keepAspect);

} // namespace modGDIPlus
