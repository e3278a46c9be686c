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

enum class AppendResult { Added, NotInPlace, Failed };
// One more page at the end of the PDF file at `path`, added as an update appended to the file:
// only the new page and the page list are written, so a long run of pages costs each page once.
// NotInPlace (the file untouched) for a file whose structure an update cannot extend simply
// (cross-reference streams, encryption, a nested page tree); Failed with *error when it could not
// be read or written, the file then as it was.
AppendResult appendPageToFile(const QString& path, const colorreduction::ReducedImage& image,
                              QString* error);

} // namespace pdfcodec
