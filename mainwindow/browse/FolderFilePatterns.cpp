#include "FolderFilePatterns.h"

#include <QRegularExpression>

namespace folderpatterns {

const QStringList& fncPatterns() {
    static const QStringList patterns =
        QStringLiteral(
            "*.jpg*;*.jpeg*;*.tif*;*.tiff*;*.gif*;*.bmp*;*.pcx*;*.png*;*.wbm*;*.wbmp*;*.psd*;*.psp*"
            ";"
            "*.pic*;*.pix*;*.pxr*;*.xpm*;*.raw*;*.dcx*;*.sgi*;*.tga*;*.wmf*;*.emf*;*.pbm*;*.pgm*;"
            "*.ppm*;*.jng*;*.mng*;*.koa*;*.jp2*;*.jpc*;*.pcd*;*.ras*;*.tga*;*.cut*;*.iff*;*.lbm*")
            .split(QLatin1Char(';'));
    return patterns;
}

QString fncPatternText() {
    return fncPatterns().join(QLatin1Char(';'));
}

bool fncMatches(const QString& fileName) {
    static const QList<QRegularExpression> expressions = [] {
        QList<QRegularExpression> list;
        for (const QString& pattern : fncPatterns())
            list.append(QRegularExpression(QRegularExpression::wildcardToRegularExpression(pattern),
                                           QRegularExpression::CaseInsensitiveOption));
        return list;
    }();
    for (const QRegularExpression& expression : expressions)
        if (expression.match(fileName).hasMatch())
            return true;
    return false;
}

} // namespace folderpatterns
