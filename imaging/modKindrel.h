#pragma once
// The one way an image file of any supported format becomes a picture, at its own size or scaled
// into a box, and the box-fitting arithmetic the scaled drawing shares.
//
// LoadPic lets FreeImage type the file by its content and then hands it to one of four decoders,
// as the table of readers (ReaderTable.h) gives it: Qt's image readers (the common formats),
// FreeImage, DevIL (the rarer formats FreeImage cannot type) or our JPEG 2000 reader. A file of a
// format without a signature (WBMP) goes to FreeImage by its extension. No temporary file is
// written on any route. LoadPic never fails loudly: a file no decoder reads gives a null image;
// only an unexpected failure (memory) reaches the error reporter, under the routine name "LoadPic".
#include "LoadMode.h"
#include "ReaderTable.h"
#include "modConvert.h"

#include <QImage>
#include <QString>

namespace modKindrel {

// Fits w x h into maxW x maxH keeping the proportions, never enlarging: the ratios are taken in
// single precision and the other side rounded to the nearest whole number, halves to even. A zero
// or negative side that does not already fit gives 0 x 0.
void subFitSize(int w, int h, int maxW, int maxH, int& fittedWidth, int& fittedHeight);

// The decoder chosen for a file, as the table of readers gives it.
using LoadRoute = readertable::Route;

// The route for a file whose content FreeImage typed as freeImageType (-1: not typed) and whose
// extension (after the last '.', any case) is given. An untyped file goes by its extension.
LoadRoute fncChooseRoute(int freeImageType, const QString& extension);

// The FreeImage route's decoding and sizing in this process; only the decoder helper calls it.
// `why` (when given) receives the reason for the user when the file cannot be read.
QImage fncLoadWithFreeImageInProcess(const QString& path, LoadMode mode, int boxWidth,
                                     int boxHeight, modConvert::OleColor backColor,
                                     int& sourceWidth, int& sourceHeight, QString* why = nullptr);

// Loads the file through the given route. sourceWidth and sourceHeight receive the image's own
// size whenever it was decoded, and are left alone otherwise. `why` (when given) receives the
// reason for the user when there is no picture and the route knows it.
QImage fncLoadByRoute(LoadRoute route, const QString& path, LoadMode mode, int boxWidth,
                      int boxHeight, modConvert::OleColor backColor, int& sourceWidth,
                      int& sourceHeight, QString* why = nullptr);

// The decoders LoadPic reads a file with that also decode at a reduced scale: our JPEG decoder
// and a PNG decoder whatever the file's name, a JPEG 2000 decoder (the library's, or our reader
// where the library cannot type the file); Other where the file is read whole, or not at all.
using ReducibleRoad = readertable::FirstPicture;
// Which of them LoadPic would read the file with: a regular file that passes the checks made
// before any decoder sees it (a JPEG's come with its decode, which reads it whole anyway).
ReducibleRoad fncReducibleRoad(const QString& path);

// Loads path as a picture (a regular file; anything else gives a null image): mode 0 at its own
// size (callers pass -1 for the box), mode 1 fitted inside the box, mode 2 exactly the box with the
// image centred on the back colour. Without a picture, `why` (when given) holds the reason for
// the user: the system's, the check's that refused the file's claim, or the decoder's.
QImage LoadPic(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
               const modConvert::OleColor& backColor, int& sourceWidth, int& sourceHeight,
               QString* why = nullptr);

// A picture redrawn by mode (1 or 2) into the box with its aspect ratio kept; null on failure.
QImage fncScalePicture(const QImage& picture, LoadMode mode, int boxWidth, int boxHeight,
                       modConvert::OleColor backColor);

} // namespace modKindrel
