#pragma once
// PDF files of image pages through qpdf: a new file of one page, or one page more at the end of an
// existing file. Each page is the image at 96 dots per inch, its pixels stored losslessly.
#include "ColorReduction.h"

#include <QByteArray>
#include <QString>

namespace pdfcodec {

QByteArray encode(const colorreduction::ReducedImage& image, QString* error);
QByteArray appendPage(const QByteArray& file, const colorreduction::ReducedImage& image,
                      QString* error);

} // namespace pdfcodec
