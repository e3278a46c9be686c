/*
 * Converts between doubles, integers, text and packed OLE colours: rounding is half-to-even with
 * range checks or clamping, numbers are written in fixed notation and read with a comma taken as
 * the decimal point, and a colour is either three packed bytes or a system index resolved through
 * the application palette.
 */
#include "modConvert.h"

#include <QGuiApplication>
#include <QPalette>
#include <cmath>
#include <limits>

namespace modConvert {
namespace {

// Nullopt for NaN, infinity or a rounded value outside Int; the range is checked after rounding,
// so for int16 32767.5 rounds to 32768 and fails, while 32767.4 gives 32767.
template <typename Int> std::optional<Int> roundTo(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    // nearbyint honours the default rounding mode, which is round-half-to-even.
    const double rounded = std::nearbyint(value);
    if (rounded < static_cast<double>(std::numeric_limits<Int>::min()) ||
        rounded > static_cast<double>(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return static_cast<Int>(rounded);
}

// Windows system colour indices (the low byte of a system OLE colour) onto palette roles.
QColor systemColor(int index) {
    // Without a QGuiApplication instance a default-constructed QPalette is used, so no call
    // reaches the application palette.
    const QPalette palette = QGuiApplication::instance() ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case 1:
        return palette.color(QPalette::Window); // desktop
    case 2:
    case 13:
        return palette.color(QPalette::Highlight); // active caption, highlight
    case 3:
    case 16:
        return palette.color(QPalette::Mid); // inactive caption, button shadow
    case 4:
    case 15:
        return palette.color(QPalette::Button); // menu, button face
    case 5:
        return palette.color(QPalette::Base); // window background
    case 6:
        return palette.color(QPalette::Shadow); // window frame
    case 7:
    case 8:
        return palette.color(QPalette::WindowText); // menu text, window text
    case 9:
        return palette.color(QPalette::HighlightedText); // caption text
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 17:
        return palette.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light); // button highlight
    case 21:
        return palette.color(QPalette::Dark); // 3-D dark shadow
    case 22:
        return palette.color(QPalette::Midlight); // 3-D light
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    // Indices not listed above (0, 10, 11, 12, 19 and 25 up) land here.
    default:
        return palette.color(QPalette::Window);
    }
}

} // namespace

std::optional<std::int32_t> fncRoundToInt32(double value) {
    return roundTo<std::int32_t>(value);
}
std::optional<std::int16_t> fncRoundToInt16(double value) {
    return roundTo<std::int16_t>(value);
}

// Unlike roundTo this never fails: NaN gives 0, anything at or past a bound (3e9, infinities)
// gives that bound, and only values inside are rounded, so 2147483646.5 gives 2147483646.
std::int32_t fncRoundClamped(double value) {
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(std::nearbyint(value));
}

// Negative zero also compares equal to 0.0 and lands in the first branch.
QString fncNumberText(double value) {
    if (value == 0.0)
        return QStringLiteral("0"); // no "-0"
    // Shortest text that reads back to the same double, never in exponent form.
    QString text = QString::number(value, 'f', 15);
    // Tries 0 to 15 decimals and keeps the first whose text reads back equal: 0.1 fails as "0" and
    // succeeds as "0.1"; when none matches, the 15-decimal text stays.
    for (int precision = 0; precision <= 15; ++precision) {
        const QString candidate = QString::number(value, 'f', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    return text;
}

std::optional<double> fncParseNumber(const QString& text) {
    QString normalized = text.trimmed();
    if (normalized.isEmpty())
        return std::nullopt;
    // Every comma becomes a dot, so "1,5" reads as 1.5, but "1,000.5" becomes "1.000.5" and is
    // rejected.
    normalized.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Red in the low byte, then green, then blue, top byte zero and alpha dropped: (0x12, 0x34, 0x56)
// packs to 0x563412.
OleColor fncToOleColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<OleColor>(rgb.red()) | (static_cast<OleColor>(rgb.green()) << 8) |
           (static_cast<OleColor>(rgb.blue()) << 16);
}

QColor fncResolveOleColor(OleColor color) {
    if (fncIsSystemColor(color))
        return systemColor(static_cast<int>(color & 0xFFu));
    // Unpacks the layout fncToOleColor packs, ignoring the top byte.
    return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                  static_cast<int>((color >> 16) & 0xFFu));
}

QString fncSizeText(int width, int height) {
    return QStringLiteral("%1 x %2").arg(QString::number(width), QString::number(height));
}

// Numbers are written in plain decimal, e.g. "640 x 480 x 24".
QString fncSizeText(int width, int height, int depth) {
    return QStringLiteral("%1 x %2 x %3")
        .arg(QString::number(width), QString::number(height), QString::number(depth));
}

} // namespace modConvert
