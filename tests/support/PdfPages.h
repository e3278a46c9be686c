#pragma once
// Reading printed PDF files back as a reader shows them: the pages rendered by pdftoppm, and
// where on a page the printed picture stands.
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

namespace testsupport {

// The pages of the PDF file rendered at `dpi`; empty when pdftoppm cannot read it.
QList<QImage> renderPdfPages(const QString& pdf, int dpi);

// The smallest rectangle holding every pixel of the page that is not paper white.
QRect inkedRect(const QImage& page);

// The mean difference per colour channel (0..255) between the page's inked rectangle and the
// photo, both scaled to a small common size; 255 when the page holds no picture.
double pictureDifference(const QImage& page, const QImage& photo);

} // namespace testsupport
