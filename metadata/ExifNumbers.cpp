// Numbers made from EXIF rationals, read as a photographer reads them.
#include "ExifReadings.h"

#include <QStringList>
#include <cmath>
#include <numeric>
#include <optional>

namespace exifreadings {

namespace {

std::optional<double> quotient(const Rational& r) {
    if (r.d == 0)
        return std::nullopt;
    return double(r.n) / double(r.d);
}

// A base raised to an APEX value (or to its negative); nothing beyond the double range.
std::optional<double> apexPower(const Rational& apex, double base, double sign = 1.0) {
    const auto exponent = quotient(apex);
    if (!exponent)
        return std::nullopt;
    const double value = std::pow(base, sign * *exponent);
    if (!std::isfinite(value) || value == 0.0)
        return std::nullopt;
    return value;
}

// No reading is larger than a stored part can be; one that is (a power of an absurd APEX value)
// or is no finite number at all is no reading.
bool isSensible(double value) {
    constexpr double kLargest = 4294967295.0;
    return std::isfinite(value) && std::fabs(value) <= kLargest;
}

// At most `decimals` decimals, halves to even, without trailing zeros ("2.2", "50", "0.95"); ""
// for a value that is not sensible.
QString decimalText(double value, int decimals) {
    if (!isSensible(value))
        return {};
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::nearbyint(value * scale) / scale;
    QString text = QString::number(rounded == 0.0 ? 0.0 : rounded, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

QString withUnit(const QString& number, const char* unit) {
    return number.isEmpty() ? QString() : number + QLatin1String(unit);
}

QString secondsText(double seconds) {
    // Under a quarter second a time is read as a fraction of a second.
    constexpr double kFractionBelow = 0.25001;
    if (seconds > 0.0 && seconds < kFractionBelow) {
        const double reciprocal = std::floor(0.5 + 1.0 / seconds);
        return isSensible(reciprocal) ? QStringLiteral("1/") + QString::number(reciprocal, 'f', 0) +
                                            QStringLiteral(" s")
                                      : QString();
    }
    return withUnit(decimalText(seconds, 1), " s");
}

QString fNumberText(double ratio) {
    const QString number = decimalText(ratio, std::fabs(ratio) < 1.0 ? 2 : 1);
    return number.isEmpty() ? QString() : QStringLiteral("f/") + number;
}

Rational reduced(const Rational& r) {
    const std::int64_t divisor = std::gcd(r.n, r.d);
    return divisor == 0 ? r : Rational{r.n / divisor, r.d / divisor};
}

} // namespace

QString fncExposureTime(const Rational& seconds) {
    if (seconds.d == 0)
        return {};
    const Rational r = reduced(seconds);
    if (r.n == 1 && r.d > 1)
        return QStringLiteral("1/") + QString::number(r.d) + QStringLiteral(" s");
    return secondsText(double(r.n) / double(r.d));
}

QString fncShutterSpeed(const Rational& apex) {
    // The APEX time value is the binary logarithm of the time's reciprocal.
    const auto seconds = apexPower(apex, 2.0, -1.0);
    return seconds ? secondsText(*seconds) : QString();
}

QString fncFNumber(const Rational& ratio) {
    const auto value = quotient(ratio);
    return value ? fNumberText(*value) : QString();
}

QString fncApertureValue(const Rational& apex) {
    const auto value = apexPower(apex, std::sqrt(2.0));
    return value ? fNumberText(*value) : QString();
}

QString fncFocalLength(const Rational& millimetres) {
    const auto value = quotient(millimetres);
    return value ? withUnit(decimalText(*value, 1), " mm") : QString();
}

QString fncDigitalZoomRatio(const Rational& ratio) {
    // A numerator of 0 is how EXIF says the digital zoom was not used.
    if (ratio.n == 0)
        return QStringLiteral("No digital zoom");
    if (ratio.d == 0)
        return {};
    const Rational r = reduced(ratio);
    return QString::number(r.n) + QLatin1Char(':') + QString::number(r.d);
}

QString fncPlainNumber(const Rational& value) {
    const auto q = quotient(value);
    return q ? decimalText(*q, 2) : QString();
}

QString fncVersion(const QString& raw) {
    const QStringList bytes = raw.trimmed().split(QLatin1Char(','));
    QString digits;
    for (const QString& byte : bytes) {
        bool ok = false;
        const int code = byte.trimmed().toInt(&ok, 16);
        if (!ok || code < '0' || code > '9')
            return {};
        digits += QLatin1Char(char(code));
    }
    if (digits.size() != 4)
        return {};
    QString minor = digits.mid(2);
    if (minor.endsWith(QLatin1Char('0')))
        minor.chop(1);
    return QString::number(digits.left(2).toInt()) + QLatin1Char('.') + minor;
}

} // namespace exifreadings
