#pragma once
// The one way an image file of any supported format becomes a picture, at its own size or scaled
// into a box, and the box-fitting arithmetic the scaled drawing shares.
//
// LoadPic reads a file by the one reader its row of the table of readers names (ImageReaders.h):
// the same reader the image box, the preview and the batch read it with, so one file gives one
// picture, or one refusal with its reason, on every road. No temporary file is written. LoadPic
// never fails loudly: a file no reader reads gives a null image and its reason; only an
// unexpected failure (memory) reaches the error reporter, under the routine name "LoadPic".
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

// The readers that also decode at a reduced scale: our JPEG decoder, our PNG reader, our JPEG
// 2000 reader; Other where the file is read whole, or not at all.
using ReducibleRoad = readertable::FirstPicture;
// Which of them reads the file: a regular file that passes the checks made before any decoder
// sees it.
ReducibleRoad fncReducibleRoad(const QString& path);

// Loads path as a picture (a regular file; anything else gives a null image): mode 0 at its own
// size (callers pass -1 for the box), mode 1 fitted inside the box, mode 2 exactly the box with the
// image centred on the back colour. Without a picture, `why` (when given) holds the reason for
// the user: the system's, the check's that refused the file's claim, or the reader's.
QImage LoadPic(const QString& path, LoadMode mode, int boxWidth, int boxHeight,
               const modConvert::OleColor& backColor, int& sourceWidth, int& sourceHeight,
               QString* why = nullptr);

// A picture redrawn by mode (1 or 2) into the box with its aspect ratio kept; null on failure.
QImage fncScalePicture(const QImage& picture, LoadMode mode, int boxWidth, int boxHeight,
                       modConvert::OleColor backColor);

} // namespace modKindrel
