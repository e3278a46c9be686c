#include "FileFilters.h"

#include <QRegularExpression>

namespace shell {
namespace {

QStringList splitPatterns(const QString& text) {
    static const QRegularExpression separators(QStringLiteral("[;, ]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// The extension a pattern asks for (".ibf" for "*.ibf"), or an empty text for a pattern that
// matches any name or is not of the "*.ext" form.
QString patternExtension(const QString& pattern) {
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern == QStringLiteral("*.*"))
        return {};
    const QString extension = pattern.mid(1);
    if (extension.contains(QLatin1Char('*')) || extension.contains(QLatin1Char('?')))
        return {};
    return extension;
}

} // namespace

QStringList fncQtFilters(const QString& barSeparated) {
    const QStringList items = barSeparated.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < items.size(); i += 2) {
        const QString description = items.at(i).trimmed();
        const QStringList patterns = splitPatterns(items.at(i + 1));
        if (patterns.isEmpty())
            continue;
        const QString group =
            QStringLiteral("(") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
        // "JPEG Files (*.jpg, *.jpeg)" already names its patterns: rewrite the group in Qt's form
        // rather than showing the patterns twice.
        static const QRegularExpression trailingGroup(QStringLiteral("\\(([^()]*)\\)\\s*$"));
        const QRegularExpressionMatch match = trailingGroup.match(description);
        if (match.hasMatch() && splitPatterns(match.captured(1)) == patterns)
            filters << description.left(match.capturedStart()) + group;
        else
            filters << (description.isEmpty() ? group : description + QLatin1Char(' ') + group);
    }
    return filters;
}

QStringList fncFilterPatterns(const QString& qtFilter) {
    static const QRegularExpression trailingGroup(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    const QRegularExpressionMatch match = trailingGroup.match(qtFilter);
    return match.hasMatch() ? splitPatterns(match.captured(1)) : splitPatterns(qtFilter);
}

QString fncFinalSaveName(const QString& fileName, const QString& qtFilter) {
    if (fileName.isEmpty())
        return fileName;
    QStringList extensions;
    for (const QString& pattern : fncFilterPatterns(qtFilter)) {
        const QString extension = patternExtension(pattern);
        if (extension.isEmpty())
            return fileName; // the filter accepts any name
        extensions << extension;
    }
    for (const QString& extension : extensions)
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return fileName;
    return extensions.isEmpty() ? fileName : fileName + extensions.first();
}

QString fncTypedExtension(const QString& fileName) {
    const QString name = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    const QString extension = name.mid(dot + 1);
    static const QRegularExpression looksLikeOne(
        QStringLiteral("^(?=[0-9A-Za-z]*[A-Za-z])[0-9A-Za-z]{1,5}$"));
    return looksLikeOne.match(extension).hasMatch() ? QLatin1Char('.') + extension : QString();
}

int fncFilterOfExtension(const QString& fileName, const QStringList& qtFilters) {
    for (qsizetype i = 0; i < qtFilters.size(); ++i)
        for (const QString& pattern : fncFilterPatterns(qtFilters.at(i))) {
            const QString extension = patternExtension(pattern);
            if (!extension.isEmpty() && fileName.endsWith(extension, Qt::CaseInsensitive))
                return int(i + 1);
        }
    return 0;
}

} // namespace shell
