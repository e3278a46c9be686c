#pragma once
// The last step of both image sources: a new file becomes a row of the image basket (thumbnail,
// resolution, size, type, path) and the main window's current image, with its metadata shown.
//
// The capture first writes the picture to a new TIFF file in the capture folder, under a name no
// existing file has; the acquisition hands over the file it has written. A file without a
// thumbnail leaves the basket as it was; any failure goes to the error reporter under the
// caller's routine name.
#include <QImage>
#include <QString>

class frmMain;

namespace modSourceBasket {

// The capture file for `picture`: <folder>/<generic name><0..9998>.tif, a free name; written with
// plain save options. Empty when it could not be written (reported under `routine`).
QString fncSaveCaptureFile(const QImage& picture, const QString& folder, const QString& genericName,
                           const QString& routine);

// Adds the file as a basket row and shows it as the current image, as a click on the row does
// (the preview fills in once the file is decoded); false when no row was added.
bool fncAddFileToBasket(frmMain& window, const QString& path, const QString& routine);

} // namespace modSourceBasket
