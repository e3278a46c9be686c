// The raw value's text as the image box gives it, read into numbers.
#include "ExifReadings.h"

#include <QRegularExpression>
#include <cmath>

namespace exifreadings {

Whole fncWholeOf(const QString& text, std::int64_t low, std::int64_t high) {
    static const QRegularExpression number(QStringLiteral(R"(^\s*[+-]?(\d+(\.\d*)?|\.\d+)\s*$)"));
    if (!number.match(text).hasMatch())
        return {};
    const double value = std::nearbyint(text.trimmed().toDouble());
    if (!std::isfinite(value) || value < double(low) || value > double(high))
        return {WholeStatus::Overflow, 0};
    return {WholeStatus::Ok, static_cast<std::int64_t>(value)};
}

std::optional<QList<Rational>> fncRationalsOf(const QString& raw) {
    static const QRegularExpression rational(
        QStringLiteral(R"(^([+-]?\d{1,10})/([+-]?\d{1,10})$)"));
    const QStringList components = raw.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return std::nullopt;
    QList<Rational> rationals;
    rationals.reserve(components.size());
    for (const QString& component : components) {
        const QRegularExpressionMatch match = rational.match(component);
        if (!match.hasMatch())
            return std::nullopt;
        // Either type's parts: a RATIONAL's are unsigned, an SRATIONAL's signed.
        const std::int64_t n = match.captured(1).toLongLong();
        const std::int64_t d = match.captured(2).toLongLong();
        if (n < kSignedLow || n > kUnsignedHigh || d < kSignedLow || d > kUnsignedHigh)
            return std::nullopt;
        rationals.append({n, d});
    }
    return rationals;
}

} // namespace exifreadings
