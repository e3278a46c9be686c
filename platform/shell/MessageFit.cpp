#include "MessageFit.h"

#include <QStringList>
#include <algorithm>
#include <climits>

namespace messagefit {

namespace {

constexpr QChar kBreakPoint(0x200B); // zero width space

bool breaksAfter(QChar c) {
    return c.isSpace() || c == QLatin1Char('/') || c == QLatin1Char('\\') ||
           c == QLatin1Char('-') || c == kBreakPoint;
}

int heightOf(const QString& line, const QFontMetrics& metrics, int width) {
    if (line.isEmpty())
        return metrics.lineSpacing();
    return metrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, line).height();
}

} // namespace

QString fncBreakable(const QString& text, const QFontMetrics& metrics, int width) {
    // A run is cut a little short of the line, so that what leads it on its line still fits.
    const int longest = std::max(1, width * 3 / 4);
    QString result;
    result.reserve(text.size());
    int run = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || breaksAfter(c)) {
            result += c;
            run = 0;
            continue;
        }
        const int advance = metrics.horizontalAdvance(c);
        if (run + advance > longest && !c.isLowSurrogate()) {
            result += kBreakPoint;
            run = 0;
        }
        result += c;
        run += advance;
    }
    return result;
}

FittedText fncFitText(const QString& text, const QFontMetrics& metrics, int width, int height) {
    const QStringList lines = text.split(QLatin1Char('\n'));
    const int more = metrics.lineSpacing();
    int used = 0;
    int shown = 0;
    for (; shown < lines.size(); ++shown) {
        const int next = heightOf(fncBreakable(lines[shown], metrics, width), metrics, width);
        const bool last = shown + 1 == lines.size();
        if (shown > 0 && used + next + (last ? 0 : more) > height)
            break;
        used += next;
    }
    FittedText fitted;
    if (shown == lines.size()) {
        fitted.shown = fncBreakable(text, metrics, width);
        return fitted;
    }
    const QStringList kept = lines.mid(0, shown);
    fitted.shown = fncBreakable(kept.join(QLatin1Char('\n')), metrics, width) +
                   QStringLiteral("\n... and %1 more").arg(lines.size() - shown);
    fitted.details = text;
    return fitted;
}

} // namespace messagefit
