#include "PdfPages.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace testsupport {

QList<QImage> renderPdfPages(const QString& pdf, int dpi) {
    QTemporaryDir dir;
    QProcess pdftoppm;
    pdftoppm.start(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), pdf,
                    dir.filePath(QStringLiteral("page"))});
    QList<QImage> pages;
    if (!pdftoppm.waitForFinished(60000) || pdftoppm.exitCode() != 0)
        return pages;
    // pdftoppm numbers the pages with as many digits as the last one needs, so the names sort.
    for (const QString& name :
         QDir(dir.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name))
        pages << QImage(dir.filePath(name)).convertToFormat(QImage::Format_RGB32);
    return pages;
}

QRect inkedRect(const QImage& page) {
    constexpr int kPaper = 245;
    QRect inked;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = line[x];
            if (qRed(p) < kPaper || qGreen(p) < kPaper || qBlue(p) < kPaper)
                inked |= QRect(x, y, 1, 1);
        }
    }
    return inked;
}

double pictureDifference(const QImage& page, const QImage& photo) {
    const QRect inked = inkedRect(page);
    if (inked.isEmpty())
        return 255.0;
    // Both are brought down to a small common size: the renderer's and our scaling differ in
    // fine detail, while a cut or misplaced picture differs everywhere.
    const QSize common(48, std::max(1, 48 * inked.height() / std::max(1, inked.width())));
    const QImage printed =
        page.copy(inked).scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage expected = photo.convertToFormat(QImage::Format_RGB32)
                                .scaled(common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    double sum = 0;
    for (int y = 0; y < printed.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(printed.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < printed.width(); ++x)
            sum += std::abs(qRed(a[x]) - qRed(b[x])) + std::abs(qGreen(a[x]) - qGreen(b[x])) +
                   std::abs(qBlue(a[x]) - qBlue(b[x]));
    }
    return sum / (3.0 * printed.width() * printed.height());
}

} // namespace testsupport
